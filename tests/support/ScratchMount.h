#pragma once

// A small file system of the test's own: a tmpfs of a few pages mounted on a folder, so a
// disk really runs full and a medium really turns read-only. Only root may mount; without
// it (or where the system forbids it) Mounted() is false and the test takes its fallback.

#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

class TScratchMount {
public:
  TScratchMount(const QString& folder, qint64 bytes) : FFolder(folder)
  {
    QDir().mkpath(folder);
    if (::geteuid() != 0)
      return;
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    FMounted = ::mount("marlevio-test", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                       options.constData()) == 0;
  }
  ~TScratchMount()
  {
    if (FProtected)
      QFile::setPermissions(FFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (FMounted)
      ::umount2(QFile::encodeName(FFolder).constData(), MNT_DETACH);
  }
  TScratchMount(const TScratchMount&) = delete;
  TScratchMount& operator=(const TScratchMount&) = delete;

  bool Mounted() const { return FMounted; }

  // Everything on it turns read-only, for root too.
  bool MakeReadOnly()
  {
    return FMounted && ::mount(nullptr, QFile::encodeName(FFolder).constData(), nullptr,
                               MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
  }

  // Writable again, as after the medium was put back.
  bool MakeWritable()
  {
    return FMounted && ::mount(nullptr, QFile::encodeName(FFolder).constData(), nullptr,
                               MS_REMOUNT | MS_NOSUID | MS_NODEV, nullptr) == 0;
  }

  // Writes a file that takes every free page, so the next page any file needs is refused.
  bool Fill(const QString& name) const
  {
    const int fd = ::open(QFile::encodeName(FFolder + QLatin1Char('/') + name).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
      return false;
    const QByteArray chunk(512, 'F');
    bool full = false;
    for (int i = 0; i < 1 << 20 && !full; ++i) {
      const ssize_t w = ::write(fd, chunk.constData(), size_t(chunk.size()));
      full = w < 0 && errno == ENOSPC;
      if (w < 0 && !full)
        break;
    }
    ::close(fd);
    return full;
  }

  // The folder turns unwritable: the medium read-only, or, for a user who cannot mount,
  // the folder without write permission (given back by the destructor). False for root
  // without a medium of its own, who writes everywhere.
  bool MakeUnwritable()
  {
    if (FMounted)
      return MakeReadOnly();
    if (::geteuid() == 0)
      return false;
    FProtected = QFile::setPermissions(FFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    return FProtected;
  }

private:
  QString FFolder;
  bool FMounted = false;
  bool FProtected = false;
};
