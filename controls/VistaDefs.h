#pragma once

// Types shared by every control of the library. Colours arrive as the platform's colour
// numbers ($00BBGGRR, blue in the high byte); fonts carry their colour as the original
// font objects did, so a control can take over a form's font in one assignment.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QString>

#include <cstdint>
#include <utility>

using TColor = std::uint32_t;

// $00BBGGRR -> QColor. The one place the byte order is turned round.
constexpr QColor TColorToQColor(TColor c)
{
  return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// QColor -> $00BBGGRR, for tests and for values that are stored as colour numbers.
inline TColor QColorToTColor(const QColor& c)
{
  return TColor(c.red()) | (TColor(c.green()) << 8) | (TColor(c.blue()) << 16);
}

// Hot key of the library's buttons; the order is part of stored forms and must not change.
enum class TVBHotKey {
  None,
  Alt_F1, Alt_F2, Alt_F3, Alt_F4, Alt_F5, Alt_F6, Alt_F7, Alt_F8, Alt_F9, Alt_F10,
  Alt_A, Alt_B, Alt_C, Alt_D, Alt_E, Alt_F, Alt_G, Alt_H, Alt_I, Alt_J, Alt_K, Alt_L, Alt_M,
  Alt_N, Alt_O, Alt_P, Alt_Q, Alt_R, Alt_S, Alt_T, Alt_U, Alt_V, Alt_W, Alt_X, Alt_Y, Alt_Z,
};
constexpr int VBHotKeyCount = 37;

// The Qt key of a hot key (function keys F1..F10, letters A..Z); 0 for None.
constexpr int VBHotKeyToQtKey(TVBHotKey hotKey)
{
  const int n = int(hotKey);
  if (n >= int(TVBHotKey::Alt_F1) && n <= int(TVBHotKey::Alt_F10))
    return Qt::Key_F1 + (n - int(TVBHotKey::Alt_F1));
  if (n >= int(TVBHotKey::Alt_A) && n <= int(TVBHotKey::Alt_Z))
    return Qt::Key_A + (n - int(TVBHotKey::Alt_A));
  return 0;
}

enum class TGradStyle {
  gsBLUE, gsYELLOW, gsGREEN, gsRED, gsGRAY, gsSILVER, gsSAPHIR, gsDARKBLUE, gsORANGE,
  gsDARKGREEN, gsDARKGRAY, gsDEFAULT,
};

// goLeftToRigth keeps the spelling that stored forms use.
enum class TGradOrientation { goLeftToRigth, goRightToLeft, goTopToBottom, goBottomToTop };

// The pictures a container hands to its items by index; referenced, never owned.
using TImageList = QList<QImage>;

// How a control sits in its parent; only the self-sizing controls look at it (a control
// aligned to the top or bottom keeps its width, one aligned left or right its height).
enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Horizontal alignment of a caption.
enum class TOrientation { oLeft, oCenter, oRight };

// A font as the forms describe it: family, point size, style and colour together.
struct TFont {
  QString Name = QStringLiteral("Tahoma");
  int Size = 8; // points
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  TColor Color = 0x000000;

  // The QFont to draw with: the family mapped to the fonts we ship, pixel size pt*96/72.
  QFont ToQFont() const;
  QColor QtColor() const { return TColorToQColor(Color); }

  friend bool operator==(const TFont&, const TFont&) = default;
};

inline TFont MakeFont(const QString& name, int size, bool bold, TColor color)
{
  TFont f;
  f.Name = name;
  f.Size = size;
  f.Bold = bold;
  f.Color = color;
  return f;
}

// Stores value in field and says whether that changed it: the setters repaint only then.
template <typename T>
bool AssignChanged(T& field, const T& value)
{
  if (field == value)
    return false;
  field = value;
  return true;
}

// The selection of the self-drawn lists, top to bottom: orange while the list has the
// focus, pale yellow without it.
namespace VistaSelectionColors {
constexpr TColor FocusedFrom = 0x8FD9FF;   // #FFD98F
constexpr TColor FocusedTo = 0x70C1FF;     // #FFC170
constexpr TColor UnfocusedFrom = 0xB9E2F0; // #F0E2B9
constexpr TColor UnfocusedTo = 0x93D8F3;   // #F3D893
} // namespace VistaSelectionColors

constexpr std::pair<TColor, TColor> SelectionGradient(bool focused)
{
  using namespace VistaSelectionColors;
  return focused ? std::pair{FocusedFrom, FocusedTo} : std::pair{UnfocusedFrom, UnfocusedTo};
}

// Shared colours of the library's look.
namespace VistaColors {
constexpr TColor Frame = 0x7C5E4B;          // frame and line colour
constexpr TColor DialogBack = 0xE2E9EB;     // dialog background
constexpr TColor ButtonText = 0x512C13;     // push-button text
} // namespace VistaColors
