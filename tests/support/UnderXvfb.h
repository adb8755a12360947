#pragma once

// What the walks on a real X server (xvfb-run, xcb) share: the check that they run on one,
// where their pictures go and the pictures themselves, typing and clicking as a user does,
// and the real help window in place of the fake one.

#include "HelpViewer.h"

#include <QPoint>
#include <QString>

#include <memory>

class QWidget;
class TFakeServices;
class TScopedServices;

// True on a real X server (the xcb platform), where these walks are meant to run.
bool OnRealXServer();

// <build>/screenshots/, made when missing.
QString ScreenshotDir();
// The widget as it is painted now, saved as <build>/screenshots/<name>.
void SnapWidget(QWidget& widget, const QString& name);
// The whole screen after a short pause for the window manager and the painting.
void SnapScreen(const QString& name, int settleMs = 150);

// How a field gets the keyboard before it is typed into.
enum class TFieldEntry {
  ClickCentre, // a click into its middle
  ClickCorner, // a click near its top left corner (the first line of a text box)
  Focus,       // given the focus without a click (a dialog not yet shown on the screen)
};
// Key events with their text, one character after the other ('\n' as Return), because
// QTest::keyClicks stops at umlauts.
void TypeInto(QWidget* field, const QString& text, TFieldEntry entry = TFieldEntry::ClickCentre);
// A left click into the middle of a widget, then a short pause for what it starts.
void ClickCentre(QWidget* widget, int settleMs = 30);

// The real help window on the built help pages of one program, for the scope of this
// object: the fake services with the real help, the F1 key, "Drucken" by the given route.
// At the end the window is hidden and the help folder and print route are taken back.
class TRealHelpOnX {
public:
  TRealHelpOnX(TFakeServices& fake, const QString& folder, const QString& program, THelpPrintRoute print);
  ~TRealHelpOnX();
  TRealHelpOnX(const TRealHelpOnX&) = delete;
  TRealHelpOnX& operator=(const TRealHelpOnX&) = delete;

private:
  std::unique_ptr<TScopedServices> FScope;
};
