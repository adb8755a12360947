#pragma once

// A tool bar of the same look that holds up to four small one-line buttons in two
// columns of two, for groups of minor commands.

#include "VistaBarBase.h"
#include "VistaButtonBase.h"

#include <array>

class TVistaQuadToolButton : public TVistaToolButtonBase {
  Q_OBJECT

public:
  explicit TVistaQuadToolButton(QWidget* parent = nullptr);

  // Caption width without its first '&' + 27 (the symbol area), at least 22.
  int GetButtonWidth() const;
  QSize ButtonSize() const override;

protected:
  void paintEvent(QPaintEvent* e) override;
};

class TVistaQuadToolBar : public TVistaBarBase {
  Q_OBJECT

public:
  static constexpr int MaxButtons = 4;

  explicit TVistaQuadToolBar(QWidget* parent = nullptr);
  ~TVistaQuadToolBar() override;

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
  std::array<TVistaQuadToolButton*, MaxButtons> FToolButton{};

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
