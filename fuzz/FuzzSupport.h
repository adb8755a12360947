#pragma once

// What every fuzz target shares: one-time start-up, a private data folder, file helpers
// and the checks that end a run with a report. A failed check aborts, so libFuzzer keeps
// the input that caused it.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>

// A Qt application object, the fixed German formats and a data folder of this process;
// DataDir and every data file name point into that folder.
void FuzzInit(int* argc, char*** argv);
QString FuzzDataFolder();
// Gives up the data folder's lock that FuzzInit keeps for the whole run. A lock holds every
// folder it resolved as it was walked; a target that builds its folders anew for each input
// (outside any lock of its own, as the next start finds them) must not meet the folders of
// the input before.
void FuzzWithoutHeldLock();

inline QByteArray FuzzBytes(const std::uint8_t* data, std::size_t size)
{
  return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Replaces a file by the bytes.
void FuzzWriteFile(const QString& path, const QByteArray& bytes);
QByteArray FuzzReadFile(const QString& path);
void FuzzRemoveFile(const QString& path);

// The string field at `at` of a record image holds a length its capacity allows: only
// then can a key built from the decoded text find the record again.
inline bool FuzzCanonicalString(const QByteArray& bytes, qsizetype at, int capacity)
{
  return at < bytes.size() && static_cast<unsigned char>(bytes[at]) <= capacity;
}

// Runs fn. A damaged input may end it with one of our exceptions, which must carry a
// German text for the error box; the answer is then false. Any other exception is a fault.
bool FuzzRun(const char* what, const std::function<void()>& fn);
// The text of the exception that ended the last FuzzRun (empty when it ran through);
// failed checks print it.
const QString& FuzzLastError();

[[noreturn]] void FuzzFail(const char* file, int line, const char* what, const QString& detail = {});

#define FUZZ_CHECK(cond)                                                                            \
  do {                                                                                             \
    if (!(cond))                                                                                   \
      FuzzFail(__FILE__, __LINE__, #cond);                                                         \
  } while (0)

#define FUZZ_CHECK_EQ(a, b)                                                                         \
  do {                                                                                             \
    if (!((a) == (b)))                                                                             \
      FuzzFail(__FILE__, __LINE__, #a " == " #b);                                                  \
  } while (0)

// Every target defines its body with this; FuzzInit runs once before the first input.
#define MARLEVIO_FUZZ_TARGET(body)                                                                  \
  extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)                                     \
  {                                                                                                \
    FuzzInit(argc, argv);                                                                          \
    return 0;                                                                                      \
  }                                                                                                \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)                \
  {                                                                                                \
    body(FuzzBytes(data, size));                                                                   \
    return 0;                                                                                      \
  }
