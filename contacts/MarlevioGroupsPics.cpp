/*
 * Fills the picker with its 21 buttons, numbered 0 to 20 and placed by PicRect, and starts with
 * picture 1 chosen.
 */
#include "MarlevioGroupsPics.h"

TGroupPic::TGroupPic(QWidget* parent) : TPicButton(QSize(20, 20), 0, 20, QStringLiteral("GRPPIC_%1"), parent)
{
}

TMarlevioGroupPics::TMarlevioGroupPics(QWidget* parent)
    : TPicButtonBox(QSize(172, 76), Qt::Horizontal, 0, 20, QColor(0xEBE9E2), parent)
{
  for (int i = 0; i < 21; ++i)
    AddPicButton(new TGroupPic(this), i, PicRect(i));
  SetPicIndex(1);
}
