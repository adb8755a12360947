/*
 * Holds the texts and decisions behind the mail dialog as free functions that keep no state.
 * Contacts become "name#address" strings through PickerRecipientItem, MailContactItems collects
 * them, and SplitRecipientItem takes such a string apart again, so both sides must agree on the
 * "#". The rest turns counts into German phrases and checks the send fields.
 */
#include "MailRules.h"

TRecipient SplitRecipientItem(const QString& item)
{
  const qsizetype hash = item.indexOf(QLatin1Char('#'));
  if (hash < 0)
    return {QString(), item};
  return {item.left(hash), item.mid(hash + 1)};
}

QString RecipientCountText(int count)
{
  if (count <= 0)
    return QStringLiteral("Kein Empfänger vorhanden");
  return QString::number(count) + QStringLiteral(" Empfänger vorhanden");
}

#include "RecordTypes.h"

namespace {

bool Blank(const QString& s) { return s.trimmed().isEmpty(); }

} // namespace

QString PickerRecipientItem(const TContactData& c)
{
  QString name;
  if (!Blank(c.Firma)) {
    name = c.Firma.trimmed();
  } else {
    // The joining blank belongs to the first name, so a contact with only the first name "Anna"
    // gives "Anna #" and the address, blank included.
    if (!Blank(c.FirstName))
      name = c.FirstName + QLatin1Char(' ');
    if (!Blank(c.LastName))
      name += c.LastName;
  }
  return name + QLatin1Char('#') + c.EMail;
}

QStringList MailContactItems(const QList<TContactData>& contacts)
{
  QStringList items;
  for (const TContactData& c : contacts)
    if (!c.EMail.isEmpty())
      items << PickerRecipientItem(c);
  return items;
}

QString MailContactCountText(int count)
{
  if (count <= 0)
    return QStringLiteral("Keine eMail-Kontakte gefunden");
  if (count == 1)
    return QStringLiteral("1 eMail-Kontakt gefunden");
  return QString::number(count) + QStringLiteral(" eMail-Kontakte gefunden");
}

QString MailSendHint(const TMailSendFields& f)
{
  // The order of the rows is the order in which hints appear: with Host and User both empty, only
  // the server is asked for. The pointers lead into f, so the table is good only during this call.
  const struct {
    const QString* Field;
    const char* Text;
  } account[] = {{&f.From, "„eMail-Konto“: bitte die E-Mail-Adresse eingeben."},
                 {&f.FromName, "„eMail-Konto“: bitte den Namen eingeben."},
                 {&f.Host, "„eMail-Konto“: bitte den SMTP-Server eingeben."},
                 {&f.User, "„eMail-Konto“: bitte den Benutzer eingeben."},
                 {&f.Password, "„eMail-Konto“: bitte das Passwort eingeben."}};
  for (const auto& a : account)
    if (a.Field->isEmpty())
      return QString::fromUtf8(a.Text);
  if (f.Recipients <= 0)
    return QString::fromUtf8("„Empfänger“: bitte mindestens einen Empfänger hinzufügen.");
  if (f.Subject.isEmpty())
    return QString::fromUtf8("„Nachricht“: bitte einen Betreff eingeben.");
  return {};
}

// One rule for the button and its hint: the button is grey exactly while a hint says why.
bool CanSendMail(const TMailSendFields& f) { return MailSendHint(f).isEmpty(); }

QString MailAccountCountText(int count)
{
  if (count <= 0)
    return QStringLiteral("Keine eMail-Konten gefunden");
  if (count == 1)
    return QStringLiteral("Es wurde 1 eMail-Konto gefunden");
  return QStringLiteral("Es wurden ") + QString::number(count) + QStringLiteral(" eMail-Konten gefunden");
}
