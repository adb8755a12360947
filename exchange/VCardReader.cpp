#include "VCardReader.h"

#include "FuncUnit.h"
#include "Win1252.h"

#include <QDate>
#include <QStringConverter>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>

namespace {

struct TProperty {
  QByteArray Name;               // upper case, without group
  QList<QByteArray> Types;       // upper case, from TYPE= lists and bare 2.1 parameters
  QByteArray Encoding;           // upper case
  QByteArray Charset;            // upper case
  int Pref = 0;                  // 4.0's PREF=1..100; 0 without
  QByteArray Value;              // raw bytes, quoted-printable already decoded
};

bool IsHex(char c)
{
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

QByteArray DecodeQuotedPrintable(const QByteArray& in)
{
  QByteArray out;
  out.reserve(in.size());
  for (qsizetype i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '=' && i + 2 < in.size() && IsHex(in[i + 1]) && IsHex(in[i + 2])) {
      out += char(QByteArray::fromHex(in.mid(i + 1, 2)).at(0));
      i += 2;
    } else if (c == '=' && i + 1 < in.size() && (in[i + 1] == '\r' || in[i + 1] == '\n')) {
      // a soft line break left inside the value
      ++i;
      if (in[i] == '\r' && i + 1 < in.size() && in[i + 1] == '\n')
        ++i;
    } else {
      out += c;
    }
  }
  return out;
}

bool IsValidUtf8(const QByteArray& bytes)
{
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  (void)QString(decoder(bytes));
  return !decoder.hasError();
}

QString DecodeText(const QByteArray& bytes, const QByteArray& charset)
{
  if (charset == "UTF-8" || charset == "UTF8")
    return QString::fromUtf8(bytes);
  if (charset == "ISO-8859-1" || charset == "LATIN1" || charset == "WINDOWS-1252" || charset == "CP1252")
    return FromWin1252(bytes); // Windows-1252 is what such files hold in practice
  if (!charset.isEmpty()) {
    QStringDecoder decoder(charset.constData());
    if (decoder.isValid())
      return decoder(bytes);
  }
  return IsValidUtf8(bytes) ? QString::fromUtf8(bytes) : FromWin1252(bytes);
}

// Splits at unescaped separators, then resolves the escapes of each part.
QStringList SplitEscaped(const QString& value, QChar separator)
{
  QStringList parts;
  QString current;
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value[i];
    if (c == QLatin1Char('\\') && i + 1 < value.size()) {
      const QChar n = value[++i];
      if (n == QLatin1Char('n') || n == QLatin1Char('N'))
        current += QLatin1Char('\n');
      else
        current += n;
    } else if (c == separator) {
      parts << current;
      current.clear();
    } else {
      current += c;
    }
  }
  parts << current;
  return parts;
}

QString Component(const QStringList& parts, int i)
{
  return i < parts.size() ? parts[i].trimmed() : QString();
}

// The parameters of one property line, in 2.1, 3.0 and 4.0 spellings.
void ParseParameters(const QByteArray& params, TProperty& p)
{
  QList<QByteArray> list;
  QByteArray current;
  bool quoted = false;
  for (char c : params) {
    if (c == '"')
      quoted = !quoted;
    else if (c == ';' && !quoted) {
      list << current;
      current.clear();
    } else
      current += c;
  }
  list << current;
  for (const QByteArray& raw : list) {
    if (raw.isEmpty())
      continue;
    const qsizetype eq = raw.indexOf('=');
    const QByteArray key = (eq < 0 ? raw : raw.left(eq)).trimmed().toUpper();
    const QByteArray value = eq < 0 ? QByteArray() : raw.mid(eq + 1).trimmed();
    if (eq < 0) {
      if (key == "QUOTED-PRINTABLE" || key == "BASE64" || key == "8BIT" || key == "7BIT" || key == "B")
        p.Encoding = key;
      else
        p.Types << key;
    } else if (key == "TYPE") {
      for (const QByteArray& t : value.split(','))
        if (!t.trimmed().isEmpty())
          p.Types << t.trimmed().toUpper();
    } else if (key == "ENCODING") {
      p.Encoding = value.toUpper();
    } else if (key == "CHARSET") {
      p.Charset = value.toUpper();
    } else if (key == "PREF") {
      bool ok = false;
      const int n = value.toInt(&ok);
      p.Pref = ok ? std::clamp(n, 1, 100) : 1;
    }
  }
}

// Logical lines: folded lines joined, and 2.1's quoted-printable soft breaks followed.
QList<QByteArray> LogicalLines(const QByteArray& bytes)
{
  QList<QByteArray> physical;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= bytes.size(); ++i) {
    if (i == bytes.size() || bytes[i] == '\n') {
      QByteArray line = bytes.mid(start, i - start);
      if (line.endsWith('\r'))
        line.chop(1);
      physical << line;
      start = i + 1;
    }
  }
  QList<QByteArray> logical;
  for (qsizetype i = 0; i < physical.size(); ++i) {
    QByteArray line = physical[i];
    if ((line.startsWith(' ') || line.startsWith('\t')) && !logical.isEmpty()) {
      logical.last() += line.mid(1);
      continue;
    }
    // A quoted-printable value ending in "=" goes on in the next line as it stands.
    const qsizetype colon = line.indexOf(':');
    const bool qp = colon > 0 && line.left(colon).toUpper().contains("QUOTED-PRINTABLE");
    while (qp && line.endsWith('=') && i + 1 < physical.size()) {
      line.chop(1);
      line += physical[++i];
    }
    logical << line;
  }
  return logical;
}

std::optional<TProperty> ParseLine(const QByteArray& line)
{
  qsizetype colon = -1;
  bool quoted = false;
  for (qsizetype i = 0; i < line.size(); ++i) {
    if (line[i] == '"')
      quoted = !quoted;
    else if (line[i] == ':' && !quoted) {
      colon = i;
      break;
    }
  }
  if (colon <= 0)
    return std::nullopt;
  const QByteArray head = line.left(colon);
  TProperty p;
  const qsizetype semi = head.indexOf(';');
  QByteArray name = (semi < 0 ? head : head.left(semi)).trimmed();
  if (const qsizetype dot = name.lastIndexOf('.'); dot >= 0)
    name = name.mid(dot + 1); // a group ("item1.EMAIL")
  p.Name = name.toUpper();
  if (semi >= 0)
    ParseParameters(head.mid(semi + 1), p);
  p.Value = line.mid(colon + 1);
  if (p.Encoding == "QUOTED-PRINTABLE")
    p.Value = DecodeQuotedPrintable(p.Value);
  return p;
}

// A BDAY as the record stores it ("dd.mm.yyyy"); empty for a day without a year or none.
QString BirthdayText(const QString& value)
{
  QString v = value.trimmed();
  if (const qsizetype t = v.indexOf(QLatin1Char('T')); t >= 0)
    v = v.left(t);
  if (v.startsWith(QStringLiteral("--")))
    return {}; // no year
  QDate d = QDate::fromString(v, QStringLiteral("yyyy-MM-dd"));
  if (!d.isValid())
    d = QDate::fromString(v, QStringLiteral("yyyyMMdd"));
  if (!d.isValid() || d.year() < 1)
    return {};
  return d.toString(QStringLiteral("dd.MM.yyyy"));
}

// A day without a year ("--0412", "--04-12") as the summary names it: "12.04."; empty when
// the value is no such day.
QString VCardDayWithoutYear(const QString& value)
{
  QString v = value.trimmed();
  if (!v.startsWith(QStringLiteral("--")))
    return {};
  v = v.mid(2).remove(QLatin1Char('-'));
  if (v.size() != 4)
    return {};
  bool okMonth = false, okDay = false;
  const int month = v.left(2).toInt(&okMonth), day = v.mid(2).toInt(&okDay);
  // A leap year, so that the 29th of February is a day.
  if (!okMonth || !okDay || !QDate(2000, month, day).isValid())
    return {};
  return QStringLiteral("%1.%2.").arg(day, 2, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

// How much a card's writer prefers a property over others of its name: 4.0's PREF=1 most,
// 100 least; 2.1's bare PREF and 3.0's TYPE=pref count as 1; without any, after all those.
int VCardPrefRank(const TProperty& p)
{
  if (p.Pref > 0)
    return p.Pref;
  return p.Types.contains(QByteArray("PREF")) ? 1 : 101;
}

// The one value a card gives for a field: the most preferred property, and among equals
// the first in the card, for every field alike.
struct TVCardChoice {
  int Rank = INT_MAX;
  int Line = 0; // the place in the card of the property that gave the field
  bool Better(int rank)
  {
    if (rank >= Rank)
      return false;
    Rank = rank;
    return true;
  }
};

QString VCardSingleText(const QString& text)
{
  return SplitEscaped(text, QChar(0)).join(QString()).trimmed();
}

// The kind of number a TEL's types give. A number typed neither HOME nor WORK (2.1's plain
// "VOICE", a bare "FAX") counts as personal, as does one typed both; a pager has no row.
TVCardPhoneKind VCardPhoneKind(const QList<QByteArray>& types)
{
  const auto has = [&](const char* type) { return types.contains(QByteArray(type)); };
  const bool work = has("WORK") && !has("HOME");
  if (has("PAGER"))
    return TVCardPhoneKind::Pager;
  if (has("FAX"))
    return work ? TVCardPhoneKind::WorkFax : TVCardPhoneKind::HomeFax;
  if (has("CELL"))
    return TVCardPhoneKind::Mobile;
  return work ? TVCardPhoneKind::Work : TVCardPhoneKind::Home;
}

// One TEL of a card, with what decides which number its kind's row takes.
struct TVCardTel {
  TVCardPhone Phone;
  bool Home = false; // typed HOME: before a number of the same kind without place
  int Rank = 0;
  int Line = 0;
};

struct TCardBuilder {
  TVCardContact C;
  bool HasN = false;
  QString FN;
  TVCardChoice N, Name, Org, Adr, Mail, Url, Title, Birthday, Lang;
  QList<TVCardTel> Tels;
  int Line = 0; // the place of the property being taken, in the card
  QString AdrShown, OrgUnits, NameSuffix, BirthdayValue;
  int OrgLine = 0, NameLine = 0, BirthdayLine = 0;
  QList<QPair<int, QString>> Lost; // what is not taken over, by its place in the card

  void Lose(int line, const char* label, const QString& value)
  {
    if (!value.isEmpty())
      Lost << qMakePair(line, QString::fromUtf8("%1 „%2“").arg(QString::fromUtf8(label), value));
  }

  // Whether this property gives the field; the value left out, this one or the one taken
  // before, is named (as shown), unless both read the same.
  bool Choose(TVCardChoice& choice, int rank, const char* label, QString& taken, const QString& shown)
  {
    const QString before = taken;
    const int beforeLine = choice.Line;
    if (!choice.Better(rank)) {
      if (shown != before)
        Lose(Line, label, shown);
      return false;
    }
    choice.Line = Line;
    if (before != shown)
      Lose(beforeLine, label, before);
    taken = shown;
    return true;
  }

  void Take(const TProperty& p)
  {
    ++Line;
    if (p.Name == "PHOTO" || p.Name == "LOGO" || p.Name == "SOUND" || p.Name == "KEY")
      return;
    const QString text = DecodeText(p.Value, p.Charset);
    auto has = [&](const char* type) { return p.Types.contains(QByteArray(type)); };
    const int rank = VCardPrefRank(p);
    if (p.Name == "N") {
      if (!N.Better(rank))
        return;
      const QStringList parts = SplitEscaped(text, QLatin1Char(';'));
      // The additional names belong to the first name as the contact keeps it ("Anna
      // Maria"); 4.0 separates several of them by commas.
      QStringList additional = Component(parts, 2).split(QLatin1Char(','));
      for (QString& name : additional)
        name = name.trimmed();
      C.Name = Component(parts, 0);
      C.Vorname = JoinShownParts({Component(parts, 1), JoinShownParts(additional, QStringLiteral(" "))},
                                 QStringLiteral(" "));
      C.Anrede = Component(parts, 3);
      NameSuffix = Component(parts, 4);
      NameLine = Line;
      HasN = !(C.Name.isEmpty() && C.Vorname.isEmpty() && C.Anrede.isEmpty());
    } else if (p.Name == "FN") {
      if (Name.Better(rank))
        FN = VCardSingleText(text);
    } else if (p.Name == "ORG") {
      QStringList parts = SplitEscaped(text, QLatin1Char(';'));
      for (QString& part : parts)
        part = part.trimmed();
      const QString firm = parts.value(0);
      if (Choose(Org, rank, "Firma", C.Firma, firm)) {
        OrgUnits = JoinShownParts(parts.mid(1), QStringLiteral(", "));
        OrgLine = Line;
      }
    } else if (p.Name == "ADR") {
      const QStringList parts = SplitEscaped(text, QLatin1Char(';'));
      // Writers put a whole address, or the street's second line, into the extended part:
      // the street and then that part, each only when it holds something.
      const QString street = JoinShownParts({Component(parts, 2), Component(parts, 1)}, QStringLiteral(", "));
      const QString shown = JoinShownParts({JoinShownParts(TextLines(street), QStringLiteral(", ")),
                                            JoinShownParts({Component(parts, 5), Component(parts, 3)}, QStringLiteral(" ")),
                                            Component(parts, 4), Component(parts, 6)},
                                           QStringLiteral(", "));
      // A home address before the others.
      if (!Choose(Adr, has("HOME") ? rank : 1000 + rank, "Adresse", AdrShown, shown))
        return;
      C.Strasse = street;
      C.Ort = Component(parts, 3);
      C.Bundesland = Component(parts, 4);
      C.Plz = Component(parts, 5);
      C.Land = Component(parts, 6);
    } else if (p.Name == "EMAIL") {
      Choose(Mail, rank, "E-Mail", C.EMail, VCardSingleText(text));
    } else if (p.Name == "URL") {
      Choose(Url, rank, "Webseite", C.Webseite, VCardSingleText(text));
    } else if (p.Name == "TEL") {
      QString number = VCardSingleText(text);
      if (number.startsWith(QStringLiteral("tel:"), Qt::CaseInsensitive))
        number = number.mid(4);
      if (!number.isEmpty())
        Tels << TVCardTel{{VCardPhoneKind(p.Types), number}, has("HOME"), rank, Line};
    } else if (p.Name == "TITLE") {
      Choose(Title, rank, "Beruf", C.Beruf, VCardSingleText(text));
    } else if (p.Name == "BDAY") {
      if (Choose(Birthday, rank, "Geburtstag", BirthdayValue, VCardSingleText(text))) {
        C.Geboren = BirthdayText(BirthdayValue);
        BirthdayLine = Line;
      }
    } else if (p.Name == "LANG") {
      Choose(Lang, rank, "Sprache", C.Sprache, VCardSingleText(text));
    } else if (p.Name == "NOTE") {
      const QString note = VCardSingleText(text);
      if (!note.isEmpty())
        C.Note += (C.Note.isEmpty() ? QString() : QStringLiteral("\n")) + note;
    } else if (p.Name == "NICKNAME") {
      Lose(Line, "Spitzname", VCardSingleText(text));
    } else if (p.Name == "ROLE") {
      Lose(Line, "Funktion", VCardSingleText(text));
    }
  }

  // Each kind with a row of its own takes its most preferred number (a personal one typed
  // HOME before one without place); the other numbers follow in card order.
  void PlacePhones()
  {
    const auto key = [](const TVCardTel& t) {
      const bool personal = t.Phone.Kind == TVCardPhoneKind::Home || t.Phone.Kind == TVCardPhoneKind::HomeFax;
      return std::pair(personal && !t.Home ? 1 : 0, t.Rank);
    };
    std::stable_sort(Tels.begin(), Tels.end(), [&](const TVCardTel& a, const TVCardTel& b) { return key(a) < key(b); });
    QList<TVCardTel> rest;
    QList<TVCardPhoneKind> placed;
    for (const TVCardTel& t : std::as_const(Tels)) {
      const TVCardPhoneKind kind = t.Phone.Kind;
      if (kind == TVCardPhoneKind::Pager || placed.contains(kind)) {
        rest << t;
        continue;
      }
      placed << kind;
      if (kind == TVCardPhoneKind::Home)
        C.Telefon = t.Phone.Number;
      else if (kind == TVCardPhoneKind::HomeFax)
        C.Fax = t.Phone.Number;
      else
        C.OtherPhones << t.Phone;
    }
    std::sort(C.OtherPhones.begin(), C.OtherPhones.end(),
              [](const TVCardPhone& a, const TVCardPhone& b) { return a.Kind < b.Kind; });
    std::stable_sort(rest.begin(), rest.end(), [](const TVCardTel& a, const TVCardTel& b) { return a.Line < b.Line; });
    for (const TVCardTel& t : std::as_const(rest))
      C.OtherPhones << t.Phone;
  }

  TVCardContact Finish()
  {
    if (!HasN && !FN.isEmpty()) {
      const qsizetype blank = FN.lastIndexOf(QLatin1Char(' '));
      C.Name = blank < 0 ? FN : FN.mid(blank + 1);
      C.Vorname = blank < 0 ? QString() : FN.left(blank).trimmed();
    }
    PlacePhones();
    Lose(NameLine, "Namenszusatz", NameSuffix);
    Lose(OrgLine, "Abteilung", OrgUnits);
    if (C.Geboren.isEmpty() && !BirthdayValue.isEmpty()) {
      const QString day = VCardDayWithoutYear(BirthdayValue);
      if (!day.isEmpty())
        Lost << qMakePair(BirthdayLine, QString::fromUtf8("Geburtstag „%1“ (ohne Jahr)").arg(day));
      else
        Lose(BirthdayLine, "Geburtstag", BirthdayValue);
    }
    std::stable_sort(Lost.begin(), Lost.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& lost : std::as_const(Lost))
      if (!C.NotTaken.contains(lost.second))
        C.NotTaken << lost.second;
    return C;
  }
};

} // namespace

// The file's bytes without a byte-order mark; a UTF-16 file (as some Windows programs
// write it) as UTF-8. With the mark left in, the first BEGIN went unseen and its card was lost.
static QByteArray VCardFileText(const QByteArray& bytes)
{
  if (bytes.startsWith("\xEF\xBB\xBF"))
    return bytes.mid(3);
  const bool little = bytes.startsWith("\xFF\xFE");
  if (little || bytes.startsWith("\xFE\xFF")) {
    QStringDecoder decoder(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    return QString(decoder(bytes.mid(2))).toUtf8();
  }
  return bytes;
}

QList<TVCardContact> ReadVCards(const QByteArray& bytes, int* unfinished)
{
  QList<TVCardContact> cards;
  std::optional<TCardBuilder> card;
  int cut = 0;
  for (const QByteArray& line : LogicalLines(VCardFileText(bytes))) {
    const std::optional<TProperty> p = ParseLine(line);
    if (!p)
      continue;
    if (p->Name == "BEGIN" && p->Value.trimmed().toUpper() == "VCARD") {
      if (card)
        ++cut;
      card.emplace();
    } else if (p->Name == "END" && p->Value.trimmed().toUpper() == "VCARD") {
      if (card)
        cards << card->Finish();
      card.reset();
    } else if (card) {
      card->Take(*p);
    }
  }
  if (card)
    ++cut;
  if (unfinished)
    *unfinished = cut;
  return cards;
}
