#pragma once

// What the tool buttons and the menu entries of the library share: their own enabled
// flag beside Qt's, hover and pressed state, the latched pressed look, the hot key and
// the click rule (a click counts only while the control is enabled and its parent is
// shown), the caption's hot-key mark, and the two-band pressed and hover looks.

#include "VistaControl.h"
#include "VistaDefs.h"
#include "VistaDialogKeys.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <array>
#include <cstddef>
#include <functional>

class QPainter;

// An event handler as the forms bind it: Sender is the control that raises it.
using TNotifyEvent = std::function<void(QObject* Sender)>;

// Colours of the pressed and hover looks, upper and lower band, start and end.
namespace VistaButtonColors {
constexpr TColor PressedTopStart = 0xAAD5FD;
constexpr TColor PressedTopEnd = 0x60ADFA;
constexpr TColor PressedBottomStart = 0x3798F8;
constexpr TColor PressedBottomEnd = 0x7DCCFA;
constexpr TColor HoverTopStart = 0xD9FCFF;
constexpr TColor HoverTopEnd = 0x93E7FF;
constexpr TColor HoverBottomStart = 0x49D6FF;
constexpr TColor HoverBottomEnd = 0x82E2FF;
constexpr TColor Frame = 0xE3B28D;        // button frame, separators, disabled text
constexpr TColor Text = 0x7C5E4B;         // text of a button that is not hovered
constexpr TColor HoverText = 0x000000;
} // namespace VistaButtonColors

// A caption with its first '&' removed; Mark is the index of the marked character in
// Text, -1 when there is none (no '&', or the '&' was the last character).
struct THotKeyText {
  QString Text;
  int Mark = -1;
};
THotKeyText StripHotKeyMark(const QString& caption);

// Draws text with its top-left at (x, top) and, when mark is a character of it, the
// underline of that character one "X" height below the top.
void DrawHotKeyText(QPainter& p, const QFont& font, int x, int top, const QString& text,
                    int mark, const QColor& color);

// A 1-pixel frame around rect whose four corner pixels are left out.
void DrawCutCornerFrame(QPainter& p, const QRect& rect, const QColor& color);

enum class TButtonLook { Plain, Hover, Pressed };
// The pressed or hover look: the upper and lower bands as vertical gradients, then the
// cut-corner frame. Plain draws nothing.
void PaintButtonLook(QPainter& p, TButtonLook look, const QRect& upper, const QRect& lower,
                     const QRect& frame);

// The symbol into target, stretched, grey when disabled, leaving out the colour of the
// (grey) copy's top-left pixel. An empty symbol draws nothing.
void DrawButtonSymbol(QPainter& p, const QRect& target, const QImage& symbol, bool disabled);

// A filled triangle, fill and outline in color.
void DrawFilledTriangle(QPainter& p, const QPoint& a, const QPoint& b, const QPoint& c,
                        const QColor& color);

// Base of the tool buttons and menu entries. Qt's enabled state stays on; the own
// Enabled flag greys the control and stops its clicks and hot key.
class TVistaCommandButton : public TVistaControl, public IDialogKeyTarget {
  Q_OBJECT

public:
  explicit TVistaCommandButton(QWidget* parent = nullptr);
  ~TVistaCommandButton() override;

  bool Downed() const { return FDowned; }
  void SetDowned(bool value);
  TVBHotKey HotKey() const { return FBHotKey; }
  void SetHotKey(TVBHotKey value) { FBHotKey = value; }
  int Tag() const { return FTag; }
  void SetTag(int value) { FTag = value; }
  QString Hint() const { return toolTip(); }
  void SetHint(const QString& value) { setToolTip(value); }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool value) { FShowHint = value; }
  const TNotifyEvent& OnClick() const { return FOnClick; }
  void SetOnClick(TNotifyEvent handler) { FOnClick = std::move(handler); }

  // The hot key as the window offers it: clicks when the key is this control's hot key
  // and the control is shown; the key stays unhandled for the other controls.
  QWidget* DialogKeyWidget() override { return this; }
  void DialogKey(TDialogKey& key) override;

protected:
  // The click rule: OnClick fires only while enabled and while the parent is shown.
  void Click() override;

  // Which of the three looks the state asks for.
  TButtonLook Look() const;
  // Text colour: disabled, hovered or plain.
  QColor TextColor() const;

  bool event(QEvent* e) override;
  bool TakesFocusOnPress() const override { return false; }

  bool FDowned = false;
  TVBHotKey FBHotKey = TVBHotKey::None;

private:
  int FTag = 0;
  bool FShowHint = true;
  TNotifyEvent FOnClick;
};

// The tool buttons: caption with hot-key mark, drop-down mark and owned symbol.
class TVistaToolButtonBase : public TVistaCommandButton {
  Q_OBJECT

public:
  explicit TVistaToolButtonBase(QWidget* parent = nullptr);

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& value);
  bool PopButton() const { return FPopButton; }
  void SetPopButton(bool value);
  const QImage& Symbol() const { return FSymbol; }
  // Copies the picture (an empty one empties the symbol).
  void SetSymbol(const QImage& value);

  // The size the button gives itself for its caption and drop-down mark.
  virtual QSize ButtonSize() const = 0;

protected:
  // Re-applies the size rule; called whenever caption or drop-down mark change.
  void UpdateButtonSize();
  // The one-line 22-pixel buttons: the look in a band of 8 rows over the rest, the
  // 16-pixel symbol at (3, 3), and the caption from x 23, centred in height.
  void PaintSmallFace(QPainter& p);
  void DrawSmallCaption(QPainter& p, const THotKeyText& caption, const QColor& color);

  QString FCaption;
  bool FPopButton = false;
  QImage FSymbol;
};

// Frees the buttons of a set that is being rebuilt and empties their slots. They go
// later, not at once: the click that started the rebuild may come from one of them.
template <typename TButton, std::size_t N>
void FreeButtonsLater(std::array<TButton*, N>& buttons)
{
  for (auto*& b : buttons) {
    if (b) {
      b->hide();
      b->deleteLater();
    }
    b = nullptr;
  }
}

// The text font of every button, bar and menu of the library: Tahoma 8 pt.
QFont ButtonFont(bool bold = false);
