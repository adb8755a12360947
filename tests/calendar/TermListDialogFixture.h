#pragma once
// A data folder with an appointment file for the dialogs that list appointments, and a
// second process that holds the folder's lock the way the reminder program does.

#include "DataFolderLock.h"
#include "FakeServices.h"
#include "FolderHolder.h"
#include "FuncUnit.h"
#include "TestMain.h"
#include "VarUnit.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

namespace TermListDialogFixture {

inline TTermData Term(const QString& id, const QString& date, const QString& contact,
                      const QString& note = QString(), const QString& time = QStringLiteral("09:00"))
{
  TTermData r;
  r.Termin_ID = id;
  r.Termin_Date = date;
  r.Termin_Time = time;
  r.Period = 30;
  r.Contact = contact;
  r.Description = note;
  r.Remind_Date = date;
  r.Remind_Time = time;
  return r;
}

// Starts with an empty appointment file in a fresh data folder.
inline void UseEmptyTermFile()
{
  const QString dir = TestHome() + "/Documents/Marlevio/Daten/";
  ASSERT_TRUE(QDir().mkpath(dir));
  SetDataFolder(dir);
  QFile file(TermFileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
}

inline void UseTermFile(const QList<TTermData>& terms)
{
  UseEmptyTermFile();
  AppendTerms(terms);
}

// The IDs a list shows, in its order.
template <typename List>
QStringList ListedIds(const List& list)
{
  QStringList ids;
  for (const QString& item : list.Items())
    ids << item.left(6);
  return ids;
}

// Another process takes the data folder's lock and keeps it until this object goes.
class TLockHolder {
public:
  bool Start()
  {
    if (QStandardPaths::findExecutable("flock").isEmpty())
      return false;
    // The shell becomes the sleeping holder itself, so killing it frees the lock.
    FProcess.start("/bin/sh", {"-c", "exec 9>\"$0\" && flock 9 && exec sleep 20",
                               TDataFolderLock::LockFileName(TermFileName)});
    if (!FProcess.waitForStarted())
      return false;
    return WaitUntilFolderHeld(TermFileName);
  }
  ~TLockHolder()
  {
    if (FProcess.state() != QProcess::NotRunning) {
      FProcess.kill();
      FProcess.waitForFinished();
    }
  }

private:
  QProcess FProcess;
};

// Leaves a picture of the widget for a person to look at.
inline void SaveScreenshot(QWidget& widget, const QString& name)
{
  const QString dir = TestBinaryDir() + "/screenshots";
  ASSERT_TRUE(QDir().mkpath(dir));
  const QImage picture = widget.grab().toImage();
  ASSERT_FALSE(picture.isNull());
  EXPECT_TRUE(picture.save(dir + "/" + name + ".png"));
}

} // namespace TermListDialogFixture
