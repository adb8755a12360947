#pragma once

// The band across the top of the main window: a row of picture tabs made from the lines
// of TabItems, a light box under them that holds the tool bars of the selected tab, and
// a live text with today's date, calendar week and clock at the top right.

#include "VistaButtonBase.h"
#include "VistaControl.h"
#include "VistaDefs.h"

#include <QDate>
#include <QStringList>
#include <QTime>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>

class TVistaMenuTab : public TVistaControl {
  Q_OBJECT

public:
  explicit TVistaMenuTab(QWidget* parent = nullptr);

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& value);
  bool Active() const { return FActive; }
  void SetActive(bool value);
  int Tag() const { return FTag; }
  void SetTag(int value) { FTag = value; }
  const TNotifyEvent& OnClick() const { return FOnClick; }
  void SetOnClick(TNotifyEvent handler) { FOnClick = std::move(handler); }

  // Caption width in bold type + 14: the pitch of the tabs.
  int GetTabWidth() const;
  // The tab's own size: caption width in regular type + 24, height 24.
  QSize TabSize() const;

protected:
  // Only a tab that is not selected fires its click.
  void Click() override;
  bool TakesFocusOnPress() const override { return false; }
  void paintEvent(QPaintEvent* e) override;

private:
  QString FCaption;
  bool FActive = false;
  int FTag = 0;
  TNotifyEvent FOnClick;
};

class TVistaMenu : public TGuarded<QWidget> {
  Q_OBJECT

public:
  static constexpr int MaxTabs = 10;

  explicit TVistaMenu(QWidget* parent = nullptr);
  ~TVistaMenu() override;

  const QStringList& TabItems() const { return FTabItems; }
  // Takes the lines and makes the tabs anew: none is active, TabIndex -1, no OnChange.
  void SetTabItems(const QStringList& lines);
  int TabIndex() const { return FTabIndex; }
  // Activates that tab (none when out of range) and fires OnChange, also when unchanged.
  void SetTabIndex(int value);
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent handler) { FOnChange = std::move(handler); }
  // After every change of the bar's size (the main window places its right-hand bars here).
  const TNotifyEvent& OnResize() const { return FOnResize; }
  void SetOnResize(TNotifyEvent handler) { FOnResize = std::move(handler); }
  bool TopLine() const { return FTopLine; }
  void SetTopLine(bool value) { FTopLine = value; }
  bool ButtomLine() const { return FBottomLine; }
  void SetButtomLine(bool value) { FBottomLine = value; }
  bool ShowDate() const { return FShowDate; }
  void SetShowDate(bool value);
  bool ShowTime() const { return FShowTime; }
  void SetShowTime(bool value);
  bool ShowKW() const { return FShowKW; }
  void SetShowKW(bool value);
  int TabsCount() const { return FTabsCount; }
  bool TimerRunning() const { return FTimer.isActive(); }

  // The live text for a moment: date part, week part and time part as switched on.
  QString DateTimeText(const QDateTime& now) const;
  // Where that text stands on a bar of this width.
  QRect DateTimeRect(const QString& text) const;
  // The area a redraw of the live text covers: the fixed strip at the right, and the
  // whole text drawn before, so a shorter new text leaves nothing of the old one behind.
  QRect DateTimeClearRect() const;

  // The one-second tick: redraws the live text when time or date moved on.
  void TimerTick();

  // Ctrl+Tab and Ctrl+Page Down select the next tab, Ctrl+Shift+Tab and Ctrl+Page Up the
  // one before (round the row), as a click on it would; true when the key was one of them.
  // The bar takes them wherever the focus stands in its window.
  bool TabKey(int key, Qt::KeyboardModifiers modifiers);

  // Slots 0..TabsCount()-1 hold the current tabs, the rest are null.
  std::array<TVistaMenuTab*, MaxTabs> FVistaTab{};

protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  void RebuildTabs();
  void TabClick(QObject* sender);
  void UpdateTimer();
  void DrawDateTime();

  int FTabsCount = 0;
  int FTabIndex = -1;
  QStringList FTabItems;
  TNotifyEvent FOnChange;
  TNotifyEvent FOnResize;
  bool FTopLine = false;
  bool FBottomLine = true;
  bool FShowDate = false;
  bool FShowTime = false;
  bool FShowKW = false;
  QTime FOldTime;
  QDate FOldDate;
  std::unique_ptr<QObject> FTabKeys;
  QTimer FTimer;
  QString FLiveText;    // the text the last paint drew
  QRect FLiveTextRect;  // and where it stood
};
