/*
 * Lists the contacts of a vCard file and stores the selected ones as new contact records. The
 * caller sets ImportFileName and calls GetOutlookContacts, which fills FCards and the list row for
 * row; the import later finds a card by its row number. ImportSelected builds all records first,
 * appends them in one go and then reports what could not be taken over. FImportData holds the last
 * record built, for the caller to read.
 */
#include "OutlookImportUnit.h"
#include "ExchangeText.h"

#include "ContactImport.h"
#include "ContactRules.h"

#include "DialogLook.h"
#include "Errors.h"
#include "FuncUnit.h"
#include "GermanFormats.h"
#include "Guard.h"
#include "KVT_Utils.h"
#include "RecordFile.h"
#include "Services.h"
#include "VistaGradPanel.h"
#include "VistaListView.h"
#include "VistaQuadButton.h"
#include "VistaTitleBar.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QResizeEvent>
#include <QStringList>
#include <QVBoxLayout>

namespace {

// Caption and width of one list column. The captions are German source texts that the constructor
// passes through S().
struct TImportColumn {
  const char* Caption;
  int Width;
};
// The order must match the texts RowTexts returns, 17 in both; a column added or moved here alone
// would put values under the wrong heading.
constexpr TImportColumn Columns[] = {
    {"Nr", 40},        {"Firma", 150},    {"Anrede", 50},   {"Name", 80},       {"Vorname", 80},  {"Plz", 50},
    {"Ort", 100},      {"Straße", 100},   {"Bundesland", 100}, {"Land", 100},   {"E-Mail", 100}, {"Webseite", 100},
    {"Telefon", 80},   {"Fax", 80},       {"Beruf", 100},   {"Geboren", 70},    {"Nationalität", 80},
};

// A birthday in the future (the empty one some writers give as a far-off day) shows
// empty; the import then names it as not taken over.
QStringList RowTexts(int number, const TVCardContact& c, const QDate& today)
{
  // The street passes through ContactStreetLine, and the last text, under the heading
  // "Nationalität", is the card's Sprache.
  return {QString::number(number), c.Firma, c.Anrede, c.Name, c.Vorname, c.Plz, c.Ort, ContactStreetLine(c.Strasse), c.Bundesland,
          c.Land, c.EMail, c.Webseite, c.Telefon, c.Fax, c.Beruf,
          IsPastOrToday(c.Geboren, today) ? c.Geboren : QString(), c.Sprache};
}

} // namespace

TFormOutlookImport::TFormOutlookImport(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormOutlookImport"));
  SetHelpContext(this, 1046);
  setWindowTitle(S("vCard-Import"));
  setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  SetDialogLook(*this);
  setMinimumSize(500, 400);
  resize(744, 527);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  VistaTitleBar1 = new TVistaTitleBar(this);
  VistaTitleBar1->setFixedHeight(38);
  VistaTitleBar1->SetCaption(S("Kontakte aus einer vCard-Datei importieren..."));
  VistaTitleBar1->SetLegende(S("Markieren Sie die gewünschten Kontakte und klicken Sie auf \"Importieren\"."));
  VistaTitleBar1->SetSymbol(LoadResourceImage(QStringLiteral(":/res/MB32_CONTACT_IMPORT")));
  column->addWidget(VistaTitleBar1);

  auto* panel2 = new QWidget(this);
  auto* inner = new QVBoxLayout(panel2);
  inner->setContentsMargins(5, 5, 5, 5);
  VListViewOutlookContacts = new TVistaListView(panel2);
  VListViewOutlookContacts->setObjectName(QStringLiteral("VListViewOutlookContacts"));
  QStringList captions;
  QList<int> widths;
  // Captions and widths come from the same pass over Columns, so the two lists have equal length
  // and order.
  for (const TImportColumn& c : Columns) {
    captions << S(c.Caption);
    widths << c.Width;
  }
  VListViewOutlookContacts->SetColumns(captions, widths);
  VListViewOutlookContacts->setSelectionMode(QAbstractItemView::ExtendedSelection);
  VListViewOutlookContacts->setSelectionBehavior(QAbstractItemView::SelectRows);
  VListViewOutlookContacts->setEditTriggers(QAbstractItemView::NoEditTriggers);
  VListViewOutlookContacts->setRootIsDecorated(false);
  inner->addWidget(VListViewOutlookContacts);
  column->addWidget(panel2, 1);

  VistaGradPanel2 = NewDialogButtonPanel(*this);
  VistaGradPanel2->setFixedHeight(35);
  column->addWidget(VistaGradPanel2);
  btnHelp = NewDialogButton(*VistaGradPanel2, S("Hilfe"), 18, 63);
  btnSelectAll = NewDialogButton(*VistaGradPanel2, S("Alle Kontakte wählen"), 387, 136);
  btnImport = NewDialogButton(*VistaGradPanel2, S("Importieren"), 529, 97);
  btnClose = NewDialogButton(*VistaGradPanel2, S("Schließen"), 632, 97);
  btnClose->SetCancel(true);

  GuardedConnect(btnHelp, &TVistaQuadButton::OnClick, this, [this] { btnHelpClick(); });
  GuardedConnect(btnSelectAll, &TVistaQuadButton::OnClick, this, [this] { btnSelectAllClick(); });
  GuardedConnect(btnImport, &TVistaQuadButton::OnClick, this, [this] { btnImportClick(); });
  GuardedConnect(btnClose, &TVistaQuadButton::OnClick, this, [this] { btnCloseClick(); });
}

void TFormOutlookImport::resizeEvent(QResizeEvent* e)
{
  QDialog::resizeEvent(e);
  // The constructor's resize() cannot reach this too early: Qt holds back the resize event of a
  // hidden widget until it is shown, and by then the buttons moved here exist.
  Guard([this] { VistaGradPanel2Resize(); });
}

void TFormOutlookImport::VistaGradPanel2Resize()
{
  // Both buttons are placed from the right edge, the import button relative to the close button,
  // so btnClose has to be moved first. With a width of 744 and buttons 97 wide, close lands at 744
  // - 16 - 97 = 631 and import at 631 - 8 - 97 = 526.
  const int w = width();
  btnClose->move(w - 16 - btnClose->width(), 6);
  btnImport->move(btnClose->x() - 8 - btnImport->width(), 6);
}

bool TFormOutlookImport::GetOutlookContacts()
{
  // List and cards are emptied together before anything can fail, so a failed read leaves no rows
  // of an earlier file that would point at missing cards.
  VListViewOutlookContacts->clear();
  FCards.clear();
  QByteArray bytes;
  // Failures of opening, size and reading are all thrown as exceptions, so one handler tells the
  // reason and returns false. The size is tested before readAll, so an oversized file is never
  // loaded; exactly 67108864 bytes still pass.
  try {
    QFile file(ImportFileName);
    OpenRegularFile(file, QIODevice::ReadOnly);
    // A contacts export of a phone is a few megabytes; a much larger file is no vCard file.
    if (file.size() > 64 * 1024 * 1024)
      throw EFOpenError(ImportFileName, S("Die Datei ist zu groß für eine vCard-Datei."));
    bytes = file.readAll();
    // readAll does not report a failure itself but returns what it got, so the error state has to
    // be asked, or a cut-off file would pass as complete.
    if (file.error() != QFileDevice::NoError)
      throw EFOpenError(ImportFileName, S("Die Datei kann nicht gelesen werden."));
  } catch (const Exception& e) {
    PlayWarningSound();
    ShowMessageBox(e.Message(), MB::ICONSTOP, MB::OK);
    return false;
  }
  int unfinished = 0;
  FCards = ReadVCards(bytes, &unfinished);
  const QString name = QFileInfo(ImportFileName).fileName();
  // An empty file is an empty list; a file with text but no card is the wrong file or a
  // damaged one, and an empty list would not say which.
  if (FCards.isEmpty() && !bytes.trimmed().isEmpty()) {
    PlayWarningSound();
    ShowMessageBox(unfinished > 0 ? S("Die Datei \"%1\" ist beschädigt: Kein Kontakt darin ist vollständig "
                                      "(es fehlt \"END:VCARD\").").arg(name)
                                  : S("Die Datei \"%1\" enthält keine Kontakte im vCard-Format.").arg(name),
                   MB::ICONSTOP, MB::OK);
    return false;
  }
  // Complete cards were found beside the unfinished ones, or the file would have been refused
  // above, so this is only a warning and the list is still filled.
  if (unfinished > 0) {
    PlayWarningSound();
    // The plural text gets its number first: the two-argument arg puts "%1" back in place of %1
    // and the count in place of %2. The file name follows last, so a name that itself contains
    // "%2" is not altered.
    ShowMessageBox((unfinished == 1 ? S("Die Datei \"%1\" ist unvollständig: Ein Kontakt darin endet nicht "
                                        "(es fehlt \"END:VCARD\") und wird nicht angezeigt.")
                                    : S("Die Datei \"%1\" ist unvollständig: %2 Kontakte darin enden nicht "
                                        "(es fehlt \"END:VCARD\") und werden nicht angezeigt.")
                                          .arg(QStringLiteral("%1"), QString::number(unfinished)))
                       .arg(name),
                   MB::ICONEXCLAMATION, MB::OK);
  }
  const QDate today = ClockToday();
  QList<QTreeWidgetItem*> items;
  // Row i shows card i and the number i + 1. ImportSelected and FillImportRecord index FCards by
  // row, so the items must stay in this order.
  for (int i = 0; i < FCards.size(); ++i)
    items << new QTreeWidgetItem(RowTexts(i + 1, FCards[i], today));
  VListViewOutlookContacts->addTopLevelItems(items);
  return true;
}

// Builds the record of one row into FImportData and writes no file. row must be a valid index of
// FCards. When no contact number is free it throws before FImportData is changed.
void TFormOutlookImport::FillImportRecord(int row)
{
  const QString id = NewContactID();
  if (id.isEmpty())
    throw Exception(S("Es ist keine freie Kontaktnummer mehr vorhanden."));
  FImportData = ImportRecord(FCards.at(row), id, ClockToday());
}

bool TFormOutlookImport::ImportSelected()
{
  // Rows are gathered from top to bottom, so the new contacts get their numbers in list order,
  // whatever order they were clicked in.
  QList<int> rows;
  for (int i = 0; i < VListViewOutlookContacts->topLevelItemCount(); ++i)
    if (VListViewOutlookContacts->topLevelItem(i)->isSelected())
      rows << i;
  // An empty selection counts as success: btnImportClick then closes the dialog with OK, and
  // FImportData stays as it was.
  if (rows.isEmpty())
    return true;
  // One scan for the free numbers and one write for all rows: row by row, each new
  // contact would read the whole file twice.
  try {
    const QStringList ids = FreeContactIDs(int(rows.size()));
    const QDate today = ClockToday();
    QList<TContactData> records;
    QList<TImportNotTaken> lost;
    TWin1252Fit fit;
    // The loop runs over the numbers, not the rows: with 5 selected rows and only 3 free numbers,
    // the first 3 rows are stored and the method returns false. fit collects over all contacts,
    // while notTaken starts empty for each one.
    for (int k = 0; k < ids.size(); ++k) {
      QStringList notTaken;
      records << ImportRecord(FCards.at(rows[k]), ids[k], today, &fit, &notTaken);
      lost << TImportNotTaken{ContactDisplayName(records.last()), notTaken};
    }
    // Storing comes before FImportData and the summary are touched. If it throws, no notice
    // appears about contacts that were not saved, and the method returns false.
    AppendContactRecords(records);
    if (!records.isEmpty())
      FImportData = records.last();
    // One summary of what the contacts do not hold as the card had it.
    QStringList summary;
    // Empty parts are left out, so the blank line between the parts appears only when both have
    // something to say.
    for (const QString& part : {Win1252FitNotice(fit, TFitPlace::Contacts), ImportNotTakenText(lost)})
      if (!part.isEmpty())
        summary << part;
    if (!summary.isEmpty())
      ShowMessageBox(summary.join(QStringLiteral("\n\n")), MB::ICONINFORMATION, MB::OK);
    // Rows without a free number are the error; the rows before them are stored.
    return ids.size() == rows.size();
  } catch (const Exception&) {
    return false;
  }
}

void TFormOutlookImport::btnImportClick()
{
  // The dialog closes only on full success; otherwise it stays open with the list and selection as
  // they were.
  if (ImportSelected()) {
    done(MR::OK);
    return;
  }
  PlayWarningSound();
  ShowMessageBox(S("Beim Importieren der Daten sind Fehler aufgetreten!"), MB::ICONSTOP, MB::OK);
}

void TFormOutlookImport::btnSelectAllClick()
{
  VListViewOutlookContacts->selectAll();
}

void TFormOutlookImport::btnCloseClick()
{
  done(MR::Cancel);
}

void TFormOutlookImport::btnHelpClick()
{
  ShowHelpTopic(1046);
}
