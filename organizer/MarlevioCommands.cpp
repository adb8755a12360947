/*
 * Decides which commands apply from a snapshot of the window's counts, selections and texts, and
 * keeps no state of its own. MainCommandStates turns the snapshot into rows for the tab shown, and
 * MainCommandEnabled looks up one command in them after CommandTab has confirmed that it belongs
 * to that tab. A new command therefore needs both the right place in the enum and a row here.
 */
#include "MarlevioCommands.h"

#include "GraphUnit.h"

using C = TMainCommand;

bool IsViewablePicture(const QString& fileName)
{
  return IsPictureExtension(UpperExtension(fileName));
}

// Relies on the order of TMainCommand: each comparison takes in the values up to the last command
// of a tab. TasksPrint lies after SearchContact and before LabelTasksCloseHide, so it gives
// Aufgaben. A command declared outside its tab's block gets the wrong tab.
TMainTab CommandTab(TMainCommand command)
{
  if (command == C::TermDelete)
    return TMainTab::Termine;
  if (command <= C::SearchContact)
    return TMainTab::Kontakte;
  if (command <= C::LabelTasksCloseHide)
    return TMainTab::Aufgaben;
  return TMainTab::Dokumente;
}

QList<TCommandState> MainCommandStates(const TMainWindowState& s)
{
  QList<TCommandState> rows;
  auto row = [&rows](C command, bool enabled) { rows.append({command, enabled, std::nullopt}); };
  switch (s.Tab) {
  case TMainTab::Termine:
    row(C::TermDelete, s.TermsListSelected);
    break;
  case TMainTab::Kontakte: {
    const bool selected = s.ContactSelected > 0;
    const bool any = s.ContactRows > 0;
    const bool several = s.ContactRows > 1;
    row(C::ContactEdit, selected);
    row(C::ContactPrint, selected);
    row(C::ContactTerms, selected);
    row(C::ContactDelete, selected);
    row(C::CommPhone, selected && !s.ContactPhone1.isEmpty());
    row(C::CommMail, any);
    row(C::CommWeb, selected && !s.ContactWebsite.isEmpty());
    row(C::CommMaps, selected && !s.ContactPLZ.isEmpty() && !s.ContactPlace.isEmpty());
    row(C::MeetAdd, selected);
    row(C::MeetEdit, s.MeetSelected == 1);
    row(C::MeetPrint, s.MeetRows > 0);
    row(C::MeetDelete, s.MeetSelected > 0);
    row(C::ContactLetter, any);
    // The pressed state is given only while the button is enabled; otherwise it stays empty, which
    // is different from false.
    rows.append({C::ContactExport, any,
                 any ? std::optional<bool>(s.ContactExportMenuVisible) : std::nullopt});
    // Searching needs at least two contacts to choose between.
    row(C::ComboSearchContact, several);
    row(C::EditSearchContact, several);
    row(C::SearchContact, several && !s.SearchContactText.isEmpty());
    break;
  }
  case TMainTab::Aufgaben:
    row(C::TasksEdit, s.TaskSelected == 1);
    row(C::TasksPrint, s.TaskRows > 0);
    row(C::TasksDelete, s.TaskSelected > 0);
    row(C::EditSearchTasks, s.TaskRows > 1);
    row(C::CheckTasksCloseHide, s.TaskRows > 0);
    row(C::LabelTasksCloseHide, s.TaskRows > 0);
    break;
  case TMainTab::Dokumente: {
    const bool oneNode = s.DocuTreeSelected == 1;
    // A top folder has level 0 and can be neither renamed nor deleted.
    const bool subFolder = oneNode && s.DocuTreeLevel > 0;
    const bool oneDocument = s.DocumentsSelected == 1;
    row(C::DocuRootEdit, subFolder);
    row(C::DocuRootDelete, subFolder);
    row(C::FilesToDocuments, oneNode && s.FilesSelected > 0);
    row(C::DocuRootAdd, oneNode);
    rows.append({C::DocuFilesScan, oneNode,
                 oneNode ? std::optional<bool>(s.DocuScanMenuVisible) : std::nullopt});
    row(C::DocuFilesThumbs, oneNode);
    row(C::DocumentsRefresh, oneNode);
    row(C::DocuFilesView, oneDocument && IsViewablePicture(s.DocumentSelectedName));
    row(C::FilesRefresh, s.FilesTreeSelected == 1);
    row(C::DocumentsEdit, oneDocument);
    row(C::DocumentsOpen, oneDocument);
    row(C::DocumentsDelete, s.DocumentsSelected > 0);
    row(C::FilesOpen, s.FilesSelected == 1);
    row(C::FilesDelete, s.FilesSelected > 0);
    break;
  }
  }
  return rows;
}

bool MainCommandEnabled(TMainCommand command, const TMainWindowState& state)
{
  if (CommandTab(command) != state.Tab)
    return false;
  for (const TCommandState& row : MainCommandStates(state))
    if (row.Command == command)
      return row.Enabled;
  // A command without a row counts as disabled.
  return false;
}
