#include "MarlevioUnit.h"

#include "MarlevioMeetList.h"
#include "MarlevioTaskLW.h"
#include "VistaCheckBox.h"

#include "ContactRules.h"
#include "DataFolderLock.h"
#include "Errors.h"
#include "FileSteps.h"
#include "FuncUnit.h"
#include "GermanFormats.h"
#include "Guard.h"
#include "InfoUnit.h"
#include "KVTHintWindow.h"
#include "KVT_Utils.h"
#include "MarlevioDocuTree.h"
#include "MarlevioListView.h"
#include "PaneSplitter.h"
#include "PassUnit.h"
#include "SaveDialogs.h"
#include "Services.h"
#include "SetPassUnit.h"
#include "SingleInstance.h"
#include "TermFieldChecks.h"
#include "VarUnit.h"
#include "VistaCap.h"
#include "VistaDraw.h"
#include "WindowPlace.h"
#include "VistaFilesListView.h"
#include "VistaGradPanel.h"
#include "VistaMenu.h"
#include "VistaPopMenu.h"
#include "VistaPopupMenu.h"
#include "VistaQuadButton.h"
#include "VistaQuadToolBar.h"
#include "VistaSimpleToolBar.h"
#include "VistaTitleBar.h"
#include "VistaToolBar.h"
#include "VistaToolButton16.h"
#include "VistaToolButton32.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

TFormMarlevio* FormMarlevio = nullptr;

namespace {

// Colours of the frame, given as the platform's colour numbers ($00BBGGRR).
constexpr TColor FormBack = 15592941;   // red 237, green 237, blue 237
constexpr TColor StatusBack = 14261615; // red 111, green 157, blue 217
constexpr TColor PagesBack = 16767935;  // red 191, green 219, blue 255
constexpr TColor HeaderFont = 15985888; // red 224, green 236, blue 243
constexpr TColor HeaderStart = 16771804;
constexpr TColor HeaderEnd = 16765873;
constexpr TColor HeaderLine = 8150603;  // red 75, green 94, blue 124

constexpr int MenuHeight = 122;
constexpr int HeaderHeight = 21;
constexpr int StatusHeight = 19;
constexpr int StatusCountWidth = 274;

void Fill(QWidget* w, TColor color)
{
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, TColorToQColor(color));
  w->setPalette(pal);
  w->setAutoFillBackground(true);
}

// Makes a main folder with its parents; false when it does not exist afterwards.
bool MakeFolder(const QString& path)
{
  if (path.isEmpty())
    return false;
  QDir().mkpath(path);
  return QFileInfo(path).isDir();
}

// Runs its step once, queued behind the event during which the window was painted: the
// first expose of the window or an update of it.
class TAfterPaintWatch : public QObject {
public:
  TAfterPaintWatch(QWidget* window, std::function<void()> then) : QObject(window), FThen(std::move(then))
  {
    window->installEventFilter(this);
    if (QWindow* handle = window->windowHandle())
      handle->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject* watched, QEvent* e) override
  {
    const bool painted = e->type() == QEvent::UpdateRequest ||
                         (e->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed());
    if (painted && FThen) {
      QTimer::singleShot(0, parent(), [then = std::move(FThen)] { Guard(then); });
      FThen = nullptr;
      deleteLater();
    }
    return QObject::eventFilter(watched, e);
  }

private:
  std::function<void()> FThen;
};

} // namespace

void RunAfterPaint(QWidget* window, std::function<void()> then)
{
  new TAfterPaintWatch(window, std::move(then));
}

bool TakeInstanceGuard(TSingleInstance& guard)
{
  if (guard.TryAcquire())
    return true;
  // A runtime folder that cannot be written is no second copy: start without the guard.
  // Another user's lock folder is said, since the guard is then missing for good.
  if (!guard.HeldElsewhere()) {
    if (!guard.FolderProblem().isEmpty())
      Services().Messages->MessageDlg(guard.FolderProblem(), TMsgDlgType::mtWarning, MB::OK);
    return true;
  }
  Services().Messages->MessageDlg(QString::fromUtf8(SecondInstanceText), TMsgDlgType::mtCustom, MB::OK);
  return false;
}

bool StartProgramAgain()
{
  return QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
}

TFormMarlevio::TFormMarlevio(QWidget* parent, TTabBuild build) : QMainWindow(parent)
{
  setObjectName(QStringLiteral("FormMarlevio"));
  RegisterLibraryFonts();
  FTitleLock = std::make_unique<TWindowTitleLock>(QString::fromUtf8(ApplicationTitleText));
  setWindowTitle(QString::fromUtf8(ApplicationTitleText));
  SetHelpContext(this, 1001); // the appointments tab comes first
  setMinimumSize(MainMinWidth, MainMinHeight);
  resize(Settings.Width, Settings.Height);

  auto* central = new QWidget(this);
  setCentralWidget(central);
  Fill(central, FormBack);
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(8);
  central->setFont(font);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  MarlevioMenu = new TVistaMenu(central);
  MarlevioMenu->setObjectName(QStringLiteral("MarlevioMenu"));
  MarlevioMenu->setFixedHeight(MenuHeight);
  MarlevioMenu->SetTabItems({QStringLiteral("Termine"), QStringLiteral("Kontakte"), QStringLiteral("Aufgaben"),
                             QStringLiteral("Dokumente")});
  MarlevioMenu->SetShowDate(true);
  MarlevioMenu->SetShowTime(true);
  MarlevioMenu->SetShowKW(true);
  MarlevioMenu->installEventFilter(this);
  column->addWidget(MarlevioMenu);

  VCapHeader = new TVistaGradPanel(central);
  VCapHeader->setObjectName(QStringLiteral("VCapHeader"));
  VCapHeader->setFixedHeight(HeaderHeight);
  VCapHeader->SetCaption(QStringLiteral(" Termine"));
  VCapHeader->SetFont(MakeFont(QStringLiteral("Tahoma"), 10, true, HeaderFont));
  VCapHeader->SetGradStyle(TGradStyle::gsDARKBLUE);
  VCapHeader->SetGradOrientation(TGradOrientation::goRightToLeft);
  VCapHeader->SetStartColor(HeaderStart);
  VCapHeader->SetEndColor(HeaderEnd);
  VCapHeader->SetLineColor(HeaderLine);
  VCapHeader->SetTopLine(false);
  VCapHeader->SetLeftLine(false);
  VCapHeader->SetRightLine(false);
  VCapHeader->SetButtomLine(true);
  column->addWidget(VCapHeader);

  PanelBack = new QWidget(central);
  PanelBack->setObjectName(QStringLiteral("PanelBack"));
  Fill(PanelBack, PagesBack);
  column->addWidget(PanelBack, 1);
  auto* pages = new QGridLayout(PanelBack);
  pages->setContentsMargins(4, 4, 4, 4);
  for (QWidget** page : {&PanelWeekPlan, &PanelContact, &PanelTasks, &PanelDocuments}) {
    *page = new QWidget(PanelBack);
    pages->addWidget(*page, 0, 0);
  }
  PanelWeekPlan->setObjectName(QStringLiteral("PanelWeekPlan"));
  PanelContact->setObjectName(QStringLiteral("PanelContact"));
  PanelTasks->setObjectName(QStringLiteral("PanelTasks"));
  PanelDocuments->setObjectName(QStringLiteral("PanelDocuments"));

  PanelStatus = new QWidget(central);
  PanelStatus->setObjectName(QStringLiteral("PanelStatus"));
  PanelStatus->setFixedHeight(StatusHeight);
  Fill(PanelStatus, StatusBack);
  auto* status = new QHBoxLayout(PanelStatus);
  status->setContentsMargins(0, 0, 0, 0);
  status->setSpacing(0);
  LabelStatusInfo = new TVistaCap(PanelStatus);
  LabelStatusInfo->SetCaption(QStringLiteral(" Kein Kontakt gewählt"));
  LabelStatusInfo->SetOrientation(TOrientation::oLeft);
  LabelStatusCount = new TVistaCap(PanelStatus);
  LabelStatusCount->SetCaption(QStringLiteral("Keine Kontakte vorhanden"));
  LabelStatusCount->SetOrientation(TOrientation::oCenter);
  LabelStatusCount->setFixedWidth(StatusCountWidth);
  status->addWidget(LabelStatusInfo, 1);
  status->addWidget(LabelStatusCount);
  column->addWidget(PanelStatus);

  BuildCommonToolBars();
  BuildTermine();
  InstallDocumentViewers();
  if (build == TTabBuild::AtOnce)
    BuildHiddenTabs();

  MarlevioMenu->SetOnChange([this](QObject*) { Guard([this] { MarlevioMenuChange(); }); });
  Timer1.setInterval(300);
  GuardedConnect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  Timer1.start();
  InstallTermContactSource();
}

void TFormMarlevio::BuildHiddenTabs()
{
  FTabsBuilt = true;
  BuildKontakte();
  BuildAufgaben();
  BuildDokumente();
}

void TFormMarlevio::EnsureTabsBuilt()
{
  if (FTabsBuilt)
    return;
  BuildHiddenTabs();
  // The steps the start ran without these tabs, in the order it would have run them.
  if (FMenusWired)
    InitMainMenus();
  HideTabPopMenus();
  if (FTabSettingsDue) {
    ApplyKontakteSettings();
    ApplyPaneSettings();
  }
  if (FTabCreateDue) {
    InitGroupsAndPinBoard();
    InitDokumente();
  }
  if (FTabShowDue) {
    ShowDokumente();
    InitKontakte();
    // The window has been painted: a large contact list follows in the next pass
    // rather than after a paint that nothing may ask for.
    if (ContactListPending())
      QTimer::singleShot(0, this, [this] { Guard([this] { EnsureContactList(); }); });
    InitAufgaben();
  }
  FTabSettingsDue = FTabCreateDue = FTabShowDue = false;
  // The new controls get their states now, not at the timer's next tick.
  if (FMenusWired)
    Timer1Timer();
}

void TFormMarlevio::BuildTabsAfterPaint()
{
  if (FTabsBuilt || FTabsQueued)
    return;
  FTabsQueued = true;
  RunAfterPaint(this, [this] { EnsureTabsBuilt(); });
}

void TFormMarlevio::HideTabPopMenus()
{
  for (QWidget* menu : std::initializer_list<QWidget*>{VPopMenuContactExport, VPopMenuGroups, VPopMenuPinBoard,
                                                       VPopMenuDocuScan})
    if (menu)
      menu->hide();
}

TFormMarlevio::~TFormMarlevio()
{
  Timer1.stop();
  SetTermContactSource({});
  Guard([this] { FormDestroy(); });
  if (FormMarlevio == this)
    FormMarlevio = nullptr;
}

QWidget* TFormMarlevio::NewPane(QWidget* parent, TVistaTitleBar*& title, const QString& caption,
                                const QString& legend, const QString& symbol)
{
  auto* pane = new QWidget(parent);
  auto* column = new QVBoxLayout(pane);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  title = new TVistaTitleBar(pane);
  title->SetCaption(caption);
  title->SetLegende(legend);
  if (!symbol.isEmpty()) {
    // Title bars key out the colour of the symbol's top-left pixel: lay it on magenta.
    const QImage picture = Symbol(QStringLiteral("MB32_") + symbol);
    QImage keyed(picture.size(), QImage::Format_RGB32);
    keyed.fill(QColor(255, 0, 255));
    QPainter p(&keyed);
    p.drawImage(0, 0, picture);
    p.end();
    title->SetSymbol(keyed);
  }
  title->setFixedHeight(title->sizeHint().height());
  column->addWidget(title);
  auto* area = new QFrame(pane);
  area->setObjectName(QStringLiteral("PaneArea"));
  area->setFrameShape(QFrame::NoFrame);
  area->setStyleSheet(QStringLiteral("QFrame#PaneArea { background: white; border: 1px solid #9CB8DE; border-top: none; }"));
  column->addWidget(area, 1);
  return pane;
}

QImage TFormMarlevio::Symbol(const QString& name)
{
  return LoadResourceImage(QStringLiteral(":/res/") + name);
}

bool TFormMarlevio::CreateMainFolders()
{
  // Each main folder that cannot be made ends the program before a file is touched.
  const struct {
    const QString& dir;
    const char* failure;
  } folders[] = {{AppDir, AppDirFailedText}, {DataDir, DataDirFailedText}, {DocDir, DocDirFailedText}};
  for (const auto& f : folders)
    if (!MakeFolder(f.dir)) {
      Services().Messages->MessageDlg(QString::fromUtf8(f.failure), TMsgDlgType::mtError, MB::OK);
      return false;
    }
  for (const char* name : {"Bilder", "Entwürfe", "Formulare", "Kontakte", "Korrespondenz", "Papierkorb"})
    MakeFolder(DocDir + QString::fromUtf8(name) + QLatin1Char('/'));
  return true;
}

bool TFormMarlevio::FormCreate()
{
  SetGermanFormatSettings();
  InstallKVTHintWindow();
  InitMainMenus();
  FMenusWired = true;
  HideTabPopMenus();

  try {
    InitFolderNames();
  } catch (const Exception&) {
    // No folder to put the settings in: the same end as a folder that cannot be made.
    Services().Messages->MessageDlg(QString::fromUtf8(AppDirFailedText), TMsgDlgType::mtError, MB::OK);
    FStartFailed = true;
    return false;
  }
  if (!CreateMainFolders()) {
    FStartFailed = true;
    return false;
  }

  HelpFileName = HelpPagePath(0);
  if (!QFileInfo(HelpFileName).isFile())
    Services().Messages->MessageDlg(QString::fromUtf8(HelpMissingMessage), TMsgDlgType::mtError, MB::OK);

  IniFileName = AppDir + QStringLiteral("Marlevio.ini");
  FCreated = true;
  try {
    LoadSettings(Settings);
  } catch (const Exception& e) {
    // The defaults are in force; the window starts with them and says why.
    Services().Messages->MessageDlg(e.Message(), TMsgDlgType::mtError, MB::OK);
  }
  ApplySettingsToWindow();

  setWindowTitle(QString::fromUtf8(MainWindowCaption));

  // Without its password header the program cannot know whether to ask for a password,
  // and without its data files it has nothing to show: either ends the start here, with
  // the reason, before the window is shown and before anything is written.
  // A record cut short and a contacts file cut inside its header are set aside (kept,
  // named) before anything reads or writes them; the user is told below.
  QStringList notices;
  try {
    notices = SetAsideDamagedRecordFiles();
  } catch (const Exception& e) {
    // Nothing was changed then; a write that would go over the damage keeps it first.
    notices << e.Message();
  }
  try {
    StartPassword.clear();
    // A link whose target is away is there: its header cannot be read, so whether to ask
    // for a password cannot be known either.
    if (NameTaken(ContactFileName))
      ReadPasswordHeader();
  } catch (const Exception& e) {
    EndStart(QString::fromUtf8(PasswordHeaderFailedText) + QStringLiteral("\n\n") + e.Message());
    return false;
  }
  try {
    CreateMissingDataFiles();
  } catch (const Exception& e) {
    EndStart(e.Message());
    return false;
  }
  // A change over several files that a killed run left and that cannot be finished now:
  // the folder is shown as it is, and the user learns once why nothing can be saved.
  if (const QString waiting = UnfinishedChangeNotice(TermFileName); !waiting.isEmpty())
    Services().Messages->MessageDlg(waiting, TMsgDlgType::mtWarning, MB::OK);
  // Data files whose links lead nowhere now, and record files that were cut: once here.
  // Told here once, they read as empty lists afterwards, not as an error at every view.
  QStringList unreachable;
  if (const QString away = UnreachableDataFilesNotice(&unreachable); !away.isEmpty()) {
    notices.prepend(away);
    MarkUnreachableLinksTold(unreachable);
  }
  // A data file with a second name (a hard link into another folder): read as it is,
  // never written, and told here once.
  if (const QString linked = SecondNameDataFilesNotice(); !linked.isEmpty())
    notices.prepend(linked);
  if (!notices.isEmpty())
    Services().Messages->MessageDlg(notices.join(QStringLiteral("\n\n")), TMsgDlgType::mtWarning, MB::OK);

  LoadLinkCursor();
  LoadHandCursor();

  MarlevioMenu->SetTabIndex(0);
  InitTermine();
  if (FTabsBuilt) {
    InitGroupsAndPinBoard();
    InitDokumente();
  } else {
    FTabCreateDue = true;
  }
  FirstActivation = true;
  return true;
}

void TFormMarlevio::EndStart(const QString& reason)
{
  Services().Messages->MessageDlg(reason + QStringLiteral("\n\n") + QString::fromUtf8(StartEndsText),
                                  TMsgDlgType::mtError, MB::OK);
  FStartFailed = true;
  // Settings read so far are not written back: the start changed nothing.
  FCreated = false;
}

bool TFormMarlevio::Start()
{
  // A step that throws past FormCreate's own handling has been shown by the guard; the
  // window is not shown half-built then.
  if (!Guard([this] { FormCreate(); }) || FStartFailed) {
    FStartFailed = true;
    FCreated = false;
    return false;
  }
  // The password comes before the window is shown, so no appointment is painted behind
  // the password dialog.
  bool allowed = false;
  if (!Guard([&] { allowed = FormShow(); }) || !allowed)
    return false;
  show();
  // Without a window manager a new window is not made active by itself; the start-up
  // checks wait for the first activation.
  activateWindow();
  return true;
}

void TFormMarlevio::KeepOnScreen()
{
  FitWindowIntoScreen(*this, QSize(MainMinWidth, MainMinHeight));
  const QScreen* place = screen();
  if (isMaximized() && place && !place->availableGeometry().contains(frameGeometry())) {
    // Maximised while the minimum was still larger than the screen: again with the
    // minimum that fits.
    showNormal();
    showMaximized();
  }
}

bool TFormMarlevio::FormShow()
{
  if (!AskStartPassword())
    return false;
  if (FTabsBuilt) {
    ShowDokumente();
    InitKontakte();
  } else {
    FTabShowDue = true;
    // The status line is on the first window: it counts the records before the list.
    LabelStatusCount->SetCaption(ContactCountText(ContactRecordCount()));
  }
  StartTermViews();
  if (FTabsBuilt)
    InitAufgaben();
  else if (TermViewsFilled())
    BuildTabsAfterPaint();
  return true;
}

void TFormMarlevio::FormActivate()
{
  if (isMaximized() && !FRelayout) {
    // Lays the window out again for the screen it is on now; the activations this causes
    // do not start it again.
    FRelayout = true;
    showNormal();
    showMaximized();
    FRelayout = false;
  }
  if (!FirstActivation)
    return;
  // Cleared before the checks: an activation inside one of their boxes finds it done.
  FirstActivation = false;
  // Active means framed: the window manager's frame is known now, and the window is
  // fitted with it once more.
  KeepOnScreen();
  if (Settings.NoPrinterNoticeDue) {
    // Remembered before the box waits, so also a run that ends in it or is killed later
    // does not bring the notice again. A settings file that cannot be written is told
    // when the settings are saved at the end.
    try {
      RememberNoPrinterNotice(Settings);
    } catch (const Exception&) {
    }
    NoPrinterWarning();
  }
  // The start-up checks of past appointments and birthdays join here with the
  // appointment clean-up and the birthday window.
  CheckExpiredTerms();
  CheckBirthdays();
}

bool TFormMarlevio::FormClose()
{
  PlayWarningSound();
  return Services().Messages->MessageDlg(QString::fromUtf8(CloseQuestionText), TMsgDlgType::mtConfirmation,
                                         MB::YESNO) == ID::YES;
}

void TFormMarlevio::FormDestroy()
{
  // A start that ended before the settings were read writes nothing at all.
  if (FDestroyed || !FCreated)
    return;
  FDestroyed = true;
  ReadWindowToSettings();
  SaveSettings(Settings);
}

void TFormMarlevio::ApplySettingsToWindow()
{
  // Left and Top are the frame's corner, as the window was closed; the size is the
  // inside's. A place that no longer fits the screen (a smaller one, a screen gone) is
  // moved inside it, so the window never opens in part out of sight.
  resize(qMax(Settings.Width, MainMinWidth), qMax(Settings.Height, MainMinHeight));
  move(Settings.Left, Settings.Top);
  FitWindowIntoScreen(*this, QSize(MainMinWidth, MainMinHeight));
  if (Settings.Maximized)
    setWindowState(windowState() | Qt::WindowMaximized);
  if (FTabsBuilt) {
    ApplyKontakteSettings();
    ApplyPaneSettings();
  } else
    FTabSettingsDue = true;
}

void TFormMarlevio::ReadWindowToSettings()
{
  // Tabs never built keep the column widths as they were read.
  if (FTabsBuilt) {
    ReadKontakteSettings();
    ReadPaneSettings();
  }
  Settings.SplitterTerms = SplitterTermsList->PaneSize();
  Settings.Maximized = isMaximized();
  if (!isMaximized() && !isMinimized()) {
    // The frame's corner, which the next start's move() takes: the inside's corner would
    // put the window a title bar lower at every start.
    Settings.Left = pos().x();
    Settings.Top = pos().y();
    Settings.Width = width();
    Settings.Height = height();
  }
}

void TFormMarlevio::closeEvent(QCloseEvent* e)
{
  bool close = false;
  Guard([&] { close = FCloseConfirmed || FormClose(); });
  if (close)
    e->accept();
  else
    e->ignore();
}

void TFormMarlevio::changeEvent(QEvent* e)
{
  QMainWindow::changeEvent(e);
  // Run after the event has returned: the start-up checks open modal boxes, and a modal
  // loop inside the activation change leaves those boxes unpainted.
  if (e->type() == QEvent::ActivationChange && isActiveWindow())
    QMetaObject::invokeMethod(this, [this] { Guard([this] { FormActivate(); }); }, Qt::QueuedConnection);
}

void TFormMarlevio::resizeEvent(QResizeEvent* e)
{
  QMainWindow::resizeEvent(e);
}

bool TFormMarlevio::eventFilter(QObject* watched, QEvent* e)
{
  if (watched == MarlevioMenu && e->type() == QEvent::Resize)
    Guard([this] { MarlevioMenuResize(); });
  return QMainWindow::eventFilter(watched, e);
}

void TFormMarlevio::MarlevioMenuChange()
{
  const int tab = MarlevioMenu->TabIndex();
  if (tab > 0)
    EnsureTabsBuilt();
  // Tool bars first, then the pages, so the page never shows under the wrong bars.
  const QList<QWidget*> tabBars[] = {
      {VToolBarTerms, VToolBarTermsConfig}, {VToolBarContact}, {VToolBarTasks}, {VToolBarDocuRoot, VToolBarDocuFiles}};
  for (int i = 0; i < 4; ++i)
    if (i != tab)
      for (QWidget* bar : tabBars[i])
        if (bar)
          bar->hide();
  if (tab == 1)
    EnsureContactList();
  if (tab >= 0 && tab < 4)
    for (QWidget* bar : tabBars[tab])
      bar->show();
  QWidget* pages[] = {PanelWeekPlan, PanelContact, PanelTasks, PanelDocuments};
  for (int i = 0; i < 4; ++i)
    if (i != tab)
      pages[i]->hide();
  if (tab >= 0 && tab < 4) {
    pages[tab]->show();
    GiveKeysToTab(pages[tab], tabBars[tab]);
  }
  const QStringList& items = MarlevioMenu->TabItems();
  if (tab >= 0 && tab < items.size())
    VCapHeader->SetCaption(QLatin1Char(' ') + items.at(tab));
  // "Hilfe" and F1 explain the tab shown.
  static constexpr int TabHelpContexts[] = {1001, 1008, 1017, 1022};
  const int context = TabHelpContexts[qBound(0, tab, 3)];
  SetHelpContext(this, context);
}

void TFormMarlevio::GiveKeysToTab(QWidget* page, const QList<QWidget*>& bars)
{
  // Qt moves the focus out of a hidden page only to a widget that is visible then, and
  // with the new page not yet shown there is none: the focus stayed in the search field of
  // the tab just left, and typed keys went there unseen. The tab shown takes them: its
  // list, or the first of its widgets that takes the keyboard.
  // A focus in a visible widget (the tab's own, or one all tabs share) stays.
  QWidget* focus = focusWidget();
  if (focus && focus->isVisible())
    return;
  const auto takesKeys = [](const QWidget* w) {
    return w && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
  };
  QWidget* target = page == PanelContact ? static_cast<QWidget*>(ListViewContact)
                    : page == PanelTasks ? static_cast<QWidget*>(ListViewTasks)
                    : page == PanelDocuments ? static_cast<QWidget*>(TreeViewDocuments)
                                             : nullptr;
  if (!takesKeys(target) || !page->isAncestorOf(target)) {
    target = nullptr;
    for (QWidget* area : QList<QWidget*>{page} + bars)
      for (QWidget* w = area ? area->nextInFocusChain() : nullptr; !target && w && w != area; w = w->nextInFocusChain())
        if (area->isAncestorOf(w) && takesKeys(w))
          target = w;
  }
  if (target)
    target->setFocus(Qt::OtherFocusReason);
  else if (focus)
    focus->clearFocus();
}

void TFormMarlevio::MarlevioMenuResize()
{
  // Closer than the design's 8 and 4 pixels: at the default width of 1000 the contact bar
  // needs that room to stand beside them.
  constexpr int margin = 4;
  constexpr int gap = 2;
  const int w = MarlevioMenu->width();
  VToolBarClose->move(w - VToolBarClose->width() - margin, VToolBarClose->y());
  VToolBarHelp->move(VToolBarClose->x() - VToolBarHelp->width() - gap, VToolBarHelp->y());
  VToolBarExtras->move(VToolBarHelp->x() - VToolBarExtras->width() - gap, VToolBarExtras->y());
  VToolBarSQLite->move(VToolBarExtras->x() - VToolBarSQLite->width() - gap, VToolBarSQLite->y());
  VToolBarAdmin->move(VToolBarSQLite->x() - VToolBarAdmin->width() - gap, VToolBarAdmin->y());
}

TMainWindowState TFormMarlevio::CurrentState() const
{
  TMainWindowState s;
  s.Tab = static_cast<TMainTab>(qBound(0, MarlevioMenu->TabIndex(), 3));
  // The lists of each tab report their counts here once their tab is built.
  s.TermsListSelected = TermsListSelected();
  if (ListViewContact) {
    s.ContactRows = FContactListPending ? FPendingContactCount : ListViewContact->RowCount();
    s.ContactSelected = int(ListViewContact->selectedItems().size());
    s.SearchContactText = EditSearchContact->text();
  }
  if (ListViewMeet) {
    s.MeetRows = ListViewMeet->RowCount();
    s.MeetSelected = int(ListViewMeet->selectedItems().size());
  }
  if (ListViewTasks) {
    s.TaskRows = ListViewTasks->RowCount();
    s.TaskSelected = int(ListViewTasks->selectedItems().size());
  }
  s.ContactPhone1 = CurrentContact.TelNumbers[0];
  s.ContactWebsite = CurrentContact.Website;
  s.ContactPLZ = CurrentContact.PLZ;
  s.ContactPlace = CurrentContact.Place;
  s.ContactExportMenuVisible = VPopMenuContactExport && VPopMenuContactExport->isVisible();
  s.DocuScanMenuVisible = VPopMenuDocuScan && VPopMenuDocuScan->isVisible();
  if (TreeViewDocuments) {
    s.DocuTreeSelected = TreeViewDocuments->SelectedCount();
    s.DocuTreeLevel = TMarlevioDocuTree::NodeLevel(TreeViewDocuments->SelectedNode());
    s.DocumentsSelected = ListViewDocuments->SelectedCount();
    s.DocumentSelectedName = ListViewDocuments->SelectedName();
    s.FilesTreeSelected = TreeViewFiles->SelectedCount();
    s.FilesSelected = ListViewFiles->SelectedCount();
  }
  return s;
}

TVistaControl* TFormMarlevio::CommandControl(TMainCommand command) const
{
  using C = TMainCommand;
  auto bar = [](TVistaToolBar* b, int i) -> TVistaControl* { return b ? b->FToolButton[i] : nullptr; };
  switch (command) {
  case C::TermDelete: return bar(VToolBarTerms, 4);
  case C::ContactEdit: return mContactEdit;
  case C::ContactPrint: return mContactPrint;
  case C::ContactTerms: return mContactTerms;
  case C::ContactDelete: return mContactDelete;
  case C::CommPhone: return mCommPhone;
  case C::CommMail: return mCommMail;
  case C::CommWeb: return mCommWeb;
  case C::CommMaps: return mCommMaps;
  case C::ContactLetter: return mContactLetter;
  case C::ContactExport: return mContactExport;
  case C::SearchContact: return btnSearchContact;
  case C::MeetAdd: return btnMeetAdd;
  case C::MeetEdit: return btnMeetEdit;
  case C::MeetPrint: return btnMeetPrint;
  case C::MeetDelete: return btnMeetDelete;
  case C::CheckTasksCloseHide: return VCheckTasksCloseHide;
  case C::TasksEdit: return bar(VToolBarTasks, 1);
  case C::TasksPrint: return bar(VToolBarTasks, 2);
  case C::TasksDelete: return bar(VToolBarTasks, 3);
  case C::DocuRootAdd: return bar(VToolBarDocuRoot, 0);
  case C::DocuRootEdit: return bar(VToolBarDocuRoot, 1);
  case C::DocuRootDelete: return bar(VToolBarDocuRoot, 3);
  case C::DocuFilesScan: return bar(VToolBarDocuFiles, 0);
  case C::DocuFilesView: return bar(VToolBarDocuFiles, 1);
  case C::DocuFilesThumbs: return bar(VToolBarDocuFiles, 2);
  case C::FilesToDocuments: return btnFilesToDocuments;
  case C::DocumentsRefresh: return btnDocumentsRefresh;
  case C::FilesRefresh: return btnFilesRefresh;
  case C::DocumentsEdit: return btnDocumentsEdit;
  case C::DocumentsOpen: return btnDocumentsOpen;
  case C::DocumentsDelete: return btnDocumentsDelete;
  case C::FilesOpen: return btnFilesOpen;
  case C::FilesDelete: return btnFilesDelete;
  default: return nullptr; // the lists, edits and pane buttons of the tabs
  }
}

void TFormMarlevio::ApplyCommandState(const TCommandState& state)
{
  TVistaControl* control = CommandControl(state.Command);
  if (!control) {
    // The plain widgets of the tabs: only enabled or not.
    if (QWidget* widget = CommandWidget(state.Command); widget && widget->isEnabled() != state.Enabled) {
      widget->setEnabled(state.Enabled);
      ++FStateWrites;
    }
    return;
  }
  if (control->Enabled() != state.Enabled) {
    control->SetEnabled(state.Enabled);
    ++FStateWrites;
  }
  if (state.Downed)
    if (auto* button = qobject_cast<TVistaCommandButton*>(control))
      if (button->Downed() != *state.Downed) {
        button->SetDowned(*state.Downed);
        ++FStateWrites;
      }
}

void TFormMarlevio::Timer1Timer()
{
  for (const TCommandState& state : MainCommandStates(CurrentState()))
    ApplyCommandState(state);
}

void TFormMarlevio::mSetPassClick()
{
  RunSetPassDialog(this);
}

void TFormMarlevio::mHelpClick()
{
  ShowHelpTopic(HelpContextOf(this));
}

void TFormMarlevio::mInfoClick()
{
  TFormInfo form(this);
  Services().Dialogs->RunModal(form);
}

void TFormMarlevio::mCloseClick()
{
  close();
}

void TFormMarlevio::EndWithoutQuestion(bool closeWindow)
{
  FCloseConfirmed = true;
  // A window over unsaved work (a letter, scanned pages) would otherwise ask before it
  // closes, and the end would wait for an answer nobody gives.
  SetEndingWithoutQuestions(true);
  // The innermost first: each one's own loop returns once the handler below it is back
  // in the event loop, and a box answered this way takes its escape answer (No, Abbrechen).
  while (QWidget* modal = QApplication::activeModalWidget()) {
    if (modal == this)
      break;
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
    if (QApplication::activeModalWidget() == modal)
      break;
  }
  if (closeWindow)
    close();
}

void TFormMarlevio::SaveSettingsNow()
{
  if (!FCreated || FDestroyed)
    return;
  ReadWindowToSettings();
  SaveSettings(Settings);
}
