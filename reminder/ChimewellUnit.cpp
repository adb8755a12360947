#include "ChimewellUnit.h"

#include "AlarmUnit.h"
#include "ChimewellTermEditUnit.h"
#include "DataFolderLock.h"
#include "Errors.h"
#include "FuncUnit.h"
#include "GermanFormats.h"
#include "Guard.h"
#include "InfoUnit.h"
#include "KVTHintWindow.h"
#include "KVT_Utils.h"
#include "MarlevioListbox.h"
#include "Services.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"
#include "VistaDatePanel.h"
#include "VistaDraw.h"
#include "VistaGradPanel.h"
#include "VistaGroupBox.h"
#include "VistaQuadButton.h"
#include "VistaTitleBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QLabel>
#include <QKeyEvent>
#include <QMenu>
#include <QResizeEvent>
#include <QSessionManager>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWindow>

#include <algorithm>

namespace {

// The desktop's own word for it: the entry starts the program when the user logs in.
const QString AutostartCaption = QStringLiteral("Automatisch bei der Anmeldung starten");
const QString NoAudioOutputText = QStringLiteral("Keine Audioausgabe: kein Alarmton.");

// The poll after a tick that found the file held by the other program: soon, not a whole
// second later, so an alarm due meanwhile is not held back by the other program's write.
constexpr int HeldRetryMs = 100;

// Image list of the tray: entry 0 while monitoring, entry 1 while switched off.
QIcon TrayIcon(bool active)
{
  return QIcon(LoadResPixmap(active ? QStringLiteral("CWICO_ACTIVE") : QStringLiteral("CWICO_INACTIVE")));
}

// A red notice above the list, hidden until it has something to say.
QLabel* NoticeLabel(QWidget* parent, const QString& name)
{
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setStyleSheet(QStringLiteral("color: #A01010;"));
  label->hide();
  return label;
}

void SetBackground(QWidget* w)
{
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, TColorToQColor(VistaColors::DialogBack));
  w->setPalette(pal);
  w->setAutoFillBackground(true);
}

TVistaGradPanel* ButtonBar(QWidget* parent, const QRect& place)
{
  auto* bar = new TVistaGradPanel(parent);
  bar->SetCaption(QString());
  bar->SetGradStyle(TGradStyle::gsBLUE);
  bar->SetGradOrientation(TGradOrientation::goTopToBottom);
  bar->SetTopLine(true);
  bar->setGeometry(place);
  return bar;
}

TVistaQuadButton* Button(const QString& caption, QWidget* parent, const QRect& place)
{
  auto* button = new TVistaQuadButton(parent);
  button->SetCaption(caption);
  button->setGeometry(place);
  return button;
}

TVistaCheckBox* CheckBox(const QString& caption, QWidget* parent, int x, int y)
{
  auto* box = new TVistaCheckBox(parent);
  box->SetCaption(caption);
  box->move(x, y);
  return box;
}

} // namespace

TFormConfig::TFormConfig(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("TFormConfig"));
  setWindowTitle(QStringLiteral("Einstellungen"));
  SetHelpContext(this, 4);
  setFixedSize(259, 260);
  setFont(TahomaFont(8));
  SetBackground(this);
  auto* autostart = new TVistaGroupBox(this);
  autostart->setObjectName(QStringLiteral("GroupBox_Autostart"));
  autostart->SetCaption(QStringLiteral("Autostart"));
  autostart->setGeometry(8, 8, 243, 54);
  CheckAutostart = CheckBox(AutostartCaption, autostart, 14, 24);
  auto* watch = new TVistaGroupBox(this);
  watch->setObjectName(QStringLiteral("GroupBox_Ueberwachung"));
  watch->SetCaption(QStringLiteral("Überwachung"));
  watch->setGeometry(8, 70, 243, 142);
  CheckActivate = CheckBox(QStringLiteral("Überwachen der Termine aktivieren"), watch, 14, 26);
  CheckAlarmton = CheckBox(QStringLiteral("Alarmton bei Benachrichtigung"), watch, 14, 62);
  CheckAnimate = CheckBox(QStringLiteral("Alarmfenster mit Einblendeffekt"), watch, 14, 98);
  // The sound stays silent without an audio output; the user should not rely on it.
  LabelNoSound = new QLabel(NoAudioOutputText, watch);
  LabelNoSound->setObjectName(QStringLiteral("LabelNoSound"));
  LabelNoSound->setGeometry(14, 120, 223, 16);
  LabelNoSound->setStyleSheet(QStringLiteral("color: #A01010;"));
  LabelNoSound->setVisible(Services().Sound && !Services().Sound->HasOutput());
  // The captions decide the width: the desktop's font may run wider than Tahoma, and the
  // desktop's word for autostart is longer than the first plan's. Each group box keeps
  // its left margin on the right as well.
  int inner = 243;
  for (const QWidget* box : {static_cast<QWidget*>(CheckAutostart), static_cast<QWidget*>(CheckActivate),
                             static_cast<QWidget*>(CheckAlarmton), static_cast<QWidget*>(CheckAnimate)})
    inner = std::max(inner, 2 * box->x() + box->width());
  inner = std::max(inner, 2 * LabelNoSound->x() + LabelNoSound->fontMetrics().horizontalAdvance(NoAudioOutputText));
  const int width = inner + 16;
  setFixedSize(width, 260);
  autostart->setGeometry(8, 8, inner, 54);
  watch->setGeometry(8, 70, inner, 142);
  LabelNoSound->setGeometry(14, 120, inner - 28, 16);
  QWidget* bar = ButtonBar(this, QRect(0, 225, width, 35));
  btnSave = Button(QStringLiteral("Speichern"), bar, QRect(width - 195, 6, 89, 24));
  btnSave->SetDefault(true);
  btnCancel = Button(QStringLiteral("Abbrechen"), bar, QRect(width - 97, 6, 89, 24));
  btnCancel->SetCancel(true);
  GuardedConnect(btnSave, &TVistaQuadButton::OnClick, this, [this] { accept(); });
  GuardedConnect(btnCancel, &TVistaQuadButton::OnClick, this, [this] { reject(); });
}

TFormChimewell::TFormChimewell(QWidget* parent) : QWidget(parent)
{
  setObjectName(QStringLiteral("TFormChimewell"));
  setWindowTitle(QStringLiteral("Chimewell"));
  SetHelpContext(this, 1);
  setFixedSize(569, ClientHeight);
  setFont(TahomaFont(8));
  SetBackground(this);
  // The library's rounded hint window, as in the organizer.
  InstallKVTHintWindow();
  WriteSettings = SaveAlarmSettings;
  TrayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
  FDatePanel = new TVistaDatePanel(this);
  FDatePanel->SetGradStyle(TVistaDatePanel::TGradStyle::sBLUE);
  FDatePanel->SetGradOrientation(TGradOrientation::goRightToLeft);
  FDatePanel->SetOrientation(TOrientation::oRight);
  FTitleBar = new TVistaTitleBar(this);
  FTitleBar->SetCaption(QStringLiteral("Aktuelle Termine"));
  FTitleBar->SetLegende(QStringLiteral("Es liegen heute keine Termine vor"));
  FTitleBar->SetTopLine(true);
  FTitleBar->SetButtomLine(true);
  FTitleBar->SetStyle(TVistaTitleBar::TStyle::sBLUE);
  ListboxTerms = new TMarlevioListbox(this);
  ListboxTerms->SetDrawMods(true);
  ListboxTerms->installEventFilter(this);
  FReadFailureLabel = NoticeLabel(this, QStringLiteral("LabelReadFailure"));
  FWaitingLabel = NoticeLabel(this, QStringLiteral("LabelWaitingChange"));
  FButtonBar = ButtonBar(this, QRect(0, 409, 569, 35));
  FSettingsButton = Button(QStringLiteral("Einstellungen"), FButtonBar, QRect(16, 6, 100, 24));
  FCloseButton = Button(QStringLiteral("Schließen"), FButtonBar, QRect(464, 6, 89, 24));
  FCloseButton->SetCancel(true);
  LayoutControls();
  GuardedConnect(FSettingsButton, &TVistaQuadButton::OnClick, this, [this] { ShowSettingsDialog(); });
  GuardedConnect(FCloseButton, &TVistaQuadButton::OnClick, this, [this] { HideMain(); });
  GuardedConnect(ListboxTerms, &QListWidget::itemDoubleClicked, this, [this] { EditSelected(); });

  // Settings: read once, written at the end.
  try {
    FSettings = LoadAlarmSettings(IniFileName);
  } catch (const Exception& e) {
    Services().Messages->MessageDlg(e.Message(), TMsgDlgType::mtError, MB::OK);
  }
  AutostartOn = AutostartExists();
  FWatch.MonitorActive = FSettings.MonitorActive;

  FMenu = new QMenu(this);
  QAction* open = FMenu->addAction(QStringLiteral("Chimewell öffnen"));
  FMenu->setDefaultAction(open);
  FMenu->addSeparator();
  FAutostart = FMenu->addAction(AutostartCaption);
  FActivate = FMenu->addAction(QStringLiteral("Überwachen der Termine aktivieren"));
  FAlarmton = FMenu->addAction(QStringLiteral("Alarmton bei Benachrichtigung"));
  FAnimate = FMenu->addAction(QStringLiteral("Alarmfenster mit Einblendeffekt"));
  for (QAction* a : {FAutostart, FActivate, FAlarmton, FAnimate})
    a->setCheckable(true);
  FMenu->addSeparator();
  QAction* help = FMenu->addAction(QStringLiteral("Hilfe zu Chimewell"));
  QAction* info = FMenu->addAction(QStringLiteral("Information"));
  FMenu->addSeparator();
  QAction* quit = FMenu->addAction(QStringLiteral("Chimewell beenden"));
  GuardedConnect(FMenu, &QMenu::aboutToShow, this, [this] { RefreshMenuChecks(); });
  GuardedConnect(open, &QAction::triggered, this, [this] { ShowMain(); });
  GuardedConnect(FAutostart, &QAction::toggled, this, [this](bool on) {
    AutostartOn = on;
    WriteAutostart();
  });
  GuardedConnect(FActivate, &QAction::toggled, this, [this](bool on) {
    FSettings.MonitorActive = on;
    FWatch.MonitorActive = on;
    UpdateTrayIcon();
  });
  GuardedConnect(FAlarmton, &QAction::toggled, this, [this](bool on) { FSettings.AlarmSoundOn = on; });
  GuardedConnect(FAnimate, &QAction::toggled, this, [this](bool on) { FSettings.AlarmAnimated = on; });
  // Chimewell's own start page; a missing one is told as in the organizer.
  GuardedConnect(help, &QAction::triggered, this, [] { ShowHelpTopic(0); });
  GuardedConnect(info, &QAction::triggered, this, [this] {
    TFormInfo box(this, TInfoProgram::Chimewell);
    Services().Dialogs->RunModal(box);
  });
  GuardedConnect(quit, &QAction::triggered, this, [this] { close(); });
  RefreshMenuChecks();

  FTray = new QSystemTrayIcon(this);
  FTray->setContextMenu(FMenu);
  GuardedConnect(FTray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
    if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick)
      ShowMain();
  });
  UpdateTrayIcon();

  FWatch.OnAlarm = [this](const TTermData& t) { ShowAlarmWindow(t); };
  FWatch.OnNotice = [this](const QString& text) { Notify(QStringLiteral("Chimewell"), text); };
  FWatch.OnError = [this](const QString& text) { ShowErrorLater(text); };
  FWatch.OnListChanged = [this] {
    ListboxTerms->SetItems(FWatch.Items());
    UpdateLegend();
  };
  FTimer.setSingleShot(true);
  FTimer.setTimerType(Qt::PreciseTimer);
  GuardedConnect(&FTimer, &QTimer::timeout, this, [this] { PollTick(); });
  // The list at once; what is due rings at the first tick of the poll.
  FWatch.Rebuild();
  UpdateLegend();
  UpdateWaitingNotice();
  UpdateReadFailure();
  StartPoll();

  // With a notification area the program starts hidden behind its icon; without one it
  // is a normal application window.
  FTrayHost = TrayAvailable();
  if (FTrayHost)
    AddTrayIcon();
  else
    PlaceAndShow();
  GuardedConnect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { SessionEnding(); });
  GuardedConnect(qApp, &QCoreApplication::aboutToQuit, this, [this] { ApplySettingsAtEnd(); });
}

TFormChimewell::~TFormChimewell() = default;

QString TFormChimewell::Legend() const
{
  // The list is not what the file holds now: no count is to be trusted.
  if (!FWatch.ReadFailure().isEmpty())
    return UnreadableLegend;
  // Held by another program: "keine Termine" would be a guess.
  if (FWatch.FolderHeld())
    return HeldLegend;
  const int n = ListboxTerms->count();
  if (n == 0)
    return QStringLiteral("Es liegen heute keine Termine vor");
  if (n == 1)
    return QStringLiteral("Es liegt heute 1 unerledigter Termin vor");
  return QStringLiteral("Es liegen heute %1 unerledigte Termine vor").arg(n);
}

void TFormChimewell::UpdateLegend()
{
  // Asked at every tick: the title bar is drawn again only for a new text.
  const QString legend = Legend();
  if (FTitleBar->Legende() != legend)
    FTitleBar->SetLegende(legend);
}

QString TFormChimewell::WaitingNotice() const
{
  return FWaitingLabel->isHidden() ? QString() : FWaitingLabel->text();
}

void TFormChimewell::UpdateWaitingNotice()
{
  // What the last lock of the folder found: every tick takes one, so the notice goes
  // with the tick that finished the change.
  const QString notice = UnfinishedChangeNotice(TermFileName);
  if (notice == WaitingNotice())
    return;
  FWaitingLabel->setText(notice);
  FWaitingLabel->setToolTip(notice);
  FWaitingLabel->setVisible(!notice.isEmpty());
  LayoutControls();
}

QString TFormChimewell::HeldNotice()
{
  return QStringLiteral("Ein anderes Programm verwendet gerade die Daten, vielleicht das eines Kollegen (etwa "
                        "eine Datensicherung oder Wiederherstellung). Die Liste zeigt den zuletzt gelesenen "
                        "Stand; sobald die Termine wieder gelesen werden können, wird sie erneuert und fällige "
                        "Erinnerungen werden gemeldet.");
}

QString TFormChimewell::ReadFailureNotice() const
{
  return FReadFailureLabel->isHidden() ? QString() : FReadFailureLabel->text();
}

void TFormChimewell::UpdateReadFailure()
{
  // The box told it once; the label keeps it in view until the file reads again.
  const QString text = !FWatch.ReadFailure().isEmpty() ? FWatch.ReadFailure()
                       : FWatch.FolderHeld()           ? HeldNotice()
                                                       : QString();
  UpdateLegend();
  if (text == ReadFailureNotice())
    return;
  FReadFailureLabel->setText(text);
  FReadFailureLabel->setToolTip(text);
  FReadFailureLabel->setVisible(!text.isEmpty());
  LayoutControls();
}

void TFormChimewell::RefreshMenuChecks()
{
  const QSignalBlocker b1(FAutostart), b2(FActivate), b3(FAlarmton), b4(FAnimate);
  FAutostart->setChecked(AutostartOn);
  FActivate->setChecked(FSettings.MonitorActive);
  FAlarmton->setChecked(FSettings.AlarmSoundOn);
  FAnimate->setChecked(FSettings.AlarmAnimated);
}

void TFormChimewell::UpdateTrayIcon()
{
  FTray->setIcon(TrayIcon(FSettings.MonitorActive));
  FTray->setToolTip(FSettings.MonitorActive ? QStringLiteral("Chimewell ist aktiviert")
                                            : QStringLiteral("Chimewell ist deaktiviert"));
  setWindowIcon(TrayIcon(true));
}

void TFormChimewell::Notify(const QString& title, const QString& text)
{
  if (OnNotify) {
    OnNotify(title, text);
    return;
  }
  // The desktop's notification service when there is one; the tray balloon otherwise.
  // The call is sent without waiting for its answer: a slow or hung service must hold
  // neither the alarm nor the poll, which run on this thread.
  const auto balloon = [this, title, text] {
    if (FTrayIconShown)
      FTray->showMessage(title, text);
  };
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    balloon();
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  call << QStringLiteral("Chimewell") << 0u << QStringLiteral("appointment-soon") << title << text.toHtmlEscaped()
       << QStringList() << QVariantMap() << -1;
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
  GuardedConnect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher, balloon] {
    watcher->deleteLater();
    // No service on the bus: the balloon stands in. A service that fails or never
    // answers has had the message.
    if (watcher->isError() && watcher->error().type() == QDBusError::ServiceUnknown)
      balloon();
  });
}

namespace {
// Stops the poll for the scope of a dialog or a tick and arms it again when the scope
// ends, also when it ends by an exception.
struct TPollPause {
  std::function<void()> Restart;
  ~TPollPause() { Restart(); }
};
} // namespace

void TFormChimewell::ShowAlarmWindow(const TTermData& term)
{
  FTimer.stop();
  const TPollPause pause{[this] { StartPoll(); }};
  TFormAlarm alarm(term, FSettings.AlarmSoundOn, FSettings.AlarmAnimated);
  const QScreen* screen = QGuiApplication::primaryScreen();
  alarm.Start(screen ? screen->geometry() : QRect(0, 0, 1024, 768),
              screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768));
  // The desktop's notice follows once the window is on its way to the screen.
  const TAlarmNotice notice = AlarmNotice(term);
  QTimer::singleShot(0, this, [this, notice] { Guard([&] { Notify(notice.Title, notice.Body); }); });
  if (OnAlarmShown)
    OnAlarmShown(alarm);
  else
    Services().Dialogs->RunModal(alarm);
}

TTermWatch::TTickResult TFormChimewell::PollTick()
{
  TTermWatch::TTickResult result = TTermWatch::TTickResult::Idle;
  const TPollPause pause{[&] {
    StartPoll(result == TTermWatch::TTickResult::Skipped ? HeldRetryMs : -1);
  }};
  FTimer.stop();
  result = FWatch.Tick();
  UpdateWaitingNotice();
  UpdateReadFailure();
  CheckTrayHost();
  return result;
}

void TFormChimewell::StartPoll(int ms)
{
  // Re-armed on every tick rather than a fixed interval, so the tick stays on the
  // second's start instead of drifting through it (an alarm would be up to a second late).
  FTimer.start(ms >= 0 ? ms : MsecsToNextPoll(ClockNow().time()));
}

void TFormChimewell::ShowErrorLater(const QString& text)
{
  if (FErrorPending)
    return;
  FErrorPending = true;
  QTimer::singleShot(0, this, [this, text] {
    Guard([&] { Services().Messages->MessageDlg(text, TMsgDlgType::mtError, MB::OK); });
    FErrorPending = false;
  });
}

void TFormChimewell::AddTrayIcon()
{
  FTray->show();
  FTrayIconShown = true;
}

void TFormChimewell::DeleteTrayIcon()
{
  FTray->hide();
  FTrayIconShown = false;
}

void TFormChimewell::MinimizeToTray()
{
  if (!TrayAvailable())
    return;
  setWindowState(windowState() & ~Qt::WindowMinimized);
  hide();
  AddTrayIcon();
}

void TFormChimewell::HideToTray()
{
  if (!TrayAvailable())
    return;
  hide();
  MinimizeToTray();
}

void TFormChimewell::FormActivate()
{
  UpdateTrayIcon();
  if (isVisible() && FTrayIconShown)
    DeleteTrayIcon();
}

void TFormChimewell::FormDeactivate()
{
  // Decided once the activation has settled: a dialog of ours taking the focus keeps the
  // window, another program taking it sends the window into the tray.
  const int shown = FShownCount;
  QTimer::singleShot(0, this, [this, shown] {
    Guard([this, shown] {
      // Shown again meanwhile (the tray icon clicked): that showing has not lost anything.
      if (shown != FShownCount || !isVisible() || isActiveWindow() || QApplication::activeWindow() ||
          QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
      HideToTray();
    });
  });
}

void TFormChimewell::CheckTrayHost()
{
  const bool host = TrayAvailable();
  if (host == FTrayHost)
    return;
  FTrayHost = host;
  if (host) {
    // As if it had been there at start: the window goes, the icon comes.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    hide();
    AddTrayIcon();
  } else if (!isVisible() || isMinimized()) {
    // The icon went with the notification area: the window is the only way left.
    FTrayIconShown = false;
    PlaceAndShow();
  } else {
    FTrayIconShown = false;
  }
}

QRect TFormChimewell::WindowPlace(const QSize& wanted, const QRect& available, const QMargins& frame)
{
  const int height = std::clamp(available.height() - frame.top() - frame.bottom(), MinimumHeight, wanted.height());
  const QSize outer(wanted.width() + frame.left() + frame.right(), height + frame.top() + frame.bottom());
  int left = available.left() + (available.width() - outer.width()) / 2;
  int top = available.top() + (available.height() - outer.height()) / 2;
  // A screen smaller than the window keeps at least its title bar and left edge on it.
  left = std::max(available.left(), left);
  top = std::max(available.top(), top);
  return QRect(QPoint(left + frame.left(), top + frame.top()), QSize(wanted.width(), height));
}

void TFormChimewell::PlaceAndShow()
{
  const QScreen* screen = windowHandle() && windowHandle()->screen() ? windowHandle()->screen()
                                                                      : QGuiApplication::primaryScreen();
  if (screen) {
    // Before the first show the window manager's frame is not known yet: a usual title
    // bar and border are assumed.
    QMargins frame(4, 30, 4, 4);
    const QRect inner = geometry();
    const QRect outer = frameGeometry();
    if (testAttribute(Qt::WA_WState_Created) && outer != inner)
      frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                       outer.bottom() - inner.bottom());
    const QRect place = WindowPlace(QSize(569, ClientHeight), screen->availableGeometry(), frame);
    setFixedHeight(place.height());
    setGeometry(place);
  }
  ++FShownCount;
  showNormal();
  raise();
  activateWindow();
}

void TFormChimewell::LayoutControls()
{
  const int h = height();
  FDatePanel->setGeometry(0, 0, 569, 17);
  FTitleBar->setGeometry(0, 17, 569, 38);
  // The notices above the list (the file that cannot be read, a change that waits), each
  // as high as its lines need (the whole text is its tooltip too).
  int top = 61;
  for (QLabel* label : {FReadFailureLabel, FWaitingLabel}) {
    const int notice = !label || label->isHidden() ? 0 : std::min(label->heightForWidth(553), 110) + 6;
    if (label)
      label->setGeometry(8, top, 553, std::max(notice - 4, 0));
    top += notice;
  }
  ListboxTerms->setGeometry(8, top, 553, h - top - 6 - 35);
  FButtonBar->setGeometry(0, h - 35, 569, 35);
}

void TFormChimewell::resizeEvent(QResizeEvent* e)
{
  QWidget::resizeEvent(e);
  Guard([this] { LayoutControls(); });
}

void TFormChimewell::ShowMain()
{
  // The tray icon leaves while the window is shown.
  DeleteTrayIcon();
  PlaceAndShow();
}

void TFormChimewell::HideMain()
{
  // Without a notification area there is nothing to hide into: the window goes down to
  // the task bar instead, as any application's would.
  if (TrayAvailable())
    HideToTray();
  else
    showMinimized();
}

void TFormChimewell::Refresh()
{
  FWatch.Rebuild();
  UpdateReadFailure();
}

void TFormChimewell::EditSelected()
{
  QListWidgetItem* row = ListboxTerms->currentItem();
  if (!row)
    return;
  // The row's ID, not what the buffer held before: the list may be behind the file.
  const QString id = row->text().left(6);
  FTimer.stop();
  const TPollPause pause{[this] { StartPoll(); }};
  Guard([&] {
    const std::optional<TTermData> stored = FindTerm(id);
    if (!stored) {
      Refresh(); // gone meanwhile: the list catches up, nothing else happens
      return;
    }
    CurrentTerm = *stored;
    Chimewell::TFormTermEdit editor(this);
    editor.HideAttention = &FSettings.HideAttention;
    if (Services().Dialogs->RunModal(editor) == MR::OK)
      Refresh();
  });
}

void TFormChimewell::DeleteSelected()
{
  QListWidgetItem* row = ListboxTerms->currentItem();
  if (!row || IsMainProgramActive())
    return;
  const QString id = row->text().left(6);
  FTimer.stop();
  const TPollPause pause{[this] { StartPoll(); }};
  Guard([&] {
    PlayChimewellWarning();
    if (Services().Messages->MessageDlg(QStringLiteral("Soll dieser Termin wirklich entfernt werden?"),
                                        TMsgDlgType::mtConfirmation, MB::YESNO) == ID::YES) {
      // The row's ID, not the buffer: a record gone meanwhile only refreshes the list.
      DeleteTerm(id);
      Refresh();
    }
  });
}

void TFormChimewell::ShowSettingsDialog()
{
  TFormConfig dlg(this);
  dlg.CheckAutostart->SetChecked(AutostartOn);
  dlg.CheckActivate->SetChecked(FSettings.MonitorActive);
  dlg.CheckAlarmton->SetChecked(FSettings.AlarmSoundOn);
  dlg.CheckAnimate->SetChecked(FSettings.AlarmAnimated);
  if (Services().Dialogs->RunModal(dlg) == MR::OK) {
    AutostartOn = dlg.CheckAutostart->Checked();
    FSettings.MonitorActive = dlg.CheckActivate->Checked();
    FWatch.MonitorActive = FSettings.MonitorActive;
    FSettings.AlarmSoundOn = dlg.CheckAlarmton->Checked();
    FSettings.AlarmAnimated = dlg.CheckAnimate->Checked();
    UpdateTrayIcon();
    WriteAutostart();
  }
}

void TFormChimewell::WriteAutostart()
{
  const QString failure = ApplyAutostart(AutostartOn, QCoreApplication::applicationFilePath());
  if (failure.isEmpty())
    return;
  AutostartOn = AutostartExists();
  Services().Messages->MessageDlg(QStringLiteral("Der Autostart-Eintrag konnte nicht geschrieben werden.\n\n") + failure,
                                  TMsgDlgType::mtError, MB::OK);
}

void TFormChimewell::ApplyAlarmSettings()
{
  try {
    WriteSettings(IniFileName, FSettings);
  } catch (const Exception& e) {
    Services().Messages->MessageDlg(e.Message(), TMsgDlgType::mtError, MB::OK);
  }
  // "Speichern" and the tray menu wrote the entry already; a failure there was told.
  if (AutostartOn != AutostartExists())
    WriteAutostart();
}

void TFormChimewell::ApplySettingsAtEnd()
{
  const TEndState state{FSettings, AutostartOn};
  if (FAppliedAtEnd && *FAppliedAtEnd == state)
    return;
  // Taken as applied before the write: a failing write is told once, not at every end event.
  FAppliedAtEnd = state;
  ApplyAlarmSettings();
}

void TFormChimewell::SessionEnding()
{
  ApplySettingsAtEnd();
}

void TFormChimewell::closeEvent(QCloseEvent* e)
{
  Guard([&] {
    ApplySettingsAtEnd();
    DeleteTrayIcon();
    e->accept();
    QCoreApplication::quit();
  });
}

void TFormChimewell::changeEvent(QEvent* e)
{
  QWidget::changeEvent(e);
  Guard([&] {
    if (e->type() == QEvent::WindowStateChange && isMinimized()) {
      // Left to the event loop: hiding a window inside its own state change confuses
      // some window managers.
      QTimer::singleShot(0, this, [this] {
        Guard([this] {
          if (isMinimized())
            MinimizeToTray();
        });
      });
    } else if (e->type() == QEvent::ActivationChange) {
      if (isActiveWindow())
        FormActivate();
      else
        FormDeactivate();
    }
  });
}

void TFormChimewell::keyPressEvent(QKeyEvent* e)
{
  Guard([&] {
    if (e->key() == Qt::Key_Escape)
      HideMain();
    else
      QWidget::keyPressEvent(e);
  });
}

bool TFormChimewell::eventFilter(QObject* watched, QEvent* e)
{
  bool handled = false;
  if (watched == ListboxTerms && e->type() == QEvent::KeyPress) {
    Guard([&] {
      const int key = static_cast<QKeyEvent*>(e)->key();
      if (key == Qt::Key_Delete) {
        DeleteSelected();
        handled = true;
      } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && ListboxTerms->currentItem()) {
        EditSelected();
        handled = true;
      }
    });
  }
  return handled || QWidget::eventFilter(watched, e);
}
