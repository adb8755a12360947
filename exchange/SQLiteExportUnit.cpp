/*
 * Lets the user choose a folder and writes the database file for the Orbisto app into it. The
 * constructor loads the stored folder and web page, and the destructor saves the folder again
 * however the dialog was closed. ExportDBPath is not tied to one dialog object, as the
 * capture-less lambda in the destructor shows. During a run FRunning blocks a second start and
 * closing, and RestoreExportControls undoes what the start has set up.
 */
#include "SQLiteExportUnit.h"
#include "ExchangeText.h"

#include "DialogLook.h"
#include "Errors.h"
#include "Guard.h"
#include "IniFile.h"
#include "KVTUrlLabel.h"
#include "KVT_Utils.h"
#include "Services.h"
#include "VarUnit.h"
#include "VistaQuadButton.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

// Only the starting value: LoadExportSettings replaces it with the ini file's AppPage when there
// is one. It is also the default of that read, so without a key the current address stays.
QString OrbistoWebPage = QStringLiteral("https://www.marlevio.de/orbisto/");

namespace {

constexpr TColor ButtonText = 0x512C13; // $00512C13
// The shell's folder number of the user's desktop; the special folders answer it.
constexpr int DesktopFolder = 0;

QLabel* Wrapped(QWidget* parent, const QString& text, int x, int y, int w, int h)
{
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  label->setGeometry(x, y, w, h);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

TVistaQuadButton* Button(QWidget* parent, const QString& caption, int x, int y, int w)
{
  auto* b = new TVistaQuadButton(parent);
  b->setGeometry(x, y, w, 24);
  b->SetCaption(caption);
  TFont font = b->Font();
  font.Color = ButtonText;
  b->SetFont(font);
  return b;
}

} // namespace

QString DefaultExportDBPath()
{
  QString desktop = GetSpecialFolderPath(DesktopFolder);
  // Trailing slashes are cut one by one, so "/home/a/Desktop//" becomes "/home/a/Desktop". The
  // size test keeps a lone "/" from becoming an empty path.
  while (desktop.size() > 1 && desktop.endsWith(QLatin1Char('/')))
    desktop.chop(1);
  return desktop;
}

TFormSQLiteExport::TFormSQLiteExport(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormSQLiteExport"));
  setWindowTitle(S("SQLite-Datenbank für Orbisto erstellen"));
  setFixedSize(459, 296);
  SetDialogLook(*this);

  Image1 = new QLabel(this);
  Image1->setGeometry(18, 18, 16, 16);
  Image1->setPixmap(LoadResourcePixmap(QStringLiteral(":/res/MB16_SQLITE")));
  LabelExportInfo = Wrapped(this, S("Erstellen Sie eine SQLite-Datenbankdatei, um Ihre Kontakte, Termine, "
                                    "Dokumentationen und Aufgaben auch auf Ihrem Smartphone nutzen zu können."),
                            48, 15, 398, 30);
  KVTUrlLabel1 = new TKVTUrlLabel(this);
  KVTUrlLabel1->setGeometry(18, 47, 428, 18);
  KVTUrlLabel1->setText(S("Dafür stellen wir Ihnen die Android-App Orbisto kostenlos zur Verfügung."));
  KVTUrlLabel1->setToolTip(S("Orbisto-Webseite..."));
  KVTUrlLabel1->SetUrl(OrbistoWebPage);
  Label3 = Wrapped(this, S("Laden Sie die Datei \"Orbisto.apk\" auf Ihr Android-Gerät und installieren Sie die App. "
                           "Dazu muss in den Sicherheitseinstellungen des Geräts \"Installieren von Apps aus "
                           "unbekannten Quellen\" erlaubt sein."),
                   16, 71, 430, 46);
  Label4 = Wrapped(this, S("Kopieren Sie die erstellte Datenbankdatei in einen Ordner des internen Speichers Ihres "
                           "Geräts und importieren Sie sie in der App. Auf die externe SD-Karte hat die App keinen "
                           "Zugriff."),
                   16, 123, 430, 46);
  LabelChangeDBPath = new QLabel(S("Wählen Sie das Verzeichnis, in dem die Datenbankdatei erstellt werden soll:"), this);
  LabelChangeDBPath->move(18, 193);
  LabelChangeDBPath->adjustSize();
  EditDBPath = new QLineEdit(this);
  EditDBPath->setGeometry(18, 212, 404, 21);
  EditDBPath->setReadOnly(true);
  EditDBPath->setMaxLength(255);
  EditDBPath->setFocusPolicy(Qt::NoFocus);
  EditDBPath->setStyleSheet(QStringLiteral("QLineEdit { background: #DDEEFF; }"));
  btnChangeDBPath = new TVistaQuadButton(this);
  btnChangeDBPath->setGeometry(424, 212, 22, 22);
  // A picture button: the control's default caption must not show over the folder.
  btnChangeDBPath->SetCaption(QString());
  btnChangeDBPath->SetPicIdle(LoadResourceImage(QStringLiteral(":/res/MB16_FOLDER_NEW")));
  btnChangeDBPath->SetHint(S("Verzeichnis wählen"));
  btnChangeDBPath->SetShowHint(true);
  btnDownload = Button(this, S("Download Orbisto"), 18, 256, 145);
  btnOK = Button(this, S("Erstellen"), 276, 256, 82);
  btnClose = Button(this, S("Schließen"), 364, 256, 82);
  btnClose->SetCancel(true);

  // FormCreate
  LoadExportSettings();
  // A stored folder may have been deleted or unmounted since the last time. It is dropped here, so
  // the edit field starts empty instead of showing a path that cannot be used.
  if (!QFileInfo(ExportDBPath).isDir())
    ExportDBPath.clear();
  EditDBPath->setText(ExportDBPath);
  // Set a second time because LoadExportSettings may have changed the address since the label was
  // made.
  KVTUrlLabel1->SetUrl(OrbistoWebPage);

  GuardedConnect(EditDBPath, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (EditDBPath->toolTip() != text)
      EditDBPath->setToolTip(text);
  });
  // The handler above is connected after the field got its first text, so the first tooltip has to
  // be set by hand. Later changes, including clearing, go through the handler, which shows the
  // full path when it is too long for the field.
  EditDBPath->setToolTip(ExportDBPath);
  GuardedConnect(btnChangeDBPath, &TVistaQuadButton::OnClick, this, [this] { btnChangeDBPathClick(); });
  GuardedConnect(btnDownload, &TVistaQuadButton::OnClick, this, [this] { btnDownloadClick(); });
  GuardedConnect(btnOK, &TVistaQuadButton::OnClick, this, [this] { btnOKClick(); });
  GuardedConnect(btnClose, &TVistaQuadButton::OnClick, this, [this] { btnCloseClick(); });
}

TFormSQLiteExport::~TFormSQLiteExport()
{
  // FormDestroy
  Guard([] { SaveExportSettings(); });
  Export.Close();
}

void TFormSQLiteExport::reject()
{
  // The window's close button ends in reject(), so a running export cannot lose its dialog that
  // way. btnCloseClick calls done() directly and passes this test by; it is held off by
  // SetControlsEnabled, which disables its button during a run.
  if (!FRunning)
    QDialog::reject();
}

void TFormSQLiteExport::btnChangeDBPathClick()
{
  const QString dir = Services().FileDialogs->GetExistingDirectory(this, S("Verzeichnis wählen..."), {});
  // An empty answer means that no folder was chosen, and the earlier one is kept.
  if (dir.isEmpty())
    return;
  ExportDBPath = QDir::cleanPath(dir);
  EditDBPath->setText(ExportDBPath);
}

void TFormSQLiteExport::btnDownloadClick()
{
  OpenShellUrl(QUrl(OrbistoWebPage));
}

void TFormSQLiteExport::btnCloseClick()
{
  done(MR::Cancel);
}

// The download button is not switched here, so it keeps its state during an export.
void TFormSQLiteExport::SetControlsEnabled(bool enabled)
{
  LabelChangeDBPath->setEnabled(enabled);
  EditDBPath->setEnabled(enabled);
  btnChangeDBPath->SetEnabled(enabled);
  btnOK->SetEnabled(enabled);
  btnClose->SetEnabled(enabled);
}

void TFormSQLiteExport::RestoreExportControls()
{
  // Closes the export before the controls come back, so a new run cannot start on one still open.
  Export.Close();
  SetControlsEnabled(true);
  // Qt stacks override cursors, so each set needs exactly one restore. FRunning tells whether this
  // run has set one, and it must therefore be cleared only after this test.
  if (FRunning)
    QApplication::restoreOverrideCursor();
  FRunning = false;
}

void TFormSQLiteExport::btnOKClick()
{
  if (FRunning)
    return;
  // The folder is tested again because it may have vanished since it was chosen. Path and field
  // are emptied together, so the field shows what will be used and saved.
  if (ExportDBPath.isEmpty() || !QFileInfo(ExportDBPath).isDir()) {
    ExportDBPath.clear();
    EditDBPath->clear();
    ShowMessageBox(S("Das Verzeichnis existiert nicht! Bitte wählen Sie ein gültiges Verzeichnis."), MB::ICONSTOP,
                   MB::OK);
    return;
  }
  Export.FExportFile = QDir(ExportDBPath).filePath(QString::fromLatin1(CompanionFileName));
  // The new file replaces the old one by a rename once it is complete, so a failed run
  // keeps the old file; a folder under its name cannot be replaced.
  const QFileInfo old(Export.FExportFile);
  if (old.exists() && !old.isFile() && !old.isSymLink()) {
    ShowMessageBox(S("Eine vorhandende Datenbankdatei konnte nicht gelöscht werden!"), MB::ICONSTOP, MB::OK);
    return;
  }
  FRunning = true;
  SetControlsEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool ok = false;
  // An error inside a step has its transaction committed already; the default error box
  // says what happened, after the controls are back.
  QString error;
  // The message is only kept here, so that the cleanup below runs after success and failure alike.
  // A Run that returns false without throwing ends with no message from this method.
  try {
    ok = Export.Run();
  } catch (const Exception& e) {
    error = e.Message();
  }
  if (ok)
    ShowMessageBox(S("Die Datenbankdatei wurde erfolgreich erstellt."), MB::ICONINFORMATION, MB::OK);
  RestoreExportControls();
  if (!error.isEmpty())
    ShowDefaultError(error);
}

void TFormSQLiteExport::LoadExportSettings()
{
  const TIniFile ini(IniFileName);
  // Without a stored folder the user's desktop is proposed.
  ExportDBPath = ini.ReadString(QStringLiteral("EXPORT"), QStringLiteral("DBPath"), DefaultExportDBPath());
  OrbistoWebPage = ini.ReadString(QStringLiteral("EXPORT"), QStringLiteral("AppPage"), OrbistoWebPage);
}

// Only the folder is written back. AppPage is read but not stored here, so an address set in the
// ini file is left to whoever put it there.
void TFormSQLiteExport::SaveExportSettings()
{
  TIniFile ini(IniFileName);
  ini.WriteString(QStringLiteral("EXPORT"), QStringLiteral("DBPath"), ExportDBPath);
  ini.UpdateFile();
}
