#include "ContactImport.h"
#include "ExchangeText.h"

#include "Errors.h"
#include "FuncUnit.h"
#include "GermanFormats.h"
#include "RecordFields.h"
#include "RecordFile.h"
#include "Services.h"
#include "VarUnit.h"

#include <QSet>

#include <utility>

namespace {

constexpr int LastContactNumber = 100000;

TRecordFile Contacts()
{
  return TRecordFile(ContactFileName, {PasswordHeaderSize, TContactData::Size});
}

} // namespace

bool IsPastOrToday(const QString& text, const QDate& today)
{
  QDate d;
  return !text.trimmed().isEmpty() && TryStrToBirthDate(text, d) && d.isValid() && d <= today;
}

bool IsPastOrToday(const QString& text)
{
  return IsPastOrToday(text, ClockToday());
}

namespace {

// The phone rows' names as the contact editor offers them, by the kind of number.
QString ContactImportPhoneName(TVCardPhoneKind kind)
{
  switch (kind) {
  case TVCardPhoneKind::Home: return S("Telefon persönlich");
  case TVCardPhoneKind::HomeFax: return S("Telefax persönlich");
  case TVCardPhoneKind::Work: return S("Telefon geschäftl.");
  case TVCardPhoneKind::WorkFax: return S("Telefax geschäftl.");
  case TVCardPhoneKind::Mobile: return S("Mobiltelefon");
  case TVCardPhoneKind::Pager: return S("Pager");
  }
  return S("Telefon");
}

// The kind of number each phone row holds first (the third to fifth may take others).
constexpr TVCardPhoneKind ContactImportRowKind[5] = {TVCardPhoneKind::Home, TVCardPhoneKind::HomeFax,
                                                      TVCardPhoneKind::Work, TVCardPhoneKind::WorkFax,
                                                      TVCardPhoneKind::Mobile};

// A note as the contact keeps it: CR LF between its lines, within the memo's 1023 characters.
QString ContactImportNote(QString text)
{
  text.remove(QLatin1Char('\r'));
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return text.left(TContactData::MemoSize - 1);
}

} // namespace

TContactData ImportRecord(const TVCardContact& card, const QString& id, const QDate& today, TWin1252Fit* fit,
                          QStringList* notTaken)
{
  // Fitted before the cut: the cut counts stored characters.
  const auto put = [fit](const QString& text, int capacity) { return FitToWin1252(text, fit).left(capacity); };
  TContactData r;
  r.IDNr = id;
  r.Activ = true;
  r.Category = S("Keine");
  r.Priority = S("Normal");
  r.Firma = put(card.Firma, 100);
  r.Salut = put(card.Anrede, 10);
  r.LastName = put(card.Name, 60);
  r.FirstName = put(card.Vorname, 60);
  r.PLZ = put(card.Plz, 10);
  r.Place = put(card.Ort, 60);
  r.Street = put(card.Strasse, 60);
  r.State = put(card.Bundesland, 60);
  r.Country = put(card.Land, 60);
  r.EMail = put(card.EMail, 60);
  r.Website = put(card.Webseite, 100);
  r.TelNames[0] = S("Telefon persönlich");
  r.TelNames[1] = S("Telefax persönlich");
  r.TelNumbers[0] = put(card.Telefon, 30);
  r.TelNumbers[1] = put(card.Fax, 30);
  QStringList lost = card.NotTaken;
  // Each further kind its own row first, then the rows left free in order.
  const auto placed = [&](const TVCardPhone& phone, bool ownRowOnly) {
    for (size_t i = 2; i < 5; ++i) {
      if (r.TelNumbers[i].isEmpty() && (!ownRowOnly || ContactImportRowKind[i] == phone.Kind)) {
        r.TelNames[i] = ContactImportPhoneName(phone.Kind);
        r.TelNumbers[i] = put(phone.Number, 30);
        return true;
      }
    }
    return false;
  };
  QList<TVCardPhone> rest;
  for (const TVCardPhone& phone : card.OtherPhones)
    if (!placed(phone, true))
      rest << phone;
  for (const TVCardPhone& phone : std::as_const(rest))
    if (!placed(phone, false))
      lost << S("%1 „%2“").arg(ContactImportPhoneName(phone.Kind), phone.Number);
  // A row left empty carries its preset name, as in a contact made in the editor, so that
  // a number typed there later has one.
  for (size_t i = 2; i < 5; ++i)
    if (r.TelNumbers[i].isEmpty())
      r.TelNames[i] = ContactImportPhoneName(ContactImportRowKind[i]);
  r.Job = put(card.Beruf, 60);
  // Stored with its full year: every later reader of the record then finds one day.
  QDate born;
  r.BirthDate = IsPastOrToday(card.Geboren, today) && TryStrToBirthDate(card.Geboren, born) ? DateToStr(born) : QString();
  if (r.BirthDate.isEmpty() && !card.Geboren.trimmed().isEmpty())
    lost << S("Geburtstag „%1“ (liegt in der Zukunft)").arg(card.Geboren.trimmed());
  r.National = put(card.Sprache, 60);
  r.Description = ContactImportNote(FitToWin1252(card.Note, fit));
  r.Create = DateToStr(today);
  r.Update = r.Create;
  if (notTaken)
    *notTaken << lost;
  return r;
}

QString ImportNotTakenText(const QList<TImportNotTaken>& lost)
{
  // A box taller than the screen hides its button: a phone's export of hundreds of cards
  // names the first contacts and counts the others.
  constexpr int Shown = 15;
  QStringList lines;
  int more = 0;
  for (const TImportNotTaken& l : lost) {
    if (l.Values.isEmpty())
      continue;
    if (lines.size() < Shown)
      lines << S("%1: %2").arg(l.Contact.isEmpty() ? S("(ohne Namen)") : l.Contact, l.Values.join(S(", ")));
    else
      ++more;
  }
  if (lines.isEmpty())
    return {};
  QString text = S("Diese Angaben der vCard-Datei wurden nicht übernommen:\n") +
                 lines.join(QLatin1Char('\n'));
  if (more == 1)
    text += S("\n... und bei einem weiteren Kontakt.");
  else if (more > 1)
    text += S("\n... und bei %1 weiteren Kontakten.").arg(more);
  return text;
}

QStringList FreeContactIDs(int count)
{
  // Numbers whose photo or log outlived its contact are not given out either.
  QSet<int> taken = ContactNumbersWithPhotoOrLog();
  Contacts().Scan([&](const char* record, qsizetype) {
    bool ok = false;
    const int n = GetShortString(record, 6).toInt(&ok);
    if (ok)
      taken.insert(n);
    return true;
  });
  QStringList ids;
  for (int n = 1; n <= LastContactNumber && ids.size() < count; ++n)
    if (!taken.contains(n))
      ids << QString::number(n).rightJustified(6, QLatin1Char('0'));
  return ids;
}

void AppendContactRecords(const QList<TContactData>& contacts)
{
  if (contacts.isEmpty())
    return;
  QByteArray appended;
  appended.reserve(contacts.size() * TContactData::Size);
  QSet<QString> fresh;
  const auto refuse = [](const QString& id) {
    throw Exception(S("Die Kontakt-Nummer %1 ist bereits vergeben. Es wurde kein Kontakt gespeichert.").arg(id));
  };
  for (const TContactData& c : contacts) {
    if (fresh.contains(c.IDNr))
      refuse(c.IDNr);
    fresh.insert(c.IDNr);
    TContactData stored = c;
    ScrambleContact(stored);
    appended.append(EncodeRecord(stored));
  }
  Contacts().Append(appended, [&](const char* record, qsizetype) {
    const QString id = GetShortString(record, 6);
    if (fresh.contains(id))
      refuse(id);
    return true;
  });
}
