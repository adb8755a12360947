#pragma once

// The reminder's main window: hidden most of the time behind its tray icon, it owns the
// one-second poll, the settings, the autostart wish and the list of today's reminders,
// from which the user opens the reminder's editor or deletes an appointment. The tray
// icon is there exactly while the window is hidden. Without a notification area the
// window shows like a normal application window, and moves into the tray once one
// appears (an autostart before the panel).

#include "ReminderSettings.h"
#include "TermWatchUnit.h"

#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class TFormAlarm;
class TMarlevioListbox;
class TVistaCheckBox;
class TVistaDatePanel;
class TVistaGradPanel;
class TVistaQuadButton;
class TVistaTitleBar;

// The settings dialog: what the tray menu also toggles, taken over only by "Speichern".
class TFormConfig : public QDialog {
  Q_OBJECT

public:
  explicit TFormConfig(QWidget* parent = nullptr);

  TVistaCheckBox* CheckAutostart = nullptr;
  TVistaCheckBox* CheckActivate = nullptr;
  TVistaCheckBox* CheckAlarmton = nullptr;
  TVistaCheckBox* CheckAnimate = nullptr;
  QLabel* LabelNoSound = nullptr; // shown only without an audio output
  TVistaQuadButton* btnSave = nullptr;
  TVistaQuadButton* btnCancel = nullptr;
};

class TFormChimewell : public QWidget {
  Q_OBJECT

public:
  static constexpr int ClientHeight = 444;
  // The list keeps at least three rows on a very low screen.
  static constexpr int MinimumHeight = 61 + 3 * 36 + 6 + 35;

  explicit TFormChimewell(QWidget* parent = nullptr);
  ~TFormChimewell() override;

  TTermWatch& Watch() { return FWatch; }
  TAlarmSettings& Settings() { return FSettings; }
  bool AutostartOn = false;
  // Where the settings go at the end; a test counts or fails the writes here.
  TAlarmSettingsWriter WriteSettings;
  // Whether the desktop has a notification area now (the offscreen platform has none; a
  // test may answer in its place).
  std::function<bool()> TrayAvailable;
  QMenu* TrayMenu() const { return FMenu; }
  QSystemTrayIcon* Tray() const { return FTray; }
  TMarlevioListbox* List() const { return ListboxTerms; }
  TVistaDatePanel* DatePanel() const { return FDatePanel; }
  TVistaTitleBar* TitleBar() const { return FTitleBar; }
  QString Legend() const;
  // The notice of an unfinished change in the data folder that keeps Chimewell from
  // writing there, shown above the list while it waits; empty when none waits.
  QString WaitingNotice() const;
  // Why the appointment file cannot be read (no access, a disk error, a folder in its
  // place), shown above the list from the failing tick until the file reads again; the
  // legend then says that the appointments cannot be read. Empty while it reads.
  QString ReadFailureNotice() const;
  static inline const QString UnreadableLegend = QStringLiteral("Die Termine können nicht gelesen werden");
  // While another program holds the data folder: the legend, and the notice above the list
  // (in ReadFailureNotice's place) that the list is the last one read.
  static inline const QString HeldLegend = QStringLiteral("Die Termine können gerade nicht gelesen werden");
  static QString HeldNotice();
  // The poll runs (it is stopped while an alarm, the editor or a question is open).
  bool Polling() const { return FTimer.isActive(); }

  // Writes the settings file and applies the autostart wish; failures are told, never
  // keep the program from ending.
  void ApplyAlarmSettings();
  // Makes the autostart entry match AutostartOn now: at "Speichern" of the settings and
  // at the tray menu's toggle, so the wish holds however the program ends. A failure is
  // told, and AutostartOn then says what the entry is.
  void WriteAutostart();
  // The end of the program (close, quit, the session's log-off or shutdown, whichever
  // comes first; they usually all come): the settings applied once. A later end event
  // writes again only when a setting changed in between (a log-off that was cancelled).
  void ApplySettingsAtEnd();
  // The session manager asks before a log-off or shutdown.
  void SessionEnding();

  // The icon in the notification area; shown exactly while the window is hidden.
  bool TrayIconShown() const { return FTrayIconShown; }
  void AddTrayIcon();
  void DeleteTrayIcon();
  // The window minimized: it goes into the tray (without a tray it stays minimized on
  // the task bar, the only way back to it).
  void MinimizeToTray();
  // The program lost the focus: the window hides, then as MinimizeToTray.
  void HideToTray();
  // The window was activated or lost the focus. Losing it to one of Chimewell's own
  // windows (a dialog, the alarm) keeps it; losing it to another program hides it into
  // the tray.
  void FormActivate();
  void FormDeactivate();
  // The notification area came (Chimewell then moves into it as if it had been there at
  // start) or went (the window shows, so the program can still be reached and ended).
  void CheckTrayHost();
  // One tick of the poll as its timer runs it: the watch, the tray host, and the poll
  // armed again in every case, also when something in the tick failed.
  TTermWatch::TTickResult PollTick();
  // The window's place: centred on the screen's free area and never beyond it; a screen
  // too low for the whole window gets a shorter list.
  static QRect WindowPlace(const QSize& wanted, const QRect& available, const QMargins& frame);
  // Lays the controls out for the window's height (the list takes what is left).
  void LayoutControls();
  void UpdateTrayIcon();
  void UpdateLegend();
  void UpdateWaitingNotice();
  void UpdateReadFailure();
  void ShowAlarmWindow(const TTermData& term);
  void RefreshMenuChecks();
  // "Chimewell öffnen" and a click on the tray icon.
  void ShowMain();
  // The selected row in the reminder's editor (double click, Enter).
  void EditSelected();
  // The selected row removed after the question (Delete key); nothing while the
  // organizer runs.
  void DeleteSelected();
  // When set, alarm windows are handed here instead of running modally (screenshots).
  std::function<void(TFormAlarm&)> OnAlarmShown;
  // When set, the desktop's notices (title, text) are handed here instead (tests).
  std::function<void(const QString& title, const QString& text)> OnNotify;

protected:
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  void HideMain();
  void ShowSettingsDialog();
  void Notify(const QString& title, const QString& text);
  // Rebuilds the list from the file at once (after an own write or a record gone).
  void Refresh();
  // Arms the poll for just after the next full second, or after `ms` when given.
  void StartPoll(int ms = -1);
  // The watch's failures are shown after the tick returned, so the poll runs on while
  // the box is open; a failure while one is pending or open is not shown again.
  void ShowErrorLater(const QString& text);
  // Puts the window fully on the screen it is on and shows it.
  void PlaceAndShow();

  TTermWatch FWatch;
  TAlarmSettings FSettings;
  QTimer FTimer;
  QSystemTrayIcon* FTray = nullptr;
  QMenu* FMenu = nullptr;
  QAction* FAutostart = nullptr;
  QAction* FActivate = nullptr;
  QAction* FAlarmton = nullptr;
  QAction* FAnimate = nullptr;
  TVistaDatePanel* FDatePanel = nullptr;
  TVistaTitleBar* FTitleBar = nullptr;
  TMarlevioListbox* ListboxTerms = nullptr;
  QLabel* FWaitingLabel = nullptr;
  QLabel* FReadFailureLabel = nullptr;
  TVistaGradPanel* FButtonBar = nullptr;
  TVistaQuadButton* FSettingsButton = nullptr;
  TVistaQuadButton* FCloseButton = nullptr;
  bool FTrayIconShown = false;
  bool FTrayHost = false; // the notification area was there at the last look
  bool FErrorPending = false;
  int FShownCount = 0; // one more at every showing of the window
  struct TEndState {
    TAlarmSettings Settings;
    bool AutostartOn = false;
    bool operator==(const TEndState&) const = default;
  };
  std::optional<TEndState> FAppliedAtEnd;
};
