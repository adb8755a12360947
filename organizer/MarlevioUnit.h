#pragma once

// The organizer's main window: four tabs under one tab bar that carries every tool bar.
// The frame (this file's MarlevioUnit.cpp) builds the window, runs start-up and shut-down
// and the enabling timer; MarlevioMenus wires the commands; each tab has a file of its own
// (MarlevioTermine.cpp, MarlevioKontakte.cpp, MarlevioAufgaben.cpp, MarlevioDokumente.cpp)
// with its Build...() and Wire...().

#include "GroupRules.h"
#include "PinRules.h"
#include "MarlevioCommands.h"
#include "SettingsUnit.h"
#include "VistaDefs.h"

#include <QDate>
#include <QImage>
#include <QPoint>
#include <QList>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class TKVTMailLabel;
class TKVTUrlLabel;
class TMarlevioListView;
class TMarlevioGroupsTree;
class TMarlevioPinBoard;
class TFormPinBoardEdit;
class TMarlevioMeetList;
class TMarlevioTaskLW;
class QMimeData;
class TKVTSnapLine;
class TPaneSplitter;
class TVistaCap;
class TVistaCommandButton;
class TVistaControl;
class TVistaGradPanel;
class TVistaMenu;
class TVistaPopMenu;
class TVistaPopupMenu;
class TVistaQuadButton;
class TVistaQuadToolBar;
class TVistaSimpleToolBar;
class TVistaTitleBar;
class TVistaToolBar;
class TVistaToolButton16;
class TVistaToolButton32;
class TWindowTitleLock;
class TWheelScrollBox;
class TMarlevioCalPage;
class TMarlevioList;
class TTerminItem;
class TWeekPlanner;
class QTreeWidgetItem;
class TMarlevioDocuTree;
class TMarlevioPreView;
class TVistaCheckBox;
class TVistaFilesListView;
class TVistaTreeView;

// The application title, which the reminder program looks for, and the window caption.
inline constexpr char ApplicationTitleText[] = "Marlevio Organizer";
inline constexpr char MainWindowCaption[] = "Marlevio Organizer (64-bit)";
inline constexpr char CloseQuestionText[] = "Möchten Sie Marlevio Organizer beenden?";
inline constexpr char SecondInstanceText[] = "Das Programm wurde bereits gestartet!";
inline constexpr char AppDirFailedText[] = "Verzeichnis für Programmdaten konnte nicht angelegt werden!";
inline constexpr char DataDirFailedText[] = "Verzeichnis für Daten konnte nicht angelegt werden!";
inline constexpr char DocDirFailedText[] = "Verzeichnis für Dokumente konnte nicht angelegt werden!";
inline constexpr char HelpMissingMessage[] = "Die Hilfedatei wurde nicht gefunden!";
inline constexpr char PasswordHeaderFailedText[] =
    "Der Kennwortschutz der Kontaktdatei konnte nicht gelesen werden.";
inline constexpr char StartEndsText[] = "Das Programm wird beendet.";

constexpr int MainMinWidth = 1000;
constexpr int MainMinHeight = 700;

class TFormMarlevio : public QMainWindow {
  Q_OBJECT

public:
  // When the contents of the contacts, tasks and documents tabs are built. The program
  // builds them after the first paint of the filled appointment views, or earlier when
  // one of them is opened: the first window waits only for what it shows. AtOnce builds
  // everything with the window.
  enum class TTabBuild { AtOnce, AfterFirstPaint };
  explicit TFormMarlevio(QWidget* parent = nullptr, TTabBuild build = TTabBuild::AtOnce);
  ~TFormMarlevio() override;

  // Builds the three tabs not shown first, if they are not built yet, and runs the
  // start-up steps of theirs that came due meanwhile (menus, settings, FormCreate's and
  // FormShow's steps), then the enabling of their controls. Every path that reaches
  // into those tabs before their build (the tab switch, the deferred step) calls it.
  void EnsureTabsBuilt();
  // After a tab change: the keys go to the tab shown, not to a field of the one left.
  void GiveKeysToTab(QWidget* page, const QList<QWidget*>& bars);
  bool TabsBuilt() const { return FTabsBuilt; }

  // --- Life cycle, in the order the program runs them ---
  // False when the program must end (a main folder could not be made); nothing has been
  // written then, and the window writes nothing when it is destroyed.
  bool FormCreate();
  // The program's start: FormCreate, the password (FormShow), then the window is shown.
  // False when the program must end; every reason has been shown to the user then.
  bool Start();
  // False when the program must end (wrong or cancelled start-up password).
  bool FormShow();
  void FormActivate();
  // True when the window may close.
  bool FormClose();
  void FormDestroy();

  bool StartFailed() const { return FStartFailed; }
  bool FirstActivation = false;
  TFormSettings Settings;

  // --- Frame ---
  TVistaMenu* MarlevioMenu = nullptr;
  TVistaGradPanel* VCapHeader = nullptr;
  QWidget* PanelStatus = nullptr;
  TVistaCap* LabelStatusInfo = nullptr;
  TVistaCap* LabelStatusCount = nullptr;
  QWidget* PanelBack = nullptr;
  QTimer Timer1;

  // --- Common tool bars (every tab) ---
  TVistaToolBar* VToolBarAdmin = nullptr;
  TVistaToolBar* VToolBarSQLite = nullptr;
  TVistaQuadToolBar* VToolBarExtras = nullptr;
  TVistaToolBar* VToolBarHelp = nullptr;
  TVistaToolBar* VToolBarClose = nullptr;

  // --- Termine ---
  QWidget* PanelWeekPlan = nullptr;
  TVistaToolBar* VToolBarTerms = nullptr;
  TVistaToolBar* VToolBarTermsConfig = nullptr;
  QWidget* PanelTermsList = nullptr;
  TVistaTitleBar* VTitleTermsList = nullptr;
  TPaneSplitter* SplitterTermsList = nullptr;
  QWidget* PanelPlanner = nullptr;
  QWidget* PanelCalPages = nullptr;
  TKVTSnapLine* SnapLine_Calendars = nullptr;
  TMarlevioList* TermsList = nullptr;
  TWeekPlanner* TermWeekPlan = nullptr;
  TVistaToolButton16* btnViewDayPlan = nullptr;
  TVistaToolButton16* btnViewWorkWeekPlan = nullptr;
  TVistaToolButton16* btnViewCompleteWeekPlan = nullptr;
  TVistaToolButton16* btnWeekBack = nullptr;
  TVistaToolButton16* btnWeekNow = nullptr;
  TVistaToolButton16* btnWeekNext = nullptr;
  TVistaToolButton16* btnCalBack = nullptr;
  TVistaToolButton16* btnCalNow = nullptr;
  TVistaToolButton16* btnCalNext = nullptr;

  // The appointments tab's commands and events (MarlevioTermine.cpp). Every handler that
  // changes the appointment file brings the planner, the month pages, today's list and
  // its legend up to date in that order.
  void mTermAddClick();
  void mTermSearchClick();
  void mTermPrintClick();
  void mTermCleanClick();
  void mTermDeleteClick();
  void mTermConfigClick();
  // The settings of the calendar as the settings dialog leaves them, in their fixed order.
  void ApplyTermsSettings();
  void SetPlanViewMode(int Mode);
  void CreateCalendarPages();
  // Page 1 ... 3 (page 1 the earliest month); null for any other number.
  TMarlevioCalPage* CalendarPage(int i) const;
  void CalendarPageDayClick(TMarlevioCalPage* Sender);
  void btnCalBackClick();
  void btnCalNextClick();
  void btnCalNowClick();
  void btnWeekBackClick();
  void btnWeekNextClick();
  void btnWeekNowClick();
  void UpdateTermsLegend();
  void TermsListDblClick();
  // True when the key was one of the list's (Return, Delete).
  bool TermsListKeyDown(int Key);
  void TermWeekPlanDataFromDblClick();
  void TermWeekPlanTerminDblClick(TTerminItem* ATermin);
  void TermWeekPlanPopupMenuTerminDelete(TTerminItem* Sender);
  void TermWeekPlanTerminAfterDrag(TTerminItem* ATermin);
  void TermWeekPlanResize();
  // Start-up of the tab: the planner's settings, the panels, the pages, the view mode and
  // today's list. Runs once, from FormCreate.
  void InitTermine();
  // The past-appointments check of the first activation.
  void CheckExpiredTerms();
  bool TermsListSelected() const;
  // A large appointment file is read after the window is on the screen (and after the
  // password): StartTermViews, from FormShow, fills the views once the window has been
  // painted, in the same event loop pass. True once they have been filled.
  void StartTermViews();
  bool TermViewsFilled() const { return !FTermViewsPending; }

private:
  void WireTermine();
  void FillTermViews();
  void ReloadPlanner();
  // "n Termine konnten nicht gelesen werden.", once per refresh, when there are any.
  void ReportDamagedTerms();
  void RefreshAllTerms();
  // After a change of one appointment: D its date now, `before` the one it had.
  void RefreshTermViews(const QDate& D, bool reloadPlanner, const QDate& before = QDate());
  void EditTerm(const QString& id);
  void NewTermAt(const QDate& date, const QTime& time);
  void SetCalendarMonth(int page, int year, int month);
  // Index 1 ... 3; slot 0 stays empty so the page numbers are the indexes.
  TMarlevioCalPage* CalenderPage[4] = {};
  bool FTermViewsPending = false;
  bool FTermViewsQueued = false;
  // Another program's change of the appointment file (Chimewell acknowledging an alarm)
  // is seen by its stamp twice a second; the views show what the view last read.
  QTimer FTermFileWatch;
  qint64 FShownTermLoads = -1;

public:
  // --- Kontakte ---
  QWidget* PanelContact = nullptr;
  TVistaSimpleToolBar* VToolBarContact = nullptr;
  TVistaToolButton32* mContactAdd = nullptr;
  TVistaToolButton32* mContactEdit = nullptr;
  TVistaToolButton32* mContactDelete = nullptr;
  TVistaToolButton16* mContactPrint = nullptr;
  TVistaToolButton16* mContactTerms = nullptr;
  TVistaToolButton16* mContactLetter = nullptr;
  TVistaToolButton16* mCommMail = nullptr;
  TVistaToolButton16* mCommPhone = nullptr;
  TVistaToolButton16* mCommWeb = nullptr;
  TVistaToolButton16* mCommMaps = nullptr;
  TVistaToolButton16* mContactImport = nullptr;
  TVistaToolButton16* mContactExport = nullptr;
  TVistaToolButton16* mBirthday = nullptr;
  TVistaPopMenu* VPopMenuContactExport = nullptr;
  QWidget* PanelDetails = nullptr;
  TPaneSplitter* SplitterDetails = nullptr;
  TPaneSplitter* SplitterMeet = nullptr;
  TPaneSplitter* SplitterGroups = nullptr;
  TVistaTitleBar* VTitleDetails = nullptr;
  TVistaTitleBar* VTitleContacts = nullptr;
  TVistaTitleBar* VTitleBarMeet = nullptr;
  QWidget* PanelGroups = nullptr;
  TVistaTitleBar* VTitleBarGroups = nullptr;
  TVistaPopupMenu* VPopMenuGroups = nullptr;
  // The contacts tab (MarlevioKontakte.cpp).
  QWidget* PanelSearchBar = nullptr;
  QComboBox* ComboSearchContact = nullptr;
  QLineEdit* EditSearchContact = nullptr;
  TVistaQuadButton* btnSearchContact = nullptr;
  QComboBox* ComboSortContact = nullptr;
  QComboBox* ComboFilterContact = nullptr;
  TMarlevioListView* ListViewContact = nullptr;
  TWheelScrollBox* ScrollBoxDetails = nullptr;
  QLabel* ImageDetails = nullptr;
  QLabel* ImagePhoto = nullptr;
  QLabel* ImagePhotoLink = nullptr;
  TKVTMailLabel* KVTMailDetails = nullptr;
  TKVTUrlLabel* KVTWebDetails = nullptr;
  // Screen position of the last step of a drag on the card; (-1, -1) while none runs.
  QPoint FLastDown{-1, -1};
  // Counts the refills of the list, so a step that may have caused one can tell.
  int FContactFills = 0;
  // The number of damaged contact records last told; a list fill tells it again only
  // when it changed, not at every refresh after a save.
  int FToldDamagedContacts = 0;
  bool FContactListPending = false;
  int FPendingContactCount = 0;

  void mContactAddClick();
  void mContactEditClick();
  void mContactDeleteClick();
  void btnSearchContactClick();
  void ComboSortContactClick();
  void ComboFilterContactClick();
  void ListViewContactSelectItem();
  void ListViewContactChange();
  void InstallTermContactSource();
  void ImagePhotoLinkClick();
  // Refills the list from the file with the filter chosen, the sort applied again and
  // the details cleared. False (list left as it was) when the file could not be read.
  bool FillContactList();
  // The details pane and the contact-log pane as for no selection.
  void ClearContactDetails();
  // Selects row i (clearing the selection before) and scrolls it into view.
  void SelectContactRow(int i);
  // The exchange and communication commands of the contact tool bar.
  void mContactPrintClick();
  void mContactTermsClick();
  void mContactLetterClick();
  void mContactExportClick();
  void mContactImportClick();
  void mCommPhoneClick();
  void mCommMailClick();
  void mCommWebClick();
  void mCommMapsClick();
  void mBirthdayClick();
  // An entry of the export pop-up (0 Word-Dokument ... 5 CSV-Format).
  void ContactExportEntryClick(int entry);
  // Start-up of the tab: the contact list of every contact (after the password). A large
  // file is read after the first window with its appointments has been painted (the
  // status line counts the records at once), or earlier when the tab is opened.
  void InitKontakte();
  bool ContactListPending() const { return FContactListPending; }
  // Fills a list whose start-up fill is still waiting.
  void EnsureContactList();
  // The birthday reminder of the first activation.
  void CheckBirthdays();
  // The contact whose contact log the log pane shows; empty while none is shown.
  QString FMeetContactID;
  // The contact whose photo could not be read and the user was told so: told once while it
  // stays selected.
  QString FPhotoToldID;

  // The groups pane and the contact-log pane (MarlevioKontaktePanes.cpp).
  QWidget* PanelMeet = nullptr;
  TVistaQuadButton* btnGroupsMenu = nullptr;
  TMarlevioGroupsTree* TreeViewGroups = nullptr;
  void BuildGroupsPane(QWidget* area);
  void btnGroupsMenuClick();
  void popGroupsNewClick();
  void popGroupsEditClick();
  void popGroupsDeleteClick();
  void popGroupsMailClick();
  void TreeViewGroupsChange();
  void TreeViewGroupsDblClick();
  // True when the key was one of the tree's (Return, Space, Delete).
  bool TreeViewGroupsKeyDown(int Key);
  bool TreeViewGroupsDragOver(QObject* Source, const QPoint& pos) const;
  void TreeViewGroupsDragDrop(QObject* Source, const QPoint& pos, const QMimeData* data);
  void VTitleBarGroupsResize();
  void UpdateGroupsTitle();
  // The selected group's members after their ID: "name#place#address" each.
  void GetGroupMembers(QStringList& List) const;
  int GetGroupMemberCount() const;
  // The recipients of a mail to the selected group ("name#address" per member with an
  // address), for the mail window.
  QStringList GroupMailRecipientLines() const;
  // The contact log of the contact shown.
  TVistaQuadButton* btnMeetAdd = nullptr;
  TVistaQuadButton* btnMeetEdit = nullptr;
  TVistaQuadButton* btnMeetPrint = nullptr;
  TVistaQuadButton* btnMeetDelete = nullptr;
  TMarlevioMeetList* ListViewMeet = nullptr;
  void BuildMeetPane(QWidget* area);
  // The log of FMeetContactID into the list (empty without a contact), and its legend.
  void FillMeetPane();
  void btnMeetAddClick();
  void btnMeetEditClick();
  void btnMeetPrintClick();
  void btnMeetDeleteClick();
  void ListViewMeetSelectItem();
  void ListViewMeetDblClick();
  bool ListViewMeetKeyDown(int Key);
  void PanelMeetResize();
  void VTitleBarMeetResize();
  // Owner data ("Eigene Daten").
  void mAdminClick();
  // Start-up: the groups file into the tree and the pin-board file onto the board. A file
  // that cannot be read is reported and left as it is.
  void InitGroupsAndPinBoard();
  // Every change of the groups, in one step under the folder's lock: the file read, the
  // one change made to what it holds now (another organizer on the same data folder may
  // have changed it), the whole file written atomically; then the tree and its title show
  // the file. A write that fails throws and leaves the tree and the file as they were.
  // The lists are never held back for the end of the run, which a logout or a signal may
  // not give them.
  TGroupChangeResult StoreGroups(const TGroupChange& change);
  // The tree shows these groups (the selected node kept where it is still there).
  void ShowGroups(const TGroupList& groups);
  // Every half second with the appointment file's look: a groups or pin-board file that
  // another program changed is read and shown, as TermFileWatchTimer does it: the stamps
  // first, without the lock; a moved one read only while nobody else holds the folder;
  // nothing while a dialog, a menu or a drag is open.
  void ListFilesWatchTimer();

  // --- Aufgaben ---
  QWidget* PanelTasks = nullptr;
  TVistaToolBar* VToolBarTasks = nullptr;
  TVistaTitleBar* VTitleTasks = nullptr;
  QWidget* PanelPinBoard = nullptr;
  TKVTSnapLine* SnapLine_PinBoard = nullptr;
  TVistaTitleBar* VTitleBarPinBoard = nullptr;
  TVistaPopupMenu* VPopMenuPinBoard = nullptr;
  QWidget* PanelSearchTasks = nullptr;
  QLineEdit* EditSearchTasks = nullptr;
  QComboBox* ComboFilterTasks = nullptr;
  TVistaCheckBox* VCheckTasksCloseHide = nullptr;
  QLabel* LabelTasksCloseHide = nullptr;
  TMarlevioTaskLW* ListViewTasks = nullptr;
  // The tasks (MarlevioAufgaben.cpp).
  void mTasksAddClick();
  void mTasksEditClick();
  void mTasksPrintClick();
  void mTasksDeleteClick();
  void EditSearchTasksChange();
  void ComboFilterTasksClick();
  void ListViewTasksDblClick();
  bool ListViewTasksKeyDown(int Key);
  void PanelTasksResize();
  // Refills the list with the filter and the hide switch as they are; false (list left
  // as it was) when the file could not be read.
  bool FillTaskList();
  // Start-up of the tab: the list of every task (after the password).
  void InitAufgaben();
  void BuildTaskPane(QWidget* area);
  TVistaQuadButton* btnPinBoardMenu = nullptr;
  TMarlevioPinBoard* PinBoard = nullptr;

  // The pin board (MarlevioAufgaben.cpp). Every change is written as it is made, as the
  // groups are.
  void InitPinBoard();
  // The change made to the file as it is now, in one step under the folder's lock (as
  // StoreGroups), then the board shows the file; a write that fails throws and leaves
  // the board and the file as they were.
  TPinChangeResult ChangePinBoard(const TPinChange& change);
  // The note dialog's OK makes change, with the line typed, to the board as its file holds
  // it; a change the board cannot take keeps the dialog open with the text. After it the
  // change's notice, and the fit notice of a stored note.
  void RunPinNoteDialog(TFormPinBoardEdit& form, TPinChange change);
  // The board shows these lines, as the file held them at seen.
  void ShowPinLines(const QStringList& lines, const TLineFileSeen& seen);
  // A card dropped in a new place: its move written; a write that fails throws and puts
  // the card back.
  void StoreDraggedPin();
  void btnPinBoardMenuClick();
  void popPinBoardNewClick();
  void popPinBoardEditClick();
  void popPinBoardDeleteClick();
  void popPinBoardClearClick();
  void PinBoardItemDblClick();
  void PinBoardAfterCreateItems();
  void PinBoardMouseUp(Qt::MouseButton Button, const QPoint& pos);
  void PinBoardItemMouseUp(Qt::MouseButton Button);
  void UpdatePinBoardLegend();
  // Enables the entries and opens the menu at a point of the board.
  void UpdatePinBoardMenu(const QPoint& boardPos);
  void VTitleBarPinBoardResize();

  // --- Dokumente ---
  QWidget* PanelDocuments = nullptr;
  TVistaToolBar* VToolBarDocuRoot = nullptr;
  TVistaToolBar* VToolBarDocuFiles = nullptr;
  TVistaTitleBar* DocumentsTitle = nullptr;
  TVistaTitleBar* FilesTitle = nullptr;
  QWidget* PanelPreView = nullptr;
  TKVTSnapLine* SnapLine_PreView = nullptr;
  TPaneSplitter* SplitterDocus = nullptr;
  TPaneSplitter* SplitterFiles = nullptr;
  TPaneSplitter* SplitterDocuments = nullptr;
  QWidget* PanelFilesTreeList = nullptr;
  TVistaTitleBar* VTitlePreView = nullptr;
  TVistaPopMenu* VPopMenuDocuScan = nullptr;
  TMarlevioDocuTree* TreeViewDocuments = nullptr;
  TVistaFilesListView* ListViewDocuments = nullptr;
  TVistaTreeView* TreeViewFiles = nullptr;
  TVistaFilesListView* ListViewFiles = nullptr;
  TMarlevioPreView* DocumentsPreView = nullptr;
  TVistaCheckBox* VCheckPreView = nullptr;
  TVistaToolButton16* btnDocumentsOpen = nullptr;
  TVistaToolButton16* btnDocumentsEdit = nullptr;
  TVistaToolButton16* btnDocumentsDelete = nullptr;
  TVistaToolButton16* btnDocumentsRefresh = nullptr;
  TVistaToolButton16* btnFilesOpen = nullptr;
  TVistaToolButton16* btnFilesToDocuments = nullptr;
  TVistaToolButton16* btnFilesDelete = nullptr;
  TVistaToolButton16* btnFilesRefresh = nullptr;

  // The documents tab's commands and events (MarlevioDokumente.cpp). Deletes, renames,
  // moves and new folders go through the path guard; a refusal ends in the step's error box.
  void mDocuRootAddClick();
  void mDocuRootEditClick();
  void mDocuRootSearchClick();
  void mDocuRootDeleteClick();
  void mDocuFilesScanClick();
  void popDocuScanPageClick();
  void popDocuScanPDFClick();
  void ScanDocuments(int Kind);
  void mDocuFilesViewClick();
  void mDocuFilesThumbsClick();
  void btnDocumentsOpenClick();
  void btnDocumentsEditClick();
  void btnDocumentsDeleteClick();
  void btnDocumentsRefreshClick();
  void btnFilesOpenClick();
  void btnFilesToDocumentsClick();
  void btnFilesDeleteClick();
  void btnFilesRefreshClick();
  void DocumentsTitleResize();
  void FilesTitleResize();
  void TreeViewDocumentsChange(QTreeWidgetItem* node);
  bool TreeViewDocumentsDragOver(QObject* source) const;
  void TreeViewDocumentsDragDrop(QObject* source, QTreeWidgetItem* node);
  bool ListViewDocumentsDragOver(QObject* source) const;
  void ListViewDocumentsDragDrop(QObject* source);
  void TreeViewFilesChange(QTreeWidgetItem* node);
  void TreeViewFilesExpanding(QTreeWidgetItem* node);
  void TreeViewFilesCollapsed(QTreeWidgetItem* node);
  // Selection, focus, keys and mouse of both file lists.
  void ListSelectItem(TVistaFilesListView& list, QTreeWidgetItem* item, bool selected);
  void ListEnter(TVistaFilesListView& list);
  void ListExit(TVistaFilesListView& list);
  bool ListViewDocumentsKeyDown(int Key);
  bool ListViewFilesKeyDown(int Key);
  static void ListViewDocumentsMouseDown(Qt::MouseButton Button);
  static void ListViewFilesMouseDown(Qt::MouseButton Button);
  void VCheckPreViewClick();
  // Start-up of the tab: the documents tree, its title, the drive tree (FormCreate); the
  // drive tree's walk to the user's documents folder (FormShow).
  void InitDokumente();
  void ShowDokumente();
  void DocumentsListRefresh(const QString& folder);
  void LowerListRefresh(const QString& folder);

private:
  void WireDokumente();
  void DeleteSelectedFiles(TVistaFilesListView& list);
  QStringList DocuContactEntries();

public:

  // --- Frame events and the commands that belong to no tab ---
  void MarlevioMenuChange();
  void MarlevioMenuResize();
  void Timer1Timer();
  // The views refilled when the appointment file changed outside this process; nothing
  // while a dialog or menu is open (its opener refreshes after it), a mouse button is held
  // (a drag) or the file cannot be read now (the next tick tries again).
  void TermFileWatchTimer();
  static constexpr int TermFileWatchMs = 500;
  void mSetPassClick();
  // The companion database and the backup window (MarlevioExchange.cpp).
  void mSQLiteExportClick();
  void mBackupClick();
  // After a restore: the window closes without its question and asks for a new start
  // (RestartWanted), which main() makes once this instance has let go of its locks.
  void EndAfterRestore();
  bool RestartWanted() const { return FRestartWanted; }
  // The end of the run asked from outside (a signal, the end of the desktop session):
  // no question; the open dialogs close as with "Abbrechen", then the window closes as at
  // "Beenden", so the end writes what it writes at every end. With closeWindow false only
  // the question and the dialogs go: the caller's quit closes the window.
  void EndWithoutQuestion(bool closeWindow = true);
  // The settings written now, as the end writes them (the session asks for it before it
  // may end the program).
  void SaveSettingsNow();
  void mHelpClick();
  void mInfoClick();
  void mCloseClick();

  // What the enabling rules read of the window now.
  TMainWindowState CurrentState() const;
  // The control a command's state is written to (null while its tab content is not built).
  TVistaControl* CommandControl(TMainCommand command) const;
  // The plain widget a command's enabled state is written to, for commands without a
  // control of the library (null for every other command).
  QWidget* CommandWidget(TMainCommand command) const;
  // How often Timer1Timer wrote a control: ticks without a change write nothing.
  int StateWrites() const { return FStateWrites; }

  // The symbols of the tool bars, by resource name ("MB32_TERM_NEW").
  static QImage Symbol(const QString& name);

protected:
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  // MarlevioMenus.cpp
  void InitMainMenus();
  // One per tab file.
  void BuildTermine();
  void BuildKontakte();
  void BuildAufgaben();
  void BuildDokumente();
  void BuildContactPanes(QWidget* detailsArea, QWidget* listArea);
  // The contact list's column widths and the map hint from and into the settings.
  void ApplyKontakteSettings();
  void ReadKontakteSettings();
  // The panes of the tabs built after the start: sizes, folds and the preview box.
  void ApplyPaneSettings();
  void ReadPaneSettings();
  // The contact details and the groups give way where the list's search row would not
  // fit whole between them.
  void FitContactPanes();
  void BuildCommonToolBars();
  void BuildHiddenTabs();
  // Hides the pop-up menus of the tabs: they open on their button only.
  void HideTabPopMenus();
  // The document and scan-page viewers, which other windows reach through hooks.
  static void InstallDocumentViewers();
  // After the first paint of the filled appointment views: the tabs not built yet.
  void BuildTabsAfterPaint();
  // A pane of a page: its title bar over a white area that the tab's content fills.
  // The bar that drags a pane's size (side: where the pane lies from the bar), kept within
  // minimum..maximum, starting at size.
  static TPaneSplitter* NewPaneBar(QWidget* parent, QWidget* pane, TAlign side, const QString& objectName,
                                   int minimum, int maximum, int size);
  // A snap line along one edge of a pane, in the colours of the main window's panes.
  static TKVTSnapLine* NewSnapLine(QWidget* pane, const QString& objectName, const QString& foldHint,
                                   const QString& unfoldHint);
  // The same on the left edge of a pane of NewPane: the title and the area move right of
  // the line and are hidden while the pane is folded down to it.
  static TKVTSnapLine* NewPaneSnapLine(QWidget* pane, const QString& objectName, const QString& foldHint,
                                       const QString& unfoldHint);
  static QWidget* NewPane(QWidget* parent, TVistaTitleBar*& title, const QString& caption,
                          const QString& legend, const QString& symbol);

  bool CreateMainFolders();
  // Ends the start with the reason in the error box; nothing is written afterwards.
  void EndStart(const QString& reason);
  void ApplySettingsToWindow();
  void KeepOnScreen();
  void ReadWindowToSettings();
  void ApplyCommandState(const TCommandState& state);

  std::unique_ptr<TWindowTitleLock> FTitleLock;
  std::map<const TVistaToolBar*, TImageList> FBarImages;
  std::map<const QObject*, TImageList> FMenuImages;
  bool FStartFailed = false;
  bool FCreated = false;
  bool FDestroyed = false;
  bool FCloseConfirmed = false;
  // The pin board's lines as the file holds them since the last read or write.
  QStringList FPinLinesStored;
  // The groups and pin-board files as last read or written here (ListFilesWatchTimer).
  TLineFileSeen FGroupsSeen, FPinSeen;
  bool FRestartWanted = false;
  bool FRelayout = false;
  QLayout* FContactMiddle = nullptr; // the list and the contact log between the side panes
  int FStateWrites = 0;
  bool FTabsBuilt = false;
  bool FTabsQueued = false;
  // The start-up steps of the tabs built later that have come due before their build.
  bool FMenusWired = false;      // InitMainMenus (FormCreate)
  bool FTabSettingsDue = false;  // ApplyKontakteSettings (FormCreate)
  bool FTabCreateDue = false;    // InitGroupsAndPinBoard, InitDokumente (FormCreate)
  bool FTabShowDue = false;      // ShowDokumente, InitKontakte, InitAufgaben (FormShow)
};

// The form object of the running program.
extern TFormMarlevio* FormMarlevio;

// Runs `then` inside the guard after the window's next paint (its first expose, or the
// update already asked for), in the same event loop pass. Nothing runs when the window
// goes first.
void RunAfterPaint(QWidget* window, std::function<void()> then);

// The single-instance guard of the program entry: takes the "Marlevio" lock, or tells the
// user that the program runs already and gives false.
class TSingleInstance;
bool TakeInstanceGuard(TSingleInstance& guard);
// Starts this program once more, detached, with the arguments and the environment it was
// started with; false when it could not be started.
bool StartProgramAgain();
inline constexpr char RestartFailedText[] =
    "Das Programm konnte nicht selbst neu gestartet werden. Bitte starten Sie es von Hand.";
