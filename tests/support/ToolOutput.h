#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// What a program (an independent reader such as pdfinfo or pdfimages) printed on its
// standard output; empty when it could not start or did not end within a minute.
inline QString ToolOutput(const QString& program, const QStringList& args)
{
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000))
    return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}
