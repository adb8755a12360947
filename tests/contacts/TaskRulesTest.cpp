// The task list's rules without widgets: state pictures, completion, hint and search.
#include "TaskRules.h"

#include <gtest/gtest.h>

// The due date matters only for an open urgent task: with today at 3 April, 02.04. and 03.04. give
// AT2, while 04.04. or no date gives AT1. A closing text wins over an overdue date and is not
// checked for being a date, so two blanks already give AT3. An unreadable due date gives None.
TEST(TaskRules, StatePicturesAroundAFixedToday)
{
  const QDate today(2017, 4, 3);
  struct {
    const char* name;
    const char* priority;
    const char* due;
    const char* closed;
    TTaskPicture picture;
  } rows[] = {
      {"urgent, due yesterday", "Dringend", "02.04.2017", "", TTaskPicture::AT2},
      {"urgent, due today", "Dringend", "03.04.2017", "", TTaskPicture::AT2},
      {"urgent, due tomorrow", "Dringend", "04.04.2017", "", TTaskPicture::AT1},
      {"urgent, no due date", "Dringend", "", "", TTaskPicture::AT1},
      {"urgent, closed", "Dringend", "02.04.2017", "03.04.2017", TTaskPicture::AT3},
      {"urgent, closed with blanks", "Dringend", "02.04.2017", "  ", TTaskPicture::AT3},
      {"urgent, due date no date", "Dringend", "32.13.2017", "", TTaskPicture::None},
      {"normal, overdue", "Normal", "01.01.2000", "", TTaskPicture::CM1},
      {"normal, closed", "Normal", "", "01.01.2017", TTaskPicture::CM2},
      {"another priority counts as normal", "Hoch", "", "", TTaskPicture::CM1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(TaskStatePicture(QString::fromUtf8(r.priority), r.due, r.closed, today), r.picture);
  }
  EXPECT_EQ(TaskPictureName(TTaskPicture::AT2), "CVTASKLW_AT2");
  EXPECT_EQ(TaskPictureName(TTaskPicture::None), "");
}

// The sign and the blank before it are optional, so "75" and "50%" count. A value outside 0 to 100
// becomes 0 and is not clamped: "150 %" gives 0, not 100.
TEST(TaskRules, CompletionNeverDrawsPastItsCell)
{
  struct {
    const char* text;
    int percent;
  } rows[] = {
      {"0 %", 0}, {"25 %", 25}, {"100 %", 100}, {"abc", 0}, {"", 0}, {"150 %", 0}, {"75", 75}, {"50%", 50},
      {"-5 %", 0}, {"99999999999 %", 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(CompletionPercent(r.text), r.percent);
  }
}

TEST(TaskRules, HintHasOneLinePerColumn)
{
  const QStringList captions{"", "Aufgabenstellung", QString::fromUtf8("Priorität"), "Fertigstellung", "Abgeschlossen"};
  // Captions run one ahead of the values: the first caption is passed over, and value 0 pairs with
  // caption 1. The mark # splits the second value into priority and completion. An empty value
  // still gets its line.
  EXPECT_EQ(TaskHintText(captions, {"Brief\r\nschreiben", "Dringend#25 %", "03.04.2017", ""}),
            QString::fromUtf8("Aufgabenstellung: Brief\r\nschreiben\nPriorität: Dringend (25 %)\n"
                              "Fertigstellung: 03.04.2017\nAbgeschlossen: "));
  // A column without caption gives the value alone.
  EXPECT_EQ(TaskHintText({"", "", ""}, {"a", "Normal#0 %"}), "a\nNormal (0 %)");
  const TTaskRowParts parts = TaskRowParts("Dringend#50 %");
  EXPECT_EQ(parts.Priority, "Dringend");
  EXPECT_EQ(parts.Complete, "50 %");
}

TEST(TaskRules, SearchFoldsAToZOnly)
{
  const QStringList descriptions{"Brief an Amt", "BRIEF", "Anruf", "Ärger", "briefkasten leeren"};
  EXPECT_EQ(TaskSearchHits(descriptions, "brief"), QList<int>({0, 1, 4}));
  EXPECT_EQ(TaskSearchHits(descriptions, QString::fromUtf8("ärger")), QList<int>()); // umlauts stay as they are
  // An empty search hits no row, although an empty string is contained in every text.
  EXPECT_EQ(TaskSearchHits(descriptions, ""), QList<int>());
  // 255 allowed less 10 used leaves 245.
  EXPECT_EQ(RemainingCharsText(255, 10), "(Noch 245 Zeichen)");
}
