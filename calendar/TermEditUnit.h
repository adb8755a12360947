#pragma once
// The dialog that changes, marks done or deletes one appointment. The change is one
// locked replace, so the appointment is never missing from the file in between; when the
// record went away meanwhile (another program deleted it), nothing is written and the
// opener refreshes its views instead.

#include "TermEditBase.h"

// What the dialog did to the record, for openers that report or refresh.
enum class TTermEditOutcome { None, Changed, Deleted, Gone };

class TFormTermEdit : public TTermEditBase {
  Q_OBJECT

public:
  explicit TFormTermEdit(QWidget* parent = nullptr);

  TTermEditOutcome Outcome() const { return FOutcome; }

  TVistaQuadButton* btnOK = nullptr;
  TVistaQuadButton* btnCancel = nullptr;
  TVistaQuadButton* btnDelete = nullptr;
  TVistaQuadButton* btnHelp = nullptr;

  int PeriodMinutes() const { return TermPeriodMinutes(FFields); }
  void FormShow() override;
  void Timer1Timer();
  void btnOKClick();
  void btnDeleteClick();
  void btnHelpClick();

private:
  void RecordGone();

  TTermEditOutcome FOutcome = TTermEditOutcome::None;
};

inline constexpr const char* TermGoneText =
    "Dieser Termin ist nicht mehr vorhanden, er wurde inzwischen entfernt. "
    "Die Ansicht wird aktualisiert.";
