/*
 * Builds a modal list of the appointments that are already over and deletes the ones the user
 * selects. Showing the dialog starts a polling timer and then fills the list from the file, with a
 * progress panel over it. The timer keeps the remove button in step with the selection. On
 * confirmation, the IDs cut from the selected rows go to one delete call, and the dialog ends with
 * OK so that the opener knows the file changed. FLoading ties these parts together: it blocks a
 * second load and any removal while the list fills.
 */
#include "TermsCleanerListUnit.h"

#include "DialogLook.h"
#include "FuncUnit.h"
#include "Guard.h"
#include "KVT_Utils.h"
#include "MarlevioListbox.h"
#include "ProgressUnit.h"
#include "Services.h"
#include "TermsCleanerUnit.h"
#include "VistaCap.h"
#include "VistaGradPanel.h"
#include "VistaGroupBox.h"
#include "VistaProgress.h"
#include "VistaQuadButton.h"
#include "VistaTitleBar.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QSet>
#include <QShowEvent>
#include <QTimer>

namespace {

constexpr int CleanerListWidth = 560;
constexpr int CleanerListHeight = 440;
constexpr int CleanerListHelpContext = 1006;
// Pending window messages are handled this often while the list fills, so the window
// repaints its progress without paying for a message round per record.
constexpr int RecordsPerEventRound = 256;

} // namespace

TFormTermsCleanerList::TFormTermsCleanerList(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormTermsCleanerList"));
  setWindowTitle(QStringLiteral("Termine bereinigen"));
  SetHelpContext(this, CleanerListHelpContext);
  setFixedSize(CleanerListWidth, CleanerListHeight);
  SetDialogLook(*this);

  TitleBar = new TVistaTitleBar(this);
  TitleBar->setGeometry(0, 0, CleanerListWidth, 48);
  TitleBar->SetCaption(QStringLiteral("Bitte markieren Sie die zu entfernenden Termine."));
  TitleBar->SetLegende(QStringLiteral(
      "Für eine Mehrauswahl klicken Sie bitte bei gedrückter Strg-Taste auf die gewünschten Einträge."));
  TitleBar->SetButtomLine(true);

  VBoxCleanerList = new TVistaGroupBox(this);
  // The group box takes what the title and the button bar leave: 440 - 56 - 36 - 8 = 340 high and
  // 560 - 16 = 544 wide.
  VBoxCleanerList->setGeometry(8, 56, CleanerListWidth - 16, CleanerListHeight - 56 - CleanerBarHeight - 8);
  VBoxCleanerList->SetCaption(QStringLiteral("Gefundene Termine"));
  ListboxCleaner = new TMarlevioListbox(VBoxCleanerList);
  ListboxCleaner->setGeometry(10, 22, VBoxCleanerList->width() - 20, VBoxCleanerList->height() - 32);
  ListboxCleaner->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListboxCleaner->SetDrawMods(false);

  PanelProgress = new TVistaGradPanel(this);
  // Centred over the group box: x is (560 - 313) / 2 = 123 and y is 56 + (340 - 102) / 2 = 175.
  // The panel is a sibling of the box, so LoadList has to raise it to the front.
  PanelProgress->setGeometry((CleanerListWidth - 313) / 2, 56 + (VBoxCleanerList->height() - 102) / 2, 313, 102);
  PanelProgress->SetCaption(QString());
  SetProgressPanelLook(*PanelProgress);
  VCapProgress = new TVistaCap(PanelProgress);
  VCapProgress->setGeometry(1, 1, 311, 20);
  VCapProgress->SetCaption(QStringLiteral("Vergangene Termine werden gesucht..."));
  VCapProgress->SetButtomLine(true);
  LabelProgress = new QLabel(QStringLiteral("Bitte warten Sie, bis der Vorgang abgeschlossen ist."), PanelProgress);
  LabelProgress->setGeometry(12, 32, 289, 20);
  LabelProgress->setAlignment(Qt::AlignCenter);
  VProgress1 = new TVistaProgress(PanelProgress);
  VProgress1->setGeometry(40, 62, 233, 17);
  PanelProgress->hide();

  PanelButtons = NewDialogButtonPanel(*this, CleanerBarHeight, true);
  btnHelp = NewDialogButton(*PanelButtons, QStringLiteral("Hilfe"), 8, 82);
  btnClean = NewDialogButton(*PanelButtons, QStringLiteral("Entfernen"), CleanerListWidth - 180, 82);
  btnClean->SetDefault(true);
  // Nothing is selected yet; from here on Timer1Timer decides the state.
  btnClean->SetEnabled(false);
  btnClose = NewDialogButton(*PanelButtons, QStringLiteral("Schließen"), CleanerListWidth - 92, 82);
  btnClose->SetCancel(true);

  Timer1 = new QTimer(this);
  Timer1->setInterval(300);

  GuardedConnect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  GuardedConnect(btnClean, &TVistaQuadButton::OnClick, this, [this] { btnCleanClick(); });
  GuardedConnect(btnClose, &TVistaQuadButton::OnClick, this, [this] { done(MR::Cancel); });
  GuardedConnect(btnHelp, &TVistaQuadButton::OnClick, this, [this] { btnHelpClick(); });
}

QString TFormTermsCleanerList::FoundCaption(int count)
{
  if (count <= 0)
    return QStringLiteral("Keine Termine gefunden");
  if (count == 1)
    return QStringLiteral("1 Termin gefunden");
  return QString::number(count) + QStringLiteral(" Termine gefunden");
}

void TFormTermsCleanerList::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  // A spontaneous show comes from the window system, for example after minimizing. Loading again
  // then would clear the user's selection.
  if (!e->spontaneous())
    Guard([this] { FormShow(); });
}

void TFormTermsCleanerList::FormShow()
{
  // Started before the load, so the timer also runs when LoadList throws.
  Timer1->start();
  LoadList();
}

void TFormTermsCleanerList::LoadList()
{
  // The event rounds below can deliver other events in the middle of a load; a nested call must
  // not clear the list being built.
  if (FLoading)
    return;
  FLoading = true;
  VProgress1->SetMin(0);
  VProgress1->SetMax(100);
  VProgress1->SetPosition(0);
  PanelProgress->show();
  PanelProgress->raise();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ListboxCleaner->clear();
  ListboxCleaner->setUpdatesEnabled(false);
  // The closing steps run also when the read fails: the list is then empty and says so.
  const auto finish = [this] {
    ListboxCleaner->setUpdatesEnabled(true);
    PanelProgress->hide();
    if (ListboxCleaner->count() > 1)
      ListboxCleaner->SortTermsListbox();
    VBoxCleanerList->SetCaption(FoundCaption(ListboxCleaner->count()));
    // Must be cleared before Timer1Timer runs, because that method keeps the button disabled while
    // FLoading is set.
    FLoading = false;
    Timer1Timer();
    QApplication::restoreOverrideCursor();
  };
  try {
    const QList<TTermData> terms = ReadTerms();
    // Progress counts bytes, records times TTermData::Size. The lower bound of 1 keeps the range
    // from being empty when the file has no records.
    VProgress1->SetMax(qMax<qint64>(1, qint64(terms.size()) * TTermData::Size));
    // Taken once, so every record is measured against the same moment however long the loop runs.
    const QDateTime now = ClockNow();
    QStringList items;
    for (qsizetype i = 0; i < terms.size(); ++i) {
      if (IsTermOver(terms[i], now))
        items.append(MakeTermsListboxItem(terms[i]));
      // The first round comes after record 256 (i = 255); a file with fewer records finishes
      // without one.
      if ((i + 1) % RecordsPerEventRound == 0) {
        VProgress1->SetPosition((i + 1) * TTermData::Size);
        // No user input meanwhile: a click could only reach a half-filled list.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      }
    }
    VProgress1->SetPosition(VProgress1->Max());
    // Added in one go after the loop, so a record that throws leaves the list empty and not partly
    // filled.
    ListboxCleaner->addItems(items);
  } catch (...) {
    // Restores cursor, panel and FLoading first, then passes the error on to the guard around
    // FormShow.
    finish();
    throw;
  }
  finish();
}

void TFormTermsCleanerList::Timer1Timer()
{
  const bool enabled = !FLoading && !ListboxCleaner->selectedItems().isEmpty();
  // Touches the button only on a real change, as this runs every 300 ms.
  if (btnClean->Enabled() != enabled)
    btnClean->SetEnabled(enabled);
}

QStringList TFormTermsCleanerList::SelectedIDs() const
{
  QStringList ids;
  for (int i = 0; i < ListboxCleaner->count(); ++i)
    if (ListboxCleaner->item(i)->isSelected())
      ids.append(ListboxCleaner->item(i)->text().left(6));
  return ids;
}

void TFormTermsCleanerList::btnCleanClick()
{
  const QStringList ids = SelectedIDs();
  // Checked again because the button follows the selection with up to 300 ms delay and may still
  // be enabled after the last row was deselected.
  if (FLoading || ids.isEmpty())
    return;
  PlayWarningSound();
  if (ShowMessageBox(QStringLiteral("Die gewählten Termine werden entfernt!"), MB::ICONQUESTION,
                     MB::OKCANCEL) != ID::OK)
    return;
  {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor restores the cursor even when DeleteTerms throws; in that case the rows below
    // also stay in the list.
    struct TRestore {
      ~TRestore() { QApplication::restoreOverrideCursor(); }
    } restore;
    DeleteTerms(QSet<QString>(ids.cbegin(), ids.cend()));
  }
  // Deleting a QListWidgetItem takes it out of its list. The loop is not disturbed, since
  // selectedItems returns a separate list of pointers.
  for (QListWidgetItem* item : ListboxCleaner->selectedItems())
    delete item;
  VBoxCleanerList->SetCaption(FoundCaption(ListboxCleaner->count()));
  done(MR::OK);
}

void TFormTermsCleanerList::btnHelpClick()
{
  ShowHelpTopic(CleanerListHelpContext);
}

void TFormTermsCleanerList::done(int result)
{
  Timer1->stop();
  QDialog::done(result);
}

void TFormTermsCleanerList::reject()
{
  // QDialog calls reject on Escape; sending it through done also stops the timer.
  done(MR::Cancel);
}
