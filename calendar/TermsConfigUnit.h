#pragma once
// The calendar settings dialog. It edits the calendar globals of VarUnit and writes them
// only on OK, all at once; the opener then hands them to the planner and the month
// pages. The settings file itself is written when the program ends.

#include <QDialog>

class QComboBox;
class QLabel;
class QSpinBox;
class QStackedWidget;
class TVistaCheckBox;
class TVistaQTabsControl;
class TVistaQuadButton;

// The calendar settings as one value, so the dialog reads and writes the globals in one
// place and a test can compare them as a whole.
struct TTermsConfig {
  int Region = 0;
  bool SpecialDays = true;
  int HintDesign = 1;
  bool TermsList = true;
  bool CalPages = true;
  bool AutoFocus = true;
  bool LapInfo = true;
  int WorkStart = 6;
  int WorkEnd = 18;
  bool operator==(const TTermsConfig&) const = default;
};

TTermsConfig CurrentTermsConfig(); // from the globals
void ApplyTermsConfig(const TTermsConfig& config);

// What the hour pickers show for stored hours: the start 0..23, the end 1..24 (the end of
// the last hour); anything else, say from a hand-edited settings file, shows the defaults
// 6 and 18. The region list likewise shows "Kein Bundesland" for an unknown region.
int ShownWorkStart(int stored);
int ShownWorkEnd(int stored);
int ShownRegion(int stored);

inline constexpr const char* WorkTimeOrderText = "Der Beginn der Arbeitszeit muss vor dem Ende liegen!";

class TFormTermsConfig : public QDialog {
  Q_OBJECT

public:
  explicit TFormTermsConfig(QWidget* parent = nullptr);

  TVistaQTabsControl* VTabsTermsConfig = nullptr;
  QStackedWidget* PagesTermsConfig = nullptr;
  QComboBox* ComboLandRegion = nullptr;
  TVistaCheckBox* CheckSpecialDays = nullptr;
  TVistaCheckBox* VCheckHDBLUE = nullptr;
  TVistaCheckBox* VCheckHDGRAY = nullptr;
  QLabel* ImageHDBLUE = nullptr;
  QLabel* ImageHDGRAY = nullptr;
  TVistaCheckBox* VCheckShowTermsList = nullptr;
  TVistaCheckBox* VCheckShowCalPages = nullptr;
  TVistaCheckBox* VCheckAutoFocus = nullptr;
  TVistaCheckBox* VCheckShowLapInfo = nullptr;
  QSpinBox* TimePickerWorkTimeStart = nullptr;
  QSpinBox* TimePickerWorkTimeEnd = nullptr;
  TVistaQuadButton* btnHelp = nullptr;
  TVistaQuadButton* btnOK = nullptr;
  TVistaQuadButton* btnCancel = nullptr;

  // The settings as the controls show them now.
  TTermsConfig ShownConfig() const;

  void FormShow();
  void VTabsTermsConfigChange();
  void ImageClick(QLabel* image);
  void btnOKClick();
  void btnHelpClick();

protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};
