#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The temporary HOME this test process runs in (removed at exit unless
// MARLEVIO_KEEP_TEST_HOME is set).
QString TestHome();

// The build tree, for files a test leaves for a person to look at (build/gallery/...).
QString TestBinaryDir();

// A file's bytes as they are on disk, read around the record layer ("<missing>" when it
// cannot be opened), so a test compares what was written, not what a reader makes of it.
inline QByteArray FileBytes(const QString& name)
{
  QFile f(name);
  if (!f.open(QIODevice::ReadOnly))
    return QByteArray("<missing>");
  return f.readAll();
}

// How long a test waits for a state it expects (a window active, a key handled, a build
// ended) before the wait counts as failed. Each such wait ends the moment its state is
// there, so this is only a safety net: on a machine busy with other programs a step that
// takes a second alone took five.
constexpr int StateDeadlineMs = 30000;
