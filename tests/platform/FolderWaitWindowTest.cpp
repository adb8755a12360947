// The real wait window for a held data folder: it keeps the program's event loop running,
// blocks input to the other windows, goes on by itself when the lock is had, and ends on
// "Abbrechen" or with the exception of a try.
#include "FolderWaitWindow.h"

#include "Errors.h"
#include "TestMain.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

enum class TWaitWindowEnd { Had, Cancelled, Threw };

struct TWaitWindowCase {
  const char* Name;
  int FreeAtTry;   // the try that finds the lock free; 0: never
  int CancelAtTry; // "Abbrechen" is clicked after this try; 0: never
  int ThrowAtTry;  // the try that throws; 0: none
  TWaitWindowEnd End;
};

const TWaitWindowCase WaitWindowCases[] = {
    {"goes on by itself once free", 4, 0, 0, TWaitWindowEnd::Had},
    {"Abbrechen ends the wait", 0, 3, 0, TWaitWindowEnd::Cancelled},
    {"a failing try ends it and passes on", 0, 0, 2, TWaitWindowEnd::Threw},
};

} // namespace

TEST(FolderWaitWindow, WaitsWhileTheProgramPaintsAndEndsAsTheLockOrTheUserSays)
{
  QWidget main;
  main.resize(300, 200);
  main.show();
  for (const TWaitWindowCase& c : WaitWindowCases) {
    SCOPED_TRACE(c.Name);
    int tries = 0;
    std::unique_ptr<TFolderWaitWindow> window;
    window = std::make_unique<TFolderWaitWindow>(
        QStringLiteral("Die Datei /daten/Marlevio.ter wird gerade verwendet."),
        [&] {
          ++tries;
          if (tries == c.ThrowAtTry)
            throw EFOpenError(QStringLiteral("/daten/Marlevio.lck"), QStringLiteral("Zugriff verweigert."));
          if (tries == c.CancelAtTry)
            QTimer::singleShot(0, window->CancelButton(), &QPushButton::click);
          return tries == c.FreeAtTry;
        },
        &main);
    // The rest of the program keeps running meanwhile: its timers fire, its windows paint.
    int ticks = 0;
    QTimer other;
    QObject::connect(&other, &QTimer::timeout, [&] { ++ticks; });
    other.start(10);
    bool modal = false;
    QTimer::singleShot(0, [&] { modal = QApplication::activeModalWidget() == window.get(); });
    window->exec();
    TWaitWindowEnd end = TWaitWindowEnd::Cancelled;
    try {
      end = window->Outcome() ? TWaitWindowEnd::Had : TWaitWindowEnd::Cancelled;
    } catch (const EFOpenError& e) {
      end = TWaitWindowEnd::Threw;
      EXPECT_TRUE(e.Message().contains(QStringLiteral("Zugriff verweigert.")));
    }
    EXPECT_EQ(end, c.End);
    EXPECT_TRUE(modal) << "input to the other windows is blocked";
    EXPECT_TRUE(window->isModal());
    EXPECT_GT(ticks, 3) << "the program's timers ran during the wait";
    EXPECT_EQ(window->CancelButton()->text(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(window->WaitedText().left(10), QStringLiteral("Gewartet: "));
    const int at = c.FreeAtTry ? c.FreeAtTry : c.CancelAtTry ? c.CancelAtTry : c.ThrowAtTry;
    EXPECT_EQ(tries, at) << "no try after the wait ended";
  }
}

TEST(FolderWaitWindow, SaysWhatItWaitsForAndShowsTheSecondsWaited)
{
  EXPECT_EQ(FolderWaitedText(0), QStringLiteral("Gewartet: 0 s"));
  EXPECT_EQ(FolderWaitedText(12900), QStringLiteral("Gewartet: 12 s"));
  TFolderWaitWindow window(QStringLiteral("Die Datei /daten/Marlevio.ter wird gerade verwendet."), [] { return false; });
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Bitte warten"));
  EXPECT_EQ(window.Text(), QStringLiteral("Die Datei /daten/Marlevio.ter wird gerade verwendet."));
  window.show();
  const QString shots = TestBinaryDir() + QStringLiteral("/screenshots/");
  QDir().mkpath(shots);
  EXPECT_TRUE(window.grab().save(shots + QStringLiteral("folder-wait-window.png")));
}
