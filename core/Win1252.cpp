#include "Win1252.h"

#include <QStringDecoder>
#include <QStringList>

#include <array>

namespace {

// 0x80-0x9F as the code page defines them; the undefined five keep their own number.
constexpr std::array<char16_t, 32> High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

constexpr std::array<char16_t, 256> MakeTable()
{
  std::array<char16_t, 256> table{};
  for (int b = 0; b < 256; ++b)
    table[b] = (b >= 0x80 && b <= 0x9F) ? High[b - 0x80] : char16_t(b);
  return table;
}

constexpr std::array<char16_t, 256> Table = MakeTable();

} // namespace

QChar Win1252Char(unsigned char byte)
{
  return QChar(Table[byte]);
}

unsigned char Win1252Byte(char32_t cp)
{
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
    return static_cast<unsigned char>(cp);
  for (int i = 0; i < 32; ++i)
    if (High[i] == cp)
      return static_cast<unsigned char>(0x80 + i);
  return '?';
}

QByteArray ToWin1252(QStringView text)
{
  QByteArray out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      out.append('?');
      ++i;
      continue;
    }
    out.append(static_cast<char>(Win1252Byte(c.unicode())));
  }
  return out;
}

QString FromWin1252(const char* data, qsizetype size)
{
  QString out(size, Qt::Uninitialized);
  QChar* dst = out.data();
  for (qsizetype i = 0; i < size; ++i)
    dst[i] = QChar(Table[static_cast<unsigned char>(data[i])]);
  return out;
}

QString DecodeTextFile(const QByteArray& bytes)
{
  const QByteArray bom("\xEF\xBB\xBF");
  const QByteArrayView body = bytes.startsWith(bom) ? QByteArrayView(bytes).sliced(bom.size()) : QByteArrayView(bytes);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  QString text = utf8.decode(body);
  if (!utf8.hasError())
    return text;
  return FromWin1252(body.data(), body.size());
}

namespace {

bool InCodePage(char32_t cp)
{
  return cp == U'?' || Win1252Byte(cp) != '?';
}

// Letters that Unicode does not decompose into one the code page has, and the Hungarian
// double acute, which German-speaking readers expect as the umlaut.
struct TNearest {
  char32_t From;
  const char16_t* To;
};
constexpr TNearest NearestTable[] = {
    {0x0110, u"D"}, {0x0111, u"d"}, {0x0126, u"H"}, {0x0127, u"h"}, {0x0131, u"i"}, {0x0138, u"k"},
    {0x013F, u"L"}, {0x0140, u"l"}, {0x0141, u"L"}, {0x0142, u"l"}, {0x014A, u"N"}, {0x014B, u"n"},
    {0x0150, u"\u00D6"}, {0x0151, u"\u00F6"}, {0x0166, u"T"}, {0x0167, u"t"}, {0x0170, u"\u00DC"},
    {0x0171, u"\u00FC"}, {0x0180, u"b"}, {0x0197, u"I"}, {0x01B5, u"Z"}, {0x01B6, u"z"}, {0x0268, u"i"},
    {0x1E9E, u"\u00DF"}, {0x2010, u"-"}, {0x2011, u"-"}, {0x2012, u"-"}, {0x2015, u"\u2014"},
    {0x2032, u"'"}, {0x2033, u"\""}, {0x2212, u"-"},
};

// The nearest text of one character the code page lacks; empty when there is none.
QString Nearest(char32_t cp, int depth = 0)
{
  if (InCodePage(cp))
    return QString::fromUcs4(&cp, 1);
  for (const TNearest& n : NearestTable)
    if (n.From == cp)
      return QString::fromUtf16(n.To);
  const QString parts = QChar::decomposition(cp);
  if (parts.isEmpty() || depth > 4)
    return {};
  const QList<uint> points = parts.toUcs4();
  if (QChar::decompositionTag(cp) == QChar::Canonical)
    return Nearest(points.first(), depth + 1); // the base letter, its marks dropped
  QString whole;
  for (const uint p : points) {
    const QString one = Nearest(p, depth + 1);
    if (one.isEmpty())
      return {};
    whole += one;
  }
  return whole;
}

} // namespace

namespace {

constexpr int MaxWords = 20;

void AddWord(QList<QPair<QString, QString>>& words, const QPair<QString, QString>& word)
{
  if (words.size() < MaxWords && !words.contains(word))
    words.append(word);
}

bool Win1252IsMark(char32_t cp)
{
  const QChar::Category c = QChar::category(cp);
  return c == QChar::Mark_NonSpacing || c == QChar::Mark_Enclosing || c == QChar::Mark_SpacingCombining;
}

// A word as the notice quotes it: punctuation the code page keeps ("(", ",", "“") stays
// outside the quotes, and so does an accent standing alone before the word, which the
// message box would draw on its own or over the opening quote.
QString Win1252QuotedWord(QString word)
{
  const auto kept = [](QChar c) { return (c.isPunct() || c.isSymbol()) && InCodePage(c.unicode()); };
  while (!word.isEmpty() && (kept(word.front()) || Win1252IsMark(word.front().unicode())))
    word.remove(0, 1);
  while (!word.isEmpty() && kept(word.back()))
    word.chop(1);
  return word;
}

// The words of a text that fitting changes, each with what it becomes. The fitting goes
// character by character, so a word fitted alone is the word of the fitted whole.
void CollectChangedWords(const QString& composed, TWin1252Fit& fit)
{
  qsizetype start = 0;
  for (qsizetype i = 0; i <= composed.size(); ++i) {
    if (i < composed.size() && !composed[i].isSpace())
      continue;
    if (i > start) {
      const QString word = Win1252QuotedWord(composed.sliced(start, i - start));
      const QString stored = FitToWin1252(word);
      // An accent alone, dropped, names no word.
      if (stored != word && !stored.isEmpty())
        AddWord(fit.Words, {word, stored});
    }
    start = i + 1;
  }
}

} // namespace

void TWin1252Fit::Add(const TWin1252Fit& other)
{
  Replaced += other.Replaced;
  for (const auto& e : other.Examples) {
    if (Examples.contains(e))
      continue;
    if (Examples.size() < 3)
      Examples.append(e);
    else if (e.second == QLatin1String("?"))
      MoreUnknown = true;
  }
  for (const auto& w : other.Words)
    AddWord(Words, w);
  Unknown = Unknown || other.Unknown;
  MoreUnknown = MoreUnknown || other.MoreUnknown;
}

QString FitToWin1252(QStringView text, TWin1252Fit* fit)
{
  if (FitsWin1252(text))
    return text.toString();
  // Decomposed input (a letter, then its accent) is put together first: "e" + U+0301 is é.
  const QString composed = text.toString().normalized(QString::NormalizationForm_C);
  QString out;
  out.reserve(composed.size());
  for (const uint cp : composed.toUcs4()) {
    if (InCodePage(cp)) {
      out += QChar(char16_t(cp));
      continue;
    }
    const QString from = QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1);
    // An accent left over that no letter of the code page carries is dropped; the letter
    // before it stays.
    const bool mark = Win1252IsMark(cp);
    QString to = mark ? QString() : Nearest(cp);
    const bool unknown = to.isEmpty() && !mark;
    if (unknown)
      to = QStringLiteral("?");
    out += to;
    if (!fit)
      continue;
    ++fit->Replaced;
    fit->Unknown = fit->Unknown || unknown;
    const QPair<QString, QString> example{from, to};
    if (!mark && !fit->Examples.contains(example)) {
      if (fit->Examples.size() < 3)
        fit->Examples.append(example);
      else if (unknown)
        fit->MoreUnknown = true;
    }
  }
  if (fit && out != composed)
    CollectChangedWords(composed, *fit);
  return out;
}

namespace {

// What stands for a character the code page has nothing near to.
constexpr char UnknownAsQuestionMark[] = "Zeichen ohne ähnlichen Buchstaben (etwa Emojis) stehen als „?“";

// "a", "a und b", "a, b und c".
QString JoinGermanList(QStringList items)
{
  if (items.size() < 2)
    return items.isEmpty() ? QString() : items.first();
  const QString last = items.takeLast();
  return items.join(QStringLiteral(", ")) + QStringLiteral(" und ") + last;
}

} // namespace

namespace {

// The place of a notice as its sentence starts.
QString Win1252PlaceText(TFitPlace place)
{
  switch (place) {
  case TFitPlace::Contact: return QStringLiteral("Im Kontakt");
  case TFitPlace::Contacts: return QStringLiteral("In den Kontakten");
  case TFitPlace::Appointment: return QStringLiteral("Im Termin");
  case TFitPlace::Appointments: return QStringLiteral("In den Terminen");
  case TFitPlace::Task: return QStringLiteral("In der Aufgabe");
  case TFitPlace::LogEntry: return QStringLiteral("In der Dokumentation");
  case TFitPlace::Group: return QStringLiteral("In der Gruppe");
  case TFitPlace::Note: return QStringLiteral("In der Notiz");
  case TFitPlace::OwnData: return QStringLiteral("In den eigenen Daten");
  case TFitPlace::MailAccount: return QStringLiteral("Im eMail-Konto");
  case TFitPlace::TextFile: return QStringLiteral("In der Textdatei");
  }
  return QStringLiteral("In der Datei");
}

} // namespace

QString Win1252FitNotice(const TWin1252Fit& fit, TFitPlace place)
{
  if (fit.Replaced <= 0)
    return {};
  // A "?" is no similar letter: those characters are named apart, with what stands there.
  QStringList near, unknown;
  for (const auto& e : fit.Examples) {
    if (e.second == QLatin1String("?"))
      unknown << QString::fromUtf8("„%1“").arg(e.first);
    else
      near << QString::fromUtf8("„%1“ durch „%2“").arg(e.first, e.second);
  }
  const QString where = Win1252PlaceText(place);
  if (fit.Replaced == 1) {
    const QString head = where + QString::fromUtf8(" kann ein Zeichen nicht gespeichert werden; ");
    if (!unknown.isEmpty())
      return head + QString::fromUtf8("es hat keinen ähnlichen Buchstaben und steht als „?“: ") + unknown.first() +
             QLatin1Char('.');
    return near.isEmpty() ? head + QString::fromUtf8("es wurde weggelassen.")
                          : head + QString::fromUtf8("es wurde durch das ähnlichste ersetzt: ") + near.first() +
                                QLatin1Char('.');
  }
  const QString head = where + QString::fromUtf8(" können %1 Zeichen nicht gespeichert werden; ").arg(fit.Replaced);
  // Without an example every one of them was an accent without its letter: nothing took
  // its place.
  if (near.isEmpty() && unknown.isEmpty() && !fit.Unknown)
    return head + QString::fromUtf8("sie wurden weggelassen.");
  QString text = head;
  if (!near.isEmpty())
    text += QString::fromUtf8("sie wurden durch die ähnlichsten ersetzt, zum Beispiel ") + JoinGermanList(near) +
            QLatin1Char('.');
  if (fit.Unknown) {
    if (!near.isEmpty())
      text += QLatin1Char(' ');
    text += QString::fromUtf8(UnknownAsQuestionMark);
    if (unknown.isEmpty())
      text += QLatin1Char('.');
    else
      text += (fit.MoreUnknown ? QString::fromUtf8(", unter anderem ") : QStringLiteral(": ")) +
              JoinGermanList(unknown) + QLatin1Char('.');
  }
  return text;
}

QString Win1252SaveNotice(const TWin1252Fit& fit, TFitPlace place)
{
  if (fit.Replaced <= 0)
    return {};
  constexpr int Shown = 5;
  QStringList named;
  for (qsizetype i = 0; i < fit.Words.size() && i < Shown; ++i)
    named << QString::fromUtf8("„%1“ als „%2“").arg(fit.Words[i].first, fit.Words[i].second);
  const qsizetype more = fit.Words.size() - named.size();
  QString list;
  // Beyond the words kept, their number is not known.
  if (fit.Words.size() >= MaxWords)
    list = named.join(QStringLiteral(", ")) + QString::fromUtf8(" und weitere");
  else if (more > 0)
    list = named.join(QStringLiteral(", ")) + QString::fromUtf8(" und %1 weitere").arg(more);
  else
    list = JoinGermanList(named);
  QString text = Win1252PlaceText(place) + QString::fromUtf8(" kann nicht jedes Zeichen gespeichert werden; ");
  text += list.isEmpty() ? QString::fromUtf8("Akzente ohne ihren Buchstaben wurden weggelassen.")
                         : QString::fromUtf8("gespeichert wurde ") + list + QLatin1Char('.');
  if (fit.Unknown)
    text += QLatin1Char(' ') + QString::fromUtf8(UnknownAsQuestionMark) + QLatin1Char('.');
  return text;
}

bool FitsWin1252(QStringView text)
{
  for (const QChar c : text)
    if (!InCodePage(c.unicode()) || c.isSurrogate())
      return false;
  return true;
}

QString PathNotStorableText(const QString& path)
{
  return QString::fromUtf8("Der Pfad „%1“ enthält Zeichen, die die Datei nicht aufnehmen kann; das Bild würde "
                           "später nicht gefunden. Bitte wählen Sie ein Bild, in dessen Ordner- und Dateinamen nur "
                           "westeuropäische Buchstaben vorkommen.").arg(path);
}
