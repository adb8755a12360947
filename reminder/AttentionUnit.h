#pragma once

// The notice shown when the reminder's editor opens while the organizer runs: changes
// and deletes belong to the organizer then. The user may switch it off for good.

#include <QDialog>

class QLabel;
class TVistaCheckBox;
class TVistaQuadButton;

class TFormAttention : public QDialog {
  Q_OBJECT

public:
  explicit TFormAttention(QWidget* parent = nullptr);

  // In: the stored answer, shown in the check box. Out: the check box, however the
  // notice was closed (OK, Enter, Escape or the window's close).
  bool HideAttention = false;

  TVistaCheckBox* CheckBoxAttention = nullptr;
  TVistaQuadButton* btnOK = nullptr;

  void FormShow();

  static const QString AttentionText;
  static const QString AdviceText;

public slots:
  void done(int result) override;

protected:
  void showEvent(QShowEvent* e) override;
};

// Shows the notice modally with the flag and takes the user's answer back into it.
void ShowAttention(bool& hideAttention, QWidget* parent = nullptr);
