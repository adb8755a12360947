#pragma once

// The reminder's main window: hidden most of the time behind its tray icon, it owns the
// one-second poll, the settings, the autostart wish and the list of today's reminders,
// from which the user opens the reminder's editor or deletes an appointment. Without a
// notification area it shows like a normal application window.

#include "ReminderSettings.h"
#include "TermWatchUnit.h"

#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <functional>

class QAction;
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
  TVistaQuadButton* btnSave = nullptr;
  TVistaQuadButton* btnCancel = nullptr;
};

class TFormChimewell : public QWidget {
  Q_OBJECT

public:
  explicit TFormChimewell(QWidget* parent = nullptr);
  ~TFormChimewell() override;

  TTermWatch& Watch() { return FWatch; }
  TAlarmSettings& Settings() { return FSettings; }
  bool AutostartOn = false;
  QMenu* TrayMenu() const { return FMenu; }
  QSystemTrayIcon* Tray() const { return FTray; }
  TMarlevioListbox* List() const { return ListboxTerms; }
  TVistaDatePanel* DatePanel() const { return FDatePanel; }
  TVistaTitleBar* TitleBar() const { return FTitleBar; }
  QString Legend() const;
  // The poll runs (it is stopped while an alarm, the editor or a question is open).
  bool Polling() const { return FTimer.isActive(); }

  // Writes the settings file and applies the autostart wish; failures are told, never
  // keep the program from ending.
  void ApplyAlarmSettings();
  void UpdateTrayIcon();
  void UpdateLegend();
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

protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  void HideMain();
  void ShowSettingsDialog();
  void Notify(const QString& title, const QString& text);
  // Rebuilds the list from the file at once (after an own write or a record gone).
  void Refresh();
  void StartPoll();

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
  TVistaGradPanel* FButtonBar = nullptr;
};
