#pragma once

// What the caption strips of the library share: a line along each edge that can be
// switched on, a caption, the click signal, and one order of painting (ground, edge
// lines, then the strip's own symbol and text on top), so every strip lays its lines
// over the gradient the same way.

#include "VistaControl.h"
#include "VistaDefs.h"

#include <QString>

class QPainter;

// The four optional edge lines; "Buttom" is the name the stored forms use.
class TEdgeLines {
public:
  bool LeftLine() const { return FLeftLine; }
  void SetLeftLine(bool value) { FLeftLine = value; }
  bool RightLine() const { return FRightLine; }
  void SetRightLine(bool value) { FRightLine = value; }
  bool TopLine() const { return FTopLine; }
  void SetTopLine(bool value) { FTopLine = value; }
  bool ButtomLine() const { return FButtomLine; }
  void SetButtomLine(bool value) { FButtomLine = value; }

  // The lines that are on, one pixel wide, along the inside of rect's edges.
  void DrawEdgeLines(QPainter& p, const QRect& rect, const QColor& color) const;

protected:
  bool FLeftLine = false, FRightLine = false, FTopLine = false, FButtomLine = false;
};

class TVistaCaptionBase : public TVistaControl, public TEdgeLines {
  Q_OBJECT

public:
  // The strips are labels: never a Tab stop, clicks only by mouse.
  TVistaCaptionBase(QWidget* parent, const QString& caption);

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& value);

signals:
  void OnClick();

protected:
  void Click() override { emit OnClick(); }

  // Strips that size themselves to their text re-measure here; the others need nothing.
  virtual void ApplyAutoSize() {}
  virtual void PaintGround(QPainter& p) = 0;
  virtual TColor EdgeLineColor() const { return VistaColors::Frame; }
  virtual void PaintContent(QPainter& p) = 0;

  void paintEvent(QPaintEvent* e) final;

  QString FCaption;
};
