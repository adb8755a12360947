#include "MarlevioCurs.h"

#include "KVT_Utils.h"
#include "VistaDraw.h"

namespace {

int Load(int number, const QString& name, QPoint hotSpot)
{
  // A missing picture leaves the number without a cursor: users then see the arrow.
  if (LoadResPixmap(name).isNull())
    return number;
  RegisterCursor(number, LoadResCursor(name, hotSpot));
  return number;
}

} // namespace

int LinkCursor()
{
  return Load(CursorNo::ControlLink, QStringLiteral("CVCUR_LINK"), {0, 0});
}

int HandCursor()
{
  return Load(CursorNo::ControlHand, QStringLiteral("CVCUR_HAND"), {15, 17});
}
