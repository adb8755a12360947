#pragma once

// "Dokumentation hinzufügen" of the contacts tab as a user adds an entry: the log dialog
// takes the note typed and its OK.

#include "FakeServices.h"
#include "MarlevioUnit.h"
#include "MeetEditUnit.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QString>

inline void AddMeetEntryThroughDialog(TFakeServices& fake, TFormMarlevio& form, const QString& note)
{
  form.Timer1Timer();
  fake.Dialogs.Push([note](QDialog& d) {
    auto& f = static_cast<TFormMeetEdit&>(d);
    f.show();
    f.MemoMeetNotiz->setPlainText(note);
    f.btnOKClick();
    return f.result();
  });
  form.btnMeetAddClick();
}
