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

TContactData ImportRecord(const TVCardContact& card, const QString& id, const QDate& today, TWin1252Fit* fit)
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
  r.Job = put(card.Beruf, 60);
  // Stored with its full year: every later reader of the record then finds one day.
  QDate born;
  r.BirthDate = IsPastOrToday(card.Geboren, today) && TryStrToBirthDate(card.Geboren, born) ? DateToStr(born) : QString();
  r.National = put(card.Sprache, 60);
  r.Create = DateToStr(today);
  r.Update = r.Create;
  return r;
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
