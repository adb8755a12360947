#pragma once

// The drop-down image menu a form opens under one of its tool buttons: a caption band,
// then one entry per line of Items with a symbol, a bold caption and a legend in regular
// type. The form places it and shows it; it hides itself when an entry is chosen, when a
// mouse button goes down anywhere outside it and on any key that is not a system key.
// While shown it watches the application's events through a filter of its own.

#include "VistaBarBase.h"
#include "VistaButtonBase.h"
#include "VistaControl.h"

#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <array>

// An item line: the first character is the separator flag ("-"), never shown; the rest
// up to the first "#" is the caption, the text after it the legend.
struct TPopMenuLine {
  bool UnderLine = false;
  QString Caption;
  QString Legende;
};
TPopMenuLine ParsePopMenuLine(const QString& line, bool withLegend);

// What the entries of both image menus share: caption, symbol, separator and the width
// the menu gives them.
class TVistaPopEntryBase : public TVistaCommandButton {
  Q_OBJECT

public:
  TVistaPopEntryBase(QWidget* parent, int height);

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& value);
  const QImage& Symbol() const { return FSymbol; }
  void SetSymbol(const QImage& value);
  bool UnderLine() const { return FUnderLine; }
  void SetUnderLine(bool value);
  int ButtonWidth() const { return FButtonWidth; }
  void SetButtonWidth(int value);

protected:
  // The look by state; when plain, the separator from sepLeft to the right edge.
  void PaintBackground(QPainter& p, int split, int sepLeft);

  QString FCaption;
  QImage FSymbol;
  bool FUnderLine = false;
  int FButtonWidth = 100;

private:
  int FHeight;
};

class TVistaPopButton : public TVistaPopEntryBase {
  Q_OBJECT

public:
  explicit TVistaPopButton(QWidget* parent = nullptr);

  QString Legende() const { return FLegende; }
  void SetLegende(const QString& value);

protected:
  void paintEvent(QPaintEvent* e) override;

private:
  QString FLegende;
};

// What both image menus share: Items, ItemIndex and OnChange, Images, the caption, the
// menu's own click and the self-hiding while shown.
class TVistaPopMenuBase : public TGuarded<QWidget> {
  Q_OBJECT

public:
  static constexpr int MaxEntries = 20;

  explicit TVistaPopMenuBase(QWidget* parent = nullptr);
  ~TVistaPopMenuBase() override;

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& value);
  const QStringList& Items() const { return FItems; }
  void SetItems(const QStringList& lines);
  int ItemIndex() const { return FIndex; }
  // Stores the index and fires OnChange, also when it is unchanged; no repaint.
  void SetItemIndex(int value);
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent handler) { FOnChange = std::move(handler); }
  const TNotifyEvent& OnClick() const { return FOnClick; }
  void SetOnClick(TNotifyEvent handler) { FOnClick = std::move(handler); }
  const TImageList* Images() const { return FImageList; }
  void SetImages(const TImageList* images);
  int Count() const { return FCount; }
  bool IsPointerOver() const { return FEnter; }

protected:
  virtual void RebuildButtons() = 0;

  // Frees the current entries and counts the lines of the new set.
  template <typename TEntry>
  void ClearEntries(std::array<TEntry*, MaxEntries>& entries)
  {
    FreeButtonsLater(entries);
    FCount = std::min<int>(FItems.size(), MaxEntries);
    FIndex = -1;
  }
  // Gives entry i of the new set its place, line, width and picture; a click chooses it.
  void SetUpEntry(TVistaPopEntryBase* entry, int i, int top, const TPopMenuLine& line,
                  int width);
  // Stores the chosen entry's index (OnChange), then hides; false when OnChange freed
  // the menu, so the caller must not touch it any more.
  bool ChooseEntry(QObject* sender);
  virtual void EntryClicked(QObject* sender) { ChooseEntry(sender); }

  // Whether a mouse press at this global position lands on the menu or its entries.
  bool ContainsGlobal(const QPointF& global) const;

  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

  QString FCaption;
  bool FEnter = false;
  int FCount = 0;
  int FIndex = -1;
  QStringList FItems;
  TNotifyEvent FOnChange;
  const TImageList* FImageList = nullptr;

private:
  void SetHook(bool on);

  TNotifyEvent FOnClick;
  bool FHooked = false;
  bool FSurfacePressed = false;
};

class TVistaPopMenu : public TVistaPopMenuBase {
  Q_OBJECT

public:
  explicit TVistaPopMenu(QWidget* parent = nullptr);

  // Slots 0..Count()-1 hold the current entries, the rest are null.
  std::array<TVistaPopButton*, MaxEntries> FPopButton{};

protected:
  void RebuildButtons() override;
  void paintEvent(QPaintEvent* e) override;
};
