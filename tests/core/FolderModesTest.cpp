// The modes of what the program makes in a group's shared folder: the group gets what the
// owner has, never more, and other users nothing beyond the umask.
#include "FolderModes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

// Table-driven check of GroupSharedMode: each row becomes two stat structs built in memory, one
// for the folder and one for a file in it, and the returned mode is compared with the row's.
// Nothing touches the disk, so neither group has to exist on the machine.
TEST(FolderModes, AGroupsFolderGivesItsGroupWhatTheOwnerHasAndOthersNothing)
{
  constexpr gid_t Office = 61000;
  constexpr gid_t Private = 61001;
  const struct {
    const char* what;
    mode_t folder;
    gid_t fileGroup;
    mode_t file;
    // Caps what the group can gain: with file 0600, ReadWrite expects 0660 but Read only 0640.
    TGroupShare share;
    // Permission bits alone, without S_IFREG, although the file's st_mode passed in carries it.
    mode_t expected;
  } rows[] = {
      {"umask 022 in the group's folder", 02770, Office, 0644, TGroupShare::ReadWrite, 0664},
      {"umask 077 in the group's folder", 02770, Office, 0600, TGroupShare::ReadWrite, 0660},
      {"umask 002: nothing to add", 02770, Office, 0664, TGroupShare::ReadWrite, 0664},
      {"a journal: the group reads it", 02770, Office, 0600, TGroupShare::Read, 0640},
      {"a read-only file stays read-only", 02770, Office, 0444, TGroupShare::ReadWrite, 0444},
      {"others keep what the umask gave", 02775, Office, 0600, TGroupShare::ReadWrite, 0660},
      {"a folder without setgid is nobody's group folder", 0770, Office, 0644, TGroupShare::ReadWrite, 0644},
      {"a group that may only read the folder", 02750, Office, 0644, TGroupShare::ReadWrite, 0644},
      {"a folder everyone may write", 01777, Office, 0644, TGroupShare::ReadWrite, 0644},
      {"a file of another group", 02770, Private, 0644, TGroupShare::ReadWrite, 0644},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    struct stat folder {};
    folder.st_mode = S_IFDIR | row.folder;
    // The folder's group is the same in every row, so a mismatch comes only from fileGroup.
    folder.st_gid = Office;
    struct stat file {};
    file.st_mode = S_IFREG | row.file;
    file.st_gid = row.fileGroup;
    EXPECT_EQ(GroupSharedMode(folder, file, row.share), row.expected);
  }
}
