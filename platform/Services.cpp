#include "Services.h"

#include "HelpPages.h"
#include "KVT_Utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>


namespace {

QString ApplicationTitle()
{
  const QString display = QGuiApplication::applicationDisplayName();
  return display.isEmpty() ? QCoreApplication::applicationName() : display;
}

class TRealClock final : public IClock {
public:
  QDateTime Now() override { return QDateTime::currentDateTime(); }
};

class TRealFolders final : public ISpecialFolders {
public:
  QString Path(int csidl) override
  {
    QString path;
    switch (csidl) {
    case CSIDL::PERSONAL:
      path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
      break;
    case CSIDL::APPDATA:
      path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
      break;
    case 0: // CSIDL_DESKTOP, the user's desktop
      path = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
      break;
    default:
      return {};
    }
    // A relative or empty answer would put data files wherever the program was started.
    if (path.isEmpty() || QDir::isRelativePath(path))
      return {};
    path = QDir::cleanPath(path);
    if (!path.endsWith(QLatin1Char('/')))
      path += QLatin1Char('/');
    return path;
  }
};

} // namespace

QString MessageDlgCaption(TMsgDlgType type)
{
  // One caption per kind of box: a dialog titles itself as the message box with the same
  // icon does, so the user never sees an error called two ways.
  switch (type) {
  case TMsgDlgType::mtWarning: return MessageBoxCaption(MB::ICONEXCLAMATION);
  case TMsgDlgType::mtError: return MessageBoxCaption(MB::ICONSTOP);
  case TMsgDlgType::mtInformation: return MessageBoxCaption(MB::ICONINFORMATION);
  case TMsgDlgType::mtConfirmation: return MessageBoxCaption(MB::ICONQUESTION);
  case TMsgDlgType::mtCustom: break;
  }
  return ApplicationTitle();
}
bool IsOpenableUrl(const QUrl& url)
{
  if (!url.isValid())
    return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
    return !url.host().isEmpty();
  if (scheme == QLatin1String("mailto") || scheme == QLatin1String("tel"))
    return !url.path().isEmpty();
  return false;
}

bool IsOpenableFile(const QString& path)
{
  if (path.isEmpty() || QDir::isRelativePath(path))
    return false;
  // A path that climbs out with ".." was most likely built from outside text.
  const QStringList parts = QDir::fromNativeSeparators(path).split(QLatin1Char('/'));
  if (parts.contains(QStringLiteral("..")))
    return false;
  const QFileInfo info(path);
  return info.exists() && info.isFile();
}

namespace {
QString& HelpFolderOverride()
{
  static QString folder;
  return folder;
}
} // namespace

QString HelpFolder()
{
  const QString& folder = HelpFolderOverride();
  if (!folder.isEmpty())
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
  return ProgramHelpFolder(QCoreApplication::applicationDirPath(),
                           QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

QString ProgramHelpFolder(const QString& programDir, const QString& programName)
{
  // Built, the pages stand beside the program; installed, under the data folder of the
  // installation, found from the program's own place so that another prefix or a DESTDIR
  // still finds its own pages. Where neither exists, the folder beside the program is the
  // one named in the message about the missing help.
  const QDir program(programDir);
  const QString beside = QDir::cleanPath(program.filePath(QStringLiteral("help"))) + QLatin1Char('/');
  const QString installed =
      QDir::cleanPath(program.filePath(QStringLiteral(MARLEVIO_HELP_INSTALL_DIR "/") + programName)) + QLatin1Char('/');
  if (!QFileInfo(beside).isDir() && QFileInfo(installed).isDir())
    return installed;
  return beside;
}

void SetHelpFolder(const QString& folder)
{
  HelpFolderOverride() = folder;
}

QString HelpPagePath(int context)
{
  if (context < 0)
    return {};
  return HelpFolder() + (context == 0 ? QStringLiteral("index.html") : QStringLiteral("%1.html").arg(context));
}

QString QtFileFilter(const QString& filter)
{
  if (!filter.contains(QLatin1Char('|')))
    return filter;
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList entries;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString description = parts[i].trimmed();
    const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')).simplified();
    if (patterns.isEmpty())
      continue;
    // Qt reads the patterns from the brackets of the description.
    if (description.contains(QLatin1Char('(')) && description.endsWith(QLatin1Char(')')))
      entries << description;
    else
      entries << (description.isEmpty() ? patterns : description + QStringLiteral(" (") + patterns + QLatin1Char(')'));
  }
  return entries.join(QStringLiteral(";;"));
}

int FilterEntryIndex(const QString& filter, const QString& description)
{
  const QStringList parts = filter.split(QLatin1Char('|'));
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
    if (parts[i].trimmed() == description)
      return int(i / 2) + 1;
  return 1;
}

QString GetOpenFileNameOn(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                          const QString& entry)
{
  if (IFilterOpenDialogs* dialogs = Services().FilterOpen)
    return dialogs->GetOpenFileNameAt(parent, caption, dir, filter, FilterEntryIndex(filter, entry));
  return Services().FileDialogs->GetOpenFileName(parent, caption, dir, filter);
}

TServices& BaseServices()
{
  static TRealClock clock;
  static TRealFolders folders;
  static TServices bundle = [] {
    TServices b;
    b.Clock = &clock;
    b.Folders = &folders;
    return b;
  }();
  return bundle;
}

TServices& Services()
{
  static TServices current = BaseServices();
  return current;
}

TScopedServices::TScopedServices(const TServices& services) : FPrevious(Services())
{
  Services() = services;
}

TScopedServices::~TScopedServices()
{
  Services() = FPrevious;
}
