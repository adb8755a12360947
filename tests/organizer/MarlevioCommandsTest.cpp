/*
 * Checks which toolbar and menu commands of the main window are enabled, from a plain
 * TMainWindowState and without building any window. Small builders fill a state, tables pair it
 * with a command and the expected answer, and each case goes through MainCommandStates, which
 * yields the rows of the state's tab. The enabling table also asks MainCommandEnabled, the
 * predicate the handlers use, so that a button and its handler cannot drift apart. A state's Tab
 * decides first: a command of another tab has no row and is refused.
 */
#include "MarlevioCommands.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using C = TMainCommand;

// Indexes the rows of the state's tab by command. A command of another tab gets no entry, so look
// it up with count() before at(); if a command came twice, the later row would win.
std::map<C, TCommandState> ByCommand(const TMainWindowState& s)
{
  std::map<C, TCommandState> m;
  for (const TCommandState& row : MainCommandStates(s))
    m[row.Command] = row;
  return m;
}

// Both arguments are plain ints in the order rows, selected: Contacts(3, 1) is three listed
// contacts with one selected. Fields not set here keep their defaults, so a case shows just what
// it changes.
TMainWindowState Contacts(int rows, int selected)
{
  TMainWindowState s;
  s.Tab = TMainTab::Kontakte;
  s.ContactRows = rows;
  s.ContactSelected = selected;
  return s;
}

// The first argument counts the selected tree nodes, the second is the depth of the node, with 0
// for a top folder. Documents(0, 0) therefore means no folder chosen, not a top folder.
TMainWindowState Documents(int nodes, int level)
{
  TMainWindowState s;
  s.Tab = TMainTab::Dokumente;
  s.DocuTreeSelected = nodes;
  s.DocuTreeLevel = level;
  return s;
}

} // namespace

TEST(MarlevioCommands, OnlyTheRowsOfTheTabShownAreEvaluated)
{
  // The row counts are exact, so a command added to or taken from a tab has to be counted here
  // too.
  struct {
    TMainTab tab;
    size_t rows;
  } tabs[] = {{TMainTab::Termine, 1}, {TMainTab::Kontakte, 17}, {TMainTab::Aufgaben, 6},
              {TMainTab::Dokumente, 14}};
  for (const auto& t : tabs) {
    SCOPED_TRACE(static_cast<int>(t.tab));
    TMainWindowState s;
    s.Tab = t.tab;
    // Just the tab is set, so the commands must get their rows even where nothing is listed or
    // selected; a disabled command still needs a row to be switched off by.
    const auto rows = MainCommandStates(s);
    EXPECT_EQ(static_cast<size_t>(rows.size()), t.rows);
    for (const TCommandState& row : rows)
      EXPECT_EQ(CommandTab(row.Command), t.tab);
  }
}

TEST(MarlevioCommands, EnablingTable)
{
  // Tab stays at its default, which has to be the appointments tab: otherwise TermDelete would
  // have no row in this state.
  TMainWindowState termsSelected;
  termsSelected.TermsListSelected = true;

  TMainWindowState oneContact = Contacts(1, 1);
  TMainWindowState phoneOnlyLater = Contacts(2, 1);
  phoneOnlyLater.ContactPhone1 = "";
  TMainWindowState phone = Contacts(2, 1);
  phone.ContactPhone1 = "0611 123";
  // A postcode alone must not enable the map. The state after it is a copy with the place added,
  // so the two cases differ in that one field.
  TMainWindowState plzNoPlace = Contacts(2, 1);
  plzNoPlace.ContactPLZ = "65185";
  TMainWindowState map = plzNoPlace;
  map.ContactPlace = "Wiesbaden";
  TMainWindowState web = Contacts(2, 1);
  web.ContactWebsite = "https://example.org";
  // The website is filled in although no contact is selected, which shows that the text alone does
  // not enable the command.
  TMainWindowState webNotSelected = Contacts(2, 0);
  webNotSelected.ContactWebsite = "https://example.org";
  TMainWindowState search = Contacts(2, 0);
  search.SearchContactText = "Mei";
  // Has a search text but one contact only: searching needs at least two rows, whatever was typed.
  TMainWindowState searchOne = Contacts(1, 0);
  searchOne.SearchContactText = "Mei";
  TMainWindowState meetOne = Contacts(2, 1);
  meetOne.MeetRows = 3;
  meetOne.MeetSelected = 1;
  // Two of three meetings selected separates the commands that need exactly one (edit) from those
  // that take several (delete).
  TMainWindowState meetTwo = meetOne;
  meetTwo.MeetSelected = 2;

  TMainWindowState tasksNone;
  tasksNone.Tab = TMainTab::Aufgaben;
  TMainWindowState tasksOne = tasksNone;
  tasksOne.TaskRows = 1;
  tasksOne.TaskSelected = 1;
  TMainWindowState tasksTwoSelected = tasksNone;
  tasksTwoSelected.TaskRows = 5;
  tasksTwoSelected.TaskSelected = 2;

  TMainWindowState topFolder = Documents(1, 0);
  TMainWindowState subFolder = Documents(1, 2);
  // Base for the next three states, each of which changes one field. The name checks that the
  // two-letter extension "jp" counts as a picture.
  TMainWindowState jp = Documents(1, 1);
  jp.DocumentsSelected = 1;
  jp.DocumentSelectedName = "urlaub.jp";
  TMainWindowState txt = jp;
  txt.DocumentSelectedName = "brief.txt";
  TMainWindowState noExt = jp;
  noExt.DocumentSelectedName = "README";
  // Keeps the viewable name, so the refusal to view can only come from the count of two.
  TMainWindowState twoDocs = jp;
  twoDocs.DocumentsSelected = 2;
  // Copying to the documents needs files selected below and a target folder above. The copy
  // without a tree node loses just the target.
  TMainWindowState files = Documents(1, 0);
  files.FilesSelected = 2;
  files.FilesTreeSelected = 1;
  TMainWindowState filesNoNode = files;
  filesNoNode.DocuTreeSelected = 0;

  struct {
    const char* name;
    TMainWindowState state;
    C command;
    bool enabled;
  } rows[] = {
      {"no term selected", TMainWindowState{}, C::TermDelete, false},
      {"term selected", termsSelected, C::TermDelete, true},

      {"no contacts: mail", Contacts(0, 0), C::CommMail, false},
      {"no contacts: letter", Contacts(0, 0), C::ContactLetter, false},
      {"no contacts: export", Contacts(0, 0), C::ContactExport, false},
      {"one contact: mail", oneContact, C::CommMail, true},
      {"one contact: search combo", oneContact, C::ComboSearchContact, false},
      {"one contact: search edit", oneContact, C::EditSearchContact, false},
      {"one contact with text: search", searchOne, C::SearchContact, false},
      {"two contacts: search edit", Contacts(2, 0), C::EditSearchContact, true},
      {"two contacts, empty text: search", Contacts(2, 0), C::SearchContact, false},
      {"two contacts with text: search", search, C::SearchContact, true},
      {"nothing selected: edit", Contacts(3, 0), C::ContactEdit, false},
      {"selected: edit", Contacts(3, 1), C::ContactEdit, true},
      {"selected: print", Contacts(3, 1), C::ContactPrint, true},
      {"selected: terms", Contacts(3, 1), C::ContactTerms, true},
      {"selected: delete", Contacts(3, 2), C::ContactDelete, true},
      {"no first phone", phoneOnlyLater, C::CommPhone, false},
      {"first phone", phone, C::CommPhone, true},
      {"plz without place", plzNoPlace, C::CommMaps, false},
      {"plz and place", map, C::CommMaps, true},
      {"website", web, C::CommWeb, true},
      {"website, nothing selected", webNotSelected, C::CommWeb, false},
      {"meet add needs a contact", Contacts(2, 0), C::MeetAdd, false},
      {"meet add", Contacts(2, 1), C::MeetAdd, true},
      {"one meet: edit", meetOne, C::MeetEdit, true},
      {"two meets: edit", meetTwo, C::MeetEdit, false},
      {"two meets: delete", meetTwo, C::MeetDelete, true},
      {"meets listed: print", meetOne, C::MeetPrint, true},
      {"no meets: print", Contacts(2, 1), C::MeetPrint, false},

      {"no tasks: print", tasksNone, C::TasksPrint, false},
      {"no tasks: check box", tasksNone, C::CheckTasksCloseHide, false},
      {"no tasks: label", tasksNone, C::LabelTasksCloseHide, false},
      {"one task: edit", tasksOne, C::TasksEdit, true},
      {"one task: search", tasksOne, C::EditSearchTasks, false},
      {"one task: check box", tasksOne, C::CheckTasksCloseHide, true},
      {"two selected: edit", tasksTwoSelected, C::TasksEdit, false},
      {"two selected: delete", tasksTwoSelected, C::TasksDelete, true},
      {"five tasks: search", tasksTwoSelected, C::EditSearchTasks, true},

      {"top folder: add", topFolder, C::DocuRootAdd, true},
      {"top folder: scan", topFolder, C::DocuFilesScan, true},
      {"top folder: thumbs", topFolder, C::DocuFilesThumbs, true},
      {"top folder: refresh", topFolder, C::DocumentsRefresh, true},
      {"top folder: rename", topFolder, C::DocuRootEdit, false},
      {"top folder: delete", topFolder, C::DocuRootDelete, false},
      {"sub folder: rename", subFolder, C::DocuRootEdit, true},
      {"sub folder: delete", subFolder, C::DocuRootDelete, true},
      {"no node: add", Documents(0, 0), C::DocuRootAdd, false},
      {".jp is viewable", jp, C::DocuFilesView, true},
      {".txt is not", txt, C::DocuFilesView, false},
      {"no extension is not", noExt, C::DocuFilesView, false},
      {"two documents: view", twoDocs, C::DocuFilesView, false},
      {"two documents: open", twoDocs, C::DocumentsOpen, false},
      {"two documents: delete", twoDocs, C::DocumentsDelete, true},
      {"one document: edit", jp, C::DocumentsEdit, true},
      {"files to documents", files, C::FilesToDocuments, true},
      {"files to documents without node", filesNoNode, C::FilesToDocuments, false},
      {"two files: open", files, C::FilesOpen, false},
      {"two files: delete", files, C::FilesDelete, true},
      {"drive tree node: refresh", files, C::FilesRefresh, true},
      {"no drive tree node: refresh", topFolder, C::FilesRefresh, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const auto states = ByCommand(r.state);
    // Fatal on purpose: at() would throw for a command without a row, and this names the case
    // instead.
    ASSERT_TRUE(states.count(r.command));
    EXPECT_EQ(states.at(r.command).Enabled, r.enabled);
    // Asks the same question by the second path, the one the handlers take. A rule changed for the
    // button alone fails here even if the row above agrees.
    EXPECT_EQ(MainCommandEnabled(r.command, r.state), r.enabled) << "handler predicate agrees";
  }
}

TEST(MarlevioCommands, DropDownButtonsArePressedWhileTheirListIsOpen)
{
  // Downed has three outcomes: true presses the button, false releases it, and an empty optional
  // leaves it as it is. An empty optional does not equal false, so a disabled button that got
  // released would fail its row.
  struct {
    const char* name;
    TMainWindowState state;
    C command;
    bool enabled;
    std::optional<bool> downed;
  } rows[] = {
      {"export, list closed", Contacts(2, 0), C::ContactExport, true, false},
      {"export, list open", [] { auto s = Contacts(2, 0); s.ContactExportMenuVisible = true; return s; }(),
       C::ContactExport, true, true},
      {"export disabled: pressed state untouched",
       [] { auto s = Contacts(0, 0); s.ContactExportMenuVisible = true; return s; }(), C::ContactExport,
       false, std::nullopt},
      {"scan, list open", [] { auto s = Documents(1, 0); s.DocuScanMenuVisible = true; return s; }(),
       C::DocuFilesScan, true, true},
      {"scan disabled", [] { auto s = Documents(0, 0); s.DocuScanMenuVisible = true; return s; }(),
       C::DocuFilesScan, false, std::nullopt},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const auto states = ByCommand(r.state);
    EXPECT_EQ(states.at(r.command).Enabled, r.enabled);
    EXPECT_EQ(states.at(r.command).Downed, r.downed);
  }
}

TEST(MarlevioCommands, HandlersRefuseCommandsOfAnotherTab)
{
  // One contact and an appointment are selected together, so both commands asked below meet their
  // own condition and the tab alone decides.
  TMainWindowState s = Contacts(3, 1);
  s.TermsListSelected = true;
  EXPECT_FALSE(MainCommandEnabled(C::TermDelete, s));
  // Nothing but the tab changes, and the answers swap: TermDelete is now allowed, while
  // ContactEdit is refused although its contact is still selected.
  s.Tab = TMainTab::Termine;
  EXPECT_TRUE(MainCommandEnabled(C::TermDelete, s));
  EXPECT_FALSE(MainCommandEnabled(C::ContactEdit, s));
}
