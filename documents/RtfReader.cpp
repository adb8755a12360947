/*
 * Fills a QTextDocument from a file that holds RTF or plain text. LoadTextDocument reads up to
 * TextPreviewLimit bytes and picks the path: bytes that begin as RTF go through ReadRtf and its
 * parser, the rest through DecodePlainText. The parser walks the bytes once, keeps the formatting
 * in a state saved at "{" and restored at "}", and gathers characters of equal look into a run
 * before inserting them. Font and colour tables are collected on the way and looked up when a run
 * is inserted, so they have to come before the text that uses them.
 */
#include "RtfReader.h"

#include "Errors.h"
#include "Win1252.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <climits>

namespace {

// Where characters go: into the document, into a font name, to the colour table's separator check,
// or nowhere. It is part of the group state, so a closing brace ends a destination.
enum class TDest { Text, FontTable, ColorTable, Skip };

// What a group inherits and its closing brace undoes. Anything that must outlive a group, such as
// the tables or the open run, belongs in TRtfParser instead.
struct TRtfState {
  TDest Dest = TDest::Text;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  int HalfPoints = 24; // RTF's default of 12 point
  // -1 means no font chosen; Flush then takes the \deff index.
  int Font = -1;
  // Index into FColors; 0 leaves the text without a colour of its own.
  int Color = 0;
  int UcSkip = 1;
};

// What a run of text looks like; compared before a run is flushed.
struct TRunKey {
  bool Bold, Italic, Underline;
  int HalfPoints, Font, Color;
  bool operator==(const TRunKey&) const = default;
};

// Destinations whose content is no text of the document.
bool IsSkippedDestination(const QByteArray& word)
{
  static const char* const words[] = {
      "pict", "stylesheet", "info", "header", "headerl", "headerr", "headerf", "footer", "footerl",
      "footerr", "footerf", "footnote", "object", "objdata", "themedata", "colorschememapping",
      "latentstyles", "datastore", "xmlnstbl", "listtable", "listoverridetable", "rsidtbl", "generator",
      "fldinst", "filetbl", "revtbl", "nonshppict", "shppict", "bkmkstart", "bkmkend", "xe", "tc",
      "pnseclvl", "template", "userprops", "docvar", "mmathPr", "wgrffmtfilter", "pgdsctbl", "falt",
      "panose", "fchars", "lchars", "atnid", "atnauthor", "annotation", "comment", "passwordhash"};
  for (const char* w : words)
    if (word == w)
      return true;
  return false;
}

// Holds a reference to the input, which must outlive the parser.
class TRtfParser {
public:
  TRtfParser(const QByteArray& data, QTextDocument& doc) : FData(data), FCursor(&doc), FDefaultFont(doc.defaultFont())
  {
  }

  int MaxDepth() const { return FMaxDepth; }

  // Unbalanced input is tolerated: a "}" with nothing saved leaves the state alone, and groups
  // still open at the end need no closing, as happens when the file was cut at the read limit.
  void Run()
  {
    const qsizetype n = FData.size();
    qsizetype i = 0;
    while (i < n) {
      const char c = FData[i];
      if (c == '{') {
        ++i;
        EndPending();
        if (FStack.size() < RtfMaxDepth) {
          FStack.append(FState);
          FMaxDepth = std::max(FMaxDepth, int(FStack.size()));
        } else {
          // A group past the limit is counted, not saved. Its closing brace then lowers the count
          // instead of popping a state that belongs to an outer group.
          ++FOverflow;
        }
        continue;
      }
      if (c == '}') {
        ++i;
        EndPending();
        // Must run before the state is restored, while Dest still says FontTable: it stores a name
        // that no ";" ended, as in {\f0 Arial}.
        if (FState.Dest == TDest::FontTable)
          FinishFontName();
        if (FOverflow > 0)
          --FOverflow;
        else if (!FStack.isEmpty())
          FState = FStack.takeLast();
        continue;
      }
      if (c == '\\') {
        i = ControlAt(i);
        continue;
      }
      ++i;
      // Raw line breaks in the source are layout of the file, not text; paragraphs come from \par.
      if (c == '\r' || c == '\n')
        continue;
      Character(Win1252Char(static_cast<unsigned char>(c)), true);
    }
    // The last run has no later character of another look to push it out.
    Flush();
  }

private:
  // Reads the control sequence at i (a backslash) and returns the index after it.
  qsizetype ControlAt(qsizetype i)
  {
    const qsizetype n = FData.size();
    ++i;
    if (i >= n)
      return i;
    const char c = FData[i];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      const qsizetype start = i;
      while (i < n && i - start < 32 && ((FData[i] >= 'a' && FData[i] <= 'z') || (FData[i] >= 'A' && FData[i] <= 'Z')))
        ++i;
      const QByteArray word = FData.mid(start, i - start);
      bool hasParam = false;
      bool negative = false;
      long long value = 0;
      // A minus counts as a sign when a digit follows; otherwise it stays in the input as text.
      if (i < n && FData[i] == '-' && i + 1 < n && FData[i + 1] >= '0' && FData[i + 1] <= '9') {
        negative = true;
        ++i;
      }
      int digits = 0;
      while (i < n && FData[i] >= '0' && FData[i] <= '9') {
        // Ten digits fit a long long with room to spare; further ones are consumed but not added.
        // 99999999999 becomes 9999999999 and is then clamped to INT_MAX.
        if (digits < 10)
          value = value * 10 + (FData[i] - '0');
        ++digits;
        ++i;
        hasParam = true;
      }
      // One space ends the control word and is swallowed; a second one is text.
      if (i < n && FData[i] == ' ')
        ++i;
      value = std::clamp(negative ? -value : value, static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX));
      return Word(word, hasParam, static_cast<int>(value), i);
    }
    ++i;
    switch (c) {
    case '\'': {
      if (i + 1 < n) {
        bool ok = false;
        const int byte = FData.mid(i, 2).toInt(&ok, 16);
        if (ok) {
          i += 2;
          Character(Win1252Char(static_cast<unsigned char>(byte)), true);
          return i;
        }
      }
      return i;
    }
    case '*':
      // An ignorable destination: a reader that does not know it skips the group.
      if (FState.Dest == TDest::Text)
        FState.Dest = TDest::Skip;
      return i;
    case '\\':
    case '{':
    case '}':
      Character(QLatin1Char(c), true);
      return i;
    case '~':
      Character(QChar(0x00A0), true);
      return i;
    case '_':
      Character(QChar(0x2011), true);
      return i;
    case '\r':
    case '\n':
      // For a backslash before CR LF the CR makes the paragraph, and Run drops the LF, so there is
      // one break, not two.
      Paragraph();
      return i;
    default:
      return i; // "\-" (optional hyphen) and unknown symbols show nothing
    }
  }

  // Acts on a control word; next is the index after it and is returned unchanged except for \bin.
  // The order of the tests matters: \bin and destination words come before the early returns for
  // the tables and skipped groups.
  qsizetype Word(const QByteArray& w, bool hasParam, int value, qsizetype next)
  {
    // Tested ahead of the destination, since braces inside binary data of a skipped picture would
    // otherwise upset the group nesting.
    if (w == "bin") {
      // Binary data of the given length follows: never text.
      const qsizetype skip = hasParam && value > 0 ? value : 0;
      return std::min<qsizetype>(FData.size(), next + skip);
    }
    if (w == "fonttbl") {
      if (FState.Dest == TDest::Text)
        FState.Dest = TDest::FontTable;
      return next;
    }
    if (w == "colortbl") {
      if (FState.Dest == TDest::Text) {
        FState.Dest = TDest::ColorTable;
        FColorPending = false;
      }
      return next;
    }
    // Applies inside the font table too, so the alternative name in {\*\falt ...} does not get
    // mixed into the font's name.
    if (IsSkippedDestination(w)) {
      FState.Dest = TDest::Skip;
      return next;
    }
    if (FState.Dest == TDest::Skip)
      return next;
    if (FState.Dest == TDest::FontTable) {
      if (w == "f") {
        FinishFontName();
        FFontIndex = value;
        FFontName.clear();
      }
      return next;
    }
    if (FState.Dest == TDest::ColorTable) {
      const int v = std::clamp(value, 0, 255);
      if (w == "red")
        FColor.setRed(v), FColorPending = true;
      else if (w == "green")
        FColor.setGreen(v), FColorPending = true;
      else if (w == "blue")
        FColor.setBlue(v), FColorPending = true;
      return next;
    }
    // A bare \b or \b1 switches on, \b0 switches off.
    const bool on = !hasParam || value != 0;
    if (w == "u") {
      const int code = value < 0 ? value + 65536 : value;
      Character(QChar(static_cast<char16_t>(std::clamp(code, 0, 0xFFFF))), false);
      FPendingSkip = FState.UcSkip;
    } else if (w == "uc") {
      FState.UcSkip = std::clamp(value, 0, 10);
    } else if (w == "par" || w == "sect" || w == "page") {
      Paragraph();
    } else if (w == "line") {
      Character(QChar::LineSeparator, false);
    } else if (w == "tab") {
      Character(QLatin1Char('\t'), false);
    } else if (w == "b") {
      FState.Bold = on;
    } else if (w == "i") {
      FState.Italic = on;
    } else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" || w == "ulth") {
      FState.Underline = on;
    } else if (w == "ulnone") {
      FState.Underline = false;
    } else if (w == "fs") {
      if (hasParam)
        FState.HalfPoints = std::clamp(value, 2, 1638);
    } else if (w == "f") {
      FState.Font = value;
    } else if (w == "deff") {
      FDefaultFontIndex = value;
    } else if (w == "cf") {
      FState.Color = value;
    } else if (w == "plain") {
      FState.Bold = FState.Italic = FState.Underline = false;
      FState.HalfPoints = 24;
      FState.Font = -1;
    } else if (w == "emdash") {
      Character(QChar(0x2014), false);
    } else if (w == "endash") {
      Character(QChar(0x2013), false);
    } else if (w == "lquote") {
      Character(QChar(0x2018), false);
    } else if (w == "rquote") {
      Character(QChar(0x2019), false);
    } else if (w == "ldblquote") {
      Character(QChar(0x201C), false);
    } else if (w == "rdblquote") {
      Character(QChar(0x201D), false);
    } else if (w == "bullet") {
      Character(QChar(0x2022), false);
    } else if (w == "emspace" || w == "enspace" || w == "qmspace") {
      Character(QLatin1Char(' '), false);
    }
    return next;
  }

  // One character of the input. fallbackCandidate: a literal or \'hh, which the
  // characters after \uN stand in for.
  void Character(QChar ch, bool fallbackCandidate)
  {
    if (fallbackCandidate && FPendingSkip > 0) {
      --FPendingSkip;
      return;
    }
    FPendingSkip = 0;
    switch (FState.Dest) {
    case TDest::Skip:
      return;
    case TDest::FontTable:
      if (ch == QLatin1Char(';'))
        FinishFontName();
      else if (FFontName.size() < 64)
        FFontName += ch;
      return;
    case TDest::ColorTable:
      if (ch == QLatin1Char(';')) {
        // An entry without components is stored as an invalid colour, to keep the indexes right:
        // {\colortbl;\red255\green0\blue0;} puts red at index 1.
        FColors.append(FColorPending ? FColor : QColor());
        FColor = QColor(0, 0, 0);
        FColorPending = false;
      }
      return;
    case TDest::Text:
      break;
    }
    const TRunKey key{FState.Bold, FState.Italic, FState.Underline, FState.HalfPoints, FState.Font, FState.Color};
    // Formatting words do not flush; the change shows here, at the next character, so switches
    // with no text between them cost no run.
    if (!FRun.isEmpty() && !(key == FRunKey))
      Flush();
    FRunKey = key;
    FRun += ch;
  }

  void EndPending() { FPendingSkip = 0; }

  void Paragraph()
  {
    FPendingSkip = 0;
    if (FState.Dest != TDest::Text)
      return;
    // The run belongs to the paragraph being ended, so it goes in before the new block.
    Flush();
    FCursor.insertBlock();
  }

  // Reached from ";", the next \f and "}". INT_MIN marks that no entry is open, which makes
  // repeated calls harmless.
  void FinishFontName()
  {
    if (FFontIndex == INT_MIN)
      return;
    QString name = FFontName.trimmed();
    if (!name.isEmpty() && FFonts.size() < 4096)
      FFonts.insert(FFontIndex, name);
    FFontIndex = INT_MIN;
    FFontName.clear();
  }

  void Flush()
  {
    if (FRun.isEmpty())
      return;
    QTextCharFormat f;
    const int fontIndex = FRunKey.Font >= 0 ? FRunKey.Font : FDefaultFontIndex;
    const auto font = FFonts.constFind(fontIndex);
    f.setFontFamilies({font != FFonts.constEnd() ? *font : FDefaultFont.family()});
    // \fs counts half points: 24 gives 12 point.
    f.setFontPointSize(FRunKey.HalfPoints / 2.0);
    f.setFontWeight(FRunKey.Bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(FRunKey.Italic);
    f.setFontUnderline(FRunKey.Underline);
    if (FRunKey.Color > 0 && FRunKey.Color < FColors.size() && FColors[FRunKey.Color].isValid())
      f.setForeground(FColors[FRunKey.Color]);
    FCursor.insertText(FRun, f);
    FRun.clear();
  }

  const QByteArray& FData;
  QTextCursor FCursor;
  QFont FDefaultFont;
  TRtfState FState;
  QList<TRtfState> FStack;
  int FOverflow = 0;
  int FMaxDepth = 0;
  int FPendingSkip = 0;
  QHash<int, QString> FFonts;
  int FFontIndex = INT_MIN;
  QString FFontName;
  int FDefaultFontIndex = 0;
  QList<QColor> FColors;
  QColor FColor{0, 0, 0};
  bool FColorPending = false;
  QString FRun;
  TRunKey FRunKey{};
};

} // namespace

bool LooksLikeRtf(const QByteArray& data)
{
  qsizetype i = 0;
  while (i < data.size() && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
    ++i;
  return data.mid(i, 5) == "{\\rtf";
}

TRtfStats ReadRtf(const QByteArray& data, QTextDocument& doc)
{
  doc.clear();
  TRtfParser parser(data, doc);
  parser.Run();
  return {parser.MaxDepth()};
}

// Tries UTF-8 and falls back to Windows-1252 for the whole text at the first invalid sequence.
QString DecodePlainText(const QByteArray& data, bool truncated)
{
  QByteArray bytes = data;
  if (bytes.startsWith("\xEF\xBB\xBF"))
    bytes.remove(0, 3);
  QByteArray checked = bytes;
  if (truncated) {
    // Up to three bytes of a sequence the limit cut off do not make the text Windows-1252.
    qsizetype keep = checked.size();
    // If the limit cut E2 82 AC after two bytes, 82 is passed over and E2 at back 2 announces
    // three bytes, so both are dropped. A complete sequence or a final ASCII byte is kept.
    for (int back = 1; back <= 3 && back <= checked.size(); ++back) {
      const auto b = static_cast<unsigned char>(checked[checked.size() - back]);
      if ((b & 0xC0) == 0x80)
        continue; // a continuation byte: look further back
      if (b >= 0xC0) {
        const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        if (length > back)
          keep = checked.size() - back;
      }
      break;
    }
    checked.truncate(keep);
  }
  // Stateless makes an incomplete sequence at the end an error rather than something to be
  // continued by a later call.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The assignment to QString does the decoding, so hasError has to be asked after it.
  const QString text = utf8.decode(checked);
  if (!utf8.hasError())
    return text;
  return FromWin1252(bytes);
}

// Throws EFOpenError before the document is touched, so a file that cannot be opened leaves the
// old content in place.
void LoadTextDocument(const QString& fileName, QTextDocument& doc)
{
  // A FIFO or device would block the window: only regular files are read.
  if (!QFileInfo(fileName).isFile())
    throw EFOpenError(fileName, QStringLiteral("Die Datei ist keine reguläre Datei."));
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EFOpenError(fileName, file.errorString());
  const QByteArray data = file.read(TextPreviewLimit);
  const bool truncated = !file.atEnd();
  doc.clear();
  doc.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
  if (LooksLikeRtf(data))
    ReadRtf(data, doc);
  else
    doc.setPlainText(DecodePlainText(data, truncated).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}
