#pragma once

// The send protocol "Marlevio.mpr": a tree of every message sent with protocolling on,
// one entry per message (its date, then sender, recipients, attachments, subject and,
// when asked, the body lines). On disk one line per node in tree order, as many TABs as
// the node's depth, then the text, CR LF; Windows-1252, no header.
//
// Reading never fails: a line more than one level deeper than the one before becomes
// that line's child, so a file edited by hand or cut short still loads, and what was read
// writes back in the same shape.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

struct TProtocolNode {
  QString Text;
  std::vector<TProtocolNode> Children;
  bool operator==(const TProtocolNode&) const = default;
};
using TMailProtocol = std::vector<TProtocolNode>;

TMailProtocol ReadMailProtocol(const QByteArray& bytes);
QByteArray WriteMailProtocol(const TMailProtocol& protocol);

// What one entry records of a send.
struct TProtocolSend {
  QDateTime When;
  QString From;
  QString FromName;
  QStringList Recipients;  // RecipientItem texts
  QStringList Attachments; // full paths
  QString Subject;
  QStringList Body;        // empty unless the text is to be kept
  bool KeepBody = false;
  // Recipients the server refused while the others got the message; their line follows
  // the subject.
  QStringList NotReceived;
};
TProtocolNode MakeProtocolEntry(const TProtocolSend& send);

// The delete question for an entry; an entry with fewer than three children gives an
// empty line where its attachment line would stand.
QString ProtocolDeleteQuestion(const TProtocolNode& entry);
// The entry as text for the clipboard: its date and every child, each line CR LF ended.
QString ProtocolEntryText(const TProtocolNode& entry);

// The file under the data folder's lock: a missing file is an empty protocol; writing
// replaces it atomically. Both throw our German file errors.
TMailProtocol LoadMailProtocolFile(const QString& fileName);
void SaveMailProtocolFile(const QString& fileName, const TMailProtocol& protocol);
