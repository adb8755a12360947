// Where a data file really lives is found name by name from "/": the links of the user's
// own are followed wherever they stand on the path (another user's link on the way:
// tests/core/SharedFolderTest.cpp), and a writer judges the file it opened, not its name.
#include "CoreTestSupport.h"

#include "Errors.h"
#include "ResolvedFile.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The walk itself: links of the user's own are followed anywhere on the path, relative
// ones against their own folder, ".." physically; the path it gives has no link left.
TEST(ResolvedFile, OwnLinksAreFollowedNameByNameToAPathWithoutLinks)
{
  const QString base = TestHome() + QStringLiteral("/Aufloesen/");
  QDir(base).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(base + "echt/tief"));
  WriteBytes(base + "echt/tief/Marlevio.ter", "x");
  ASSERT_TRUE(QFile::link(base + "echt", base + "umweg"));                       // absolute, a folder
  ASSERT_EQ(::symlink("echt/tief", QFile::encodeName(base + "relativ").constData()), 0); // relative
  ASSERT_EQ(::symlink("../tief/Marlevio.ter", QFile::encodeName(base + "echt/tief/hier.ter").constData()), 0);
  ASSERT_EQ(::symlink("schleife", QFile::encodeName(base + "schleife").constData()), 0);
  const QByteArray real = QFile::encodeName(QFileInfo(base).canonicalFilePath()) + "/echt/tief";
  const struct {
    const char* path;
    QByteArray folder; // empty: not reached
    bool link;
    int err;
  } rows[] = {
      {"umweg/tief/Marlevio.ter", real, false, 0},
      {"relativ/Marlevio.ter", real, false, 0},
      {"umweg/tief/hier.ter", real, true, 0},
      {"relativ/../tief/neu.ter", real, false, 0},
      {"umweg/fehlt/Marlevio.ter", {}, false, ENOENT},
      {"schleife/Marlevio.ter", {}, false, ELOOP},
      {"echt/tief/Marlevio.ter/x", {}, false, ENOTDIR},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    const TResolvedFile r = ResolveFile(QFile::encodeName(base) + row.path);
    EXPECT_TRUE(r.Refusal.isEmpty());
    EXPECT_EQ(r.Link, row.link);
    EXPECT_EQ(r.Err, row.err);
    ASSERT_EQ(r.Reached(), !row.folder.isEmpty());
    if (r.Reached()) {
      EXPECT_EQ(r.Folder->Path, row.folder);
      struct stat st {};
      EXPECT_EQ(::fstat(r.Folder->Fd, &st), 0);
      EXPECT_TRUE(S_ISDIR(st.st_mode));
    }
  }
  QDir(base).removeRecursively();
}

// A link of the user's own proves nothing of who put it where it stands: in a folder
// where someone else may rename files, a colleague may have moved it there. It is followed
// only in a folder where nobody but the user and root may rename, at the file's name as
// on the way to it.
TEST(ResolvedFile, AnOwnLinkIsFollowedOnlyInAFolderWhereNobodyElseMayRename)
{
  const uid_t me = ::geteuid();
  const passwd* nobody = ::getpwnam("nobody");
  const passwd* self = ::getpwuid(me);
  ASSERT_NE(self, nullptr);
  const group* ownGroup = ::getgrgid(self->pw_gid);
  // The user's primary group lists no other member (as a Debian user's private group).
  const bool ownGroupAlone = ownGroup && (!ownGroup->gr_mem[0] || (QByteArray(ownGroup->gr_mem[0]) == self->pw_name &&
                                                                   !ownGroup->gr_mem[1]));
  const struct {
    const char* what;
    mode_t mode;
    bool nobodyOwns;   // the folder is another user's (else the user's own)
    bool nobodysGroup; // the folder's group is another user's (else the user's primary one)
    bool followed;
  } rows[] = {
      {"only the user writes it", 0755, false, false, true},
      {"its group, the user's own, may write it", 02770, false, false, true},
      {"another user's group may write it", 02770, false, true, false},
      {"everyone may write it", 0777, false, false, false},
      {"everyone may write it, sticky", 01777, false, false, true},
      {"another user's, sticky", 01777, true, false, false},
      {"another user's, who alone writes it", 0755, true, false, false},
  };
  const QString base = TestHome() + QStringLiteral("/Umbenennbar/");
  QDir(base).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(base + "echt"));
  WriteBytes(base + "echt/Marlevio.ter", "x");
  const QByteArray real = QFile::encodeName(QFileInfo(base).canonicalFilePath());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    if ((row.nobodyOwns || row.nobodysGroup) && (me != 0 || !nobody))
      continue; // only root gives a folder to another user
    if (!row.nobodysGroup && (row.mode & S_IWGRP) && !ownGroupAlone)
      continue;
    const QByteArray folder = real + '/' + QByteArray::number(row.mode, 8) + (row.nobodyOwns ? "-fremd" : "") +
                              (row.nobodysGroup ? "-gruppe" : "");
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    ASSERT_EQ(::symlink((real + "/echt/Marlevio.ter").constData(), (folder + "/Marlevio.ter").constData()), 0);
    ASSERT_EQ(::symlink((real + "/echt").constData(), (folder + "/Weg").constData()), 0);
    if (me == 0) {
      ASSERT_EQ(::chown(folder.constData(), row.nobodyOwns ? nobody->pw_uid : 0,
                        row.nobodysGroup ? nobody->pw_gid : self->pw_gid),
                0);
    }
    ASSERT_EQ(::chmod(folder.constData(), row.mode), 0);
    for (const bool atName : {true, false}) {
      SCOPED_TRACE(atName ? "at the file's name" : "on the way");
      const QByteArray link = folder + (atName ? "/Marlevio.ter" : "/Weg");
      const TResolvedFile r = ResolveFile(atName ? link : link + "/Marlevio.ter");
      EXPECT_EQ(r.Reached(), row.followed);
      if (row.followed) {
        EXPECT_TRUE(r.Refusal.isEmpty()) << r.Refusal.toStdString();
        EXPECT_EQ(r.Path, real + "/echt/Marlevio.ter");
      } else {
        EXPECT_TRUE(r.Refusal.contains(QStringLiteral("Verknüpfung %1 im Ordner %2, in dem auch andere Benutzer "
                                                      "Dateien umbenennen dürfen.")
                                           .arg(QFile::decodeName(link), QFile::decodeName(folder))))
            << r.Refusal.toStdString();
      }
    }
  }
  QDir(base).removeRecursively();
}

// A name exchanged after every look at it (renameat2 RENAME_EXCHANGE, as anyone who may
// write a shared folder can do): the appointment file and a second name of the user's
// file outside the folder swap places again and again while the user saves in place. No
// byte of the outside file changes and none of it is copied into the folder, and the last
// save reported done is in the folder.
TEST_F(TDataFolderTest, ANameExchangedAgainstSavesNeverLeadsAWriteOutOfTheFolder)
{
  const QString outside = TestHome() + QStringLiteral("/Privat/");
  QDir(outside).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(outside));
  const QByteArray profile = "export PATH=/bin\n";
  WriteBytes(outside + "Profil", profile);
  StoreTerm(Term(QStringLiteral("000001")));
  const QByteArray folder = QFile::encodeName(DataDir);
  const QByteArray other = folder + "Kopie";
  ASSERT_EQ(::link(QFile::encodeName(outside + "Profil").constData(), other.constData()), 0);

  const pid_t child = ::fork();
  if (child == 0) {
    const QByteArray ter = QFile::encodeName(TermFileName);
    for (;;)
      ::renameat2(AT_FDCWD, ter.constData(), AT_FDCWD, other.constData(), RENAME_EXCHANGE);
  }
  ASSERT_GT(child, 0);
  QString lastSaved;
  int saved = 0;
  int refused = 0;
  for (int i = 0; i < 400; ++i) {
    TTermData t = Term(QStringLiteral("000001"));
    t.Description = QStringLiteral("Fassung %1").arg(i);
    try {
      StoreTerm(t);
      lastSaved = t.Description;
      ++saved;
    } catch (const Exception&) {
      ++refused;
    }
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  std::printf("[ exchange ] %d saves done, %d refused\n", saved, refused);

  struct stat victim {};
  ASSERT_EQ(::stat(QFile::encodeName(outside + "Profil").constData(), &victim), 0);
  EXPECT_EQ(FileBytes(outside + "Profil"), profile);
  // Of the folder's files only the second name of the outside file holds its bytes, and
  // the last save stands in the folder (under whichever name the exchanges left it).
  bool lastThere = false;
  for (const QFileInfo& info : QDir(DataDir).entryInfoList(QDir::Files)) {
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(info.filePath()).constData(), &st), 0);
    if (st.st_ino == victim.st_ino)
      continue;
    EXPECT_FALSE(FileBytes(info.filePath()).contains(profile)) << info.fileName().toStdString();
    lastThere = lastThere || FileBytes(info.filePath()).contains(lastSaved.toLatin1());
  }
  ASSERT_GT(saved, 0);
  EXPECT_TRUE(lastThere);
  QDir(outside).removeRecursively();
}
