#pragma once

// The strip of page tabs at the top of several dialogs. It makes one tab per line of
// TabItems and only reports the chosen tab (TabIndex, OnChange); the dialog switches its
// pages itself. Every change of the lines or the images makes new tabs, so bindings on
// the old ones are gone and TabIndex is -1 again.

#include "VistaControl.h"
#include "VistaDefs.h"

#include <QImage>
#include <QStringList>

#include <vector>

class TVistaQTab : public TVistaControl {
  Q_OBJECT

public:
  enum class TState { Active, Move, Norm };

  explicit TVistaQTab(QWidget* parent = nullptr);

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& value);
  bool Active() const { return FActive; }
  void SetActive(bool value);
  const QImage& Symbol() const { return FSymbol; }
  void SetSymbol(const QImage& value);
  bool Enter() const { return MouseInside(); }

  // Bold caption width + 20 + symbol width.
  int GetTabWidth() const;
  TState State() const;
  // The resource prefix of the state: "VQTABACTIV_", "VQTABMOVE_", "VQTABNORM_".
  static QString StatePrefix(TState state);
  QRect SymbolRect() const;
  QRect CaptionRect() const;
  QFont CaptionFont() const;
  TColor CaptionColor() const;
  // The tab picture composed from the three pieces of a state, before the key is left out.
  static QImage ComposePieces(TState state, int width);

  QSize sizeHint() const override { return {GetTabWidth(), 24}; }

signals:
  void OnClick();
  // Kept for forms that bind them; the tab never raises them.
  void OnMouseEnter();
  void OnMouseLeave();

protected:
  void Click() override;
  void paintEvent(QPaintEvent* e) override;
  bool TakesFocusOnPress() const override { return false; }

private:
  void ApplySize();

  QString FCaption;
  bool FActive = false;
  QImage FSymbol;
};

class TVistaQTabsControl : public TVistaControl {
  Q_OBJECT

public:
  static constexpr int MaxTabs = 12;
  static constexpr TColor StripColor = 0xFEDBBF;
  static constexpr TColor LineColor = 0x7C5E4B;

  explicit TVistaQTabsControl(QWidget* parent = nullptr);
  ~TVistaQTabsControl() override;

  const QStringList& TabItems() const { return FTabItems; }
  void SetTabItems(const QStringList& lines);
  int TabIndex() const { return FTabIndex; }
  // Fires OnChange whatever the value, also when unchanged or out of range.
  void SetTabIndex(int value);
  bool TopLine() const { return FTopLine; }
  void SetTopLine(bool value);
  bool BottomLine() const { return FBottomLine; }
  void SetBottomLine(bool value);
  const TImageList* Images() const { return FImageList; }
  void SetImages(const TImageList* images);
  int TabsCount() const { return FTabsCount; }

  // Slots 0..TabsCount()-1 hold the current tabs.
  std::vector<TVistaQTab*> FVistaQTab;

  // Where tab i sits (edge to edge from x = 8, top 6).
  QRect TabRect(int i) const;
  int TopLineY() const { return 1; }
  int BottomLineY() const { return 29; }

  QSize sizeHint() const override { return {200, 31}; }

signals:
  void OnChange();
  void OnClick();

protected:
  void Click() override { emit OnClick(); }
  void paintEvent(QPaintEvent* e) override;
  bool TakesFocusOnPress() const override { return false; }

private:
  void TabItemsChange();
  void RebuildTabs();
  void TabClick(TVistaQTab* tab);

  int FTabsCount = 0;
  int FTabIndex = -1;
  QStringList FTabItems;
  bool FTopLine = true;
  bool FBottomLine = true;
  const TImageList* FImageList = nullptr;
};
