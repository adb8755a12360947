#include "RealServices.h"
#include "FolderWaitWindow.h"
#include "SaneScanner.h"

#include "SecretKeyring.h"
#include "LateLibrary.h"
#include "SoundModule.h"

#include "GermanFormats.h"
#include "HelpViewer.h"
#include "Services.h"

#include <QAbstractButton>
#include <algorithm>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QScreen>
#include <QTreeView>
#include <QFileInfo>
#include <QLibrary>
#include <QMessageBox>
#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QPointer>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace {

// Message boxes ------------------------------------------------------------------------

QMessageBox::Icon IconOf(int icon)
{
  switch (icon) {
  case MB::ICONSTOP: return QMessageBox::Critical;
  case MB::ICONQUESTION: return QMessageBox::Question;
  case MB::ICONEXCLAMATION: return QMessageBox::Warning;
  case MB::ICONINFORMATION: return QMessageBox::Information;
  default: return QMessageBox::NoIcon;
  }
}

int IconFlagOf(TMsgDlgType type)
{
  switch (type) {
  case TMsgDlgType::mtWarning: return MB::ICONEXCLAMATION;
  case TMsgDlgType::mtError: return MB::ICONSTOP;
  case TMsgDlgType::mtInformation: return MB::ICONINFORMATION;
  case TMsgDlgType::mtConfirmation: return MB::ICONQUESTION;
  case TMsgDlgType::mtCustom: break;
  }
  return 0;
}

struct TButtonRow {
  QMessageBox::StandardButton Button;
  const char* Text;
  int Id;
};

std::vector<TButtonRow> ButtonRows(int buttons)
{
  switch (buttons & 0x0F) {
  case MB::OKCANCEL:
    return {{QMessageBox::Ok, "OK", ID::OK}, {QMessageBox::Cancel, "Abbrechen", ID::CANCEL}};
  case MB::YESNOCANCEL:
    return {{QMessageBox::Yes, "Ja", ID::YES}, {QMessageBox::No, "Nein", ID::NO},
            {QMessageBox::Cancel, "Abbrechen", ID::CANCEL}};
  case MB::YESNO:
    return {{QMessageBox::Yes, "Ja", ID::YES}, {QMessageBox::No, "Nein", ID::NO}};
  default:
    return {{QMessageBox::Ok, "OK", ID::OK}};
  }
}

// Closing a box with Escape or its title bar gives the gentlest answer it offers.
int EscapeAnswer(int buttons)
{
  switch (buttons & 0x0F) {
  case MB::OKCANCEL:
  case MB::YESNOCANCEL: return ID::CANCEL;
  case MB::YESNO: return ID::NO;
  default: return ID::OK;
  }
}

class TRealMessages final : public IMessages {
public:
  int MessageBox(const QString& text, const QString& caption, int flags) override
  {
    auto box = MakeMessageBox(text, caption, flags);
    box->exec();
    return MessageBoxAnswer(*box, flags);
  }

  int MessageDlg(const QString& text, TMsgDlgType type, int buttons) override
  {
    auto box = MakeMessageBox(text, MessageDlgCaption(type), IconFlagOf(type) | (buttons & 0x0F));
    box->exec();
    return MessageBoxAnswer(*box, buttons);
  }

  void Beep() override { QApplication::beep(); }
};

// Sound --------------------------------------------------------------------------------

// The player lives in the sounds' module, opened at the first sound; without it the
// program stays silent and says once why.
class TRealSound final : public ISound {
public:
  void Play(const QString& resourceName, bool loop) override
  {
    if (ISound* player = Player())
      player->Play(resourceName, loop);
  }

  void Stop() override
  {
    if (FPlayer)
      FPlayer->Stop();
  }

  bool HasOutput() override
  {
    ISound* player = Player();
    return player && player->HasOutput();
  }

private:
  ISound* Player()
  {
    if (FTried)
      return FPlayer.get();
    FTried = true;
    QString failure;
    FPlayer = OpenSoundModule(SoundModuleFile(), &failure);
    if (!FPlayer)
      qWarning("%s", qUtf8Printable(QStringLiteral("Töne können nicht gespielt werden. ") + failure));
    return FPlayer.get();
  }

  bool FTried = false;
  std::unique_ptr<ISound> FPlayer;
};

// Dialogs ------------------------------------------------------------------------------

class TRealDialogs final : public IDialogs {
public:
  int RunModal(QDialog& form) override { return form.exec(); }
};

// The dialog's list with dates and sizes as the program writes them: Qt's file list
// formats both in the desktop's language (QLocale::system), not the program's, so on an
// English desktop it showed "16 Dec 2026 20:05" and "5.18 KiB" under German headings.
class TGermanFileList final : public QIdentityProxyModel {
public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override
  {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || (index.column() != 1 && index.column() != 3))
      return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    if (index.column() == 3)
      return FormatDateTime(QStringLiteral("dd.MM.yyyy hh:mm"), files->lastModified(source));
    if (files->isDir(source))
      return QString();
    static const QLocale german(QLocale::German, QLocale::Germany);
    return german.formattedDataSize(files->size(source));
  }
};

// Size, type and date as wide as their heading and what the folder shows (Qt makes them as
// wide as "mp3Folder" and "10/29/81 02:02PM", which cut "Verzeichnis" and
// "Änderungsdatum"); a very long type name does not push the date out of sight. A shown
// dialog grows (within its screen) until the list's columns fit beside the side bar.
void FitFileListColumns(QTreeView& view, QWidget& dialog)
{
  constexpr int widest = 220;
  QHeaderView* header = view.header();
  for (int column = 1; column < header->count(); ++column) {
    view.resizeColumnToContents(column);
    header->resizeSection(column, std::min(header->sectionSize(column), widest));
  }
  if (!view.isVisible())
    return;
  const int hidden = header->length() - view.viewport()->width();
  const QScreen* screen = dialog.screen();
  const int room = screen ? screen->availableGeometry().width() - dialog.frameGeometry().width() + dialog.width()
                          : dialog.width() + hidden;
  if (hidden > 0 && dialog.width() < room)
    dialog.resize(std::min(dialog.width() + hidden, room), dialog.height());
}

// Runs the dialog on the filter entry `selected` (the first when empty); the chosen names,
// none when cancelled, and in `selected` the entry the user left it on.
QStringList RunFileDialog(QFileDialog& dialog, QString* selected = nullptr)
{
  if (selected && !selected->isEmpty())
    dialog.selectNameFilter(*selected);
  if (dialog.exec() != QDialog::Accepted)
    return {};
  if (selected)
    *selected = dialog.selectedNameFilter();
  return dialog.selectedFiles();
}

class TRealFileDialogs final : public IFileDialogs {
public:
  QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                          const QString& filter) override
  {
    return RunFileDialog(*MakeFileDialog(parent, caption, dir, QtFileFilter(filter), TFileDialogKind::Open)).value(0);
  }
  QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                          const QString& filter) override
  {
    // The name as typed, as by the dialog with a filter: GetSaveFileNameWithFilter makes
    // the file of it.
    return RunFileDialog(*MakeFileDialog(parent, caption, dir, QtFileFilter(filter), TFileDialogKind::Save)).value(0);
  }
  QString GetExistingDirectory(QWidget* parent, const QString& caption, const QString& dir) override
  {
    return RunFileDialog(*MakeFileDialog(parent, caption, dir, QString(), TFileDialogKind::Folder)).value(0);
  }
};

class TRealFilterOpenDialogs final : public IFilterOpenDialogs {
public:
  QString GetOpenFileNameAt(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                            int filterIndex) override
  {
    const QString filters = QtFileFilter(filter);
    // Given in, the selected filter is the entry the dialog starts on.
    QString selected = filters.split(QStringLiteral(";;")).value(filterIndex - 1);
    return RunFileDialog(*MakeFileDialog(parent, caption, dir, filters, TFileDialogKind::Open), &selected).value(0);
  }
};

class TRealFilterSaveDialogs final : public IFilterSaveDialogs {
public:
  QString GetSaveFileNameWithFilter(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter, int& filterIndex) override
  {
    const QStringList filters = QtFileFilter(filter).split(QStringLiteral(";;"));
    QString chosen = filters.value(0);
    // The name as typed: GetSaveFileNameWithFilter makes the file of it, and the caller
    // asks for that name.
    const auto dialog =
        MakeFileDialog(parent, caption, dir, filters.join(QStringLiteral(";;")), TFileDialogKind::Save);
    const QString name = RunFileDialog(*dialog, &chosen).value(0);
    filterIndex = std::max<int>(1, int(filters.indexOf(chosen)) + 1);
    return name;
  }
};

class TRealFileListDialogs final : public IFileListDialogs {
public:
  QStringList GetOpenFileNames(QWidget* parent, const QString& caption, const QString& dir,
                               const QString& filter) override
  {
    return RunFileDialog(*MakeFileDialog(parent, caption, dir, QtFileFilter(filter), TFileDialogKind::OpenMany));
  }
};

// One QPrinter per printer name, kept for the run: what the properties dialog sets on it
// (paper, orientation) holds for the following jobs on that printer and is gone after a
// restart. The pages are stretched over the printable area, so no full-page mode.
class TRealPrinters final : public IPrinters {
public:
  QStringList PrinterNames() override { return QPrinterInfo::availablePrinterNames(); }
  QString PrinterDescription(const QString& name) override { return QPrinterInfo::printerInfo(name).description(); }
  int DefaultPrinterIndex() override
  {
    return PrinterNames().indexOf(QPrinterInfo::defaultPrinterName());
  }
  QPagedPaintDevice* PrintTarget(const QString& name, const QString& jobTitle) override
  {
    QPrinter* printer = Printer(name);
    if (printer)
      printer->setDocName(jobTitle);
    return printer;
  }
  bool EditPrinterProperties(QWidget* parent, const QString& name) override
  {
    QPrinter* printer = Printer(name);
    if (!printer)
      return false;
    QPageSetupDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
  }

private:
  QPrinter* Printer(const QString& name)
  {
    auto it = FPrinters.find(name);
    if (it != FPrinters.end())
      return it->second.get();
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull())
      return nullptr;
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    printer->setFullPage(false);
    return FPrinters.emplace(name, std::move(printer)).first->second.get();
  }

  std::map<QString, std::unique_ptr<QPrinter>> FPrinters;
};

// Shell --------------------------------------------------------------------------------

// The desktop's opener (xdg-open) answers by its exit status whether a program took the
// address: Qt's own openUrl only tells whether the opener could be started, so a desktop
// without a browser looked like success. It is asked directly; an opener that is still
// running after a moment runs the program itself in the foreground and is left to it.
bool OpenWithDesktop(const QString& target)
{
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty())
    return QDesktopServices::openUrl(QUrl::fromUserInput(target));
  auto* process = new QProcess;
  process->setProgram(opener);
  process->setArguments({target});
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  process->start();
  if (!process->waitForStarted(3000)) {
    delete process;
    return false;
  }
  if (process->waitForFinished(3000)) {
    const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    delete process;
    return opened;
  }
  // Deleting the object would end the program the opener started: it is freed when the
  // opener ends, and left to run on when this program ends first.
  QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
  return true;
}

class TRealShell final : public IShell {
public:
  bool OpenUrl(const QUrl& url) override
  {
    if (!IsOpenableUrl(url))
      return false;
    return OpenWithDesktop(url.toString(QUrl::FullyEncoded));
  }

  bool OpenFile(const QString& path) override
  {
    if (!IsOpenableFile(path))
      return false;
    return OpenWithDesktop(QFileInfo(path).canonicalFilePath());
  }
};

// The program's own help window, so help works without a program for web pages.
class TRealHelp final : public IHelp {
public:
  bool ShowTopic(int context) override { return ShowHelpWindow(context); }
};

class TRealNetwork final : public INetwork {
public:
  TNetworkReach Reach() override
  {
    if (!FTried) {
      FTried = true;
      QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    }
    if (QNetworkInformation* info = QNetworkInformation::instance()) {
      switch (info->reachability()) {
      case QNetworkInformation::Reachability::Online:
      case QNetworkInformation::Reachability::Site: return TNetworkReach::Internet;
      case QNetworkInformation::Reachability::Local: return TNetworkReach::Local;
      case QNetworkInformation::Reachability::Disconnected: return TNetworkReach::None;
      case QNetworkInformation::Reachability::Unknown: break;
      }
    }
    return AnyInterfaceUp() ? TNetworkReach::Internet : TNetworkReach::None;
  }

private:
  bool FTried = false;
};

struct TRealServices {
  TRealMessages Messages;
  TRealSound Sound;
  TRealDialogs Dialogs;
  TRealFileDialogs FileDialogs;
  TRealPrinters Printers;
  TRealShell Shell;
  TRealHelp Help;
  TRealNetwork Network;
  TSecretKeyring Keyring;
  TRealFileListDialogs FileLists;
  TRealFilterOpenDialogs FilterOpen;
  TRealFilterSaveDialogs FilterSave;
  std::unique_ptr<IScanner> Scanner = MakeSaneScanner();
  TRealFolderWait FolderWait;
  // Clock and folders need no widgets: the platform library's own serve both.
  TServices Bundle()
  {
    const TServices& base = BaseServices();
    return {&Messages, &Sound, &Dialogs, &FileDialogs, &Printers,
            base.Clock, base.Folders, &Shell, &Help, &Network,
            &Keyring, &FileLists, &FilterOpen, &FilterSave, Scanner.get(), &FolderWait};
  }
};

} // namespace


// Button texts are set explicitly so the boxes are German whatever translation is loaded.
std::unique_ptr<QMessageBox> MakeMessageBox(const QString& text, const QString& caption, int flags)
{
  auto box = std::make_unique<QMessageBox>(IconOf(flags & 0xF0), caption, text,
                                           QMessageBox::NoButton, QApplication::activeWindow());
  // Messages carry names the user typed; "<b>" in a contact name is text, never markup or a link.
  box->setTextFormat(Qt::PlainText);
  const int buttons = flags & 0x0F;
  const auto rows = ButtonRows(buttons);
  for (const TButtonRow& row : rows)
    box->addButton(row.Button)->setText(QString::fromUtf8(row.Text));
  box->setDefaultButton(rows.front().Button);
  for (const TButtonRow& row : rows)
    if (row.Id == EscapeAnswer(buttons))
      box->setEscapeButton(row.Button);
  return box;
}

int MessageBoxAnswer(const QMessageBox& box, int buttons)
{
  const auto clicked = box.standardButton(box.clickedButton());
  for (const TButtonRow& row : ButtonRows(buttons))
    if (row.Button == clicked)
      return row.Id;
  return EscapeAnswer(buttons);
}


bool AnyInterfaceUp()
{
  const auto interfaces = QNetworkInterface::allInterfaces();
  for (const QNetworkInterface& i : interfaces) {
    const auto flags = i.flags();
    if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning)
        && !flags.testFlag(QNetworkInterface::IsLoopBack))
      return true;
  }
  return false;
}

QString SoundModuleFile()
{
  return FindProgramModule(QStringLiteral(MARLEVIO_SOUND_MODULE_NAME), QStringLiteral(MARLEVIO_SOUND_INSTALL_DIR),
                           QStringLiteral(MARLEVIO_SOUND_BUILD_DIR));
}

std::unique_ptr<ISound> OpenSoundModule(const QString& file, QString* error)
{
  QString failure;
  std::unique_ptr<ISound> player;
  if (file.isEmpty() || !QFileInfo(file).isFile()) {
    failure = QStringLiteral("Die Datei %1 wurde nicht gefunden.")
                  .arg(file.isEmpty() ? QStringLiteral(MARLEVIO_SOUND_MODULE_NAME) : QDir::toNativeSeparators(file));
  } else {
    // Never unloaded: Qt Multimedia keeps threads of its own until the program ends.
    QLibrary module(file);
    module.setLoadHints(QLibrary::PreventUnloadHint);
    if (auto create = reinterpret_cast<TCreateSound>(module.resolve(CreateSoundEntry)))
      player.reset(create());
    else
      failure = QStringLiteral("%1 lässt sich nicht laden: %2").arg(QDir::toNativeSeparators(file), module.errorString());
  }
  if (error)
    *error = failure;
  return player;
}

TServices& RealServices()
{
  static TRealServices real;
  static TServices bundle = real.Bundle();
  return bundle;
}


void InstallRealServices()
{
  Services() = RealServices();
  InstallHelpKey();
}

// Options shared by every file dialog of the programs: the widget dialog of Qt, never the
// desktop's own, because only Qt's speaks the program's German whatever language the
// desktop runs in (its texts come from Qt's translation, its list from TGermanFileList).
std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent, const QString& caption, const QString& dir,
                                            const QString& filters, TFileDialogKind kind)
{
  auto dialog = std::make_unique<QFileDialog>(parent, caption, dir, filters);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  switch (kind) {
  case TFileDialogKind::Open: dialog->setFileMode(QFileDialog::ExistingFile); break;
  case TFileDialogKind::OpenMany: dialog->setFileMode(QFileDialog::ExistingFiles); break;
  case TFileDialogKind::Save:
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // Asked here, the overwrite question would be about the name before its extension:
    // every caller asks it for the final name.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    break;
  case TFileDialogKind::Folder:
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    break;
  }
  dialog->setProxyModel(new TGermanFileList(dialog.get()));
  if (auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QFileDialog* shown = dialog.get();
    FitFileListColumns(*view, *shown);
    // Before the first folder is read the columns are as wide as their headings.
    const QList<QWidget*> sideBar = dialog->findChildren<QWidget*>(QStringLiteral("sidebar"));
    const int sideWidth = sideBar.isEmpty() ? 0 : sideBar.front()->sizeHint().width();
    dialog->resize(std::max(dialog->width(), view->header()->length() + sideWidth + 60), dialog->height());
    if (auto* files = qobject_cast<QFileSystemModel*>(dialog->proxyModel()->sourceModel()))
      QObject::connect(files, &QFileSystemModel::directoryLoaded, view,
                       [view, shown] { FitFileListColumns(*view, *shown); });
  }
  return dialog;
}
