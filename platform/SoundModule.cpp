#include "SoundModule.h"

#include <QCoreApplication>
#include <QFile>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QUrl>

#include <map>
#include <memory>

namespace {

// QSoundEffect wants a file it can open on its own, so each resource is copied once into
// a private temporary folder that lives as long as the program.
class TModuleSound final : public ISound {
public:
  void Play(const QString& resourceName, bool loop) override
  {
    const QString file = FileOf(resourceName);
    if (file.isEmpty())
      return;
    // Owned by the application, so it is gone before the multimedia backend shuts down.
    if (!FEffect)
      FEffect = new QSoundEffect(QCoreApplication::instance());
    FEffect->stop();
    FEffect->setSource(QUrl::fromLocalFile(file));
    FEffect->setLoopCount(loop ? QSoundEffect::Infinite : 1);
    FEffect->play();
  }

  void Stop() override
  {
    if (FEffect)
      FEffect->stop();
  }

  bool HasOutput() override { return !QMediaDevices::audioOutputs().isEmpty(); }

private:
  QString FileOf(const QString& resourceName)
  {
    auto it = FFiles.find(resourceName);
    if (it != FFiles.end())
      return it->second;
    QFile resource(QStringLiteral(":/res/") + resourceName);
    if (!resource.open(QIODevice::ReadOnly))
      return {};
    if (!FDir)
      FDir = std::make_unique<QTemporaryDir>();
    if (!FDir->isValid())
      return {};
    const QString path = FDir->filePath(resourceName + QStringLiteral(".wav"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(resource.readAll()) != resource.size() || !out.flush())
      return {};
    out.close();
    FFiles[resourceName] = path;
    return path;
  }

  std::unique_ptr<QTemporaryDir> FDir;
  QPointer<QSoundEffect> FEffect;
  std::map<QString, QString> FFiles;
};

} // namespace

extern "C" Q_DECL_EXPORT ISound* MarlevioCreateSound()
{
  return new TModuleSound;
}
