// The end of a run asked by a signal: it reaches the event loop, never ends the process on
// the spot, and a signal that whoever started the program ignored stays ignored.
#include "EndSignals.h"

#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

// Once per process, so one test: SIGHUP ignored at the start (as nohup leaves it), then
// SIGHUP and SIGTERM sent.
TEST(EndSignals, AnIgnoredSignalStaysIgnoredAndAnotherEndsTheRunThroughTheEventLoop)
{
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction hupBefore {};
  ASSERT_EQ(::sigaction(SIGHUP, &ignore, &hupBefore), 0);
  QObject context;
  int ends = 0;
  EXPECT_TRUE(OnEndSignals(&context, [&ends] { ++ends; }));

  ASSERT_EQ(::raise(SIGHUP), 0);
  EXPECT_FALSE(QTest::qWaitFor([&ends] { return ends > 0; }, 300));
  EXPECT_EQ(ends, 0) << "a run started with SIGHUP ignored ended by SIGHUP";
  struct sigaction hupNow {};
  ASSERT_EQ(::sigaction(SIGHUP, nullptr, &hupNow), 0);
  EXPECT_TRUE(!(hupNow.sa_flags & SA_SIGINFO) && hupNow.sa_handler == SIG_IGN);

  ASSERT_EQ(::raise(SIGTERM), 0);
  EXPECT_TRUE(QTest::qWaitFor([&ends] { return ends > 0; }, 5000));
  EXPECT_EQ(ends, 1);

  // The rest of the test process has the dispositions it started with.
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(SIGTERM, &byDefault, nullptr);
  ::sigaction(SIGINT, &byDefault, nullptr);
  ::sigaction(SIGHUP, &hupBefore, nullptr);
}
