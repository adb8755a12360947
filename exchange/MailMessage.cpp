/*
 * Checks a mail draft, builds it into a multipart MIME message with its envelope, and streams that
 * message to a caller's buffer. CheckMailDraft belongs before BuildMailMessage, which puts trimmed
 * addresses into headers without refusing or escaping anything. The builder produces a list of
 * pieces, ready bytes for headers and body and bare paths for attachments, plus the total size
 * computed in advance. TMailReader then walks that list, encoding attachments as it goes, so its
 * line length and the size formula in the builder must agree. Recipient order is shared too:
 * EnvelopeRecipientText resolves an index by the order in which the builder fills the envelope.
 */
#include "MailMessage.h"

#include "MailRules.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QUrl>

namespace {

// A multiple of 3, so a full line encodes without "=" padding and padding can appear only at the
// end of the data.
constexpr int Base64LineBytes = 57; // 76 characters per encoded line
// Files are read in whole encoded lines, 57 * 1024 = 58368 bytes at a time, so that separately
// encoded blocks join without a short line between them.
constexpr int FileChunkLines = 1024;

bool HasControl(const QString& s)
{
  for (const QChar c : s)
    if (c.unicode() < 32 || c.unicode() == 127 || c.category() == QChar::Other_Control)
      return true;
  return false;
}

// Angle brackets are refused because MailboxText sets the address between "<" and ">" without
// escaping.
bool BadAddress(const QString& a)
{
  return HasControl(a) || a.contains(QLatin1Char('<')) || a.contains(QLatin1Char('>'));
}

// An address a server can deliver: something, "@", a domain without blanks. Without this a
// typed "max.example" went out as a recipient, and a server took it for a local mailbox.
bool MailAddressShaped(const QString& address)
{
  const QString a = address.trimmed();
  const qsizetype at = a.lastIndexOf(QLatin1Char('@'));
  // Covers a missing "@" (-1), an empty part before it (0) and an empty domain. A domain without a
  // dot passes, so "max@localhost" is accepted.
  if (at <= 0 || at == a.size() - 1)
    return false;
  const QString domain = a.mid(at + 1);
  if (domain.startsWith(QLatin1Char('.')) || domain.endsWith(QLatin1Char('.')) || domain.contains(QStringLiteral("..")))
    return false;
  for (const QChar c : a)
    if (c.isSpace())
      return false;
  return true;
}

// Control characters of names never reach a header: each becomes a blank.
QString WithoutControls(const QString& s)
{
  QString r = s;
  for (QChar& c : r)
    if (c.unicode() < 32 || c.unicode() == 127 || c.category() == QChar::Other_Control)
      c = QLatin1Char(' ');
  return r;
}

// The range takes in blank, quote and backslash, so callers that put the text in quotes must
// escape it. Empty text counts as plain.
bool IsPlainAtomText(const QString& s)
{
  for (const QChar c : s)
    if (c.unicode() < 32 || c.unicode() > 126)
      return false;
  return true;
}

// "Name" <address>: a plain name as a quoted string, any other as encoded words.
QByteArray MailboxText(const QString& name, const QString& address)
{
  const QString clean = WithoutControls(name).trimmed();
  const QByteArray addr = address.trimmed().toUtf8();
  if (clean.isEmpty())
    return "<" + addr + ">";
  QByteArray shown;
  if (IsPlainAtomText(clean)) {
    QByteArray q = clean.toLatin1();
    // Backslashes go first: in the other order the backslash just added before a quote would
    // itself be doubled and the quote would end the string early.
    q.replace('\\', "\\\\").replace('"', "\\\"");
    shown = '"' + q + '"';
  } else {
    // Encoded words are not recognised inside a quoted string, so this form stands without quotes.
    shown = EncodeHeaderWords(clean);
  }
  return shown + " <" + addr + ">";
}

// filename="x" for plain names, filename*=UTF-8''%.. otherwise.
QByteArray NameParameter(const char* key, const QString& name)
{
  const QString clean = WithoutControls(name);
  if (IsPlainAtomText(clean)) {
    QByteArray q = clean.toLatin1();
    q.replace('\\', "\\\\").replace('"', "\\\"");
    return QByteArray(key) + "=\"" + q + '"';
  }
  // The listed characters may stand unescaped in this parameter form; others outside letters and
  // digits become percent escapes of their UTF-8 bytes, so "ü 1.pdf" gives "%C3%BC%201.pdf".
  return QByteArray(key) + "*=UTF-8''" + QUrl::toPercentEncoding(clean, "!#$&+-.^_`|~");
}

} // namespace

// Stops at the first problem and returns its text; nullopt means that none was found. An empty
// recipient list is not refused here.
std::optional<QString> CheckMailDraft(const TMailDraft& draft)
{
  if (BadAddress(draft.From))
    return QStringLiteral("Die E-Mail-Adresse des Absenders enthält unzulässige Zeichen "
                          "(Steuerzeichen, \"<\" oder \">\")!");
  if (draft.From.trimmed().isEmpty())
    return QStringLiteral("Bitte geben Sie die E-Mail-Adresse des Absenders ein!");
  if (!MailAddressShaped(draft.From))
    return QStringLiteral("Die E-Mail-Adresse des Absenders \"%1\" ist ungültig (erwartet wird die Form "
                          "name@beispiel.de)!")
        .arg(draft.From.trimmed());
  // Other control characters in the subject are let through, since BuildMailMessage turns them
  // into blanks.
  if (draft.Subject.contains(QLatin1Char('\r')) || draft.Subject.contains(QLatin1Char('\n')))
    return QStringLiteral("Der Betreff darf keinen Zeilenumbruch enthalten!");
  for (const QString& item : draft.Recipients) {
    const TRecipient r = SplitRecipientItem(item);
    const QString shown = WithoutControls(r.Name.isEmpty() ? r.Address : r.Name).trimmed();
    if (BadAddress(r.Address))
      return QStringLiteral("Die E-Mail-Adresse des Empfängers \"%1\" enthält unzulässige Zeichen "
                            "(Steuerzeichen, \"<\" oder \">\")!")
          .arg(shown);
    if (r.Address.trimmed().isEmpty())
      return QStringLiteral("Der Empfänger \"%1\" hat keine E-Mail-Adresse!").arg(shown);
    // Both values go into one arg call, so a "%2" typed in the address is not taken for the second
    // placeholder.
    if (!MailAddressShaped(r.Address))
      return QStringLiteral("Die E-Mail-Adresse \"%1\" des Empfängers \"%2\" ist ungültig (erwartet wird die Form "
                            "name@beispiel.de)!")
          .arg(r.Address.trimmed(), shown);
  }
  return std::nullopt;
}

// Index counts as in EnvelopeTo: with three recipients, 0 to 2 are the list and 3 is the sender's
// copy if one was asked for. Any other index gives an empty text.
QString EnvelopeRecipientText(const TMailDraft& draft, int index)
{
  auto shown = [](const QString& name, const QString& address) {
    const QString n = WithoutControls(name).trimmed();
    const QString a = address.trimmed();
    return n.isEmpty() ? a : n + QStringLiteral(" <") + a + QLatin1Char('>');
  };
  if (index >= 0 && index < draft.Recipients.size()) {
    const TRecipient r = SplitRecipientItem(draft.Recipients.at(index));
    return shown(r.Name, r.Address);
  }
  if (draft.CopyToSender && index == draft.Recipients.size())
    return shown(draft.FromName, draft.From) + QStringLiteral(" (Kopie an den Absender)");
  return {};
}

QByteArray MailDateText(const QDateTime& date)
{
  // Fixed English names, because the header format demands them whatever the system's language. Qt
  // counts days from Monday = 1 and months from 1, hence the - 1 below; date must be valid.
  static const char* const days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const QDate d = date.date();
  const QTime t = date.time();
  const int offset = date.offsetFromUtc() / 60;
  // The sign is written apart, so hours and minutes are split from the absolute value: -210
  // minutes gives "-0330", not two negative parts.
  const int absOffset = offset < 0 ? -offset : offset;
  return QByteArray(days[d.dayOfWeek() - 1]) + ", " + QByteArray::number(d.day()) + ' ' +
         months[d.month() - 1] + ' ' + QByteArray::number(d.year()) + ' ' +
         QString::asprintf("%02d:%02d:%02d %c%02d%02d", t.hour(), t.minute(), t.second(),
                           offset < 0 ? '-' : '+', absOffset / 60, absOffset % 60)
             .toLatin1();
}

QByteArray EncodeHeaderWords(const QString& text)
{
  if (IsPlainAtomText(text))
    return text.toLatin1();
  // Encoded words of at most 75 characters, split between characters (never inside a
  // UTF-8 sequence), joined by folding white space.
  QByteArray out;
  QByteArray chunk;
  // Closes the collected bytes as one encoded word. From the second word on, a line break and a
  // blank go before it; readers drop that white space between encoded words, so the text joins up
  // again.
  auto flush = [&] {
    if (chunk.isEmpty())
      return;
    if (!out.isEmpty())
      out += "\r\n ";
    out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
    chunk.clear();
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A surrogate pair is taken as one unit; converted singly, its halves would not give valid
    // UTF-8.
    qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QByteArray bytes = text.mid(i, n).toUtf8();
    // With the 12 characters of "=?UTF-8?B?" and "?=" a full word has 72; one more byte would need
    // 64 + 12 = 76, over the limit of 75. For text all in "ü" (2 bytes) a word closes after 22
    // letters, at 44 bytes.
    if (chunk.size() + bytes.size() > 45) // 45 bytes give 60 base64 characters
      flush();
    chunk += bytes;
    i += n - 1;
  }
  flush();
  return out;
}

QByteArray EncodeQuotedPrintable(const QStringList& lines)
{
  QByteArray out;
  static const char hex[] = "0123456789ABCDEF";
  for (qsizetype li = 0; li < lines.size(); ++li) {
    const QByteArray line = lines.at(li).toUtf8();
    int col = 0;
    // Pieces go in whole, so a soft break never splits an escape. At most 75 characters plus the
    // "=" of the soft break make the permitted 76.
    auto put = [&](const QByteArray& piece) {
      if (col + piece.size() > 75) {
        out += "=\r\n";
        col = 0;
      }
      out += piece;
      col += int(piece.size());
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
      // Unsigned, because a negative char would give an index outside the hex table.
      const unsigned char c = static_cast<unsigned char>(line.at(i));
      const bool last = i + 1 == line.size();
      // A lone "." or "From " at a line start is encoded so no server or mailbox reads it.
      const bool lineStart = col == 0;
      // A blank or tab at the end of a line is escaped, as mail transport may strip it: "a "
      // becomes "a=20".
      const bool literal = (c >= 33 && c <= 126 && c != '=' && !(lineStart && c == '.')) ||
                           ((c == ' ' || c == '\t') && !last);
      if (literal)
        put(QByteArray(1, char(c)));
      else
        {
        const char esc[3] = {'=', hex[c >> 4], hex[c & 15]};
        put(QByteArray(esc, 3));
      }
    }
    out += "\r\n";
  }
  return out;
}

QByteArray EncodeBase64Lines(const QByteArray& data)
{
  QByteArray out;
  out.reserve(data.size() * 4 / 3 + data.size() / Base64LineBytes * 2 + 4);
  // The last slice may be shorter and still gets its line end; empty data gives no line at all.
  for (qsizetype i = 0; i < data.size(); i += Base64LineBytes)
    out += data.mid(i, Base64LineBytes).toBase64() + "\r\n";
  return out;
}

QByteArray AttachmentMimeType(const QString& path)
{
  static const QMimeDatabase db;
  const QMimeType type = db.mimeTypeForFile(path);
  const QString name = type.isValid() ? type.name() : QString();
  // The type goes into a header as it is, so anything unusual falls back to the general binary
  // type, which also keeps BuildMailMessage from looking for a charset.
  if (name.isEmpty() || !IsPlainAtomText(name))
    return "application/octet-stream";
  return name.toLatin1();
}

namespace {

// Checks UTF-8 a piece at a time (RFC 3629: no overlong forms, no surrogates, nothing
// above U+10FFFF); a sequence may run on into the next piece.
class TUtf8Check {
public:
  // Walks the bytes as a small state machine whose state outlives the call. The euro sign E2 82 AC
  // sets FNeed to 2, then 82 and AC bring it to 0; if the piece ends after 82, the next call goes
  // on with FNeed 1. After a wrong byte the result stays false.
  bool Add(const QByteArray& piece)
  {
    for (const char ch : piece) {
      const auto b = static_cast<unsigned char>(ch);
      if (FNeed == 0) {
        if (b < 0x80)
          continue;
        // C0 and C1 could only begin overlong forms, and 80 to BF cannot begin a sequence. The
        // narrowed ranges below shut out overlong forms after E0 and F0, surrogates after ED, and
        // values above U+10FFFF after F4.
        if (b >= 0xC2 && b <= 0xDF)
          Start(1, 0x80, 0xBF);
        else if (b >= 0xE0 && b <= 0xEF)
          Start(2, b == 0xE0 ? 0xA0 : 0x80, b == 0xED ? 0x9F : 0xBF);
        else if (b >= 0xF0 && b <= 0xF4)
          Start(3, b == 0xF0 ? 0x90 : 0x80, b == 0xF4 ? 0x8F : 0xBF);
        else
          return FOk = false;
        continue;
      }
      if (b < FLow || b > FHigh)
        return FOk = false;
      // Only the first byte after the lead byte has a special range; those after it have the
      // general one.
      FLow = 0x80;
      FHigh = 0xBF;
      --FNeed;
    }
    return FOk;
  }
  // True when everything added was UTF-8 and no sequence is left open.
  bool Whole() const { return FOk && FNeed == 0; }

private:
  void Start(int need, unsigned char low, unsigned char high)
  {
    FNeed = need;
    FLow = low;
    FHigh = high;
  }
  bool FOk = true;
  // Continuation bytes still expected; 0 means that the next byte starts a character.
  int FNeed = 0;
  unsigned char FLow = 0x80, FHigh = 0xBF;
};

} // namespace

QByteArray TextAttachmentCharset(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  // Peeking leaves the position at the start, so the loop below still sees these two bytes. The
  // mark is tested first because FF and FE never occur in UTF-8 and would lead to the single-byte
  // answer.
  const QByteArray head = file.peek(2);
  if (head == "\xFF\xFE" || head == "\xFE\xFF")
    return "UTF-16";
  // The whole file is looked at, a piece at a time: one wrong byte far down makes it a
  // file of the old single-byte kind, which is what the organizer itself writes.
  TUtf8Check utf8;
  while (!file.atEnd()) {
    const QByteArray piece = file.read(64 * 1024);
    if (piece.isEmpty() && file.error() != QFileDevice::NoError)
      return {};
    if (!utf8.Add(piece))
      return "windows-1252";
  }
  // A file that ends in the middle of a sequence is not UTF-8; an empty file is.
  return utf8.Whole() ? QByteArray("UTF-8") : QByteArray("windows-1252");
}

QByteArray NewMailBoundary()
{
  // "=_" cannot occur in quoted-printable or base64 output, so the separator cannot turn up inside
  // an encoded part. With at most 32 hex digits it stays below the 70 characters MIME permits.
  QByteArray b = "=_marlevio_";
  for (int i = 0; i < 4; ++i)
    b += QByteArray::number(QRandomGenerator::global()->generate(), 16);
  return b;
}

QByteArray NewMessageId(const QString& from)
{
  QString domain = from.mid(from.lastIndexOf(QLatin1Char('@')) + 1).trimmed();
  QByteArray clean;
  for (const QChar c : domain)
    if ((c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('.') || c == QLatin1Char('-'))
      clean += char(c.unicode());
  // Without an "@" the search above gives -1 and the "domain" is the whole text, so it is replaced
  // by a name under the reserved top-level domain "invalid".
  if (!from.contains(QLatin1Char('@')) || clean.isEmpty())
    clean = "marlevio.invalid";
  QByteArray id;
  for (int i = 0; i < 3; ++i)
    id += QByteArray::number(QRandomGenerator::global()->generate(), 16);
  return id + '.' + QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + '@' + clean;
}

TBuiltMail BuildMailMessage(const TMailDraft& draft, const QDateTime& date, const QByteArray& boundary,
                            const QByteArray& messageId)
{
  TBuiltMail mail;
  mail.EnvelopeFrom = draft.From.trimmed().toUtf8();
  // Duplicates are kept and order is not changed, otherwise an index into EnvelopeTo would no
  // longer match EnvelopeRecipientText.
  for (const QString& item : draft.Recipients)
    mail.EnvelopeTo << SplitRecipientItem(item).Address.trimmed().toUtf8();
  if (draft.CopyToSender)
    mail.EnvelopeTo << mail.EnvelopeFrom;

  QByteArray head;
  head += "Date: " + MailDateText(date) + "\r\n";
  head += "From: " + MailboxText(draft.FromName, draft.From) + "\r\n";
  // Every recipient is blind: the empty group tells mail programs and filters so, where
  // a missing To looks like a broken or bulk message.
  head += "To: undisclosed-recipients:;\r\n";
  head += "Subject: " + EncodeHeaderWords(WithoutControls(draft.Subject)) + "\r\n";
  head += "Message-ID: <" + messageId + ">\r\n";
  if (draft.Receipt)
    head += "Disposition-Notification-To: " + MailboxText(draft.FromName, draft.From) + "\r\n";
  head += "MIME-Version: 1.0\r\n";
  // The quotes are needed because the separator contains "=".
  head += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n";
  head += "\r\n";
  head += "This is a multi-part message in MIME format.\r\n";
  head += "--" + boundary + "\r\n";
  head += "Content-Type: text/plain; charset=UTF-8\r\n";
  head += "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
  head += EncodeQuotedPrintable(draft.Body);
  // The line break before a boundary belongs to the boundary: without this one the body's
  // last line break would be lost.
  head += "\r\n";
  mail.Pieces << TMailPiece{head, QString(), 0};

  // An attachment becomes two pieces, its part header as bytes and its content as a path. Encoded
  // content ends with a line break, so the next separator starts on a line of its own.
  for (const QString& path : draft.Attachments) {
    const QString name = QFileInfo(path).fileName();
    QByteArray part = "--" + boundary + "\r\n";
    const QByteArray type = AttachmentMimeType(path);
    QByteArray charset;
    if (type.startsWith("text/"))
      charset = TextAttachmentCharset(path);
    part += "Content-Type: " + type + (charset.isEmpty() ? QByteArray() : "; charset=" + charset) + "; " +
            NameParameter("name", name) + "\r\n";
    part += "Content-Transfer-Encoding: base64\r\n";
    part += "Content-Disposition: attachment; " + NameParameter("filename", name) + "\r\n\r\n";
    mail.Pieces << TMailPiece{part, QString(), 0};
    mail.Pieces << TMailPiece{QByteArray(), path, QFileInfo(path).size()};
  }
  mail.Pieces << TMailPiece{"--" + boundary + "--\r\n", QString(), 0};

  // File sizes are computed, not read: full lines cost 76 + 2 characters, the rest is rounded up
  // to groups of 3 bytes. 100 bytes give 78 for the first 57 and 15 * 4 + 2 = 62 for the other 43,
  // 140 in all.
  for (const TMailPiece& p : mail.Pieces) {
    if (p.File.isEmpty())
      mail.TotalSize += p.Bytes.size();
    else
      mail.TotalSize += p.Size / Base64LineBytes * 78 + (p.Size % Base64LineBytes ? (p.Size % Base64LineBytes + 2) / 3 * 4 + 2 : 0);
  }
  return mail;
}

// A file is still open here when reading stopped inside an attachment or failed.
TMailReader::~TMailReader() { delete FFile; }

// Fetches the next block into FPending. True with an empty FPending means the end of the message;
// false means that FError is set. FPiece moves on at once for bytes, but for a file only when it
// has been read to its end.
bool TMailReader::Refill()
{
  FPending.clear();
  FPendingPos = 0;
  while (FPiece < FMail.Pieces.size()) {
    const TMailPiece& piece = FMail.Pieces.at(FPiece);
    if (piece.File.isEmpty()) {
      ++FPiece;
      if (!piece.Bytes.isEmpty()) {
        FPending = piece.Bytes;
        return true;
      }
      // An empty piece must be skipped, not returned, because Read would take it for the end.
      continue;
    }
    if (!FFile) {
      FFile = new QFile(piece.File);
      if (!FFile->open(QIODevice::ReadOnly)) {
        FError = QStringLiteral("Der Dateianhang \"%1\" kann nicht gelesen werden.").arg(piece.File);
        return false;
      }
    }
    const QByteArray data = FFile->read(qint64(Base64LineBytes) * FileChunkLines);
    if (data.isEmpty()) {
      // An empty read is fine only at the end of the file. An empty attachment gets here at once
      // and adds nothing.
      if (!FFile->atEnd() || FFile->error() != QFileDevice::NoError) {
        FError = QStringLiteral("Der Dateianhang \"%1\" kann nicht gelesen werden.").arg(piece.File);
        return false;
      }
      delete FFile;
      // Null tells the next file piece to open its own file.
      FFile = nullptr;
      ++FPiece;
      continue;
    }
    FPending = EncodeBase64Lines(data);
    return true;
  }
  return true;
}

// Fills the buffer across piece borders, so less than size comes back only at the end. The built
// mail is held by reference and must outlive the reader.
std::int64_t TMailReader::Read(char* buffer, std::int64_t size)
{
  // An error is final: later calls fail too and do not resume in the middle of a file.
  if (!FError.isEmpty())
    return -1;
  std::int64_t written = 0;
  while (written < size) {
    if (FPendingPos >= FPending.size()) {
      // Bytes already copied in this call are not reported or counted in FDone.
      if (!Refill())
        return -1;
      if (FPending.isEmpty())
        break;
    }
    const std::int64_t n = std::min<std::int64_t>(size - written, FPending.size() - FPendingPos);
    memcpy(buffer + written, FPending.constData() + FPendingPos, size_t(n));
    FPendingPos += n;
    written += n;
  }
  // Counts encoded bytes, the same measure as TotalSize.
  FDone += written;
  return written;
}
