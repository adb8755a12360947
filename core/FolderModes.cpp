/*
 * Decides from owners, mode bits and the account and group databases who may rename or remove
 * files in a folder, widens a file's mode for a folder shared with a group, and words the findings
 * in German. The rights tests judge by the effective user. The texts build on one another: removal
 * advice asks who may remove the file, which first asks whether this user may, and an empty answer
 * means nothing is known to stand in the way.
 */
#include "FolderModes.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <mutex>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

// The path is only cut, not resolved: "a" gives ".", "/a" gives "/", "/a/b" gives "/a".
QByteArray FolderModesFolderOf(const QByteArray& path)
{
  const qsizetype slash = path.lastIndexOf('/');
  return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

// "Benutzer „anna“", or "Benutzer mit der Nummer 1001".
QString FolderModesUserLabel(uid_t uid)
{
  if (uid == 0)
    return QStringLiteral("Systemverwalter (root)");
  if (const QString name = LoginName(uid); !name.isEmpty())
    return QStringLiteral("Benutzer „%1“").arg(name);
  return QStringLiteral("Benutzer mit der Nummer %1").arg(qulonglong(uid));
}

// Whether the group gid holds no user but uid, and uid itself: every account whose primary
// group it is, and every name its group entry lists. A group of no member (one that
// setgid programs use) is nobody's own. Where the entries cannot be read, it holds others.
bool FolderModesGroupIsUserAlone(gid_t gid, uid_t uid)
{
  std::vector<char> buffer(16384);
  passwd self {};
  passwd* me = nullptr;
  if (::getpwuid_r(uid, &self, buffer.data(), buffer.size(), &me) != 0 || !me || !me->pw_name)
    return false;
  const QByteArray myName(me->pw_name);
  // Membership is tracked apart from being alone: a group without members would pass the account
  // walk below, yet it is not the user's own.
  bool member = me->pw_gid == gid;
  std::vector<char> groupBuffer(65536);
  group entry {};
  group* found = nullptr;
  if (::getgrgid_r(gid, &entry, groupBuffer.data(), groupBuffer.size(), &found) != 0 || !found)
    return false;
  // The group entry usually omits those who have the group as their primary one, so the accounts
  // must be walked as well.
  for (char** name = found->gr_mem; name && *name; ++name) {
    if (myName != *name)
      return false;
    member = true;
  }
  // The account entries are walked through one cursor of the process.
  static std::mutex walk;
  const std::lock_guard<std::mutex> held(walk);
  ::setpwent();
  std::vector<char> accountBuffer(16384);
  passwd account {};
  passwd* next = nullptr;
  bool alone = true;
  int err = 0;
  // The walk stops at the first other user in the group. Accounts are compared by number, so a
  // second login name with the same uid is not another user.
  while (alone && (err = ::getpwent_r(&account, accountBuffer.data(), accountBuffer.size(), &next)) == 0 && next)
    alone = next->pw_gid != gid || next->pw_uid == uid;
  ::endpwent();
  // ENOENT is the normal end of the entries. After any other error the walk is incomplete and
  // proves nothing.
  if (err != 0 && err != ENOENT)
    return false;
  return alone && member;
}

} // namespace

// The owner is tested before the sticky bit because a folder's owner is exempt from the sticky
// rule and can change the mode. A root-owned folder of mode 1777 therefore passes: others cannot
// rename this user's files there.
bool OnlyUserMayRenameIn(const struct stat& folder)
{
  const uid_t me = ::geteuid();
  if (folder.st_uid != me && folder.st_uid != 0)
    return false;
  if (folder.st_mode & S_ISVTX)
    return true;
  if (folder.st_mode & S_IWOTH)
    return false;
  return !(folder.st_mode & S_IWGRP) || FolderModesGroupIsUserAlone(folder.st_gid, me);
}

// Bits are only added, and the group gets no right the owner lacks. In a folder of mode 2770, a
// file of 0600 becomes 0660 with ReadWrite and 0640 otherwise; one of 0400 becomes 0440 either
// way.
mode_t GroupSharedMode(const struct stat& folder, const struct stat& file, TGroupShare share)
{
  mode_t mode = file.st_mode & 07777;
  // A file of another group (a file system that ignores the setgid bit, a folder whose
  // group changed) is not the group's to share: its group may be anyone's.
  if (!S_ISDIR(folder.st_mode) || !(folder.st_mode & S_ISGID) || !(folder.st_mode & S_IWGRP) ||
      file.st_gid != folder.st_gid)
    return mode;
  if (mode & S_IRUSR)
    mode |= S_IRGRP;
  if (share == TGroupShare::ReadWrite && (mode & S_IWUSR))
    mode |= S_IWGRP;
  return mode;
}

int ShareWithFolderGroup(int folderFd, int fd, TGroupShare share)
{
  struct stat folder {};
  struct stat file {};
  if (::fstat(folderFd, &folder) != 0 || ::fstat(fd, &file) != 0)
    return errno;
  const mode_t mode = GroupSharedMode(folder, file, share);
  // Skipping the needless change matters: fchmod fails for a user who does not own the file, even
  // when the mode is already right.
  if (mode == (file.st_mode & 07777))
    return 0;
  return ::fchmod(fd, mode) == 0 ? 0 : errno;
}

int ShareWithFolderGroup(const QByteArray& folder, int fd, TGroupShare share)
{
  const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0)
    return errno;
  const int err = ShareWithFolderGroup(folderFd, fd, share);
  ::close(folderFd);
  return err;
}

QString LoginName(uid_t uid)
{
  std::vector<char> buffer(16384);
  passwd entry {};
  passwd* found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
    return QString::fromLocal8Bit(found->pw_name);
  return {};
}

QString UserNameText(uid_t uid)
{
  return QStringLiteral("dem ") + FolderModesUserLabel(uid);
}

QString UserAndNumberText(uid_t uid)
{
  const QString name = LoginName(uid);
  return name.isEmpty() ? QStringLiteral("Nummer %1").arg(qulonglong(uid))
                        : QStringLiteral("„%1“, Nummer %2").arg(name).arg(qulonglong(uid));
}

bool MayRemoveFile(const QByteArray& path)
{
  const QByteArray folder = FolderModesFolderOf(path);
  struct stat file {};
  struct stat dir {};
  // The file is not followed if it is a link, since removing it removes the link itself; the
  // folder is followed.
  if (::lstat(path.constData(), &file) != 0 || ::stat(folder.constData(), &dir) != 0)
    return true; // nothing there to stand in the way
  // Removal needs write and search rights on the folder, not on the file. AT_EACCESS tests the
  // effective user, as the removal itself would.
  if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0)
    return false;
  const uid_t me = ::geteuid();
  return !(dir.st_mode & S_ISVTX) || me == 0 || file.st_uid == me || dir.st_uid == me;
}

QString WhoMayRemoveText(const QByteArray& path)
{
  if (MayRemoveFile(path))
    return {};
  const QByteArray folder = FolderModesFolderOf(path);
  struct stat file {};
  struct stat dir {};
  if (::lstat(path.constData(), &file) != 0 || ::stat(folder.constData(), &dir) != 0)
    return {};
  const QString owns = OwnedByText(path);
  // Without the sticky bit, only the missing folder rights can have made MayRemoveFile refuse.
  if (!(dir.st_mode & S_ISVTX))
    return owns + QStringLiteral(" Entfernen kann sie nur, wer den Ordner %1 schreiben darf.")
                      .arg(QFile::decodeName(folder));
  // The kernel's rule for a sticky folder: the file's owner, the folder's owner, root.
  QStringList who;
  if (file.st_uid != 0)
    who << QStringLiteral("dieser Benutzer");
  // An owner of both file and folder is named once, and root is left to the last entry. With file
  // owner 1001 and folder owner 1002 the list has three entries.
  if (dir.st_uid != file.st_uid && dir.st_uid != 0)
    who << QStringLiteral("der Besitzer des Ordners (%1)").arg(FolderModesUserLabel(dir.st_uid));
  who << QStringLiteral("der Systemverwalter (root)");
  QString list = who.first();
  for (qsizetype i = 1; i < who.size(); ++i)
    list += (i + 1 == who.size() ? QStringLiteral(" und ") : QStringLiteral(", ")) + who[i];
  // Root alone in the list takes the singular verb.
  return owns + QStringLiteral(" Entfernen %1 sie in diesem Ordner nur %2.")
                    .arg(who.size() == 1 ? QStringLiteral("kann") : QStringLiteral("können"), list);
}

QString OwnedByText(const QByteArray& path)
{
  struct stat file {};
  if (::lstat(path.constData(), &file) != 0)
    return {};
  return QStringLiteral("Datei %1 gehört %2.").arg(QFile::decodeName(path), UserNameText(file.st_uid));
}

QString RemoveAdvice(const QByteArray& path, const QString& advice)
{
  const QString who = WhoMayRemoveText(path);
  // The ownership text replaces the caller's advice, which this user could not follow.
  return who.isEmpty() ? advice : who;
}

QString DiscardRecordHint(const QByteArray& path)
{
  const QString who = WhoMayRemoveText(path);
  if (who.isEmpty())
    return QStringLiteral("Soll sie verworfen werden, beenden Sie Marlevio und Chimewell und entfernen Sie die "
                          "Datei %1.")
        .arg(QFile::decodeName(path));
  return QStringLiteral("Soll sie verworfen werden, muss die Datei entfernt werden. ") + who;
}
