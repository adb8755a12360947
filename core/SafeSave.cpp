#include "SafeSave.h"

#include "ErrorReasons.h"
#include "Errors.h"
#include "FileSteps.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

TSafeSave::TSafeSave(const QString& fileName) : FFileName(fileName) {}

TSafeSave::~TSafeSave()
{
  Cancel();
}

bool TSafeSave::Fail(const QString& reason)
{
  FError = reason;
  return false;
}

bool TSafeSave::Open()
{
  Cancel();
  FError.clear();
  if (FFileName.isEmpty())
    return Fail(SystemErrorText(ENOENT));
  const TResolvedFile where = ResolveFile(QFile::encodeName(FFileName));
  if (const QString why = UnreachedReason(where); !why.isEmpty())
    return Fail(why);
  const int at = where.Folder->Fd;
  struct stat st {};
  if (::fstatat(at, where.Name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(st.st_mode))
      return Fail(SystemErrorText(EISDIR));
    // Renamed over in a folder the user may write, a file the user may not write (a
    // colleague's, a read-only one) would be replaced all the same.
    if (::faccessat(at, where.Name.constData(), W_OK, AT_EACCESS) != 0)
      return Fail(SystemErrorText(errno));
  }
  FTemp = CreateTemporaryBeside(at, where.Name, SaveTemporaryName, where.Folder->Path);
  if (FTemp.Fd < 0)
    return Fail(SystemErrorText(FTemp.Err));
  FFolder = where.Folder;
  FName = where.Name;
  if (!FFile.open(FTemp.Fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)) {
    const QString reason = FileErrorText(FFile);
    Cancel();
    return Fail(reason);
  }
  return true;
}

bool TSafeSave::Write(const QByteArray& bytes)
{
  if (const QString reason = WriteAllReason(FFile, bytes); !reason.isEmpty())
    return Fail(reason);
  return true;
}

bool TSafeSave::Commit()
{
  if (FTemp.Fd < 0)
    return Fail(FError.isEmpty() ? SystemErrorText(EBADF) : FError);
  if (FFile.error() != QFileDevice::NoError) {
    const QString reason = FileErrorText(FFile);
    Cancel();
    return Fail(reason);
  }
  FFile.close();
  int err = ::fsync(FTemp.Fd) != 0 ? errno : 0;
  if (::close(std::exchange(FTemp.Fd, -1)) != 0 && err == 0)
    err = errno;
  if (err == 0)
    err = FileFault("rename", FFolder->Path + '/' + FTemp.Name);
  if (err == 0 && ::renameat(FFolder->Fd, FTemp.Name.constData(), FFolder->Fd, FName.constData()) != 0)
    err = errno;
  if (err != 0) {
    Cancel();
    return Fail(SystemErrorText(err));
  }
  FTemp.Name.clear();
  // The new file is whole on the disk under its name; a folder that cannot be flushed
  // risks only the rename at a power cut, after which the old file, just as whole, stands.
  try {
    SyncFolderAt(FFolder->Fd, FFolder->Path);
  } catch (const Exception&) {
  }
  return true;
}

void TSafeSave::Cancel()
{
  if (FFile.isOpen())
    FFile.close();
  if (FTemp.Fd >= 0)
    ::close(std::exchange(FTemp.Fd, -1));
  if (FFolder && !FTemp.Name.isEmpty())
    ::unlinkat(FFolder->Fd, FTemp.Name.constData(), 0);
  FTemp.Name.clear();
}

QString UnreachedReason(const TResolvedFile& where)
{
  if (!where.Refusal.isEmpty())
    return where.Refusal;
  return where.Reached() ? QString() : SystemErrorText(where.Err ? where.Err : ENOENT);
}

QString SafeSaveFile(const QString& fileName, const QByteArray& bytes)
{
  TSafeSave save(fileName);
  if (save.Open() && save.Write(bytes) && save.Commit())
    return {};
  return save.ErrorText();
}
