#pragma once

// The reminder's main window: hidden most of the time behind its tray icon, it owns the
// one-second poll, the settings, the autostart wish and the list of today's reminders.
// Without a notification area it shows like a normal application window.

#include "ReminderSettings.h"
#include "TermWatchUnit.h"

#include <QDialog>
#include <QMainWindow>
#include <QTimer>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class TMarlevioListbox;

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
  TMarlevioListbox* List() const { return FList; }
  QString Legend() const;

  // Writes the settings file and applies the autostart wish; failures are told, never
  // keep the program from ending.
  void ApplyAlarmSettings();
  void UpdateTrayIcon();
  void UpdateLegend();
  void ShowAlarmWindow(const TTermData& term);
  void RefreshMenuChecks();
  // When set, alarm windows are handed here instead of running modally (screenshots).
  std::function<void(class TFormAlarm&)> OnAlarmShown;

protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  void ShowMain();
  void DeleteSelected();
  void ShowSettingsDialog();
  void Notify(const QString& title, const QString& text);

  TTermWatch FWatch;
  TAlarmSettings FSettings;
  QTimer FTimer;
  QSystemTrayIcon* FTray = nullptr;
  QMenu* FMenu = nullptr;
  QAction* FAutostart = nullptr;
  QAction* FActivate = nullptr;
  QAction* FAlarmton = nullptr;
  QAction* FAnimate = nullptr;
  QLabel* FDate = nullptr;
  QLabel* FLegend = nullptr;
  TMarlevioListbox* FList = nullptr;
  bool FApplied = false;
};
