#pragma once

// Which commands of the main window apply, as a pure function of what the window shows.
// The 300 ms timer applies the result to the controls; every handler asks the same
// predicate again before it acts, so a command never runs on a state it does not fit.

#include <QList>
#include <QString>

#include <optional>

enum class TMainTab { Termine = 0, Kontakte = 1, Aufgaben = 2, Dokumente = 3 };

// Every control whose enabled (or pressed) state the timer keeps, in the order it is
// evaluated per tab.
enum class TMainCommand {
  // Termine
  TermDelete,
  // Kontakte
  ContactEdit,
  ContactPrint,
  ContactTerms,
  ContactDelete,
  CommPhone,
  CommMail,
  CommWeb,
  CommMaps,
  MeetAdd,
  MeetEdit,
  MeetPrint,
  MeetDelete,
  ContactLetter,
  ContactExport,
  ComboSearchContact,
  EditSearchContact,
  SearchContact,
  // Aufgaben
  TasksEdit,
  TasksPrint,
  TasksDelete,
  EditSearchTasks,
  CheckTasksCloseHide,
  LabelTasksCloseHide,
  // Dokumente
  DocuRootEdit,
  DocuRootDelete,
  FilesToDocuments,
  DocuRootAdd,
  DocuFilesScan,
  DocuFilesThumbs,
  DocumentsRefresh,
  DocuFilesView,
  FilesRefresh,
  DocumentsEdit,
  DocumentsOpen,
  DocumentsDelete,
  FilesOpen,
  FilesDelete,
};

// What the enabling rules read of the window: counts, selections, the current contact's
// fields that matter and whether a drop-down list is open.
struct TMainWindowState {
  TMainTab Tab = TMainTab::Termine;
  bool TermsListSelected = false;

  int ContactRows = 0;
  int ContactSelected = 0;
  QString ContactPhone1; // TelNumbers[1] of CurrentContact
  QString ContactWebsite;
  QString ContactPLZ;
  QString ContactPlace;
  int MeetRows = 0;
  int MeetSelected = 0;
  QString SearchContactText;
  bool ContactExportMenuVisible = false;

  int TaskRows = 0;
  int TaskSelected = 0;

  int DocuTreeSelected = 0; // selected nodes of the documents folder tree
  int DocuTreeLevel = 0;    // level of the selected node (0 = a top folder)
  int DocumentsSelected = 0;
  QString DocumentSelectedName; // file name of the one selected document
  int FilesTreeSelected = 0;
  int FilesSelected = 0;
  bool DocuScanMenuVisible = false;
};

struct TCommandState {
  TMainCommand Command;
  bool Enabled = true;
  // Only for the two drop-down buttons, and only while they are enabled.
  std::optional<bool> Downed;
  bool operator==(const TCommandState&) const = default;
};

// The wanted state of every control of the tab shown, in the order of evaluation.
// Controls of the other tabs are not listed: they keep the state they have.
QList<TCommandState> MainCommandStates(const TMainWindowState& state);

// The tab a command belongs to.
TMainTab CommandTab(TMainCommand command);

// True when the command may run now: its tab is shown and its rule holds.
bool MainCommandEnabled(TMainCommand command, const TMainWindowState& state);

// The documents list's "Betrachten" rule: the extension (upper case, with its dot) occurs
// in the list of picture extensions.
bool IsViewablePicture(const QString& fileName);
