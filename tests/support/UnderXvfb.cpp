/*
 * Drives widgets with synthetic input, saves pictures of the result and puts the real help among
 * fake services. Both picture functions write into ScreenshotDir(), and a failed save marks the
 * test as failed without ending it. TRealHelpOnX sets up the help in its constructor and hides its
 * window before the services go.
 */
#include "UnderXvfb.h"

#include "FakeServices.h"
#include "RealServices.h"
#include "Services.h"
#include "TestMain.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

bool OnRealXServer()
{
  return QGuiApplication::platformName() == QLatin1String("xcb");
}

QString ScreenshotDir()
{
  const QString dir = TestBinaryDir() + QStringLiteral("/screenshots/");
  QDir().mkpath(dir);
  return dir;
}

void SnapWidget(QWidget& widget, const QString& name)
{
  QCoreApplication::processEvents();
  EXPECT_TRUE(widget.grab().save(ScreenshotDir() + name)) << name.toStdString();
}

void SnapScreen(const QString& name, int settleMs)
{
  QTest::qWait(settleMs);
  QCoreApplication::processEvents();
  // Window 0 stands for the whole screen, so other windows show too, unlike in SnapWidget().
  const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
  EXPECT_TRUE(screen.save(ScreenshotDir() + name)) << name.toStdString();
}

void TypeInto(QWidget* field, const QString& text, TFieldEntry entry)
{
  switch (entry) {
  case TFieldEntry::ClickCentre:
    QTest::mouseClick(field, Qt::LeftButton);
    break;
  case TFieldEntry::ClickCorner:
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, 5));
    break;
  case TFieldEntry::Focus:
    field->setFocus();
    break;
  }
  // An "ä" goes out as key 0 with the text "ä", a '\n' as Key_Return with empty text.
  for (const QChar c : text) {
    const bool enter = c == QLatin1Char('\n');
    const int key = enter ? int(Qt::Key_Return) : 0;
    const QString typed = enter ? QString() : QString(c);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, typed);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, typed);
    // sendEvent() delivers before it returns and takes no ownership, so both events can live on
    // the stack.
    QApplication::sendEvent(field, &press);
    QApplication::sendEvent(field, &release);
  }
}

void ClickCentre(QWidget* widget, int settleMs)
{
  QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
  QTest::qWait(settleMs);
}

TRealHelpOnX::TRealHelpOnX(TFakeServices& fake, const QString& folder, const QString& program, THelpPrintRoute print)
{
  SetHelpFolder(folder);
  QCoreApplication::setApplicationName(program);
  TServices bundle = fake.Bundle();
  // Only Help is replaced; the other services stay those of the fake bundle.
  bundle.Help = RealServices().Help;
  FScope = std::make_unique<TScopedServices>(bundle);
  InstallHelpKey();
  // As the program sets it at start, so the help's "Drucken" is there.
  SetHelpPrintRoute(std::move(print));
}

TRealHelpOnX::~TRealHelpOnX()
{
  SetHelpPrintRoute({});
  // FScope is destroyed after this body, so the window is hidden while the bundle is still held.
  if (THelpViewer* viewer = HelpViewerWindow())
    viewer->hide();
  SetHelpFolder(QString());
}
