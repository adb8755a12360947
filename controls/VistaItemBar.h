#pragma once

// The part of the tool bars that turns the lines of Items into buttons. The bar alone
// creates, numbers (Tag) and frees its buttons; a click stores the button's number as
// ItemIndex and fires OnChange. Where the buttons stand is each bar's own layout.

#include "VistaBarBase.h"
#include "VistaButtonBase.h"

#include <algorithm>
#include <array>

template <typename TButton, int MaxCount>
class TVistaItemBar : public TVistaBarBase {
public:
  static constexpr int MaxButtons = MaxCount;

  using TVistaBarBase::TVistaBarBase;

  bool BarAutoSize() const { return FBarAutoSize; }
  void SetBarAutoSize(bool value) { FBarAutoSize = value; }
  const QStringList& Items() const { return FItems; }
  void SetItems(const QStringList& lines)
  {
    FItems = lines;
    RebuildButtons();
  }
  int ItemIndex() const { return FIndex; }
  // Stores the index and fires OnChange, also when it is unchanged.
  void SetItemIndex(int value)
  {
    FIndex = value;
    if (FOnChange)
      FOnChange(this);
  }
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent handler) { FOnChange = std::move(handler); }
  const TImageList* Images() const { return FImageList; }
  void SetImages(const TImageList* images)
  {
    if (images == FImageList)
      return;
    FImageList = images;
    RebuildButtons();
  }
  int Count() const { return FCount; }

  // Slots 0..Count()-1 hold the current buttons, the rest are null.
  std::array<TButton*, MaxButtons> FToolButton{};

protected:
  // Moves and shows the buttons 0..Count()-1; returns the bar width they need.
  virtual int LayoutButtons() = 0;

private:
  // Every change of Items or Images makes new buttons, so forms bind handlers, hot keys
  // and hints only once both are final.
  void RebuildButtons()
  {
    FreeButtonsLater(FToolButton);
    FCount = std::min<int>(FItems.size(), MaxButtons);
    FIndex = -1;
    if (FCount == 0)
      return;
    for (int i = 0; i < FCount; ++i) {
      auto* b = new TButton(this);
      b->SetTag(i);
      b->SetCaption(FItems.at(i));
      b->SetSymbol(ImageOf(FImageList, i));
      b->SetOnClick([this](QObject* sender) {
        if (auto* button = qobject_cast<TVistaCommandButton*>(sender))
          SetItemIndex(button->Tag());
      });
      FToolButton[i] = b;
    }
    const int barWidth = LayoutButtons();
    if (FBarAutoSize)
      resize(barWidth, height());
  }

  bool FBarAutoSize = true;
  int FCount = 0;
  int FIndex = -1;
  QStringList FItems;
  TNotifyEvent FOnChange;
  const TImageList* FImageList = nullptr;
};
