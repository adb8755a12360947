#include "TermWatchFixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QThread>

// The organizer's record layer in a second process writes appointments in a loop (new
// ones that remind at once, and edits of older ones) while this process polls and
// acknowledges every alarm: nothing is lost, no ID is doubled, no error reaches the user.
TEST_F(TTermWatchFixture, WriterProcessAndPollerShareOneFile)
{
  constexpr int Count = 150;
  At(QTime(12, 0));
  QProcess writer;
  writer.start(QStringLiteral(CHIMEWELL_TERM_WRITER),
               {Folder, QString::number(Count), QStringLiteral("15.12.2026")});
  ASSERT_TRUE(writer.waitForStarted());
  int ticks = 0;
  int skipped = 0;
  QElapsedTimer clock;
  clock.start();
  while (writer.state() != QProcess::NotRunning && clock.elapsed() < 60000) {
    if (Watch.Tick() == TTermWatch::TTickResult::Skipped)
      ++skipped;
    ++ticks;
    QThread::msleep(3);
    writer.waitForFinished(0);
  }
  if (writer.state() != QProcess::NotRunning) {
    ASSERT_TRUE(writer.waitForFinished(30000));
  }
  EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
  // Catch up on what the last writes left due. The lists may not know those writes yet
  // (the writer can end between two ticks), so empty lists say nothing; the writer has
  // ended, and a tick that finds the file as last read and nothing due has seen it all.
  for (int i = 0; i < 3 * Count; ++i)
    if (Watch.Tick() == TTermWatch::TTickResult::Idle)
      break;

  const QList<TTermData> terms = ReadTerms();
  QSet<QString> ids;
  int edited = 0;
  int stillReminding = 0;
  for (const TTermData& t : terms) {
    ids.insert(t.Termin_ID);
    edited += t.Description.endsWith(QLatin1Char('!')) ? 1 : 0;
    stillReminding += t.Remind ? 1 : 0;
  }
  EXPECT_EQ(terms.size(), Count);
  EXPECT_EQ(ids.size(), Count);         // no duplicate ID
  EXPECT_EQ(edited, Count - 1);         // every edit of the writer survived our writes
  EXPECT_EQ(stillReminding, 0);         // every acknowledgement survived the writer's
  EXPECT_EQ(Alarmed.size(), Count);     // each appointment rang exactly once
  EXPECT_EQ(QSet<QString>(Alarmed.begin(), Alarmed.end()).size(), Count);
  EXPECT_TRUE(Fake.Messages.Boxes.empty());
  std::printf("[ figures ] records %d, alarms %lld, ticks %d, skipped ticks %d, error boxes %zu\n",
              Count, static_cast<long long>(Alarmed.size()), ticks, skipped, Fake.Messages.Boxes.size());
}
