/*
 * Checks how INI text is read, changed and saved, and how failures are reported. Most tests stay
 * in memory: bytes go through Load into a TIniFile, and ToBytes gives back the text to compare, so
 * a lost comment or line break shows up. Tests that name a path work below TestHome() and use the
 * constructor and UpdateFile instead. Failures are expected as exceptions, not as return values.
 */
#include "IniFile.h"

#include "Errors.h"
#include "TestMain.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// QBuffer wants a pointer to a non-const array, hence the copy. An exception from Load passes on
// to the caller, which the size limit test relies on.
TIniFile FromBytes(const QByteArray& bytes)
{
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  TIniFile ini;
  ini.Load(buffer);
  return ini;
}

// A file that cannot be opened gives the same empty array as an empty file, so compare only with
// non-empty content.
QByteArray ReadAll(const QString& path)
{
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return {};
  return f.readAll();
}

// The ASSERT macros return from this helper only: a failure marks the test as failed, but the
// caller runs on.
void WriteAll(const QString& path, const QByteArray& bytes)
{
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// A device whose writes fail, as a full disk does.
class TFailingDevice : public QIODevice {
protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char*, qint64) override { return -1; }
};

} // namespace

TEST(IniFile, NamesMatchWithoutRegardToCaseOfAToZOnly)
{
  const TIniFile ini = FromBytes("[terms]\nviewmode=1\n[Größe]\nÄrger=ja\n");
  EXPECT_EQ(ini.ReadInteger("TERMS", "ViewMode", 2), 1);
  EXPECT_EQ(ini.ReadInteger("Terms", "VIEWMODE", 2), 1);
  EXPECT_EQ(ini.ReadString("GRÖßE", "Ärger", "-"), "-"); // umlauts are not folded
  EXPECT_EQ(ini.ReadString("größe", "ärger", "-"), "-");
  // Only letters from A to Z differ from the stored name here, so the section is found; GRÖßE
  // above fails on Ö against ö.
  EXPECT_EQ(ini.ReadString("gRößE", "Ärger", "-"), "ja");
}

TEST(IniFile, ValuesAreKeptVerbatim)
{
  struct {
    QString value;
  } rows[] = {
      {"C:\\Programme\\Marlevio\\"},
      {"a;b;c"},
      {"1,5"},
      {"x=y=z"},
      {"\"in Anführungszeichen\""},
      {"[keine Sektion]"},
      {"; kein Kommentar"},
      {"€ „Zitat“ — Straße"},
  };
  // Each value is checked in memory, in the bytes written and after parsing those bytes again, so
  // a writing error cannot hide behind a matching reading error.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value.toStdString());
    TIniFile ini;
    ini.WriteString("EXPORT", "DBPath", row.value);
    EXPECT_EQ(ini.ReadString("EXPORT", "DBPath", {}), row.value);
    const QByteArray bytes = ini.ToBytes();
    EXPECT_TRUE(bytes.contains(("DBPath=" + row.value).toUtf8())) << bytes.toStdString();
    EXPECT_EQ(FromBytes(bytes).ReadString("EXPORT", "DBPath", {}), row.value);
  }
}

TEST(IniFile, UntouchedFileIsWrittenBackByteForByte)
{
  struct {
    const char* name;
    QByteArray bytes;
  } rows[] = {
      {"LF", "; von Hand\n[WINDOW]\nLeft = 5\n\n[EMAIL]\nHost=smtp.example.org;x\n"},
      {"CR LF", "[WINDOW]\r\nLeft=5\r\nGarbage line\r\n[EXPORT]\r\nDBPath=C:\\x\r\n"},
      {"no final line break", "[A]\nk=v"},
      {"byte-order mark", "\xEF\xBB\xBF[A]\nk=v\n"},
      {"CR at the very end", "[A]\r\nk=v\r"},
      {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBFk=v\n"},
      {"text before any section", "k=v\n[A]\nk=w\n"},
      {"empty", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Nothing is changed in between, so the parser has to keep even what it cannot use, such as
    // the garbage line or the spaces in "Left = 5".
    EXPECT_EQ(FromBytes(row.bytes).ToBytes(), row.bytes);
  }
}

TEST(IniFile, WritingOneKeyLeavesEverythingElseInPlace)
{
  const QByteArray before = "; Kommentar\n[WINDOW]\nLeft=5\nUnbekannt=bleibt\n\n[EMAIL]\nHost=a;b\n";
  TIniFile ini = FromBytes(before);
  // A key found in another case keeps the file's spelling, and only 5 becomes 7. Top is new and
  // goes behind the section's last key, before the blank line; NEU is appended after a blank line
  // of its own.
  ini.WriteInteger("window", "left", 7);
  ini.WriteInteger("WINDOW", "Top", 9);
  ini.WriteBool("NEU", "Schalter", true);
  EXPECT_EQ(ini.ToBytes(), QByteArray("; Kommentar\n[WINDOW]\nLeft=7\nUnbekannt=bleibt\nTop=9\n\n"
                                      "[EMAIL]\nHost=a;b\n\n[NEU]\nSchalter=1\n"));
}

TEST(IniFile, FirstSectionAndFirstKeyWin)
{
  const TIniFile ini = FromBytes("[A]\nk=1\nK=2\n[a]\nk=3\nj=4\n");
  EXPECT_EQ(ini.ReadInteger("A", "k", 0), 1);
  EXPECT_FALSE(ini.ValueExists("A", "j")); // the profile API sees the first [A] only
  EXPECT_EQ(ini.ReadSections(), QStringList{"A"});
  EXPECT_EQ(ini.ReadSection("a"), QStringList{"k"});
}

TEST(IniFile, LineBreakInValueCannotPlantAKey)
{
  TIniFile ini;
  ini.WriteString("LETTER", "AddText", "Zeile 1\r\n[PRINTER]\nIndex=99");
  const TIniFile back = FromBytes(ini.ToBytes());
  EXPECT_FALSE(back.SectionExists("PRINTER"));
  // Each CR and each LF becomes one space: CR LF leaves two after "Zeile 1", the lone LF one
  // before "Index".
  EXPECT_EQ(back.ReadString("LETTER", "AddText", {}), "Zeile 1  [PRINTER] Index=99");
}

TEST(IniFile, NumbersBooleansDatesAndTimes)
{
  const TIniFile ini = FromBytes("[N]\n"
                                 "dec=-42\nplus=+7\nhex=$1F\nhex2=0x10\nall=$FFFFFFFF\nbig=2147483648\n"
                                 "junk=12abc\nempty=\nspace= 5 \n"
                                 "b0=0\nb2=2\nbtrue=true\n"
                                 "d=1.2.1970\nd2=31.02.2020\nt=7:05\nt2=25:00\n");
  // The default 99 marks refused input: big is 2147483648, one above the largest int. The 32 set
  // bits of all are taken as the bit pattern of -1.
  struct {
    const char* key;
    int expected;
  } ints[] = {{"dec", -42}, {"plus", 7}, {"hex", 31}, {"hex2", 16}, {"all", -1},
              {"big", 99},  {"junk", 99}, {"empty", 99}, {"space", 5}, {"missing", 99}};
  for (const auto& row : ints) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(ini.ReadInteger("N", row.key, 99), row.expected);
  }
  EXPECT_FALSE(ini.ReadBool("N", "b0", true));
  EXPECT_TRUE(ini.ReadBool("N", "b2", false));
  EXPECT_FALSE(ini.ReadBool("N", "btrue", false)); // not a number: the default
  EXPECT_EQ(ini.ReadDate("N", "d", {}), QDate(1970, 2, 1));
  EXPECT_EQ(ini.ReadDate("N", "d2", QDate(2000, 1, 1)), QDate(2000, 1, 1));
  EXPECT_EQ(ini.ReadTime("N", "t", {}), QTime(7, 5));
  EXPECT_EQ(ini.ReadTime("N", "t2", QTime(1, 0)), QTime(1, 0));

  TIniFile out;
  out.WriteDate("N", "d", QDate(2026, 3, 4));
  out.WriteTime("N", "t", QTime(9, 5, 7));
  out.WriteBool("N", "b", false);
  EXPECT_EQ(out.ToBytes(), QByteArray("[N]\nd=04.03.2026\nt=09:05:07\nb=0\n"));
}

// F6, DF and 80 are ö, ß and € in Windows-1252 and do not form valid UTF-8. The literal is split
// after DF because the hex escape would take the following e as another digit.
TEST(IniFile, LegacyWindowsCodePageFileIsRead)
{
  // The original program wrote its settings in the Windows code page.
  const TIniFile ini = FromBytes("[SELFDEF]\nNames1=Gr\xF6\xDF" "e \x80\n");
  EXPECT_EQ(ini.ReadString("SELFDEF", "Names1", {}), QStringLiteral("Größe €"));
}

TEST(IniFile, EraseSectionAndDeleteKey)
{
  TIniFile ini = FromBytes("[A]\nk=1\nj=2\n[B]\nx=1\n");
  ini.DeleteKey("a", "K");
  ini.EraseSection("b");
  EXPECT_EQ(ini.ToBytes(), QByteArray("[A]\nj=2\n"));
}

TEST(IniFile, MissingFileIsEmptyAndCreatedByTheFirstWrite)
{
  const QString path = TestHome() + "/missing.ini";
  QFile::remove(path);
  TIniFile ini(path);
  EXPECT_TRUE(ini.ReadSections().isEmpty());
  EXPECT_FALSE(QFile::exists(path));
  ini.WriteString("A", "k", "v");
  ini.UpdateFile();
  EXPECT_EQ(ReadAll(path), QByteArray("[A]\nk=v\n"));
}

TEST(IniFile, WriteFailureIsReportedAndOldFileKept)
{
  // A read-only folder stops everyone but root; a folder that is a file stops root too.
  struct {
    const char* name;
    bool needsNonRoot;
    QString folder;
  } rows[] = {
      {"read-only folder", true, TestHome() + "/readonly"},
      {"folder is a file", false, TestHome() + "/plainfile"},
  };
  WriteAll(TestHome() + "/plainfile", "kein Ordner");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.needsNonRoot && geteuid() == 0)
      continue;
    const QString path = row.folder + "/Marlevio.ini";
    if (row.needsNonRoot) {
      ASSERT_TRUE(QDir().mkpath(row.folder));
      WriteAll(path, "[A]\nk=alt\n");
      // Only the folder loses its write permission; the file in it could still be overwritten in
      // place. The expected failure depends on a save that has to create a file in the folder.
      ASSERT_EQ(chmod(QFile::encodeName(row.folder).constData(), 0555), 0);
    }
    // The constructor must not throw in either row: a path below a plain file counts as a missing
    // file, and only the save fails.
    TIniFile ini(path);
    ini.WriteString("A", "k", "neu");
    try {
      ini.UpdateFile();
      ADD_FAILURE() << "the write reported success";
    } catch (const EFCreateError& e) {
      EXPECT_TRUE(e.Message().startsWith("Datei " + path + " kann nicht erstellt werden.")) << e.what();
    }
    if (row.needsNonRoot) {
      chmod(QFile::encodeName(row.folder).constData(), 0755);
      EXPECT_EQ(ReadAll(path), QByteArray("[A]\nk=alt\n"));
    }
  }
}

TEST(IniFile, FailingDevicesAreReported)
{
  TFailingDevice device;
  device.open(QIODevice::ReadWrite);
  TIniFile ini = FromBytes("[A]\nk=v\n");
  EXPECT_THROW(ini.Save(device), EWriteError);
  EXPECT_THROW(ini.Load(device), EReadError);
  EXPECT_EQ(ini.ReadString("A", "k", {}), "v"); // a failed load changes nothing

  QByteArray huge(TIniFile::MaxFileSize + 1, 'x');
  EXPECT_THROW(FromBytes(huge), EReadError);
}

TEST(IniFile, UnreadableFileIsAnOpenFailure)
{
  // Something that exists under the name but cannot be read must not pass for a missing
  // file: the next save would replace it by a file without its keys.
  const QString path = TestHome() + "/folder.ini";
  ASSERT_TRUE(QDir().mkpath(path));
  // The braces matter: with parentheses the statement would declare a new variable called path
  // instead of opening the one above.
  EXPECT_THROW(TIniFile{path}, EFOpenError);
}
