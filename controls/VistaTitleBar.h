/*
 * Declares the heading's own state (legend, symbol and style) on top of the caption it inherits.
 * The rectangles are computed on each call from the widget size, the texts and the symbol, so no
 * stored geometry can go stale.
 */
#pragma once

// The two-line heading above lists and panes: a symbol, a bold title and a legend line
// beneath it, on a split two-tone gradient.

#include "VistaCaptionBase.h"

#include <QImage>

class TVistaTitleBar : public TVistaCaptionBase {
  Q_OBJECT

public:
  enum class TStyle { sBLUE, sYELLOW };
  struct TStyleColors {
    TColor UpperTop, UpperBottom, LowerTop, LowerBottom;
  };
  static constexpr TColor TextColor = 0x512C13;
  static constexpr TColor LineColor = VistaColors::Frame;

  explicit TVistaTitleBar(QWidget* parent = nullptr);

  QString Legende() const { return FLegende; }
  void SetLegende(const QString& value);
  const QImage& Symbol() const { return FSymbol; }
  void SetSymbol(const QImage& value);
  TStyle Style() const { return FStyle; }
  void SetStyle(TStyle value);

  static TStyleColors StyleColors(TStyle style);
  QRect UpperRect() const { return QRect(0, 0, width(), height() / 2); }
  // Takes the extra row of an odd height: 39 splits into 19 and 20.
  QRect LowerRect() const { return QRect(0, height() / 2, width(), height() - height() / 2); }
  QRect SymbolRect() const;
  // The symbol starts at x = 4, so a 32-pixel one ends at 36 and the text follows at 40.
  int TextLeft() const { return FSymbol.isNull() ? 8 : FSymbol.width() + 8; }
  QRect CaptionRect() const;
  QRect LegendeRect() const;

  QSize sizeHint() const override { return {100, 38}; }

protected:
  void PaintGround(QPainter& p) override;
  void PaintContent(QPainter& p) override;

private:
  QString FLegende = QStringLiteral("Legende");
  QImage FSymbol;
  TStyle FStyle = TStyle::sBLUE;
};
