/*
 * Builds four pin buttons in a column, numbered 1 to 4 and 21 pixels apart, with pin 1 chosen.
 */
#include "MarlevioPinBox.h"

TPinButton::TPinButton(QWidget* parent) : TPicButton(QSize(17, 17), 1, 4, QStringLiteral("CVPINBOX_PIN%1"), parent)
{
}

TMarlevioPinBox::TMarlevioPinBox(QWidget* parent)
    : TPicButtonBox(QSize(25, 88), Qt::Vertical, 1, 4, QColor(), parent)
{
  for (int i = 0; i < 4; ++i)
    AddPicButton(new TPinButton(this), i + 1, QRect(4, 4 + 21 * i, 17, 17));
  SetItemIndex(1);
}
