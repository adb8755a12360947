#pragma once

// Who may read, write and remove what the program makes in a folder that other users share.
// An office shares its data folder the Unix way: a folder of the office's group, setgid so
// that every file made there gets that group, and writable by the group (2770). Each
// colleague's umask decides the modes of the files their program makes, and the default
// 022 would close every file one colleague made to all the others. So every file the
// program makes in such a folder (a data file, a replacement renamed over one, the redo
// record, the lock file, a journal) is made readable, and writable where its owner may
// write it, by the folder's group, whatever the umask: what git does for a repository
// shared by a group. Other users keep what the umask gave them.
//
// Nothing here knows a path's meaning; the callers pass the folder a file was made in and
// the new file's descriptor, as they have them.

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

enum class TGroupShare {
  ReadWrite, // a data file, its replacement, the redo record: the group writes it as the owner does
  Read,      // a journal: nobody writes into one once it stands, the group carries it out
};

// The mode a file made in folder gets: file's own mode, plus the group's read access (and
// its write access with ReadWrite) where the owner has it, when folder is setgid, its group
// may write it and the file carries the folder's group. Never other users' bits.
mode_t GroupSharedMode(const struct stat& folder, const struct stat& file, TGroupShare share);

// Gives fd, just made in the folder folderFd (or folder) by this process, the mode
// GroupSharedMode says, on the descriptor itself. 0, or the errno when the folder or the
// file cannot be looked at or the mode not set.
int ShareWithFolderGroup(int folderFd, int fd, TGroupShare share = TGroupShare::ReadWrite);
int ShareWithFolderGroup(const QByteArray& folder, int fd, TGroupShare share = TGroupShare::ReadWrite);

// "dem Benutzer „anna“", or "dem Benutzer mit der Nummer 1001" where the system knows no
// name for uid ("dem Systemverwalter (root)" for 0).
QString UserNameText(uid_t uid);
// The user's login name, or empty where the system knows none.
QString LoginName(uid_t uid);
// "„anna“, Nummer 1001", or "Nummer 1001" where the system knows no name for uid: who made
// something, named so that the user can find them, and by the number the system shows.
QString UserAndNumberText(uid_t uid);

// Whether this process may remove the file at path from its folder, as the kernel judges
// it: the folder writable by this user, and in a sticky folder (1777) the file or the folder
// this user's own, or this user root.
bool MayRemoveFile(const QByteArray& path);

// Whether nobody but this user and root may rename or replace what lies in the folder whose
// fstat is folder: a link of the user's own there may have been put in its place by whoever
// else may (a colleague in a group's folder renames the user's link to a private file over
// a data file's name). So: a folder of this user's or root's that only its owner writes,
// or whose group holds nobody but this user (a user's private group, as Debian makes one
// per user: its primary members by the account entries, the others by the group entry),
// or a sticky folder of this user's or root's, where only a file's owner, the folder's
// owner and root may rename a file. Never a folder of another user's, who may give
// themselves the write access at any time.
bool OnlyUserMayRenameIn(const struct stat& folder);

// The advice given ("Entfernen Sie die Verknüpfung.") where this user may remove the file
// at path, else whose it is and who may remove it (WhoMayRemoveText).
QString RemoveAdvice(const QByteArray& path, const QString& advice);

// How a record that waits for ever (a redo record, a journal) at path is got rid of, for a
// notice: where this user may remove it, "Soll sie verworfen werden, beenden Sie Marlevio
// und Chimewell und entfernen Sie die Datei <path>."; else who may remove it, naming its
// owner, for telling the user to remove a file they cannot would only mislead.
QString DiscardRecordHint(const QByteArray& path);
// Who may remove the file at path where this user may not: "Datei <path> gehört dem
// Benutzer „anna“. Entfernen können sie in diesem Ordner nur ..."; empty where this user
// may remove it or it is not there.
QString WhoMayRemoveText(const QByteArray& path);
// "Datei <path> gehört dem Benutzer „anna“."; empty when nothing is there.
QString OwnedByText(const QByteArray& path);
