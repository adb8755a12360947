// The command wiring of the main window: every tool bar, drop-down list and pop-up list,
// with its symbols, hot keys and hints. A command runs only while the enabling rule that
// the timer applies still holds for it.
#include "MarlevioUnit.h"

#include "ContactRules.h"
#include "Guard.h"
#include "KVT_Utils.h"
#include "Services.h"
#include "VistaMenu.h"
#include "VistaPopMenu.h"
#include "VistaPopupMenu.h"
#include "VistaQuadToolBar.h"
#include "VistaSimpleToolBar.h"
#include "VistaToolBar.h"
#include "VistaToolButton16.h"
#include "VistaToolButton32.h"

#include <optional>

namespace {

// A plain char array with an umlaut in it, so it has to be read with QString::fromUtf8, as
// InitMainMenus does; fromLatin1 would show the umlaut as two wrong characters.
constexpr char CommandLaterText[] = "Diese Funktion folgt in einer späteren Version.";

// One row of the command table in InitMainMenus. The rows are written as bare lists of values in
// this order and may stop after the handler; the defaults then mean no hot key, no hint and no
// rule. A new field belongs at the end and needs a default, or the existing rows no longer fit.
struct TMenuEntry {
  // Null when the pop-up list that would hold the button does not exist; InitMainMenus passes such
  // a row over.
  TVistaCommandButton* Button;
  std::function<void()> Handler; // empty while the command's own part is not built
  TVBHotKey HotKey = TVBHotKey::None;
  QString Hint = {};
  std::optional<TMainCommand> Rule = {}; // the enabling rule the handler checks again
};

// Loads the symbols in the order of the names. The size is part of the symbol's name: "TERM_NEW"
// with 32 becomes "MB32_TERM_NEW".
TImageList Symbols(const QStringList& names, int size)
{
  TImageList list;
  for (const QString& name : names)
    list.append(TFormMarlevio::Symbol(QStringLiteral("MB%1_%2").arg(size).arg(name)));
  return list;
}

} // namespace

// Creates the bars, labels them and puts them in place. Handlers, hot keys and the hints of single
// buttons come from InitMainMenus, which reaches for the buttons made here and therefore has to
// run later.
void TFormMarlevio::BuildCommonToolBars()
{
  // Takes the member pointer by reference, so the call also stores the new bar in the window.
  // Items and symbols run in parallel: the first symbol belongs to the first item, so both lists
  // need the same length and order.
  auto toolBar = [this](TVistaToolBar*& bar, const QString& caption, const QStringList& items,
                        const QStringList& symbols, int left) {
    bar = new TVistaToolBar(MarlevioMenu);
    bar->SetCaption(caption);
    // The list is put into the window's map, under the bar as key, before its address is handed
    // over. A list local to this lambda would be gone as soon as the lambda returns.
    FBarImages[bar] = Symbols(symbols, 32);
    bar->SetImages(&FBarImages[bar]);
    bar->SetItems(items);
    // Only the horizontal place is set; the bar keeps the height at which it was created.
    bar->move(left, bar->y());
  };
  toolBar(VToolBarTerms, QStringLiteral("Termine"),
          {QStringLiteral("&Neuer Termin"), QStringLiteral("&Suchen"), QStringLiteral("&Drucken"),
           QStringLiteral("&Bereinigen"), QStringLiteral("&Entfernen")},
          {"TERM_NEW", "TERM_SEARCH", "TERM_PRINT", "TERM_CLEAN", "TERM_DELETE"}, 8);
  toolBar(VToolBarTermsConfig, QString(), {QStringLiteral("Einstellungen")}, {"TERM_CONFIG"}, 303);
  // The designed places assume the designed widths; a wider first bar pushes the second.
  VToolBarTermsConfig->move(qMax(303, VToolBarTerms->geometry().right() + 5), VToolBarTermsConfig->y());
  toolBar(VToolBarTasks, QStringLiteral("Aufgaben"),
          {QStringLiteral("&Neue Aufgabe"), QStringLiteral("&Bearbeiten"), QStringLiteral("&Drucken"),
           QStringLiteral("&Entfernen")},
          {"TASK_NEW", "TASK_EDIT", "TASK_PRINT", "TASK_DELETE"}, 8);
  toolBar(VToolBarDocuRoot, QStringLiteral("Ordner"),
          {QStringLiteral("&Hinzufügen"), QStringLiteral("&Umbenennen"), QStringLiteral("&Suchen"),
           QStringLiteral("&Entfernen")},
          {"FOLDER_NEW", "FOLDER_RENAME", "FOLDER_SEARCH", "FOLDER_DELETE"}, 8);
  toolBar(VToolBarDocuFiles, QStringLiteral("Dateien"),
          {QStringLiteral(" S&cannen "), QStringLiteral("&Betrachten"), QStringLiteral(" &Vorschau ")},
          {"FILES_SCAN", "FILES_VIEW", "FILES_THUMBS"}, 257);
  // The same rule for the second pair of bars, with 257 as the designed place. A first bar at 8
  // that is 240 wide ends at 247, and 252 is less than 257, so the second stays at 257. At a width
  // of 270 the first ends at 277 and pushes the second to 282. The items must be set before, as
  // the width is read here.
  VToolBarDocuFiles->move(qMax(257, VToolBarDocuRoot->geometry().right() + 5), VToolBarDocuFiles->y());

  toolBar(VToolBarAdmin, QStringLiteral("Benutzer"), {QStringLiteral("Eigene Daten")}, {"ADMIN"}, 0);
  // This hint belongs to the bar as a whole. The button's row in InitMainMenus has no hint, so
  // none is set there; the export and close bars are handled in the same way.
  VToolBarAdmin->SetHint(QStringLiteral("Angaben zum Benutzer"));
  toolBar(VToolBarSQLite, QStringLiteral("Export"), {QStringLiteral("SQLite#Datenbank")}, {"SQLITE"}, 0);
  VToolBarSQLite->SetHint(QStringLiteral("SQLite-Datenbank für Orbisto erstellen"));
  // A bar of another class, so the lambda above cannot build it. It takes symbols of size 16 and
  // keeps them in a map of its own, FMenuImages, for the same reason as the other bars.
  VToolBarExtras = new TVistaQuadToolBar(MarlevioMenu);
  VToolBarExtras->SetCaption(QStringLiteral("Extras"));
  FMenuImages[VToolBarExtras] = Symbols({"PASSWORD", "BACKUP"}, 16);
  VToolBarExtras->SetImages(&FMenuImages[VToolBarExtras]);
  VToolBarExtras->SetItems({QStringLiteral("Passwortschutz"), QStringLiteral("Datensicherung")});
  toolBar(VToolBarHelp, QStringLiteral("Hilfe"), {QStringLiteral("Hilfe"), QStringLiteral("Info")}, {"HELP", "INFO"}, 0);
  toolBar(VToolBarClose, QString(), {QStringLiteral("Beenden")}, {"CLOSE"}, 0);
  VToolBarClose->SetHint(QStringLiteral("Programm beenden"));
}

// Ties the buttons to their commands. The tool bars are used without a test and must exist by now,
// so BuildCommonToolBars comes first; the pop-up lists may be missing.
void TFormMarlevio::InitMainMenus()
{
  using C = TMainCommand;
  using H = TVBHotKey;
  auto* terms = VToolBarTerms;
  auto* tasks = VToolBarTasks;
  auto* root = VToolBarDocuRoot;
  auto* files = VToolBarDocuFiles;
  // Gives null for a list that does not exist, so that its rows can stay in the table. The index
  // itself is not tested and must fit the list. The second lambda does the same for the other
  // class of pop-up list.
  auto pop = [](TVistaPopMenu* m, int i) -> TVistaCommandButton* { return m ? m->FPopButton[i] : nullptr; };
  auto popup = [](TVistaPopupMenu* m, int i) -> TVistaCommandButton* { return m ? m->FPopButton[i] : nullptr; };

  // Every command of the tabs and of the common tool bars: its handler, hot key, hint and
  // the enabling rule the handler checks again.
  const std::vector<TMenuEntry> entries = {
      {terms->FToolButton[0], [this] { mTermAddClick(); }, H::Alt_N, QStringLiteral("Neuen Termin erstellen (Alt+N)")},
      {terms->FToolButton[1], [this] { mTermSearchClick(); }, H::Alt_S, QStringLiteral("Nach Terminen suchen (Alt+S)")},
      {terms->FToolButton[2], [this] { mTermPrintClick(); }, H::Alt_D, QStringLiteral("Termine drucken (Alt+D)")},
      {terms->FToolButton[3], [this] { mTermCleanClick(); }, H::Alt_B, QStringLiteral("Vergangene Termine entfernen (Alt+B)")},
      {terms->FToolButton[4], [this] { mTermDeleteClick(); }, H::Alt_E, QStringLiteral("Gewählten Termin entfernen (Alt+E)"), C::TermDelete},
      {VToolBarTermsConfig->FToolButton[0], [this] { mTermConfigClick(); }, H::Alt_C, QStringLiteral("Kalender-Einstellungen (Alt+C)")},
      {pop(VPopMenuContactExport, 0), [this] { ContactExportEntryClick(0); }},
      {pop(VPopMenuContactExport, 1), [this] { ContactExportEntryClick(1); }},
      {pop(VPopMenuContactExport, 2), [this] { ContactExportEntryClick(2); }},
      {pop(VPopMenuContactExport, 3), [this] { ContactExportEntryClick(3); }},
      {pop(VPopMenuContactExport, 4), [this] { ContactExportEntryClick(4); }},
      {pop(VPopMenuContactExport, 5), [this] { ContactExportEntryClick(5); }},
      {popup(VPopMenuGroups, 0), [this] { popGroupsNewClick(); }},
      {popup(VPopMenuGroups, 1), [this] { popGroupsEditClick(); }},
      {popup(VPopMenuGroups, 2), [this] { popGroupsDeleteClick(); }},
      {popup(VPopMenuGroups, 3), [this] { popGroupsMailClick(); }},
      {tasks->FToolButton[0], [this] { mTasksAddClick(); }, H::Alt_N, QStringLiteral("Neue Aufgabe hinzufügen (Alt+N)")},
      {tasks->FToolButton[1], [this] { mTasksEditClick(); }, H::Alt_B, QStringLiteral("Gewählte Aufgabe bearbeiten (Alt+B)"), C::TasksEdit},
      {tasks->FToolButton[2], [this] { mTasksPrintClick(); }, H::Alt_D, QStringLiteral("Aufgaben drucken (Alt+D)"), C::TasksPrint},
      {tasks->FToolButton[3], [this] { mTasksDeleteClick(); }, H::Alt_E, QStringLiteral("Gewählte Aufgaben entfernen (Alt+E)"), C::TasksDelete},
      {popup(VPopMenuPinBoard, 0), [this] { popPinBoardNewClick(); }},
      {popup(VPopMenuPinBoard, 1), [this] { popPinBoardEditClick(); }},
      {popup(VPopMenuPinBoard, 2), [this] { popPinBoardDeleteClick(); }},
      {popup(VPopMenuPinBoard, 3), [this] { popPinBoardClearClick(); }},
      {root->FToolButton[0], [this] { mDocuRootAddClick(); }, H::Alt_H, QStringLiteral("Neuen Ordner hinzufügen (Alt+H)"), C::DocuRootAdd},
      {root->FToolButton[1], [this] { mDocuRootEditClick(); }, H::Alt_U, QStringLiteral("Gewählten Ordner umbenennen (Alt+U)"), C::DocuRootEdit},
      {root->FToolButton[2], [this] { mDocuRootSearchClick(); }, H::Alt_S, QStringLiteral("Ordner und Dokumente suchen (Alt+S)")},
      {root->FToolButton[3], [this] { mDocuRootDeleteClick(); }, H::Alt_E, QStringLiteral("Gewählten Ordner entfernen (Alt+E)"), C::DocuRootDelete},
      {files->FToolButton[0], [this] { mDocuFilesScanClick(); }, H::Alt_C,
       QStringLiteral("Dokumente einscannen und als Bild-\noder PDF-Datei speichern (Alt+C)"), C::DocuFilesScan},
      {files->FToolButton[1], [this] { mDocuFilesViewClick(); }, H::Alt_B, QStringLiteral("Interner Bildbetrachter (Alt+B)"), C::DocuFilesView},
      {files->FToolButton[2], [this] { mDocuFilesThumbsClick(); }, H::Alt_V,
       QStringLiteral("Zeigt eine Vorschau aller Bilder\ndes aktuellen Ordners (Alt+V)"), C::DocuFilesThumbs},
      {pop(VPopMenuDocuScan, 0), [this] { popDocuScanPageClick(); }},
      {pop(VPopMenuDocuScan, 1), [this] { popDocuScanPDFClick(); }},
      {VToolBarAdmin->FToolButton[0], [this] { mAdminClick(); }},
      {VToolBarSQLite->FToolButton[0], [this] { mSQLiteExportClick(); }},
      {VToolBarExtras->FToolButton[0], [this] { mSetPassClick(); }, H::None, QStringLiteral("Passwortschutz einrichten")},
      {VToolBarExtras->FToolButton[1], [this] { mBackupClick(); }, H::None, QStringLiteral("Daten sichern und wieder herstellen")},
      {VToolBarHelp->FToolButton[0], [this] { mHelpClick(); }},
      {VToolBarHelp->FToolButton[1], [this] { mInfoClick(); }},
      {VToolBarClose->FToolButton[0], [this] { mCloseClick(); }},
      // The contact buttons are set up with the window; they get their hints here too.
      {mContactAdd, [this] { mContactAddClick(); }, H::Alt_H, QStringLiteral("Neuen Kontakt hinzufügen (Alt+H)")},
      {mContactEdit, [this] { mContactEditClick(); }, H::Alt_E, QStringLiteral("Aktuelle Kontaktdaten bearbeiten (Alt+E)"), C::ContactEdit},
      {mContactDelete, [this] { mContactDeleteClick(); }, H::Alt_R, QStringLiteral("Gewählten Kontakt entfernen (Alt+R)"), C::ContactDelete},
      {mContactPrint, [this] { mContactPrintClick(); }, H::Alt_D, QStringLiteral("Aktuelle Kontaktdaten drucken (Alt+D)"), C::ContactPrint},
      {mContactTerms, [this] { mContactTermsClick(); }, H::Alt_T, QStringLiteral("Termine zum gewählten Kontakt (Alt+T)"), C::ContactTerms},
      {mContactLetter, [this] { mContactLetterClick(); }, H::Alt_B, QStringLiteral("Brief-Assistent (Alt+B)"), C::ContactLetter},
      {mCommMail, [this] { mCommMailClick(); }, H::None, QStringLiteral("Mailprogramm starten"), C::CommMail},
      {mCommPhone, [this] { mCommPhoneClick(); }, H::None, QStringLiteral("Telefonnummer wählen"), C::CommPhone},
      {mCommWeb, [this] { mCommWebClick(); }, H::None, QStringLiteral("Webseite anzeigen"), C::CommWeb},
      {mCommMaps, [this] { mCommMapsClick(); }, H::None, MapsHint(), C::CommMaps},
      {mContactImport, [this] { mContactImportClick(); }, H::Alt_I, QStringLiteral("Kontakte aus einer vCard-Datei importieren (Alt+I)")},
      {mContactExport, [this] { mContactExportClick(); }, H::Alt_X, QStringLiteral("Kontaktdaten exportieren (Alt+X)"), C::ContactExport},
      {mBirthday, [this] { mBirthdayClick(); }, H::Alt_G, QStringLiteral("Geburtstage anzeigen (Alt+G)")},
  };
  // The table lives only until the end of this method. What a click needs later, the handler and
  // the rule, is therefore copied into the button's own function below.
  for (const TMenuEntry& entry : entries) {
    if (!entry.Button)
      continue;
    // Set for each button, also when it is None. Commands of different tabs share keys: Alt+N
    // creates an appointment or a task, and Alt+E removes or edits depending on the tab. Within
    // the commands of one tab each key appears once, and a new command should keep to that.
    entry.Button->SetHotKey(entry.HotKey);
    // A row without a hint leaves the button's hint settings as they are.
    if (!entry.Hint.isEmpty()) {
      entry.Button->SetHint(entry.Hint);
      entry.Button->SetShowHint(true);
    }
    // A command whose part is not built yet says so instead of doing nothing.
    const std::function<void()> handler = entry.Handler ? entry.Handler : [] {
      ShowMessageBox(QString::fromUtf8(CommandLaterText), MB::ICONINFORMATION, MB::OK);
    };
    // The handler and the rule are captured by value, while the window is captured as a pointer,
    // so the window must live at least as long as its buttons can be clicked.
    entry.Button->SetOnClick([this, handler, rule = entry.Rule](QObject*) {
      // An exception thrown by a command ends here and does not run on into the code that reported
      // the click. The inner lambda may capture by reference, as it runs at once.
      Guard([&] {
        // The state is read at the moment of the click, not when the button was last enabled. If
        // the selected task disappears between two ticks of the timer, a click on its delete
        // button does nothing. A row without a rule runs its handler at any time.
        if (!rule || MainCommandEnabled(*rule, CurrentState()))
          handler();
      });
    });
  }
  // Of the buttons wired here only the scan button is marked in this way. Its own handler is
  // mDocuFilesScanClick; the page and PDF commands hang on the entries of VPopMenuDocuScan.
  files->FToolButton[0]->SetPopButton(true);
}
