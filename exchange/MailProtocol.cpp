#include "MailProtocol.h"

#include "DataFolderLock.h"
#include "MailRules.h"
#include "RecordFile.h"
#include "Win1252.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr QChar Nbsp(0x00A0);

// Node texts hold no line break or other control character: each becomes a blank.
QString OneLine(const QString& s)
{
  QString r = s;
  for (QChar& c : r)
    if (c.unicode() < 32 || c.unicode() == 127)
      c = QLatin1Char(' ');
  return r;
}

// Leading TABs and blanks would be read back as depth; they are kept as non-breaking
// spaces, which look the same and are not.
QString BodyNodeText(const QString& line)
{
  QString r = OneLine(line);
  for (QChar& c : r) {
    if (c != QLatin1Char(' '))
      break;
    c = Nbsp;
  }
  return r;
}

// Same for any node text, so that every text the writer gets reads back as it is.
QString StoredText(const QString& text)
{
  QString r = text;
  r.replace(QLatin1Char('\n'), QLatin1Char(' '));
  for (QChar& c : r) {
    if (c != QLatin1Char('\t') && c != QLatin1Char(' '))
      break;
    c = Nbsp;
  }
  return r;
}

void WriteNode(QByteArray& out, const TProtocolNode& node, int depth)
{
  out += QByteArray(depth, '\t');
  out += ToWin1252(StoredText(node.Text));
  out += "\r\n";
  for (const TProtocolNode& child : node.Children)
    WriteNode(out, child, depth + 1);
}

} // namespace

TMailProtocol ReadMailProtocol(const QByteArray& bytes)
{
  TMailProtocol roots;
  // The path of the last node read, from its root down.
  // Pointers stay valid: a node's vector only grows while that node is the last one.
  std::vector<TProtocolNode*> path;
  qsizetype pos = 0;
  while (pos < bytes.size()) {
    qsizetype end = bytes.indexOf('\n', pos);
    if (end < 0)
      end = bytes.size();
    qsizetype stop = end;
    if (stop > pos && bytes.at(stop - 1) == '\r')
      --stop;
    qsizetype textStart = pos;
    while (textStart < stop && (bytes.at(textStart) == '\t' || bytes.at(textStart) == ' '))
      ++textStart;
    int depth = int(textStart - pos);
    const QString text = FromWin1252(bytes.constData() + textStart, stop - textStart);
    pos = end + 1;
    if (depth > int(path.size()))
      depth = int(path.size()); // more than one level deeper: a child of the line before
    path.resize(depth);
    std::vector<TProtocolNode>& siblings = depth == 0 ? roots : path.back()->Children;
    siblings.push_back(TProtocolNode{text, {}});
    path.push_back(&siblings.back());
  }
  return roots;
}

QByteArray WriteMailProtocol(const TMailProtocol& protocol)
{
  QByteArray out;
  for (const TProtocolNode& root : protocol)
    WriteNode(out, root, 0);
  return out;
}

TProtocolNode MakeProtocolEntry(const TProtocolSend& send)
{
  TProtocolNode entry;
  entry.Text = send.When.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
  auto add = [&](const QString& text) { entry.Children.push_back(TProtocolNode{text, {}}); };
  add(OneLine(QStringLiteral("Absender: ") + send.From + QStringLiteral(" (") + send.FromName +
              QStringLiteral(")")));
  if (send.Recipients.size() == 1)
    add(OneLine(QStringLiteral("Empfänger: ") + SplitRecipientItem(send.Recipients.front()).Name));
  else
    add(QStringLiteral("Empfänger: ") + QString::number(send.Recipients.size()));
  if (send.Attachments.size() == 1)
    add(OneLine(QStringLiteral("Dateianhang: ") + QFileInfo(send.Attachments.front()).fileName()));
  else
    add(QStringLiteral("Dateianhänge: ") + QString::number(send.Attachments.size()));
  add(OneLine(QStringLiteral("Betreff: ") + send.Subject));
  if (!send.NotReceived.isEmpty())
    add(OneLine(QStringLiteral("Nicht erhalten: ") + send.NotReceived.join(QStringLiteral(", "))));
  if (send.KeepBody)
    for (const QString& line : send.Body)
      add(BodyNodeText(line));
  return entry;
}

QString ProtocolDeleteQuestion(const TProtocolNode& entry)
{
  const QString attach = entry.Children.size() >= 3 ? entry.Children.at(2).Text : QString();
  return QStringLiteral("Sollen der gewählte Protokoll-Eintrag gelöscht werden?\n\nDatum: ") + entry.Text +
         QLatin1Char('\n') + attach;
}

QString ProtocolEntryText(const TProtocolNode& entry)
{
  QString text = entry.Text + QStringLiteral("\r\n");
  for (const TProtocolNode& child : entry.Children)
    text += child.Text + QStringLiteral("\r\n");
  return text;
}

TMailProtocol LoadMailProtocolFile(const QString& fileName)
{
  TDataFolderLock lock(fileName);
  if (!QFileInfo::exists(fileName))
    return {};
  QFile file;
  file.setFileName(fileName);
  OpenRegularFile(file, QIODevice::ReadOnly);
  return ReadMailProtocol(file.readAll());
}

void SaveMailProtocolFile(const QString& fileName, const TMailProtocol& protocol)
{
  TDataFolderLock lock(fileName, TDataFolderLock::TAccess::Write);
  WriteFileAtomically(fileName, WriteMailProtocol(protocol));
}
