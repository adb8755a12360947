#include "ChimewellUnit.h"

#include "AlarmUnit.h"
#include "Errors.h"
#include "FuncUnit.h"
#include "GermanFormats.h"
#include "Guard.h"
#include "MarlevioListbox.h"
#include "Services.h"
#include "VarUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSessionManager>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace {

// The tray symbol is drawn: a bell, orange while monitoring, grey while off.
QIcon BellIcon(bool active)
{
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x4B, 0x5E, 0x7C), 1.5));
  p.setBrush(active ? QColor(0xF0, 0x9A, 0x1E) : QColor(0xA8, 0xA8, 0xA8));
  QPainterPath bell;
  bell.moveTo(8, 24);
  bell.cubicTo(8, 4, 24, 4, 24, 24);
  bell.lineTo(28, 27);
  bell.lineTo(4, 27);
  bell.closeSubpath();
  p.drawPath(bell);
  p.drawEllipse(QPointF(16, 28.5), 3, 3);
  return QIcon(pm);
}

} // namespace

TFormChimewell::TFormChimewell(QWidget* parent) : QWidget(parent)
{
  setObjectName(QStringLiteral("TFormChimewell"));
  setWindowTitle(QStringLiteral("Chimewell"));
  setFixedSize(569, 444);
  setStyleSheet(QStringLiteral("TFormChimewell { background: #EBE9E2; }"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FDate = new QLabel(this);
  FDate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  FDate->setFixedHeight(17);
  FDate->setStyleSheet(QStringLiteral("QLabel { color: #4B5E7C; padding-right: 4px;"
                                      " background: qlineargradient(x1:1, x2:0, stop:0 #DCE9FF, stop:1 #B1D3FF); }"));
  layout->addWidget(FDate);
  auto* title = new QLabel(QStringLiteral("<b>Aktuelle Termine</b>"), this);
  title->setFixedHeight(22);
  title->setStyleSheet(QStringLiteral("QLabel { color: #132C51; padding-left: 8px; }"));
  layout->addWidget(title);
  FLegend = new QLabel(this);
  FLegend->setStyleSheet(QStringLiteral("QLabel { color: #4B5E7C; padding-left: 8px; }"));
  layout->addWidget(FLegend);
  FList = new TMarlevioListbox(this);
  FList->SetDrawMods(true);
  auto* listBox = new QHBoxLayout;
  listBox->setContentsMargins(8, 4, 8, 4);
  listBox->addWidget(FList);
  layout->addLayout(listBox, 1);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(16, 5, 8, 6);
  auto* settingsButton = new QPushButton(QStringLiteral("Einstellungen"), this);
  auto* closeButton = new QPushButton(QStringLiteral("Schließen"), this);
  bar->addWidget(settingsButton);
  bar->addStretch(1);
  bar->addWidget(closeButton);
  layout->addLayout(bar);
  GuardedConnect(settingsButton, &QPushButton::clicked, this, [this] { ShowSettingsDialog(); });
  GuardedConnect(closeButton, &QPushButton::clicked, this, [this] {
    if (QSystemTrayIcon::isSystemTrayAvailable())
      hide();
    else
      showMinimized();
  });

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
  QFont bold = open->font();
  bold.setBold(true);
  open->setFont(bold);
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
    FList->SetItems(FWatch.Items());
    UpdateLegend();
  };
  FWatch.Tick();
  UpdateLegend();
  FTimer.setInterval(1000);
  GuardedConnect(&FTimer, &QTimer::timeout, this, [this] {
    const QDateTime now = Services().Clock->Now();
    FDate->setText(QLocale(QLocale::German).toString(now.date(), QStringLiteral("dddd, dd. MMMM yyyy")) +
                   QStringLiteral("  (%1. KW)").arg(now.date().weekNumber()) + QStringLiteral("  ") +
                   now.toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(" Uhr"));
    FWatch.Tick();
  });
  FTimer.start();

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
  const int n = FList->count();
  if (n == 0)
    return QStringLiteral("Es liegen heute keine Termine vor");
  if (n == 1)
    return QStringLiteral("Es liegt heute 1 unerledigter Termin vor");
  return QStringLiteral("Es liegen heute %1 unerledigte Termine vor").arg(n);
}

void TFormChimewell::UpdateLegend()
{
  FLegend->setText(Legend());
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
  FTray->setIcon(BellIcon(FSettings.MonitorActive));
  FTray->setToolTip(FSettings.MonitorActive ? QStringLiteral("Chimewell ist aktiviert")
                                            : QStringLiteral("Chimewell ist deaktiviert"));
  setWindowIcon(BellIcon(true));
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
  FTimer.start();
}

void TFormChimewell::ShowMain()
{
  show();
  raise();
  activateWindow();
}

void TFormChimewell::DeleteSelected()
{
  QListWidgetItem* row = FList->currentItem();
  if (!row || IsMainProgramActive())
    return;
  FTimer.stop();
  Guard([&] {
    Services().Sound->Play(QStringLiteral("WAVE_WARNING"));
    if (Services().Messages->MessageDlg(QStringLiteral("Soll dieser Termin wirklich entfernt werden?"),
                                        TMsgDlgType::mtConfirmation, MB::YESNO) == ID::YES) {
      // The row's ID, not the buffer: a record gone meanwhile only refreshes the list.
      DeleteTerm(row->text().left(6));
      FWatch.Invalidate();
      FWatch.Tick();
    }
  });
  FTimer.start();
}

void TFormChimewell::ShowSettingsDialog()
{
  QDialog dlg(this);
  dlg.setObjectName(QStringLiteral("TFormConfig"));
  dlg.setWindowTitle(QStringLiteral("Einstellungen"));
  auto* v = new QVBoxLayout(&dlg);
  auto* g1 = new QGroupBox(QStringLiteral("Autostart"), &dlg);
  auto* autostart = new QCheckBox(QStringLiteral("Automatisch mit Windows starten"), g1);
  (new QVBoxLayout(g1))->addWidget(autostart);
  auto* g2 = new QGroupBox(QStringLiteral("Überwachung"), &dlg);
  auto* activate = new QCheckBox(QStringLiteral("Überwachen der Termine aktivieren"), g2);
  auto* sound = new QCheckBox(QStringLiteral("Alarmton bei Benachrichtigung"), g2);
  auto* animate = new QCheckBox(QStringLiteral("Alarmfenster mit Einblendeffekt"), g2);
  auto* l2 = new QVBoxLayout(g2);
  l2->addWidget(activate);
  l2->addWidget(sound);
  l2->addWidget(animate);
  v->addWidget(g1);
  v->addWidget(g2);
  auto* buttons = new QDialogButtonBox(&dlg);
  buttons->addButton(QStringLiteral("Speichern"), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
  v->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  autostart->setChecked(AutostartOn);
  activate->setChecked(FSettings.MonitorActive);
  sound->setChecked(FSettings.AlarmSoundOn);
  animate->setChecked(FSettings.AlarmAnimated);
  if (Services().Dialogs->RunModal(dlg) == MR::OK) {
    AutostartOn = autostart->isChecked();
    FSettings.MonitorActive = activate->isChecked();
    FWatch.MonitorActive = FSettings.MonitorActive;
    FSettings.AlarmSoundOn = sound->isChecked();
    FSettings.AlarmAnimated = animate->isChecked();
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
    if (e->key() == Qt::Key_Delete)
      DeleteSelected();
    else if (e->key() == Qt::Key_Escape)
      hide();
    else
      QWidget::keyPressEvent(e);
  });
}
