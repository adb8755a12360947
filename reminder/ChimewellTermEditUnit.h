#pragma once

// The reminder's own editor of one of today's appointments. The organizer keeps its own
// view of the file, so while it runs the editor neither saves nor deletes: both buttons
// disappear and a notice says why. The record is written back in place under its ID;
// when it went away meanwhile nothing is written and the caller refreshes its list. The
// fields, how they show the record and check it, and the record they give are the
// organizer's editor's (TermEditBase.h, TermFieldChecks.h).
//
// The organizer has a dialog of the same name; the reminder's lives in its own namespace
// so that both can be linked into one test program.

#include "TermEditBase.h"

class TVistaGradPanel;

namespace Chimewell {

class TFormTermEdit : public TTermEditBase {
  Q_OBJECT

public:
  enum class TOutcome { None, Saved, Deleted, Gone };

  explicit TFormTermEdit(QWidget* parent = nullptr);

  // The stored answer of the notice's check box; the notice may change it.
  bool* HideAttention = nullptr;
  TOutcome Outcome() const { return FOutcome; }

  TVistaQuadButton* btnDelete = nullptr;
  TVistaQuadButton* btnSave = nullptr;
  TVistaQuadButton* btnCancel = nullptr;

  int GetPeriodMinutes() const;
  void UpdatePeriodLabel();
  void FormShow() override;
  void Timer1Timer();
  void btnSaveClick();
  void btnDeleteClick();

private:
  void Finish(TOutcome outcome);

  TOutcome FOutcome = TOutcome::None;
  TVistaGradPanel* PanelButtons = nullptr;
};

} // namespace Chimewell
