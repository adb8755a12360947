// The main window's exchange commands: the six entries of the contact export pop-up, the
// vCard import, the companion database and the backup window.
#include "MarlevioUnit.h"

#include "BackupUnit.h"
#include "ExportUnit.h"
#include "FuncUnit.h"
#include "Guard.h"
#include "KVT_Utils.h"
#include "MarlevioListView.h"
#include "OutlookImportUnit.h"
#include "ProgressUnit.h"
#include "SaveDialogs.h"
#include "SQLiteExportUnit.h"
#include "Services.h"
#include "VarUnit.h"
#include "VistaGradPanel.h"
#include "VistaPopMenu.h"
#include "VistaProgress.h"
#include "VistaToolButton16.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

const char* const ExportOverwriteQuestion =
    "Es existiert bereits eine Datei unter diesem Namen! Soll diese Datei überschrieben werden?";

struct TFileExport {
  const char* DefaultName; // the text export adds the contact's ID
  const char* Title;
  const char* Filter;
};
// Entries 1 ... 5 of the pop-up; entry 0 (the Word document) asks for no file.
constexpr TFileExport FileExports[] = {
    {"Marlevio_Kontakt_", "Kontaktdaten speichern unter...", "Textdatei (*.txt)|*.txt"},
    {"Marlevio_Kontakte", "Kontakte speichern unter...", "Word-Tabelle (*.docx)|*.docx"},
    {"Marlevio_Kontakte", "Kontakte speichern unter...", "Excel-Tabelle (*.xlsx)|*.xlsx"},
    {"Marlevio_Kontakte", "Kontakte speichern unter...", "XML-Format (*.xml)|*.xml"},
    {"Marlevio_Kontakte", "Kontakte speichern unter...", "CSV-Format (*.csv)|*.csv"},
};

void InstallProgressHooks()
{
  TExportProgressWindow window;
  window.Show = [](const QString& caption, int max) {
    if (!FormProgress)
      return;
    FormProgress->PanelProgress->SetCaption(caption);
    FormProgress->ProgressScale->SetMin(0);
    FormProgress->ProgressScale->SetMax(max);
    FormProgress->ProgressScale->SetPosition(0);
    FormProgress->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
  window.Step = [](int position) {
    if (!FormProgress)
      return;
    FormProgress->ProgressScale->SetPosition(position);
    // Repaint now and then only: a message round per row costs more than the row.
    if (position % 200 == 0)
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
  window.Hide = [] {
    if (FormProgress)
      FormProgress->hide();
  };
  SetExportProgressWindow(window);
}

} // namespace

void TFormMarlevio::ContactExportEntryClick(int entry)
{
  VPopMenuContactExport->hide();
  mContactExport->SetDowned(false);
  InstallProgressHooks();
  if (entry == 0) {
    ExportContactToWord();
    return;
  }
  if (entry < 0 || entry > 5)
    return;
  const TFileExport& e = FileExports[entry - 1];
  QString name = S(e.DefaultName);
  if (entry == 1)
    name += CurrentContact.IDNr;
  const QString folder = GetSpecialFolderPath(CSIDL::PERSONAL);
  const QString file = GetSaveFileNameWithFilter(this, S(e.Title), folder + name, S(e.Filter));
  if (file.isEmpty())
    return;
  if (QFileInfo::exists(file) &&
      ShowMessageBox(S(ExportOverwriteQuestion), MB::ICONEXCLAMATION, MB::YESNO) != ID::YES)
    return;
  // The list exports take the rows as the list shows them, filtered and sorted.
  QList<TListExportRow> rows;
  for (int i = 0; i < ListViewContact->RowCount(); ++i) {
    const QStringList c = TMarlevioListView::RowCells(ListViewContact->Row(i));
    rows.append({c.value(0), c.value(2), c.value(3), c.value(4), c.value(5), c.value(6), c.value(7)});
  }
  switch (entry) {
  case 1: ExportContactToText(file); break;
  case 2: ExportContactListToWord(file, rows); break;
  case 3: ExportContactListToExcel(file, rows); break;
  case 4: ExportContactsToXml(file); break;
  case 5: ExportContactsToCsv(file); break;
  }
}

void TFormMarlevio::mContactImportClick()
{
  const QString file = Services().FileDialogs->GetOpenFileName(
      this, S("vCard-Datei öffnen"), GetSpecialFolderPath(CSIDL::PERSONAL), S("vCard-Datei (*.vcf)|*.vcf"));
  if (file.isEmpty())
    return;
  TFormOutlookImport form(this);
  form.ImportFileName = file;
  if (!form.GetOutlookContacts())
    return;
  if (Services().Dialogs->RunModal(form) != MR::OK)
    return;
  // The import wrote the records itself: the whole list again, without a filter.
  ComboFilterContact->setCurrentIndex(0);
  FillContactList();
}

void TFormMarlevio::mSQLiteExportClick()
{
  // The export list would stay open over the dialog and after it.
  if (VPopMenuContactExport) {
    VPopMenuContactExport->hide();
    mContactExport->SetDowned(false);
  }
  TFormSQLiteExport form(this);
  Services().Dialogs->RunModal(form);
}

void TFormMarlevio::mBackupClick()
{
  TFormBackup form(this);
  form.OnRestored = [this] { EndAfterRestore(); };
  Services().Dialogs->RunModal(form);
}

void TFormMarlevio::EndAfterRestore()
{
  FCloseConfirmed = true;
  FRestartWanted = true;
  close();
}
