#pragma once

// Pieces the tool-bar, menu and hot-key tests share: a shown form to put controls on, a
// test picture, and the expected widths measured with the font the controls draw in.

#include "ControlTestHelpers.h"
#include "VistaButtonBase.h"
#include "VistaDraw.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <memory>

namespace ToolBarTest {

// A top-level window of a usual size, shown and active.
struct TForm {
  std::unique_ptr<QWidget> Window = std::make_unique<QWidget>();

  explicit TForm(QSize size = {900, 300})
  {
    Window->resize(size);
    ControlTest::ShowActive(Window.get());
  }
  QWidget* operator->() const { return Window.get(); }
  QWidget* get() const { return Window.get(); }
};

// A square picture: white border (the transparent colour, from its top-left pixel) around
// a solid centre of the given colour.
inline QImage TestSymbol(int size, QColor centre)
{
  QImage img(size, size, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.fillRect(QRect(2, 2, size - 4, size - 4), centre);
  return img;
}

inline int W(const QString& text, bool bold = false)
{
  return TextWidth(ButtonFont(bold), text);
}

// Counts the calls of an event handler and remembers the last sender.
struct TCalls {
  int Count = 0;
  QObject* Sender = nullptr;
  TNotifyEvent Handler()
  {
    return [this](QObject* s) {
      ++Count;
      Sender = s;
    };
  }
};

} // namespace ToolBarTest
