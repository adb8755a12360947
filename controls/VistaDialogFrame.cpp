#include "VistaDialogFrame.h"

#include "Guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QItemDelegate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

namespace {

class TDialogFrameFilter final : public QObject {
public:
  bool eventFilter(QObject* receiver, QEvent* event) override
  {
    if (event->type() != QEvent::Show || !receiver->isWidgetType())
      return false;
    auto* widget = static_cast<QWidget*>(receiver);
    // Qt's own dialogs (file chooser, message box, printer dialog) keep their own ways.
    if (!widget->isWindow() || !qobject_cast<QDialog*>(widget) || widget->metaObject()->className()[0] == 'Q')
      return false;
    Guard([widget] {
      DialogFrame::PrepareKeys(widget);
      DialogFrame::FitComboRows(widget);
    });
    // After the form's own showing has filled and perhaps focused its fields.
    QPointer<QWidget> dialog(widget);
    QTimer::singleShot(0, widget, [dialog] {
      if (dialog && dialog->isVisible())
        Guard([&] {
          DialogFrame::OrderTabs(dialog);
          DialogFrame::FocusFirstInput(dialog);
        });
    });
    return false;
  }
};

bool UsableForFocus(const QWidget* w, const QWidget* dialog)
{
  return w->window() == dialog && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

bool TakesTab(const QWidget* w)
{
  return (w->focusPolicy() & Qt::TabFocus) || (w->focusProxy() && (w->focusProxy()->focusPolicy() & Qt::TabFocus));
}

// Fields whose children are their own parts (a combo's line, an edit's viewport).
bool IsWholeField(const QWidget* w)
{
  return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractScrollArea*>(w);
}

bool HoldsTabStops(const QWidget* container)
{
  for (const QObject* o : container->children()) {
    const auto* w = qobject_cast<const QWidget*>(o);
    if (w && !w->isWindow() && (TakesTab(w) || (!IsWholeField(w) && HoldsTabStops(w))))
      return true;
  }
  return false;
}

QList<QWidget*> DialogFrameColumnOrder(QList<QWidget*> blocks)
{
  // A column is what overlaps horizontally; the columns from the left, each from the top.
  std::stable_sort(blocks.begin(), blocks.end(),
                   [](const QWidget* a, const QWidget* b) { return a->geometry().left() < b->geometry().left(); });
  QList<QList<QWidget*>> columns;
  int columnRight = 0;
  for (QWidget* w : blocks) {
    if (columns.isEmpty() || w->geometry().left() > columnRight) {
      columns.append(QList<QWidget*>());
      columnRight = w->geometry().right();
    }
    columnRight = std::max(columnRight, w->geometry().right());
    columns.last().append(w);
  }
  QList<QWidget*> ordered;
  for (QList<QWidget*>& column : columns) {
    std::stable_sort(column.begin(), column.end(),
                     [](const QWidget* a, const QWidget* b) { return a->geometry().top() < b->geometry().top(); });
    ordered += column;
  }
  return ordered;
}

// The children of container that hold tab stops, in reading order: rows from the top, each
// row from the left. A row is as high as its lowest-reaching single member, so the fields
// beside a tall note form rows of their own. A container marked TabByColumns goes by
// columns instead.
QList<QWidget*> InReadingOrder(QWidget* container)
{
  QList<QWidget*> blocks;
  for (QObject* o : container->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (w && !w->isWindow() && (TakesTab(w) || (!IsWholeField(w) && HoldsTabStops(w))))
      blocks.append(w);
  }
  if (container->property(DialogFrame::TabByColumns).toBool())
    return DialogFrameColumnOrder(blocks);
  std::stable_sort(blocks.begin(), blocks.end(),
                   [](const QWidget* a, const QWidget* b) { return a->geometry().top() < b->geometry().top(); });
  QList<QWidget*> ordered;
  for (qsizetype i = 0; i < blocks.size();) {
    int rowBottom = blocks[i]->geometry().bottom();
    qsizetype end = i + 1;
    while (end < blocks.size() && blocks[end]->geometry().top() < rowBottom - 2) {
      rowBottom = std::min(rowBottom, blocks[end]->geometry().bottom());
      ++end;
    }
    QList<QWidget*> row = blocks.mid(i, end - i);
    std::stable_sort(row.begin(), row.end(),
                     [](const QWidget* a, const QWidget* b) { return a->geometry().left() < b->geometry().left(); });
    ordered += row;
    i = end;
  }
  return ordered;
}

void CollectTabStops(QWidget* container, QList<QWidget*>& stops)
{
  for (QWidget* w : InReadingOrder(container)) {
    if (TakesTab(w))
      stops.append(w);
    if (!IsWholeField(w))
      CollectTabStops(w, stops);
  }
}

// A fixed combo box drops down rows drawn as menu items, one that takes typing a plain
// list whose rows are only as high as the text (11 pixels at Tahoma 8, beside 19-22). This
// one keeps the plain list's drawing and gives its rows the menu item's height.
class TComboRowDelegate final : public QItemDelegate {
public:
  explicit TComboRowDelegate(QComboBox* combo) : QItemDelegate(combo), FCombo(combo) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    QSize size = QItemDelegate::sizeHint(option, index);
    QStyleOptionMenuItem item;
    item.initFrom(FCombo);
    item.menuItemType = QStyleOptionMenuItem::Normal;
    item.text = index.data(Qt::DisplayRole).toString();
    item.font = FCombo->font();
    item.fontMetrics = QFontMetrics(item.font);
    const QSize menu = FCombo->style()->sizeFromContents(QStyle::CT_MenuItem, &item, size, FCombo);
    size.setHeight(std::max(size.height(), menu.height()));
    return size;
  }

private:
  QComboBox* FCombo;
};

} // namespace

namespace DialogFrame {

void Install()
{
  // Owned by the application object, so it goes with it.
  static QPointer<TDialogFrameFilter> filter;
  if (!filter && qApp) {
    filter = new TDialogFrameFilter;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
  }
}

bool IsInputField(const QWidget* w)
{
  if (auto* edit = qobject_cast<const QLineEdit*>(w))
    return !edit->isReadOnly();
  if (auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
    return !spin->isReadOnly();
  if (auto* edit = qobject_cast<const QPlainTextEdit*>(w))
    return !edit->isReadOnly();
  if (auto* edit = qobject_cast<const QTextEdit*>(w))
    return !edit->isReadOnly();
  return qobject_cast<const QComboBox*>(w) != nullptr;
}

void PrepareKeys(QWidget* dialog)
{
  for (QPlainTextEdit* edit : dialog->findChildren<QPlainTextEdit*>())
    if (!edit->property("WantTabs").toBool())
      edit->setTabChangesFocus(true);
  for (QTextEdit* edit : dialog->findChildren<QTextEdit*>())
    if (!edit->property("WantTabs").toBool())
      edit->setTabChangesFocus(true);
}

void OrderTabs(QWidget* dialog)
{
  QList<QWidget*> stops;
  CollectTabStops(dialog, stops);
  for (qsizetype i = 0; i + 1 < stops.size(); ++i)
    QWidget::setTabOrder(stops[i], stops[i + 1]);
}

void FitComboRows(QWidget* dialog)
{
  // Only Qt's own list delegate gives way; a form's own drawing of its rows stays.
  for (QComboBox* combo : dialog->findChildren<QComboBox*>())
    if (combo->isEditable() && combo->itemDelegate() &&
        qstrcmp(combo->itemDelegate()->metaObject()->className(), "QComboBoxDelegate") == 0)
      combo->setItemDelegate(new TComboRowDelegate(combo));
}

void FocusFirstInput(QWidget* dialog)
{
  QWidget* current = dialog->focusWidget();
  if (current && IsInputField(current) && UsableForFocus(current, dialog))
    return;
  for (QWidget* w = dialog->nextInFocusChain(); w && w != dialog; w = w->nextInFocusChain())
    if (IsInputField(w) && UsableForFocus(w, dialog)) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
}

} // namespace DialogFrame
