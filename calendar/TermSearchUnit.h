#pragma once
// The appointment search, and what it shares with the list of a contact's appointments:
// filling a list box from the file, the progress panel, opening a listed appointment in
// the edit dialog. The file is read in one short locked step and filtered in memory, so
// the reminder program is never kept waiting while the list fills.

#include "RecordTypes.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QComboBox;
class TKVTDateEdit;
class QLabel;
class QLineEdit;
class QTimer;
class TKVTSnapLine;
class TMarlevioListbox;
class TVistaCap;
class TVistaCheckBox;
class TVistaGroupBox;
class TVistaProgress;
class TVistaQuadButton;

// --- Rules, without widgets ---

enum class TTermSearchField { Contact, Description };

struct TTermSearchCriteria {
  TTermSearchField Field = TTermSearchField::Contact;
  QString Text;
  bool IgnoreDates = true;
  QDate First; // both days included
  QDate Last;
};

// The text is found anywhere in the field with a..z folded and every other character,
// umlauts included, compared exactly. With dates, the appointment's day must lie from
// First through Last; a record whose date does not read is then never in range.
bool TermMatchesSearch(const TTermData& term, const TTermSearchCriteria& criteria);

// The whole contact text equals the contact's display name with a..z folded, both without
// the separators and blanks at their end (ContactNameKey: an appointment stored when the
// name still ended in ", " belongs to it too). An empty name belongs to no contact, so it
// lists nothing (not every appointment without contact).
bool TermBelongsToContact(const TTermData& term, const QString& contactName);

// The list-box items of the matching records, sorted by date and start.
QStringList MatchingTermItems(const QList<TTermData>& terms, const std::function<bool(const TTermData&)>& match);

// "Keine Termine gefunden", "1 Termin gefunden", "N Termine gefunden".
QString TermsFoundCaption(int count);

// --- Widgets shared by the search and the contact's appointments ---

// "Termine werden gesucht...": shown over the list while it fills.
class TTermProgressPanel : public QWidget {
  Q_OBJECT

public:
  explicit TTermProgressPanel(QWidget* parent = nullptr);

  TVistaCap* VCapProgress = nullptr;
  TVistaProgress* VProgress1 = nullptr;
  QLabel* LabelProgress = nullptr;
};

// Reads the appointment file, fills the list with the matching appointments (sorted) and
// returns their number. A file that cannot be read is reported in the error box and
// leaves the list empty. Hourglass and progress panel while it works.
int FillTermsListbox(TMarlevioListbox& list, TTermProgressPanel& progress,
                     const std::function<bool(const TTermData&)>& match);

// Opens the appointment of a list item (its first six characters are the ID) in the edit
// dialog. True when the list must be rebuilt: the dialog saved or deleted, or the record
// had gone meanwhile (then the user is told, and nothing is opened).
bool EditListedTerm(QWidget* parent, const QString& item);

// The found appointments' list in `area`, with the (hidden) progress panel over its middle.
TMarlevioListbox* NewFoundTermsList(QWidget* area, const QMargins& margins, TTermProgressPanel*& progress);

// Calls open for a double click on a row and for Enter on the list while a row is
// selected.
void WireOpenListedTerm(TMarlevioListbox* list, const std::function<void()>& open);

// --- The search dialog ---

class TFormTermSearch : public QDialog {
  Q_OBJECT

public:
  explicit TFormTermSearch(QWidget* parent = nullptr);

  // True once an appointment was saved or deleted through this dialog since it opened.
  bool SearchTermsChange = false;

  QWidget* PanelSearchOptions = nullptr;
  TVistaGroupBox* GroupSearch = nullptr;
  QComboBox* ComboSearchType = nullptr;
  TKVTDateEdit* EditFirstDate = nullptr;
  TKVTDateEdit* EditLastDate = nullptr;
  TVistaCheckBox* CheckDateIgnore = nullptr;
  QLineEdit* EditSearchName = nullptr;
  TVistaQuadButton* btnSearch = nullptr;
  TKVTSnapLine* SnapLineSearch = nullptr;
  TVistaGroupBox* VBoxSearchList = nullptr;
  TMarlevioListbox* TermsSearchList = nullptr;
  TTermProgressPanel* PanelProgress = nullptr;
  TVistaQuadButton* btnHelp = nullptr;
  TVistaQuadButton* btnClose = nullptr;
  QTimer* Timer1 = nullptr;

  TTermSearchCriteria Criteria() const;

  void FormShow();
  void Timer1Timer();
  void btnSearchClick();
  void OpenEntry();
  void btnHelpClick();

protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

private:
  void RunSearch(const TTermSearchCriteria& criteria);

  bool FSearching = false;
  TTermSearchCriteria FLastCriteria;
};
