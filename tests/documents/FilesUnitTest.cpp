// Size texts, names, rows of a folder, drive pictures and the rules of the name dialogs.
#include "DocumentsTestSupport.h"
#include "DocuRules.h"
#include "FileIcons.h"
#include "FilesUnit.h"
#include "FuncUnit.h"
#include "KVT_Utils.h"
#include "SharedMimeInfo.h"

#include <QDir>
#include <QLocale>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(FilesUnit, SizeTexts)
{
  // The rows sit on the borders between units: 1023 is the last size in Byte and 1024 the first in
  // KB. The value -1, which FileSizeByName returns for a missing file, passes through unchanged.
  const struct {
    std::int64_t bytes;
    const char* german; // FileSizeText
    const char* list;   // FormatFileSize, as the file lists show it
  } rows[] = {
      {1023, "1023 Byte", "1023 Byte"},
      {1024, "1,00 KB", "1.00 KB"},
      {1536, "1,50 KB", "1.50 KB"},
      {1048576, "1,00 MB", "1.00 MB"},
      {1073741824, "1,00 GB", "1.00 GB"},
      {-1, "-1 Byte", "-1 Byte"},
      {5LL << 30, "5,00 GB", "5.00 GB"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.bytes);
    // Both functions agree on units and rounding and differ only in the decimal sign: 1536 gives
    // "1,50 KB" here and "1.50 KB" in the lists.
    EXPECT_EQ(FileSizeText(r.bytes), QString::fromUtf8(r.german));
    EXPECT_EQ(FormatFileSize(r.bytes), QString::fromUtf8(r.list));
  }
}

TEST(FilesUnit, SizeOfAFiveGibibyteSparseFileNeedsSixtyFourBits)
{
  ResetArea();
  const QString path = OutsideRoot() + "sparse.bin";
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  // Sets the length without writing data, so the file needs almost no disk space. 5LL << 30 is
  // 5368709120; cut to 32 bits it would be 1073741824 and show as 1,00 GB.
  ASSERT_EQ(::ftruncate(fd, 5LL << 30), 0);
  ::close(fd);
  EXPECT_EQ(FileSizeByName(path), 5LL << 30);
  EXPECT_EQ(FileSizeText(FileSizeByName(path)), "5,00 GB");
  // The 7 is the length of "keep me" in sentinel.txt. The missing file adds nothing, so its -1
  // must not enter the sum.
  EXPECT_EQ(ListedFilesSize(OutsideRoot(), {"sparse.bin", "sentinel.txt", "missing"}), (5LL << 30) + 7);
  EXPECT_EQ(FileSizeByName(OutsideRoot() + "missing"), -1);
  // A name may contain wildcards; the size is that of the file matching the pattern.
  EXPECT_EQ(FileSizeByName(OutsideRoot() + "sp*.bin"), 5LL << 30);
  EXPECT_EQ(FileSizeByName(""), -1);
  QFile::remove(path);
}

TEST(FilesUnit, ExtensionsAndColours)
{
  // The colour comes from looking for the extension as a piece of text inside lists of extensions,
  // so a part of a known one matches too: ".JP" is found in ".JPG".
  const struct {
    const char* name;
    const char* ext;
    QRgb color;
  } rows[] = {
      {"Brief.doc", ".DOC", 0x007100},
      {"Setup.exe", ".EXE", 0x004080},
      {"Foto.JPG", ".JPG", 0x750075},
      {"Paket.zip", ".ZIP", 0x717100},
      {"Daten.xyz", ".XYZ", 0x000000},
      // ".T" is part of ".TXT" and of ".TIF": the later list, the pictures, wins.
      {"Notiz.T", ".T", 0x750075},
      {"Bild.jp", ".JP", 0x750075},
      {"Seite.ht", ".HT", 0x007100},
      // No extension matches no list (the empty text would be found in every one).
      {"Makefile", "", 0x000000},
      {".profile", ".PROFILE", 0x000000},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // The extension keeps its dot and is turned to capitals. For ".profile" the whole name counts
    // as extension.
    EXPECT_EQ(UpperExtension(r.name), QString::fromUtf8(r.ext));
    EXPECT_EQ(FileSyntaxColor(r.name).rgb() & 0xFFFFFF, r.color);
  }
  // A name without an extension, or one that is all extension, is a plain file whatever
  // the MIME database holds.
  EXPECT_EQ(FileTypeName("Makefile"), "Datei");
  // Here the type differs from the extension: ".PROFILE" is not empty, yet the file is not called
  // a "PROFILE-Datei".
  EXPECT_EQ(FileTypeName(".profile"), "Datei");
  EXPECT_EQ(FileMimeName("Makefile"), "application/octet-stream");
  // Every text contains the empty one, so a plain search would say yes; an empty extension has to
  // be turned away beforehand.
  EXPECT_FALSE(ExtensionInList("", ".TXT.RTF"));
}

// The type column names a file's type as the desktop's MIME database does, by the extension
// in any case, in the language of the programs' locale; an extension the database does not
// know becomes "<EXT>-Datei".
TEST(FilesUnit, TypeNamesOfTheSharedMimeDatabase)
{
  // The expected names depend on the MIME database installed on the machine, so the test runs only
  // where that condition is met.
  SKIP_UNLESS_SHARED_MIME_INFO_ALONE();
  const struct {
    const char* name;
    const char* german;
    const char* english;
    const char* mime;
  } rows[] = {
      {"Brief.DOC", "Word-Dokument", "Word document", "application/msword"},
      {"Tabelle.xls", "Excel-Tabelle", "Excel spreadsheet", "application/vnd.ms-excel"},
      {"Foto.jpg", "JPEG-Bild", "JPEG image", "image/jpeg"},
      {"Rechnung.Pdf", "PDF-Dokument", "PDF document", "application/pdf"},
      {"Daten.xyz", "XYZ-Datei", "XYZ-Datei", "application/octet-stream"},
      {"Bild.jp", "JP-Datei", "JP-Datei", "application/octet-stream"},
      {"Seite.ht", "HT-Datei", "HT-Datei", "application/octet-stream"},
  };
  // A default-constructed QLocale is a copy of the current default. The loop changes that default
  // for the whole process, so it has to be put back for later tests.
  const QLocale before;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FileTypeName(r.name), QString::fromUtf8(r.german));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(FileTypeName(r.name), QString::fromUtf8(r.english));
    // The MIME name is not translated. "Bild.jp" gets no image type here although its colour is
    // that of a picture: the type needs the full extension, the colour only a part of one.
    EXPECT_EQ(FileMimeName(r.name), QString::fromUtf8(r.mime));
  }
  // The loop uses EXPECT and not ASSERT, which would return from the test on a failure and skip
  // this line.
  QLocale::setDefault(before);
}

TEST(FilesUnit, FolderRowsListOnlyFilesSortedGerman)
{
  ResetArea();
  const QString dir = OutsideRoot() + "rows/";
  WriteFile(dir + "Zebra.txt", "z");
  WriteFile(dir + "äpfel.txt", "aa");
  WriteFile(dir + "Apfel.txt", "a");
  WriteFile(dir + "Birne.txt", "bbb");
  WriteFile(dir + ".versteckt", "h");
  QDir().mkpath(dir + "Ordner");
  // This link leads to a file and is listed under its own name. The next two, to a folder and to
  // nothing, are left out.
  MakeLink(dir + "Birne.txt", dir + "Link auf Birne");
  MakeLink(dir + "Ordner", dir + "Link auf Ordner");
  MakeLink(dir + "fehlt", dir + "toter Link");
  // A FIFO is neither file nor folder; only a check of the entry's kind keeps it out of the rows.
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "Rohr").constData(), 0600), 0);
  const QList<TFileRow> rows = ListFolderFiles(dir);
  QStringList names;
  for (const TFileRow& r : rows)
    names << r.Name;
  // Umlauts sort beside their letter; a FIFO, a folder and links to neither are left out.
  EXPECT_EQ(names, QStringList({".versteckt", "Apfel.txt", "äpfel.txt", "Birne.txt", "Link auf Birne", "Zebra.txt"}));
  // Row 3 is Birne.txt, which holds the three bytes "bbb".
  EXPECT_EQ(rows[3].Size, 3);
  EXPECT_EQ(rows[3].SizeText, "3 Byte");
  // Only the length is checked, since the time itself depends on when the test runs.
  EXPECT_EQ(rows[3].ModifiedText.size(), 16);
  // An empty, a relative and a missing folder all give no rows. In particular, the first two do
  // not fall back to the working directory.
  EXPECT_TRUE(ListFolderFiles("").isEmpty());
  EXPECT_TRUE(ListFolderFiles("relativ/").isEmpty());
  EXPECT_TRUE(ListFolderFiles(dir + "fehlt/").isEmpty());
  // A link to a folder counts as a folder here, though it was left out of the file rows above.
  EXPECT_EQ(ListSubFolders(dir, false), QStringList({"Link auf Ordner", "Ordner"}));
}

TEST(FilesUnit, VolumePictures)
{
  // Type and mount point decide together: tmpfs gets a picture at /tmp but -1 at /run and
  // /dev/shm. A network type such as fuse.sshfs keeps its picture even below /home.
  const struct {
    const char* type;
    const char* mount;
    int picture;
  } rows[] = {
      {"ext4", "/home", 1},
      {"btrfs", "/", 1},
      {"tmpfs", "/tmp", 1},
      {"vfat", "/media/anna/USB", 4},
      {"exfat", "/run/media/anna/KARTE", 4},
      {"iso9660", "/media/cdrom", 2},
      {"udf", "/mnt/dvd", 2},
      {"nfs4", "/srv/daten", 3},
      {"cifs", "/mnt/buero", 3},
      {"fuse.sshfs", "/home/anna/server", 3},
      {"proc", "/proc", -1},
      {"sysfs", "/sys", -1},
      {"tmpfs", "/dev/shm", -1},
      {"tmpfs", "/run/user/1000", -1},
      {"tmpfs", "/run", -1},
      {"cgroup2", "/sys/fs/cgroup", -1},
      {"squashfs", "/snap/core/1", -1},
      {"autofs", "/net", -1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.type) + " " + r.mount);
    // The function sees only the two texts, so none of these volumes has to exist on the machine.
    EXPECT_EQ(VolumePicture(r.type, r.mount), r.picture);
  }
  const QList<TDriveRoot> roots = DriveRoots();
  // These are the machine's real volumes, so only the first is certain. first() must not be called
  // on an empty list, hence the ASSERT.
  ASSERT_FALSE(roots.isEmpty());
  EXPECT_EQ(roots.first().Path, "/");
}

TEST(DocuRules, KeyFilters)
{
  EXPECT_EQ(FilterTypedText("a.b", TKeyFilter::FolderName), "ab");
  EXPECT_EQ(FilterTypedText("a.b", TKeyFilter::FileSearch), "a.b");
  // All seven special characters go for a folder name. The file search below keeps the star, the
  // dot and the colon and drops only the slashes, the bar and the tilde.
  EXPECT_EQ(FilterTypedText("x*./:\\|~y", TKeyFilter::FolderName), "xy");
  EXPECT_EQ(FilterTypedText("x*./:\\|~y", TKeyFilter::FileSearch), "x*.:y");
  EXPECT_EQ(FilterTypedText("Brief (alt)", TKeyFilter::FolderName), "Brief (alt)");
}

TEST(DocuRules, WhatANameDialogAccepts)
{
  // The two rules part on blanks: "   " is empty once trimmed and no folder name, while a file
  // name is taken as typed.
  const struct {
    const char* text;
    bool folder; // trimmed not empty, one component
    bool file;   // not empty as typed, one component
  } rows[] = {
      {"Projekte", true, true},
      {"   ", false, true},
      {"", false, false},
      {"a\\b", false, false},
      // Pasted text is not filtered: these are refused by the rule instead.
      {"a/b", false, false},
      {"../x", false, false},
      {".", false, false},
      {"..", false, false},
      {"ID 000012 - Berger", true, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(FolderNameAcceptable(r.text), r.folder);
    EXPECT_EQ(FileNameAcceptable(r.text, ".docx"), r.file);
  }
  // The zero character is added as a QChar because a plain literal would end there. A path holding
  // one would likewise be cut short when passed to the system.
  EXPECT_FALSE(FolderNameAcceptable(QString("a") + QChar(0) + "b"));
  // "." alone is no name, but with its extension it is one.
  EXPECT_TRUE(FileNameAcceptable("x", ""));
  EXPECT_FALSE(FileNameAcceptable(".", ""));
  EXPECT_TRUE(SearchFolderAcceptable("ord"));
  EXPECT_FALSE(SearchFolderAcceptable("a/b"));
}

TEST(DocuRules, ContactEntriesAndNameSplit)
{
  // The second text wins if anything is left of it after trimming; otherwise the two names that
  // follow are joined.
  EXPECT_EQ(ContactEntry("000012", "  Berger GmbH ", "Berger", "Anna"), "ID 000012 - Berger GmbH");
  EXPECT_EQ(ContactEntry("000013", "  ", "Müller", "Hans"), "ID 000013 - Müller Hans");
  // The space between the names stays when the last text is blank, but with the name before it
  // blank, as in the next line, no space is put in front of "Hans".
  EXPECT_EQ(ContactEntry("000014", "", "Müller", " "), "ID 000014 - Müller ");
  EXPECT_EQ(ContactEntry("000015", "", " ", "Hans"), "ID 000015 - Hans");
  EXPECT_EQ(ContactEntry("000016", "", "", ""), "ID 000016 - ");

  // The split is at the last dot, which stays with the extension, and a dot at the very start does
  // not count. In each row name and extension joined give the file name back, even for "Ende."
  // with the extension ".".
  const struct {
    const char* file;
    const char* name;
    const char* ext;
  } rows[] = {
      {"Brief.docx", "Brief", ".docx"},
      {"Brief", "Brief", ""},
      {"archiv.tar.gz", "archiv.tar", ".gz"},
      {".profile", ".profile", ""},
      {"Ende.", "Ende", "."},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.file);
    const TNameSplit split = SplitFileName(r.file);
    EXPECT_EQ(split.Name, QString::fromUtf8(r.name));
    EXPECT_EQ(split.Extension, QString::fromUtf8(r.ext));
  }
}

TEST(DocuRules, FindFileInFolderFoldsOnlyAToZ)
{
  ResetArea();
  const QString dir = AreaRoot() + "Kontakte/";
  WriteFile(dir + "Ärger.txt", "x");
  WriteFile(dir + "brief an berger.txt", "x");
  // The text may stand anywhere in the name. The result is the name as it is on disk, without the
  // folder.
  EXPECT_EQ(FindFileInFolder(dir, "BERGER"), "brief an berger.txt");
  // "ä" and "Ä" are different letters to this search, so nothing is found and the result is empty.
  EXPECT_EQ(FindFileInFolder(dir, "ärger"), "");
  EXPECT_EQ(FindFileInFolder(dir, "Ärger"), "Ärger.txt");
}
