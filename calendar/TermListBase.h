#pragma once

// What today's list and the appointment list box share on top of the library's drawn list
// (VistaDrawnList.h): item strings with a fixed row height, white, Tahoma 8, a soft
// lowered edge, a row ground with the appointment's state strip, and sorting by start.

#include "TermItemUnit.h"
#include "VistaDrawnList.h"

class TTermListBase : public TVistaDrawnList {
  Q_OBJECT

public:
  TTermListBase(int itemHeight, QWidget* parent);

protected:
  // Ascending by the date and start time the items carry; equal times keep their order.
  void SortByStart();
  // A row before its symbols and texts: the background, then at the left the strip of the
  // item's state (stripRect gives its box). The item is read with its number of fields.
  TTermItem PaintItemGround(QPainter& p, const QRect& rect, int index, const QString& text, bool selected,
                            int fields, QRect (*stripRect)(const QRect&, TTermState)) const;
};
