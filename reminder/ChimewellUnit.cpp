#include "ChimewellUnit.h"

#include "AlarmUnit.h"
#include "ChimewellTermEditUnit.h"
#include "Errors.h"
#include "FuncUnit.h"
#include "GermanFormats.h"
#include "Guard.h"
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
#include <QDBusInterface>
#include <QKeyEvent>
#include <QMenu>
#include <QSessionManager>
#include <QScreen>
#include <QSystemTrayIcon>

namespace {

// Image list of the tray: entry 0 while monitoring, entry 1 while switched off.
QIcon TrayIcon(bool active)
{
  return QIcon(LoadResPixmap(active ? QStringLiteral("CWICO_ACTIVE") : QStringLiteral("CWICO_INACTIVE")));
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
  setFixedSize(259, 260);
  setFont(TahomaFont(8));
  SetBackground(this);
  auto* autostart = new TVistaGroupBox(this);
  autostart->setObjectName(QStringLiteral("GroupBox_Autostart"));
  autostart->SetCaption(QStringLiteral("Autostart"));
  autostart->setGeometry(8, 8, 243, 54);
  CheckAutostart = CheckBox(QStringLiteral("Automatisch mit Windows starten"), autostart, 14, 24);
  auto* watch = new TVistaGroupBox(this);
  watch->setObjectName(QStringLiteral("GroupBox_Ueberwachung"));
  watch->SetCaption(QStringLiteral("Überwachung"));
  watch->setGeometry(8, 70, 243, 142);
  CheckActivate = CheckBox(QStringLiteral("Überwachen der Termine aktivieren"), watch, 14, 26);
  CheckAlarmton = CheckBox(QStringLiteral("Alarmton bei Benachrichtigung"), watch, 14, 62);
  CheckAnimate = CheckBox(QStringLiteral("Alarmfenster mit Einblendeffekt"), watch, 14, 98);
  QWidget* bar = ButtonBar(this, QRect(0, 225, 259, 35));
  btnSave = Button(QStringLiteral("Speichern"), bar, QRect(64, 6, 89, 24));
  btnSave->SetDefault(true);
  btnCancel = Button(QStringLiteral("Abbrechen"), bar, QRect(162, 6, 89, 24));
  btnCancel->SetCancel(true);
  GuardedConnect(btnSave, &TVistaQuadButton::OnClick, this, [this] { accept(); });
  GuardedConnect(btnCancel, &TVistaQuadButton::OnClick, this, [this] { reject(); });
}

TFormChimewell::TFormChimewell(QWidget* parent) : QWidget(parent)
{
  setObjectName(QStringLiteral("TFormChimewell"));
  setWindowTitle(QStringLiteral("Chimewell"));
  setFixedSize(569, 444);
  setFont(TahomaFont(8));
  SetBackground(this);
  FDatePanel = new TVistaDatePanel(this);
  FDatePanel->setGeometry(0, 0, 569, 17);
  FDatePanel->SetGradStyle(TVistaDatePanel::TGradStyle::sBLUE);
  FDatePanel->SetGradOrientation(TGradOrientation::goRightToLeft);
  FDatePanel->SetOrientation(TOrientation::oRight);
  FTitleBar = new TVistaTitleBar(this);
  FTitleBar->setGeometry(0, 17, 569, 38);
  FTitleBar->SetCaption(QStringLiteral("Aktuelle Termine"));
  FTitleBar->SetLegende(QStringLiteral("Es liegen heute keine Termine vor"));
  FTitleBar->SetTopLine(true);
  FTitleBar->SetButtomLine(true);
  FTitleBar->SetStyle(TVistaTitleBar::TStyle::sBLUE);
  ListboxTerms = new TMarlevioListbox(this);
  ListboxTerms->setGeometry(8, 61, 553, 342);
  ListboxTerms->SetDrawMods(true);
  ListboxTerms->installEventFilter(this);
  FButtonBar = ButtonBar(this, QRect(0, 409, 569, 35));
  auto* settingsButton = Button(QStringLiteral("Einstellungen"), FButtonBar, QRect(16, 6, 100, 24));
  auto* closeButton = Button(QStringLiteral("Schließen"), FButtonBar, QRect(464, 6, 89, 24));
  closeButton->SetCancel(true);
  GuardedConnect(settingsButton, &TVistaQuadButton::OnClick, this, [this] { ShowSettingsDialog(); });
  GuardedConnect(closeButton, &TVistaQuadButton::OnClick, this, [this] { HideMain(); });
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
  FAutostart = FMenu->addAction(QStringLiteral("Automatisch mit Windows starten"));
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
  GuardedConnect(FAutostart, &QAction::toggled, this, [this](bool on) { AutostartOn = on; });
  GuardedConnect(FActivate, &QAction::toggled, this, [this](bool on) {
    FSettings.MonitorActive = on;
    FWatch.MonitorActive = on;
    UpdateTrayIcon();
  });
  GuardedConnect(FAlarmton, &QAction::toggled, this, [this](bool on) { FSettings.AlarmSoundOn = on; });
  GuardedConnect(FAnimate, &QAction::toggled, this, [this](bool on) { FSettings.AlarmAnimated = on; });
  GuardedConnect(help, &QAction::triggered, this, [] { Services().Help->ShowTopic(0); });
  GuardedConnect(info, &QAction::triggered, this, [this] {
    Services().Messages->MessageBox(QStringLiteral("Chimewell\nTerminüberwachung zu Marlevio"),
                                    QStringLiteral("Chimewell-Info"), MB::OK | MB::ICONINFORMATION);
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
  FWatch.OnListChanged = [this] {
    ListboxTerms->SetItems(FWatch.Items());
    UpdateLegend();
  };
  FWatch.Tick();
  UpdateLegend();
  FTimer.setSingleShot(true);
  FTimer.setTimerType(Qt::PreciseTimer);
  GuardedConnect(&FTimer, &QTimer::timeout, this, [this] {
    FWatch.Tick();
    StartPoll();
  });
  StartPoll();

  if (QSystemTrayIcon::isSystemTrayAvailable())
    FTray->show();
  else
    show(); // no notification area: a normal application window
  GuardedConnect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { ApplyAlarmSettings(); });
  GuardedConnect(qApp, &QCoreApplication::aboutToQuit, this, [this] { ApplyAlarmSettings(); });
}

TFormChimewell::~TFormChimewell() = default;

QString TFormChimewell::Legend() const
{
  const int n = ListboxTerms->count();
  if (n == 0)
    return QStringLiteral("Es liegen heute keine Termine vor");
  if (n == 1)
    return QStringLiteral("Es liegt heute 1 unerledigter Termin vor");
  return QStringLiteral("Es liegen heute %1 unerledigte Termine vor").arg(n);
}

void TFormChimewell::UpdateLegend()
{
  FTitleBar->SetLegende(Legend());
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
  // The desktop's notification service when there is one; the tray balloon otherwise.
  QDBusInterface notifications(QStringLiteral("org.freedesktop.Notifications"),
                               QStringLiteral("/org/freedesktop/Notifications"),
                               QStringLiteral("org.freedesktop.Notifications"), QDBusConnection::sessionBus());
  if (notifications.isValid()) {
    notifications.call(QStringLiteral("Notify"), QStringLiteral("Chimewell"), 0u, QStringLiteral("appointment-soon"),
                       title, text.toHtmlEscaped(), QStringList(), QVariantMap(), -1);
    return;
  }
  if (FTray->isVisible())
    FTray->showMessage(title, text);
}

void TFormChimewell::ShowAlarmWindow(const TTermData& term)
{
  FTimer.stop();
  Notify(QStringLiteral("Termin ") + term.Termin_Date + QLatin1Char(' ') + term.Termin_Time,
         term.Contact.isEmpty() ? term.Description : term.Contact);
  TFormAlarm alarm(term, FSettings.AlarmSoundOn, FSettings.AlarmAnimated);
  const QScreen* screen = QGuiApplication::primaryScreen();
  alarm.Start(screen ? screen->geometry() : QRect(0, 0, 1024, 768),
              screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768));
  if (OnAlarmShown)
    OnAlarmShown(alarm);
  else
    Services().Dialogs->RunModal(alarm);
  StartPoll();
}

void TFormChimewell::StartPoll()
{
  // Re-armed on every tick rather than a fixed interval, so the tick stays on the
  // second's start instead of drifting through it (an alarm would be up to a second late).
  const QDateTime now = ClockNow();
  FTimer.start(MsecsToNextPoll(now.time()));
}

void TFormChimewell::ShowMain()
{
  show();
  raise();
  activateWindow();
}

void TFormChimewell::HideMain()
{
  // Without a notification area there is nothing to hide into: the window goes down to
  // the task bar instead, as any application's would.
  if (QSystemTrayIcon::isSystemTrayAvailable())
    hide();
  else
    showMinimized();
}

void TFormChimewell::Refresh()
{
  FWatch.Invalidate();
  FWatch.Tick();
}

void TFormChimewell::EditSelected()
{
  QListWidgetItem* row = ListboxTerms->currentItem();
  if (!row)
    return;
  // The row's ID, not what the buffer held before: the list may be behind the file.
  const QString id = row->text().left(6);
  FTimer.stop();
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
  StartPoll();
}

void TFormChimewell::DeleteSelected()
{
  QListWidgetItem* row = ListboxTerms->currentItem();
  if (!row || IsMainProgramActive())
    return;
  const QString id = row->text().left(6);
  FTimer.stop();
  Guard([&] {
    PlayChimewellWarning();
    if (Services().Messages->MessageDlg(QStringLiteral("Soll dieser Termin wirklich entfernt werden?"),
                                        TMsgDlgType::mtConfirmation, MB::YESNO) == ID::YES) {
      // The row's ID, not the buffer: a record gone meanwhile only refreshes the list.
      DeleteTerm(id);
      Refresh();
    }
  });
  StartPoll();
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
  }
}

void TFormChimewell::ApplyAlarmSettings()
{
  try {
    SaveAlarmSettings(IniFileName, FSettings);
  } catch (const Exception& e) {
    Services().Messages->MessageDlg(e.Message(), TMsgDlgType::mtError, MB::OK);
  }
  const QString failure = ApplyAutostart(AutostartOn, QCoreApplication::applicationFilePath());
  if (!failure.isEmpty())
    Services().Messages->MessageDlg(QStringLiteral("Der Autostart-Eintrag konnte nicht geschrieben werden.\n\n") + failure,
                                    TMsgDlgType::mtError, MB::OK);
}

void TFormChimewell::closeEvent(QCloseEvent* e)
{
  Guard([&] {
    ApplyAlarmSettings();
    FTray->hide();
    e->accept();
    QCoreApplication::quit();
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
