#pragma once

// Rows of one fixed height for the self-drawn lists of the contacts part (the original
// lists got their height from an empty image list of that size).

#include <QStyledItemDelegate>

class TRowHeightDelegate : public QStyledItemDelegate {
public:
  TRowHeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), FHeight(height) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    return {QStyledItemDelegate::sizeHint(option, index).width(), FHeight};
  }

private:
  int FHeight;
};
