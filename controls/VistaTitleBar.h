#pragma once

// The two-line heading above lists and panes: a symbol, a bold title and a legend line
// beneath it, on a split two-tone gradient.

#include "VistaControl.h"
#include "VistaDefs.h"

#include <QImage>

class TVistaTitleBar : public TVistaControl {
  Q_OBJECT

public:
  enum class TStyle { sBLUE, sYELLOW };
  struct TStyleColors {
    TColor UpperTop, UpperBottom, LowerTop, LowerBottom;
  };
  static constexpr TColor TextColor = 0x512C13;
  static constexpr TColor LineColor = 0x7C5E4B;

  explicit TVistaTitleBar(QWidget* parent = nullptr);

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& value);
  QString Legende() const { return FLegende; }
  void SetLegende(const QString& value);
  const QImage& Symbol() const { return FSymbol; }
  void SetSymbol(const QImage& value);
  TStyle Style() const { return FStyle; }
  void SetStyle(TStyle value);
  bool LeftLine() const { return FLeftLine; }
  void SetLeftLine(bool value) { FLeftLine = value; }
  bool RightLine() const { return FRightLine; }
  void SetRightLine(bool value) { FRightLine = value; }
  bool TopLine() const { return FTopLine; }
  void SetTopLine(bool value) { FTopLine = value; }
  bool ButtomLine() const { return FButtomLine; }
  void SetButtomLine(bool value) { FButtomLine = value; }

  static TStyleColors StyleColors(TStyle style);
  QRect UpperRect() const { return QRect(0, 0, width(), height() / 2); }
  QRect LowerRect() const { return QRect(0, height() / 2, width(), height() - height() / 2); }
  QRect SymbolRect() const;
  int TextLeft() const { return FSymbol.isNull() ? 8 : FSymbol.width() + 8; }
  QRect CaptionRect() const;
  QRect LegendeRect() const;

  QSize sizeHint() const override { return {100, 38}; }

signals:
  void OnClick();

protected:
  void Click() override { emit OnClick(); }
  void paintEvent(QPaintEvent* e) override;

private:
  QString FCaption = QStringLiteral("VistaTitleBar");
  QString FLegende = QStringLiteral("Legende");
  QImage FSymbol;
  TStyle FStyle = TStyle::sBLUE;
  bool FLeftLine = false, FRightLine = false, FTopLine = false, FButtomLine = false;
};
