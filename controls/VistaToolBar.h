#pragma once

// The command group of the main window: a row of large picture buttons made from the
// lines of Items, the group caption under them. The bar alone creates, numbers (Tag) and
// frees its buttons; a form binds handlers, hot keys and hints on FToolButton after Items
// and Images are final, because every change of them makes new buttons.

#include "VistaBarBase.h"
#include "VistaButtonBase.h"

#include <array>

class TVistaToolButton : public TVistaToolButtonBase {
  Q_OBJECT

public:
  explicit TVistaToolButton(QWidget* parent = nullptr);

  // Longer caption line + 8 pixels, at least 46. The line with more characters counts.
  int GetButtonWidth() const;
  QSize ButtonSize() const override;

  // Where the symbol goes for a picture of the given size.
  QRect SymbolRect(const QSize& picture) const;

protected:
  // The drop-down mark's three corners for a button of width w.
  virtual std::array<QPoint, 3> ArrowPoints(int w) const;
  void paintEvent(QPaintEvent* e) override;
};

// The width rule of the large buttons, for a caption as stored (with '&' and '#').
int ToolButtonWidth(const QString& caption);

class TVistaToolBar : public TVistaBarBase {
  Q_OBJECT

public:
  static constexpr int MaxButtons = 20;

  explicit TVistaToolBar(QWidget* parent = nullptr);
  ~TVistaToolBar() override;

  bool BarAutoSize() const { return FBarAutoSize; }
  void SetBarAutoSize(bool value) { FBarAutoSize = value; }
  const QStringList& Items() const { return FItems; }
  void SetItems(const QStringList& lines);
  int ItemIndex() const { return FIndex; }
  // Stores the index and fires OnChange, also when it is unchanged.
  void SetItemIndex(int value);
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent handler) { FOnChange = std::move(handler); }
  const TImageList* Images() const { return FImageList; }
  void SetImages(const TImageList* images);
  int Count() const { return FCount; }

  // Slots 0..Count()-1 hold the current buttons, the rest are null.
  std::array<TVistaToolButton*, MaxButtons> FToolButton{};

private:
  void RebuildButtons();
  void ButtonClick(QObject* sender);

  bool FBarAutoSize = true;
  int FCount = 0;
  int FIndex = -1;
  QStringList FItems;
  TNotifyEvent FOnChange;
  const TImageList* FImageList = nullptr;
};
