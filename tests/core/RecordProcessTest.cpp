// Two real processes on one data folder: the folder lock between them, and a process
// killed in the middle of a whole-file rewrite.
#include "CoreTestSupport.h"
#include "RecordChildProcess.h"

#include "DataFolderLock.h"
#include "Errors.h"
#include "RecordFields.h"

#include <QBuffer>
#include <QImage>

namespace {

class RecordProcess : public TDataFolderTest {};

QByteArray PhotoEntry(const QString& id)
{
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 90);
  QByteArray entry(4 + 263, '\0');
  PutInt32(entry.data(), 263 + jpeg.size());
  PutShortString(entry.data() + 4, 6, id);
  return entry + jpeg;
}

} // namespace

TEST_F(RecordProcess, SaveFailsWithTheOpenFailureWhileAnotherProcessHoldsTheFolder)
{
  StoreTerm(Term("000001"));
  const QByteArray before = FileBytes(TermFileName);

  TRecordChild holder({"hold", "0"});
  ASSERT_TRUE(holder.WaitFor("LOCKED")) << holder.Output().constData();
  EXPECT_TRUE(IsFileUnavailable(TermFileName));

  CurrentTerm = Term("000002");
  QElapsedTimer waited;
  waited.start();
  try {
    SaveTerm("000002");
    FAIL() << "the save went through";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Datei %1 kann nicht geöffnet werden. Der Prozess kann "
                                          "nicht auf die Datei zugreifen, da sie von einem anderen "
                                          "Prozess verwendet wird.").arg(TermFileName));
  }
  // It tried again before giving up (a lower bound only: no timing target here).
  EXPECT_GE(waited.elapsed(), (TDataFolderLock::Attempts - 1) * TDataFolderLock::RetryMs * 8 / 10);
  EXPECT_EQ(FileBytes(TermFileName), before);
}

TEST_F(RecordProcess, HolderThatLetsGoWithinTheRetryDoesNotMakeASaveFail)
{
  TRecordChild holder({"hold", "60"});
  ASSERT_TRUE(holder.WaitFor("LOCKED"));
  StoreTerm(Term("000001"));
  EXPECT_EQ(ReadTerms().size(), 1);
  EXPECT_TRUE(holder.Finish());
}

TEST_F(RecordProcess, KilledHolderDoesNotBlockTheNext)
{
  TRecordChild holder({"hold", "0"});
  ASSERT_TRUE(holder.WaitFor("LOCKED"));
  holder.Kill();
  EXPECT_FALSE(IsFileUnavailable(TermFileName));
  StoreTerm(Term("000001"));
  EXPECT_EQ(ReadTerms().size(), 1);
}

TEST_F(RecordProcess, KilledInTheMiddleOfARewriteLeavesOldOrNewContent)
{
  const QStringList oldIds{"000001", "000002", "000003"};
  QStringList withSeries = oldIds;
  for (int i = 0; i < 500; ++i)
    withSeries.append(QString::number(100000 + i));
  struct {
    const char* name;
    QStringList args;
    bool expectNew;
    QStringList newIds; // of the appointment file
  } rows[] = {
      {"delete, half written", {"delete-term", "000002", "rewrite-half"}, false, {}},
      {"delete, before the rename", {"delete-term", "000002", "rewrite-before-commit"}, false, {}},
      {"delete, after the rename", {"delete-term", "000002", "rewrite-committed"}, true, {"000001", "000003"}},
      {"replace, half written", {"replace-term", "000001", "rewrite-half"}, false, {}},
      {"replace, before the rename", {"replace-term", "000001", "rewrite-before-commit"}, false, {}},
      {"replace, after the rename", {"replace-term", "000001", "rewrite-committed"}, true, {"000002", "000003", "000001"}},
      {"series, half written", {"append-series", "500", "rewrite-half"}, false, {}},
      {"series, before the rename", {"append-series", "500", "rewrite-before-commit"}, false, {}},
      {"series, after the rename", {"append-series", "500", "rewrite-committed"}, true, withSeries},
      {"own data, half written", {"save-own", "Neu GmbH", "rewrite-half"}, false, {}},
      {"own data, after the rename", {"save-own", "Neu GmbH", "rewrite-committed"}, true, {}},
      {"photo delete, before the rename", {"delete-photo", "000002", "rewrite-before-commit"}, false, {}},
      {"photo delete, after the rename", {"delete-photo", "000002", "rewrite-committed"}, true, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SetUp();
    for (const QString& id : oldIds)
      StoreTerm(Term(id));
    OwnData = TOwnData();
    OwnData.Firma = "Alt GmbH";
    SaveOwnData();
    WriteBytes(PhotoFileName, PhotoEntry("000001") + PhotoEntry("000002"));
    const QString file = row.args[0] == "save-own"       ? OwnDataFileName
                         : row.args[0] == "delete-photo" ? PhotoFileName
                                                         : TermFileName;
    const QByteArray before = FileBytes(file);

    TRecordChild child(row.args);
    ASSERT_TRUE(child.WaitFor("STOPPED")) << child.Output().constData();
    child.Kill();

    const QByteArray after = FileBytes(file);
    if (!row.expectNew) {
      EXPECT_EQ(after, before);
    } else if (file == TermFileName) {
      QStringList ids;
      GetTermIDs(&ids);
      EXPECT_EQ(ids, row.newIds);
    } else if (file == OwnDataFileName) {
      ASSERT_TRUE(LoadOwnData());
      EXPECT_EQ(OwnData.Firma, "Neu GmbH");
    } else {
      EXPECT_EQ(after, PhotoEntry("000001"));
    }
    // The folder is free again for the next operation.
    StoreTerm(Term("000009"));
  }
}
