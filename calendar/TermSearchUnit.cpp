/*
 * Finds appointments by contact or description, optionally within a date range, and opens a listed
 * one in the edit dialog. The search button, Enter in the search field and a successful edit all
 * lead to RunSearch, which wraps the criteria in a predicate and hands it to FillTermsListbox.
 * That function reads all records, filters them in memory, fills the list and returns the count
 * for the caption. While the dialog is open, Timer1 keeps the enabled state of the fields in step
 * with the input. FSearching blocks a second search or an edit during a running one, and
 * FLastCriteria lets the list be rebuilt after an edit.
 */
#include "TermSearchUnit.h"

#include "DialogButtonBar.h"
#include "DialogLook.h"
#include "Errors.h"
#include "FuncUnit.h"
#include "GermanFormats.h"
#include "Guard.h"
#include "KVTSnapLine.h"
#include "KVT_Utils.h"
#include "MarlevioListbox.h"
#include "Services.h"
#include "TermEditUnit.h"
#include "TermItemUnit.h"
#include "VarUnit.h"
#include "VistaCap.h"
#include "VistaCheckBox.h"
#include "VistaDefs.h"
#include "VistaGradPanel.h"
#include "VistaGroupBox.h"
#include "VistaProgress.h"
#include "VistaQuadButton.h"
#include "VistaTitleBar.h"
#include "Win1252.h"

#include <QApplication>
#include <QComboBox>
#include "KVTDateEdit.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Enter on the list opens the selected row; the list itself would only move the cursor.
class TOpenKeyFilter : public QObject {
public:
  // The list is the QObject parent, so Qt deletes the filter together with the list and FList
  // cannot outlive its target.
  TOpenKeyFilter(TMarlevioListbox* list, std::function<void()> open)
      : QObject(list), FList(list), FOpen(std::move(open))
  {
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (watched == FList && event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      // Without a current row the key goes on to the base class and keeps its normal handling.
      if ((key == Qt::Key_Return || key == Qt::Key_Enter) && FList->currentRow() >= 0) {
        Guard(FOpen);
        // True consumes the key press, so the list does not handle the same Enter a second time.
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

private:
  TMarlevioListbox* FList;
  std::function<void()> FOpen;
};

TKVTDateEdit* NewSearchDateEdit(QWidget* parent)
{
  auto* edit = new TKVTDateEdit(parent);
  return edit;
}

} // namespace

bool TermMatchesSearch(const TTermData& term, const TTermSearchCriteria& criteria)
{
  if (!criteria.IgnoreDates) {
    QDate date;
    // The date is compared only after it was read successfully, because || stops at the first true
    // part. With 1 March to 31 March, an appointment on 31 March passes and one on 1 April fails.
    if (!TryStrToDate(term.Termin_Date, date) || date < criteria.First || date > criteria.Last)
      return false;
  }
  const QString& field = criteria.Field == TTermSearchField::Contact ? term.Contact : term.Description;
  return ContainsTextAZ(field, FittedSearchText(criteria.Text));
}

bool TermBelongsToContact(const TTermData& term, const QString& contactName)
{
  const QString key = ContactNameKey(contactName);
  // The key is tested first because two empty keys would otherwise count as equal.
  return !key.isEmpty() && SameTextAZ(ContactNameKey(term.Contact), key);
}

QStringList MatchingTermItems(const QList<TTermData>& terms, const std::function<bool(const TTermData&)>& match)
{
  QStringList items;
  for (const TTermData& term : terms)
    if (match(term))
      items.append(MakeTermsListboxItem(term));
  // Sorting works on the finished item strings, so the result does not depend on the order of the
  // records in the file.
  SortTermItems(items);
  return items;
}

QString TermsFoundCaption(int count)
{
  if (count == 0)
    return QStringLiteral("Keine Termine gefunden");
  if (count == 1)
    return QStringLiteral("1 Termin gefunden");
  return QString::number(count) + QStringLiteral(" Termine gefunden");
}

TTermProgressPanel::TTermProgressPanel(QWidget* parent) : QWidget(parent)
{
  setObjectName(QStringLiteral("PanelProgress"));
  // A child widget does not paint its own background by default; the list underneath would show
  // through.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, TColorToQColor(VistaColors::DialogBack));
  setPalette(pal);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 8, 10, 8);
  VCapProgress = new TVistaCap(this);
  VCapProgress->SetCaption(QStringLiteral("Termine werden gesucht..."));
  VProgress1 = new TVistaProgress(this);
  VProgress1->setFixedHeight(18);
  LabelProgress = new QLabel(QStringLiteral("Bitte warten Sie, bis der Vorgang abgeschlossen ist."), this);
  layout->addWidget(VCapProgress);
  layout->addWidget(VProgress1);
  layout->addWidget(LabelProgress);
  // An explicit hide keeps Qt from showing the panel along with its parent; FillTermsListbox shows
  // it when needed.
  hide();
}

int FillTermsListbox(TMarlevioListbox& list, TTermProgressPanel& progress,
                     const std::function<bool(const TTermData&)>& match)
{
  TWaitCursor wait;
  progress.VProgress1->SetMin(0);
  progress.VProgress1->SetMax(100);
  progress.VProgress1->SetPosition(0);
  progress.show();
  // Panel and list share one grid cell, so the panel has to be raised to lie on top.
  progress.raise();
  // The read below does not return to the event loop, so an ordinary update would be painted too
  // late. The panel is not visible when its dialog is not, and then there is nothing to paint.
  if (progress.isVisible())
    progress.repaint();
  list.SetItems({});
  QStringList items;
  try {
    const QList<TTermData> terms = ReadTerms();
    progress.VProgress1->SetMax(terms.size());
    // The whole filter runs in one call, so the bar goes from 0 straight to the number of records
    // read.
    items = MatchingTermItems(terms, match);
    progress.VProgress1->SetPosition(terms.size());
  } catch (const Exception& e) {
    ShowDefaultError(e.Message());
    // After a failure the list and the returned count agree: no rows and 0.
    items.clear();
  }
  list.SetItems(items);
  progress.hide();
  return int(items.size());
}

// Creates the layout of area itself, so area must not have one yet. The new panel is returned
// through progress, which TFormTermSearch binds to its PanelProgress member.
TMarlevioListbox* NewFoundTermsList(QWidget* area, const QMargins& margins, TTermProgressPanel*& progress)
{
  auto* grid = new QGridLayout(area);
  grid->setContentsMargins(margins);
  auto* list = new TMarlevioListbox(area);
  list->SetDrawMods(false);
  progress = new TTermProgressPanel(area);
  grid->addWidget(list, 0, 0);
  grid->addWidget(progress, 0, 0, Qt::AlignCenter);
  return list;
}

bool EditListedTerm(QWidget* parent, const QString& item)
{
  // The form below is given no ID, so the record has to be loaded before it is created. An item
  // beginning with "100023" loads the appointment with that ID.
  if (!LoadTerm(item.left(6))) {
    ShowMessageBox(QString::fromUtf8(TermGoneText), MB::ICONEXCLAMATION, MB::OK);
    // Nothing was edited, but the row is out of date; true makes the caller search again and drop
    // it.
    return true;
  }
  TFormTermEdit form(parent);
  return Services().Dialogs->RunModal(form) == MR::OK;
}

void WireOpenListedTerm(TMarlevioListbox* list, const std::function<void()>& open)
{
  // The list is also the context object, so the connection ends with it. The lambda and the key
  // filter each hold their own copy of open.
  GuardedConnect(list, &QListWidget::itemDoubleClicked, list, [open] { open(); });
  list->installEventFilter(new TOpenKeyFilter(list, open));
}

// --- TFormTermSearch ---

TFormTermSearch::TFormTermSearch(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormTermSearch"));
  setWindowTitle(QStringLiteral("Termine suchen"));
  // The same topic number is used by btnHelpClick; keep both in step.
  SetHelpContext(this, 1004);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, TColorToQColor(VistaColors::DialogBack));
  setPalette(pal);
  setAutoFillBackground(true);
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(8);
  setFont(font);

  auto* title = new TVistaTitleBar(this);
  title->SetCaption(QStringLiteral("Nach Terminen suchen"));
  title->SetLegende(QStringLiteral("Die erweiterte Suchfunktion unterstützt Sie beim Auffinden bestimmter Termine."));
  title->SetButtomLine(true);
  title->setFixedHeight(38);

  // The options fold away under the snap line, which folds its parent panel.
  PanelSearchOptions = new QWidget(this);
  PanelSearchOptions->setFixedHeight(124);
  auto* optionsLayout = new QVBoxLayout(PanelSearchOptions);
  optionsLayout->setContentsMargins(8, 6, 8, 12);
  GroupSearch = new TVistaGroupBox(PanelSearchOptions);
  GroupSearch->SetCaption(QStringLiteral("Suchen"));
  auto* grid = new QGridLayout(GroupSearch);
  grid->setContentsMargins(12, 22, 12, 10);
  ComboSearchType = new QComboBox(GroupSearch);
  // The order matters: Criteria reads index 1 as the description.
  ComboSearchType->addItems({QStringLiteral("Kontakt"), QStringLiteral("Beschreibung")});
  EditFirstDate = NewSearchDateEdit(GroupSearch);
  EditLastDate = NewSearchDateEdit(GroupSearch);
  CheckDateIgnore = new TVistaCheckBox(GroupSearch);
  CheckDateIgnore->SetCaption(QStringLiteral("Ignorieren"));
  // Dates are ignored at first, so Timer1Timer disables both date fields when the dialog is shown.
  CheckDateIgnore->SetChecked(true);
  EditSearchName = new QLineEdit(GroupSearch);
  EditSearchName->setMaxLength(60);
  btnSearch = new TVistaQuadButton(GroupSearch);
  btnSearch->SetCaption(QStringLiteral("Suchen"));
  btnSearch->setFixedSize(82, 24);
  auto* searchLabel = new QLabel(QStringLiteral("Suchbegriff:"), GroupSearch);
  searchLabel->setBuddy(EditSearchName);
  grid->addWidget(new QLabel(QStringLiteral("Suche nach:"), GroupSearch), 0, 0);
  grid->addWidget(ComboSearchType, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Zeitraum vom"), GroupSearch), 0, 2);
  grid->addWidget(EditFirstDate, 0, 3);
  grid->addWidget(new QLabel(QStringLiteral("bis"), GroupSearch), 0, 4);
  grid->addWidget(EditLastDate, 0, 5);
  grid->addWidget(CheckDateIgnore, 0, 6);
  grid->addWidget(searchLabel, 1, 0);
  grid->addWidget(EditSearchName, 1, 1, 1, 5);
  grid->addWidget(btnSearch, 1, 6);
  grid->setColumnStretch(1, 1);
  optionsLayout->addWidget(GroupSearch);
  SnapLineSearch = new TKVTSnapLine(PanelSearchOptions);
  SnapLineSearch->SetAlignSnap(TAlign::alBottom);
  SnapLineSearch->SetSnapStyle(TSnapLineStyle::slStandard);
  SnapLineSearch->SetUnSnappedHint(QStringLiteral("Suchoptionen ausblenden"));
  SnapLineSearch->SetSnappedHint(QStringLiteral("Suchoptionen einblenden"));

  VBoxSearchList = new TVistaGroupBox(this);
  VBoxSearchList->SetCaption(QStringLiteral("Gefundene Termine"));
  // Also sets PanelProgress, which RunSearch, FormShow and hideEvent dereference.
  TermsSearchList = NewFoundTermsList(VBoxSearchList, QMargins(10, 22, 10, 10), PanelProgress);

  // Fills in btnHelp and btnClose, so it must run before their clicks are connected below.
  auto* buttonBar = NewCloseButtonBar(this, btnHelp, btnClose);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(title);
  layout->addWidget(PanelSearchOptions);
  auto* lower = new QVBoxLayout;
  lower->setContentsMargins(8, 4, 8, 5);
  lower->addWidget(VBoxSearchList);
  // The stretch factor gives all additional height to the list; the options keep their fixed
  // height.
  layout->addLayout(lower, 1);
  layout->addWidget(buttonBar);
  resize(640, 480);

  // Only created here; FormShow starts it, so it does not run before the dialog is shown.
  Timer1 = new QTimer(this);
  Timer1->setInterval(300);
  GuardedConnect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  GuardedConnect(btnSearch, &TVistaQuadButton::OnClick, this, [this] { btnSearchClick(); });
  GuardedConnect(btnHelp, &TVistaQuadButton::OnClick, this, [this] { btnHelpClick(); });
  // Closing gives Cancel even after edits, so a caller has to look at SearchTermsChange to learn
  // of them.
  GuardedConnect(btnClose, &TVistaQuadButton::OnClick, this, [this] { done(MR::Cancel); });
  GuardedConnect(EditSearchName, &QLineEdit::returnPressed, this, [this] { btnSearchClick(); });
  // Hiding the group while the panel is folded also keeps the keyboard focus from reaching fields
  // that cannot be seen.
  SnapLineSearch->SetOnChange([this](QObject*) { GroupSearch->setVisible(!SnapLineSearch->IsSnapped()); });
  WireOpenListedTerm(TermsSearchList, [this] { OpenEntry(); });
}

void TFormTermSearch::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  // Restoring a minimized window sends a spontaneous show event. Running FormShow then would empty
  // the list and reset the dates.
  if (!e->spontaneous())
    Guard([this] { FormShow(); });
}

void TFormTermSearch::hideEvent(QHideEvent* e)
{
  Timer1->stop();
  PanelProgress->hide();
  QDialog::hideEvent(e);
}

// Prepares each opening of the same dialog object: dates, caption, rows and SearchTermsChange
// start afresh, while the search text and the ignore box keep their state. SearchTermsChange must
// therefore be read before the dialog is shown again.
void TFormTermSearch::FormShow()
{
  const QDate today = ClockToday();
  EditFirstDate->setDate(today);
  EditLastDate->setDate(today);
  VBoxSearchList->SetCaption(QStringLiteral("Gefundene Termine"));
  TermsSearchList->SetItems({});
  SearchTermsChange = false;
  PanelProgress->hide();
  // The search word is what users type first; the drop-down keeps its last choice.
  EditSearchName->setFocus(Qt::OtherFocusReason);
  EditSearchName->selectAll();
  // One direct call sets the enabled states at once instead of after the first 300 ms.
  Timer1Timer();
  Timer1->start();
}

// Derives the enabled states from the current input on every tick, so no change signals are needed
// for them. Each setter runs only when the state really differs, which spares needless updates.
void TFormTermSearch::Timer1Timer()
{
  const bool dates = !CheckDateIgnore->Checked();
  if (EditFirstDate->isEnabled() != dates)
    EditFirstDate->setEnabled(dates);
  if (EditLastDate->isEnabled() != dates)
    EditLastDate->setEnabled(dates);
  const bool canSearch = !FSearching && !EditSearchName->text().isEmpty();
  if (btnSearch->Enabled() != canSearch)
    btnSearch->SetEnabled(canSearch);
}

TTermSearchCriteria TFormTermSearch::Criteria() const
{
  TTermSearchCriteria c;
  // Any index other than 1, also -1 for no selection, means the contact field.
  c.Field = ComboSearchType->currentIndex() == 1 ? TTermSearchField::Description : TTermSearchField::Contact;
  c.Text = EditSearchName->text();
  c.IgnoreDates = CheckDateIgnore->Checked();
  // The dates are copied even when they are ignored; TermMatchesSearch then does not look at them.
  c.First = EditFirstDate->date();
  c.Last = EditLastDate->date();
  return c;
}

void TFormTermSearch::btnSearchClick()
{
  // Enter in the field arrives here whatever the state of the button, so the empty text is checked
  // again.
  if (EditSearchName->text().isEmpty())
    return;
  RunSearch(Criteria());
}

void TFormTermSearch::RunSearch(const TTermSearchCriteria& criteria)
{
  if (FSearching)
    return;
  FSearching = true;
  btnSearch->SetEnabled(false);
  // Kept for OpenEntry, which may pass FLastCriteria itself; the assignment then leaves it
  // unchanged.
  FLastCriteria = criteria;
  int count = 0;
  const bool read = Guard([&] {
    count = FillTermsListbox(*TermsSearchList, *PanelProgress,
                             [&](const TTermData& term) { return TermMatchesSearch(term, criteria); });
  });
  // Reset after Guard and before Timer1Timer, which would otherwise leave the button disabled.
  FSearching = false;
  // A read error reported inside FillTermsListbox already gives 0; the condition covers a failure
  // that only Guard saw.
  VBoxSearchList->SetCaption(TermsFoundCaption(read ? count : 0));
  Timer1Timer();
}

void TFormTermSearch::OpenEntry()
{
  QListWidgetItem* row = TermsSearchList->currentItem();
  if (!row || FSearching)
    return;
  if (EditListedTerm(this, row->text())) {
    // Also set when the record had already gone, since the list shown was out of date in that case
    // too.
    SearchTermsChange = true;
    // The rows came from the last search; with the search text cleared since, that
    // search is the one that shows the list as it now stands.
    RunSearch(EditSearchName->text().isEmpty() ? FLastCriteria : Criteria());
  }
}

void TFormTermSearch::btnHelpClick()
{
  ShowHelpTopic(1004);
}
