#pragma once

// The pin board of the tasks tab: yellow note cards held by one of four pins, one card
// per line of PinItems ("<pin>#<left>#<top>#<text>"), at most 25. A card is dragged with
// the left button; where it is dropped is written back into its line. Card places are
// coordinates of the board's content, so they do not move when the board is scrolled.

#include "PinRules.h"

#include <QImage>
#include <QScrollArea>
#include <QStringList>

#include <functional>
#include <vector>

class TMarlevioPinBoard;

class TPinItem : public QWidget {
  Q_OBJECT

public:
  explicit TPinItem(TMarlevioPinBoard* board, QWidget* parent);

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& value);
  bool Selected() const { return FSelected; }
  void SetSelected(bool value);
  bool Hovered() const { return FHovered; }
  int Tag = 0;
  // The height the card needs for its text at its width (as painting measures it).
  int GetPinItemHeight() const;
  // One line of the cards' text (the font as painting uses it), for where a new note may go.
  static int TextLineHeight();
  // The card as painted: the corner cut away (transparent).
  QImage RenderCard() const;

  std::function<void(TPinItem*)> OnSelected;
  std::function<void(TPinItem*)> OnClick;
  std::function<void(TPinItem*)> OnDblClick;
  std::function<void(TPinItem*, Qt::MouseButton)> OnMouseDown;
  std::function<void(TPinItem*, Qt::MouseButton)> OnMouseUp;

protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
  friend class TMarlevioPinBoard;
  // A card taken for another line at a rebuild: no selection, no drag held over.
  void Reset();

  TMarlevioPinBoard* FBoard;
  QString FCaption;
  bool FSelected = false;
  bool FHovered = false;
  bool FDragging = false;
  QPoint FPress;
  // The card as last painted and what it showed: a repaint of an unchanged card (scrolling,
  // a neighbour moved over it) copies it instead of drawing gradient, pictures and text.
  struct TPaintedCard {
    QImage Picture;
    QString Caption;
    int Tag = -1;
    bool Hovered = false, Selected = false;
  };
  mutable TPaintedCard FPainted;
};

class TMarlevioPinBoard : public QScrollArea {
  Q_OBJECT

public:
  explicit TMarlevioPinBoard(QWidget* parent = nullptr);
  ~TMarlevioPinBoard() override;

  const QStringList& PinItems() const { return FPinItems; }
  // Every change of the lines rebuilds the cards (and sets PinItemIndex to -1).
  void SetPinItems(const QStringList& lines);
  void AddPinItem(const QString& line);
  void ReplacePinItem(int index, const QString& line);
  void DeletePinItem(int index);
  void ClearPinItems();

  // Empties the board, then loads the file when it exists; a file that cannot be read
  // throws and leaves the board as it was.
  void ReadPinBoardFile(const QString& aFileName);
  // Atomically, under the data folder's lock.
  void SavePinBoardFile(const QString& aFileName) const;

  int PinItemIndex = -1;
  static constexpr int MaxCount = PinsMaxCount;
  int CardCount() const { return int(FCards.size()); }
  // The card of line index i, or null (no card for a blank line or beyond 25).
  TPinItem* Card(int lineIndex) const;
  QWidget* Content() const { return FContent; }
  // The width cards are kept inside when they are dropped.
  int BoardWidth() const;

  std::function<void()> OnDragChange;
  std::function<void()> ItemClick;
  std::function<void()> ItemDblClick;
  std::function<void()> AfterCreateItems;
  std::function<void(Qt::MouseButton)> ItemMouseDown;
  std::function<void(Qt::MouseButton)> ItemMouseUp;
  // A release on the board's free area, in board (viewport) coordinates.
  std::function<void(Qt::MouseButton, const QPoint&)> OnBoardMouseUp;

  // Called by the cards.
  void CardSelected(TPinItem* card);
  void CardMouseDown(TPinItem* card, Qt::MouseButton button);
  void CardMouseUp(TPinItem* card, Qt::MouseButton button);
  void CardClick(TPinItem* card);
  void CardDblClick(TPinItem* card);

protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  void RebuildPinCards();
  void RewritePinLine(TPinItem* card);
  void FitContent();

  QStringList FPinItems;
  // The cards shown, in line order; a rebuild takes them again for the new lines and
  // creates or frees only the difference.
  std::vector<TPinItem*> FCards;
  QWidget* FContent = nullptr;
  QPoint FDownPlace{-1, -1};
  bool FRewriting = false;
  bool FStackChanged = false;
};
