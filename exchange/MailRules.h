#pragma once

// Rules of the e-mail dialog that need no widgets: recipient items, count texts and the
// send predicate. The dialog's timer and handlers ask these, tests call them by table.

#include <QString>
#include <QStringList>

// One recipient as the lists hold it: name + "#" + address. The first "#" separates and
// nothing escapes it, so a name holding "#" is split there; an item without "#" is an
// address with an empty name.
struct TRecipient {
  QString Name;
  QString Address;
};

TRecipient SplitRecipientItem(const QString& item);

// "Kein Empfänger vorhanden" / "<n> Empfänger vorhanden".
QString RecipientCountText(int count);

struct TContactData;

// The picker's item of a contact: the trimmed Firma when not blank; else the stored first
// name and one blank (when the first name is not blank), then the stored last name (when
// not blank); "#"; EMail as stored.
QString PickerRecipientItem(const TContactData& contact);
// Every contact with an e-mail address (stored length, so blanks-only counts), file order.
QStringList MailContactItems(const QList<TContactData>& contacts);
// "Keine eMail-Kontakte gefunden", "1 eMail-Kontakt gefunden", "<n> eMail-Kontakte gefunden".
QString MailContactCountText(int count);

// What the send button needs: every field non-empty (blanks count as filled) and at
// least one recipient.
struct TMailSendFields {
  QString Subject, From, FromName, Host, User, Password;
  int Recipients = 0;
};
bool CanSendMail(const TMailSendFields& f);
// Why "Versenden" is grey, for the red hint beside it: the first field missing, named as
// its label or tab names it; empty when it can send.
QString MailSendHint(const TMailSendFields& f);

// The account import's count: "Keine eMail-Konten gefunden", "Es wurde 1 eMail-Konto
// gefunden", "Es wurden <n> eMail-Konten gefunden".
QString MailAccountCountText(int count);
