#pragma once
// Thinning out the appointment file: the rules that tell a past appointment from one that
// stays, the whole-file clean-ups, and the dialog that chooses how to clean up.
//
// A clean-up reads, filters and writes the file in one locked step of the record layer:
// the survivors keep their bytes and their order, and a crash leaves the old or the new
// file, never a half-written one. Nothing is written when the file cannot be opened or a
// record's date does not read.

#include "RecordTypes.h"

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QStringList>

class TVistaCheckBox;
class TVistaGradPanel;
class TVistaQuadButton;
class TVistaTitleBar;

// Over: the day lies before today, or it is today and start + duration lies strictly
// before now. This is what the list offers and what the start-up notice counts.
// Throws EConvertError when the stored date or start does not read.
bool IsTermOver(const TTermData& term, const QDateTime& now);

// Kept by the removal of all past appointments: the day lies after today, or it is today
// and start + duration lies strictly after now. An appointment that ends exactly now is
// therefore removed although the list does not show it yet.
bool IsTermStillComing(const TTermData& term, const QDateTime& now);

enum class TCleanMode {
  cmPast = 0, // remove every appointment that is not still coming
  cmDone = 1, // remove every appointment with the done mark, whatever its date
};

bool KeptByCleanUp(TCleanMode mode, const TTermData& term, const QDateTime& now);

// One locked read-filter-write of the appointment file; answers the number removed.
// Throws (nothing written) when the folder is locked or a date does not read.
int CleanUpTerms(TCleanMode mode, const QDateTime& now);
int CleanUpTerms(TCleanMode mode); // now from the clock service

// The list-box items of the past appointments among terms, in their order (unsorted).
QStringList PastTermItems(const QList<TTermData>& terms, const QDateTime& now);

// The clean-up dialogs take the small dialogs' look (DialogLook.h); their button bar:
constexpr int CleanerBarHeight = 36;

class TFormTermsCleaner : public QDialog {
  Q_OBJECT

public:
  explicit TFormTermsCleaner(QWidget* parent = nullptr);

  TVistaTitleBar* TitleBar = nullptr;
  TVistaCheckBox* VCheckCleaner1 = nullptr;
  TVistaCheckBox* VCheckCleaner2 = nullptr;
  TVistaCheckBox* VCheckCleaner3 = nullptr;
  TVistaGradPanel* PanelButtons = nullptr;
  TVistaQuadButton* btnHelp = nullptr;
  TVistaQuadButton* btnOK = nullptr;
  TVistaQuadButton* btnCancel = nullptr;

  // Records removed by a whole-file clean-up of this dialog (the list reports nothing).
  int Removed() const { return FRemoved; }

  // Asks first; on OK cleans up (or opens the list) and ends with OK. A declined
  // question leaves the dialog open; a failure leaves the file and the dialog as they were.
  void btnOKClick();
  void btnHelpClick();

  void reject() override;

private:
  bool ConfirmCleanUp(const QString& text);

  int FRemoved = 0;
};
