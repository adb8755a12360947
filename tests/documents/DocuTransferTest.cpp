// Copies into and moves inside the documents area: which questions come, which file
// steps follow and when the list is refreshed, for the button and the two drops; then
// the real steps on real folders.
#include "DocuTransfer.h"
#include "DocumentsTestSupport.h"
#include "FakeServices.h"
#include "FilesUnit.h"

#include <QDir>
#include <QSet>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Answers the questions from a queue and records every step as a line.
class TRecordedSteps : public ITransferSteps {
public:
  // The tests compare this whole list, so a missing, extra or reordered step fails just as a wrong
  // text does.
  QStringList Log;
  QList<bool> Answers;     // front first; Yes when empty
  QSet<QString> Existing;  // targets that exist
  QSet<QString> Failing;   // sources whose copy fails
  bool Same = false;       // the folders are one
  QSet<QString> SameFiles; // sources that are their own target

  bool Ask(const QString& q) override
  {
    Log << "ask " + q;
    // Each answer is used up by one question, so a test lists them in the order the questions
    // come. With {false, true} the first question gets No, the second Yes, and a third would get
    // Yes from the empty queue.
    return Answers.isEmpty() ? true : Answers.takeFirst();
  }
  void Error(const QString& t) override { Log << "error " + t; }
  bool SameFolder(const QString&, const QString&) override { return Same; }
  bool Exists(const QString& p) override { return Existing.contains(p); }
  // Only the source is looked up; the target passed along plays no part.
  bool SameFile(const QString& a, const QString&) override { return SameFiles.contains(a); }
  bool Copy(const QString& s, const QString& t, bool overwrite) override
  {
    // The step is logged before its result is decided, so a copy set to fail still shows up in the
    // log. The third placeholder becomes empty when nothing is overwritten.
    Log << QStringLiteral("copy %1 -> %2%3").arg(s, t, overwrite ? " (overwrite)" : "");
    return !Failing.contains(s);
  }
  bool Move(const QString& s, const QString& t, bool overwrite) override
  {
    Log << QStringLiteral("move %1 -> %2%3").arg(s, t, overwrite ? " (overwrite)" : "");
    return !Failing.contains(s);
  }
  void Refresh() override { Log << "refresh"; }
};

TTransferRequest Request(TTransferKind kind, bool move = false)
{
  TTransferRequest r;
  r.Kind = kind;
  // The source has no slash at its end and the target has one. The expected paths "/s/a.txt" and
  // "/t/a.txt" show that both forms are joined with exactly one slash.
  r.Source = "/s";
  r.Target = "/t/";
  // The flag decides whether a row takes part: b.txt has false and must not turn up in any log.
  r.Rows = {{"a.txt", true}, {"b.txt", false}, {"c.txt", true}};
  r.Move = move;
  // This text is only shown in the question. The files go to Target, which is why the logs ask
  // about "Bilder/" and then move to "/t/".
  r.DropPath = "Bilder/";
  return r;
}

} // namespace

TEST(DocuTransfer, QuestionsStepsAndRefreshes)
{
  const QString ask = "ask Gewählte Dateien nach \"Bilder/\" verschieben?";
  // The expected text is built from the program's own constant, so rewording the message does not
  // break the rows that use it.
  const QString same = QString("error ") + QString::fromUtf8(SameFolderText);
  const struct {
    const char* name;
    TTransferKind kind;
    bool move;
    bool sameFolder;
    QList<bool> answers;
    QStringList existing;
    QStringList log;
  } rows[] = {
      {"button: copies without a question, refreshes after each copy", TTransferKind::FilesToDocuments, false, false,
       {}, {},
       {"copy /s/a.txt -> /t/a.txt", "refresh", "copy /s/c.txt -> /t/c.txt", "refresh"}},
      {"button: same folder (also through a link)", TTransferKind::FilesToDocuments, false, true, {}, {}, {same}},
      {"list drop: one refresh at the end", TTransferKind::DropOnDocuments, false, false, {}, {},
       {"copy /s/a.txt -> /t/a.txt", "copy /s/c.txt -> /t/c.txt", "refresh"}},
      {"tree drop from the lower list copies, no question", TTransferKind::DropOnTree, false, false, {}, {},
       {"copy /s/a.txt -> /t/a.txt", "copy /s/c.txt -> /t/c.txt"}},
      {"tree drop from the documents list asks, then moves", TTransferKind::DropOnTree, true, false, {true}, {},
       {ask, "move /s/a.txt -> /t/a.txt", "move /s/c.txt -> /t/c.txt", "refresh"}},
      {"move declined", TTransferKind::DropOnTree, true, false, {false}, {}, {ask}},
      {"move onto its own folder: asked first, then refused", TTransferKind::DropOnTree, true, true, {true}, {},
       {ask, same}},
      {"existing targets: No for one passes only that one over", TTransferKind::FilesToDocuments, false, false,
       {false, true}, {"/t/a.txt", "/t/c.txt"},
       {"ask Die Datei \"a.txt\" existiert bereits! Überschreiben?",
        "ask Die Datei \"c.txt\" existiert bereits! Überschreiben?", "copy /s/c.txt -> /t/c.txt (overwrite)",
        "refresh"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Fresh steps for each row: a log or an unused answer left from the row before would spoil the
    // comparison.
    TRecordedSteps steps;
    steps.Answers = r.answers;
    steps.Same = r.sameFolder;
    for (const QString& e : r.existing)
      steps.Existing.insert(e);
    RunTransfer(Request(r.kind, r.move), steps);
    // EXPECT lets the loop go on after a mismatch, so one run reports every failing row by the
    // name given to SCOPED_TRACE.
    EXPECT_EQ(steps.Log, r.log);
  }
}

TEST(DocuTransfer, NoForTwoOfThreeCopiesTheThird)
{
  TRecordedSteps steps;
  TTransferRequest r = Request(TTransferKind::DropOnDocuments);
  r.Rows = {{"a", true}, {"b", true}, {"c", true}};
  // These are full target paths, folder and name joined, because that is what Exists is asked
  // about.
  steps.Existing = {"/t/a", "/t/b", "/t/c"};
  // Two refusals in a row show that a No neither ends the run nor carries over to the next file.
  // Only "c" reaches the copy step, with overwrite set, and the drop still ends in a single
  // refresh.
  steps.Answers = {false, false, true};
  RunTransfer(r, steps);
  EXPECT_EQ(steps.Log, QStringList({"ask Die Datei \"a\" existiert bereits! Überschreiben?",
                                    "ask Die Datei \"b\" existiert bereits! Überschreiben?",
                                    "ask Die Datei \"c\" existiert bereits! Überschreiben?",
                                    "copy /s/c -> /t/c (overwrite)", "refresh"}));
}

TEST(DocuTransfer, FailuresAndFilesThatAreTheirOwnTarget)
{
  TRecordedSteps steps;
  steps.Failing = {"/s/a.txt"};
  // c.txt is its own target here and is passed over silently: no question, no move and no error
  // line.
  steps.SameFiles = {"/s/c.txt"};
  RunTransfer(Request(TTransferKind::DropOnTree, true), steps);
  // No answers are queued, so the move question gets Yes. The failed a.txt is reported with the
  // same "kopiert" text as a copy would be, and the refresh at the end comes even though nothing
  // was moved.
  EXPECT_EQ(steps.Log, QStringList({"ask Gewählte Dateien nach \"Bilder/\" verschieben?",
                                    "move /s/a.txt -> /t/a.txt",
                                    "error Die Datei \"a.txt\" konnte nicht kopiert werden!", "refresh"}));
}

namespace {

class RealTransfer : public ::testing::Test {
protected:
  void SetUp() override
  {
    ResetArea();
    WriteFile(OutsideRoot() + "quelle/brief.txt", "neuer Brief");
    WriteFile(OutsideRoot() + "quelle/bild.png", "png");
    // brief.txt exists on both sides with different bytes, so a test can tell from the content
    // which of the two survived. bild.png is only in the source and needs no question.
    WriteFile(AreaRoot() + "Korrespondenz/brief.txt", "alter Brief");
  }
  TFakeServices fake;
};

// The word struct is needed because stat is also the name of the function. That function follows
// links, so a link yields the inode of the file it points to.
struct stat StatOf(const QString& path)
{
  struct stat st {};
  ::stat(QFile::encodeName(path).constData(), &st);
  return st;
}

} // namespace

TEST_F(RealTransfer, CopyOverwritesThroughATemporaryFileAndAsksFirst)
{
  const QString target = AreaRoot() + "Korrespondenz/";
  TFileTransferSteps steps(AreaRoot());
  int refreshes = 0;
  steps.OnRefresh = [&] { ++refreshes; };
  // One Yes is enough, since only brief.txt has a target that already exists.
  fake.Messages.Answers = {ID::YES};
  TTransferRequest r;
  r.Kind = TTransferKind::FilesToDocuments;
  r.Source = OutsideRoot() + "quelle";
  r.Target = target;
  r.Rows = {{"bild.png", true}, {"brief.txt", true}};
  // Taken before the transfer. Writing into the existing file would keep this number, while
  // renaming a new file over it brings another one.
  const ino_t oldInode = StatOf(target + "brief.txt").st_ino;
  RunTransfer(r, steps);
  // ASSERT, because Last() below needs a box to look at. A count of one also shows that bild.png
  // was copied without a question.
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(fake.Messages.Last().Text, "Die Datei \"brief.txt\" existiert bereits! Überschreiben?");
  EXPECT_EQ(FileBytes(target + "brief.txt"), "neuer Brief");
  EXPECT_EQ(FileBytes(target + "bild.png"), "png");
  // Renamed over the old file, not written into it.
  EXPECT_NE(StatOf(target + "brief.txt").st_ino, oldInode);
  // Two files were copied, and this kind of transfer refreshes after each.
  EXPECT_EQ(refreshes, 2);
  // No temporary file is left beside the targets.
  EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Hidden), QStringList({"bild.png", "brief.txt"}));
}

TEST_F(RealTransfer, MoveInsideTheAreaIsARename)
{
  const QString from = AreaRoot() + "Korrespondenz/";
  const QString to = AreaRoot() + "Papierkorb/";
  const ino_t inode = StatOf(from + "brief.txt").st_ino;
  // OnRefresh stays unset although this kind of move ends with a refresh, so the real steps have
  // to cope without a callback.
  TFileTransferSteps steps(AreaRoot());
  fake.Messages.Answers = {ID::YES};
  TTransferRequest r;
  r.Kind = TTransferKind::DropOnTree;
  r.Move = true;
  r.DropPath = "Papierkorb/";
  r.Source = from;
  r.Target = to;
  r.Rows = {{"brief.txt", true}};
  RunTransfer(r, steps);
  EXPECT_EQ(fake.Messages.Texts(), QStringList({"Gewählte Dateien nach \"Papierkorb/\" verschieben?"}));
  EXPECT_FALSE(QFile::exists(from + "brief.txt"));
  // The same inode under the new name proves a rename; a copy followed by a delete would have
  // produced a new one. Both folders lie below the same test home.
  EXPECT_EQ(StatOf(to + "brief.txt").st_ino, inode);
}

TEST_F(RealTransfer, RefusedCopiesLeaveEverythingAsItWas)
{
  // Compared again further down. The FIFO and the link made in between are removed first, or they
  // would show up as differences.
  const auto outside = TreeSnapshot(OutsideRoot());
  TFileTransferSteps steps(AreaRoot());
  // Into a folder outside the area, through a name with a slash, from a FIFO, onto itself.
  EXPECT_FALSE(steps.Copy(OutsideRoot() + "quelle/brief.txt", OutsideRoot() + "kopie.txt", false));
  // The path begins with the area's root but climbs out of it: "Bilder/.." is the root again and
  // the second ".." its parent. Comparing only the beginning of the text would let it pass.
  EXPECT_FALSE(steps.Copy(OutsideRoot() + "quelle/brief.txt", AreaRoot() + "Bilder/../../x", false));
  // Opening a FIFO for reading normally waits for a writer, and there is none here. The copy must
  // turn it down without such a wait, or the test would hang.
  ASSERT_EQ(::mkfifo(QFile::encodeName(OutsideRoot() + "rohr").constData(), 0600), 0);
  EXPECT_FALSE(steps.Copy(OutsideRoot() + "rohr", AreaRoot() + "Bilder/rohr", false));
  EXPECT_FALSE(QFile::exists(AreaRoot() + "Bilder/rohr"));
  QFile::remove(OutsideRoot() + "rohr");
  MakeLink(AreaRoot() + "Korrespondenz/brief.txt", OutsideRoot() + "link.txt");
  EXPECT_TRUE(steps.SameFile(OutsideRoot() + "link.txt", AreaRoot() + "Korrespondenz/brief.txt"));
  // Overwriting is allowed in this call, so only the check that both names lead to one file can
  // stop it. Emptying the target first would destroy the source as well.
  EXPECT_FALSE(CopyFileSafely(OutsideRoot() + "link.txt", AreaRoot() + "Korrespondenz/brief.txt", true));
  EXPECT_EQ(FileBytes(AreaRoot() + "Korrespondenz/brief.txt"), "alter Brief");
  QFile::remove(OutsideRoot() + "link.txt");
  // A move never takes a file from outside the area.
  EXPECT_FALSE(steps.Move(OutsideRoot() + "quelle/brief.txt", AreaRoot() + "Bilder/brief.txt", false));
  EXPECT_EQ(TreeSnapshot(OutsideRoot()), outside);
  // Without overwrite an existing target stays.
  EXPECT_FALSE(CopyFileSafely(OutsideRoot() + "quelle/brief.txt", AreaRoot() + "Korrespondenz/brief.txt", false));
  EXPECT_EQ(FileBytes(AreaRoot() + "Korrespondenz/brief.txt"), "alter Brief");
}

TEST_F(RealTransfer, SameFolderThroughALink)
{
  MakeLink(AreaRoot() + "Korrespondenz", OutsideRoot() + "korr-link");
  TFileTransferSteps steps(AreaRoot());
  EXPECT_TRUE(steps.SameFolder(OutsideRoot() + "korr-link/", AreaRoot() + "Korrespondenz/"));
  EXPECT_FALSE(steps.SameFolder(OutsideRoot() + "quelle/", AreaRoot() + "Korrespondenz/"));
}
