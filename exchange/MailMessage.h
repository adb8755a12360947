#pragma once

// The message of one send, built without widgets: the dialog's fields go in, the envelope
// and the message as a sequence of pieces come out. Attachments stay files until the
// transport reads them, so a large file is never held whole in memory.
//
// Every recipient travels in the envelope only, so no recipient sees the others: the To
// header is the empty group "undisclosed-recipients:;", there is no Cc or Bcc header. Texts are UTF-8: the body quoted-printable, the subject and
// the sender's name as encoded words, attachment names with the parameter encoding of
// RFC 2231.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

struct TMailDraft {
  QString From;       // sender address
  QString FromName;   // sender name
  QString Subject;
  QStringList Body;   // the memo's lines
  QStringList Recipients; // RecipientItem texts, in list order
  bool CopyToSender = false; // one more envelope recipient: the sender, last
  bool Receipt = false;      // ask for a read receipt
  QStringList Attachments;   // full paths, in list order
};

// Who envelope recipient index is, as the user knows them: "Name <address>" (the bare
// address for an item without a name); the sender's own copy says so.
QString EnvelopeRecipientText(const TMailDraft& draft, int index);

// A German refusal text when an address holds a control character, "<" or ">", an
// address is empty, or the subject holds a line break; nothing is sent then.
std::optional<QString> CheckMailDraft(const TMailDraft& draft);

// One piece of the message: bytes as they are, or a file sent base64-encoded.
struct TMailPiece {
  QByteArray Bytes;
  QString File;          // not empty: the attachment file
  std::int64_t Size = 0; // the file's size when built
};

struct TBuiltMail {
  QByteArray EnvelopeFrom;
  QList<QByteArray> EnvelopeTo;
  QList<TMailPiece> Pieces;
  // The size of the whole message as sent (files by their size when built).
  std::int64_t TotalSize = 0;
};

// The message as sent. date gives the Date header (with its zone offset), boundary and
// messageId the parts' separator and the Message-ID (without angle brackets); the
// callers pass random ones, tests fixed ones.
TBuiltMail BuildMailMessage(const TMailDraft& draft, const QDateTime& date, const QByteArray& boundary,
                            const QByteArray& messageId);
// A fresh separator and Message-ID for the sender's domain.
QByteArray NewMailBoundary();
QByteArray NewMessageId(const QString& from);

// Header pieces, also used by the tests' tables.
QByteArray MailDateText(const QDateTime& date); // "Tue, 15 Dec 2026 21:05:00 +0100"
QByteArray EncodeHeaderWords(const QString& text); // as it is when plain ASCII, else =?UTF-8?B?...?=
QByteArray EncodeQuotedPrintable(const QStringList& lines);
QByteArray EncodeBase64Lines(const QByteArray& data); // 76-character lines, CR LF ended
// MIME type of an attachment by its name and content.
QByteArray AttachmentMimeType(const QString& path);
// The charset of a text attachment: "UTF-8" for a file that is UTF-8 throughout (plain
// ASCII too), "UTF-16" with its byte-order mark, else "windows-1252"; empty when the file
// cannot be read.
QByteArray TextAttachmentCharset(const QString& path);

// Reads the built message from its start, piece by piece; files are opened when their
// turn comes. Read gives the number of bytes put into buffer, 0 at the end, -1 when a
// file cannot be read (Error then names it).
class TMailReader {
public:
  explicit TMailReader(const TBuiltMail& mail) : FMail(mail) {}
  ~TMailReader();
  TMailReader(const TMailReader&) = delete;
  TMailReader& operator=(const TMailReader&) = delete;

  std::int64_t Read(char* buffer, std::int64_t size);
  QString Error() const { return FError; }
  std::int64_t Done() const { return FDone; }

private:
  bool Refill();

  const TBuiltMail& FMail;
  int FPiece = 0;
  QByteArray FPending;
  qsizetype FPendingPos = 0;
  class QFile* FFile = nullptr;
  std::int64_t FDone = 0;
  QString FError;
};
