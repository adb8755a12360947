#include "HeldFileDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

const char* const HeldVfsName = "marlevio-held";

// The descriptor the open on this thread hands to SQLite's open of its main file: set
// only for the length of one sqlite3_open_v2 call, which opens that file before it
// returns.
thread_local int PendingFd = -1;

struct THeldFile {
  sqlite3_file Base; // first: SQLite sees this
  int Fd;
};

THeldFile& Held(sqlite3_file* file)
{
  return *reinterpret_cast<THeldFile*>(file);
}

int HeldClose(sqlite3_file* file)
{
  const int fd = std::exchange(Held(file).Fd, -1);
  return fd < 0 || ::close(fd) == 0 ? SQLITE_OK : SQLITE_IOERR_CLOSE;
}

int HeldRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
  auto* out = static_cast<char*>(buffer);
  int done = 0;
  while (done < amount) {
    const ssize_t got = ::pread(Held(file).Fd, out + done, size_t(amount - done), off_t(offset + done));
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return SQLITE_IOERR_READ;
    if (got == 0)
      break;
    done += int(got);
  }
  if (done == amount)
    return SQLITE_OK;
  // SQLite's rule for a read past the end: the rest zeroed, and said so.
  std::memset(out + done, 0, size_t(amount - done));
  return SQLITE_IOERR_SHORT_READ;
}

int HeldWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
  const auto* in = static_cast<const char*>(buffer);
  int done = 0;
  while (done < amount) {
    const ssize_t put = ::pwrite(Held(file).Fd, in + done, size_t(amount - done), off_t(offset + done));
    if (put < 0 && errno == EINTR)
      continue;
    if (put < 0)
      return errno == ENOSPC || errno == EDQUOT ? SQLITE_FULL : SQLITE_IOERR_WRITE;
    if (put == 0)
      return SQLITE_FULL;
    done += int(put);
  }
  return SQLITE_OK;
}

int HeldTruncate(sqlite3_file* file, sqlite3_int64 size)
{
  return ::ftruncate(Held(file).Fd, off_t(size)) == 0 ? SQLITE_OK : SQLITE_IOERR_TRUNCATE;
}

int HeldSync(sqlite3_file* file, int)
{
  return ::fdatasync(Held(file).Fd) == 0 ? SQLITE_OK : SQLITE_IOERR_FSYNC;
}

int HeldFileSize(sqlite3_file* file, sqlite3_int64* size)
{
  struct stat st {};
  if (::fstat(Held(file).Fd, &st) != 0)
    return SQLITE_IOERR_FSTAT;
  *size = st.st_size;
  return SQLITE_OK;
}

// The file is this connection's alone: made by the program under a name of its own, held
// open from its making to its rename, and known to no other connection. SQLite's locks
// have nobody to keep out.
int HeldLock(sqlite3_file*, int)
{
  return SQLITE_OK;
}

int HeldCheckReservedLock(sqlite3_file*, int* reserved)
{
  *reserved = 0;
  return SQLITE_OK;
}

int HeldFileControl(sqlite3_file*, int, void*)
{
  return SQLITE_NOTFOUND;
}

int HeldSectorSize(sqlite3_file*)
{
  return 4096;
}

int HeldDeviceCharacteristics(sqlite3_file*)
{
  return SQLITE_IOCAP_POWERSAFE_OVERWRITE;
}

const sqlite3_io_methods HeldMethods = {
    1, // no shared memory, no memory mapping: every byte goes through the descriptor
    HeldClose,
    HeldRead,
    HeldWrite,
    HeldTruncate,
    HeldSync,
    HeldFileSize,
    HeldLock,
    HeldLock,
    HeldCheckReservedLock,
    HeldFileControl,
    HeldSectorSize,
    HeldDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

sqlite3_vfs* SystemVfs()
{
  return sqlite3_vfs_find(nullptr);
}

// Only the main file, and only as the descriptor handed over: a journal, a statement
// journal or a temporary file would be opened by a name, which this layer never does.
int HeldOpen(sqlite3_vfs*, const char*, sqlite3_file* file, int flags, int* outFlags)
{
  file->pMethods = nullptr;
  if (!(flags & SQLITE_OPEN_MAIN_DB) || PendingFd < 0)
    return SQLITE_CANTOPEN;
  const int fd = ::fcntl(PendingFd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0)
    return SQLITE_CANTOPEN;
  PendingFd = -1;
  Held(file).Fd = fd;
  file->pMethods = &HeldMethods;
  if (outFlags)
    *outFlags = flags;
  return SQLITE_OK;
}

// What lies beside the file under SQLite's names ("-journal", "-wal") is nobody's of this
// connection: it has none, so nothing there is looked at, let alone rolled back or removed.
int HeldDelete(sqlite3_vfs*, const char*, int)
{
  return SQLITE_IOERR_DELETE_NOENT;
}

int HeldAccess(sqlite3_vfs*, const char*, int, int* result)
{
  *result = 0;
  return SQLITE_OK;
}

// The name as given: the system layer's would look at every folder on the way by path.
int HeldFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
  const size_t length = std::strlen(name);
  if (size <= 0 || length >= size_t(size))
    return SQLITE_CANTOPEN;
  std::memcpy(out, name, length + 1);
  return SQLITE_OK;
}

int HeldRandomness(sqlite3_vfs*, int size, char* out)
{
  return SystemVfs()->xRandomness(SystemVfs(), size, out);
}

int HeldSleep(sqlite3_vfs*, int microseconds)
{
  return SystemVfs()->xSleep(SystemVfs(), microseconds);
}

int HeldCurrentTime(sqlite3_vfs*, double* now)
{
  return SystemVfs()->xCurrentTime(SystemVfs(), now);
}

int HeldGetLastError(sqlite3_vfs*, int size, char* out)
{
  return SystemVfs()->xGetLastError ? SystemVfs()->xGetLastError(SystemVfs(), size, out) : 0;
}

int HeldCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now)
{
  sqlite3_vfs* system = SystemVfs();
  if (system->iVersion >= 2 && system->xCurrentTimeInt64)
    return system->xCurrentTimeInt64(system, now);
  double day = 0;
  const int rc = system->xCurrentTime(system, &day);
  *now = sqlite3_int64(day * 86400000.0);
  return rc;
}

sqlite3_vfs* HeldVfs()
{
  static sqlite3_vfs vfs;
  static std::once_flag once;
  std::call_once(once, [] {
    vfs.iVersion = 2;
    vfs.szOsFile = int(sizeof(THeldFile));
    vfs.mxPathname = 4096;
    vfs.zName = HeldVfsName;
    vfs.xOpen = HeldOpen;
    vfs.xDelete = HeldDelete;
    vfs.xAccess = HeldAccess;
    vfs.xFullPathname = HeldFullPathname;
    vfs.xRandomness = HeldRandomness;
    vfs.xSleep = HeldSleep;
    vfs.xCurrentTime = HeldCurrentTime;
    vfs.xGetLastError = HeldGetLastError;
    vfs.xCurrentTimeInt64 = HeldCurrentTimeInt64;
    sqlite3_vfs_register(&vfs, 0);
  });
  return &vfs;
}

} // namespace

int OpenHeldFileDatabase(int fd, const QByteArray& name, sqlite3** db)
{
  *db = nullptr;
  if (const int rc = sqlite3_initialize(); rc != SQLITE_OK)
    return rc;
  HeldVfs();
  PendingFd = fd;
  int rc = sqlite3_open_v2(name.constData(), db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, HeldVfsName);
  PendingFd = -1;
  // Before anything reads the file: a journal of its own it never makes, and what SQLite
  // would spill to a temporary file stays in memory.
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(*db, "PRAGMA journal_mode=OFF; PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
  return rc;
}
