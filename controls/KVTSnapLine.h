#pragma once

// A thin clickable bar along one edge of a panel: a click folds the panel (the bar's
// parent) down to the bar's strip, the next click unfolds it to the size it had. The
// arrow points the way the panel will move; the hint says what the next click does.

#include "VistaButtonBase.h"
#include "VistaControl.h"
#include "VistaDefs.h"

#include <QObject>
#include <QWidget>


enum class TSnapLineStyle { slStandard, slWindows7 };

class TSnapLineColors {
public:
  TColor StartColor() const { return FStartColor; }
  void SetStartColor(TColor v) { Set(FStartColor, v); }
  TColor EndColor() const { return FEndColor; }
  void SetEndColor(TColor v) { Set(FEndColor, v); }
  TColor HoverStartColor() const { return FHoverStartColor; }
  void SetHoverStartColor(TColor v) { Set(FHoverStartColor, v); }
  TColor HoverEndColor() const { return FHoverEndColor; }
  void SetHoverEndColor(TColor v) { Set(FHoverEndColor, v); }
  TColor ArrowColor() const { return FArrowColor; }
  void SetArrowColor(TColor v) { Set(FArrowColor, v); }
  TColor ArrowHoverColor() const { return FArrowHoverColor; }
  void SetArrowHoverColor(TColor v) { Set(FArrowHoverColor, v); }
  TColor CaptionBackColor() const { return FCaptionBackColor; }
  void SetCaptionBackColor(TColor v) { Set(FCaptionBackColor, v); }
  TColor LineColor() const { return FLineColor; }
  void SetLineColor(TColor v) { Set(FLineColor, v); }
  TColor FontColor() const { return FFontColor; }
  void SetFontColor(TColor v) { Set(FFontColor, v); }
  TSnapLineStyle Style() const { return FStyle; }
  void SetStyle(TSnapLineStyle v) { FStyle = v; }
  const TNotifyEvent& OnChangeColors() const { return FOnChangeColors; }
  void SetOnChangeColors(TNotifyEvent handler) { FOnChangeColors = std::move(handler); }

  // The nine colours of a style, all at once (one change notification).
  void LoadStyle(TSnapLineStyle style);

private:
  void Set(TColor& field, TColor value);

  TColor FStartColor = 0;
  TColor FEndColor = 0;
  TColor FHoverStartColor = 0;
  TColor FHoverEndColor = 0;
  TColor FArrowColor = 0;
  TColor FArrowHoverColor = 0;
  TColor FCaptionBackColor = 0;
  TColor FLineColor = 0;
  TColor FFontColor = 0;
  TSnapLineStyle FStyle = TSnapLineStyle::slStandard;
  TNotifyEvent FOnChangeColors;
};

class TKVTSnapLine : public TVistaControl {
  Q_OBJECT

public:
  explicit TKVTSnapLine(QWidget* parent = nullptr);
  ~TKVTSnapLine() override;

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& value);
  bool ShowCaption() const { return FShowCaption; }
  void SetShowCaption(bool value);
  TAlign AlignSnap() const { return FAlignSnap; }
  // Top, bottom, left and right are taken; anything else becomes left.
  void SetAlignSnap(TAlign value);
  int SnapSize() const { return FSnapSize; }
  // At least 6.
  void SetSnapSize(int value);
  int EdgeSize() const { return FEdgeSize; }
  void SetEdgeSize(int value) { FEdgeSize = value; }
  bool ShowLeftLine() const { return FShowLeftLine; }
  void SetShowLeftLine(bool value);
  bool ShowRightLine() const { return FShowRightLine; }
  void SetShowRightLine(bool value);
  bool ShowTopLine() const { return FShowTopLine; }
  void SetShowTopLine(bool value);
  bool ShowBottomLine() const { return FShowBottomLine; }
  void SetShowBottomLine(bool value);
  TSnapLineColors& SnapColors() { return FSnapColors; }
  const TSnapLineColors& SnapColors() const { return FSnapColors; }
  TSnapLineStyle SnapStyle() const { return FSnapStyle; }
  // Loads the style's colour set and repaints.
  void SetSnapStyle(TSnapLineStyle value);
  bool HoverEffect() const { return FHoverEffect; }
  void SetHoverEffect(bool value) { FHoverEffect = value; }
  QString SnappedHint() const { return FSnappedHint; }
  void SetSnappedHint(const QString& value);
  QString UnSnappedHint() const { return FUnSnappedHint; }
  void SetUnSnappedHint(const QString& value);
  QString Hint() const { return toolTip(); }
  const TFont& Font() const { return FFont; }
  void SetFont(const TFont& value);
  bool IsSnapped() const { return FIsSnapped; }
  int ParentSize() const { return FParentSize; }
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent handler) { FOnChange = std::move(handler); }
  const TNotifyEvent& OnClick() const { return FOnClick; }
  void SetOnClick(TNotifyEvent handler) { FOnClick = std::move(handler); }

  // Folds or unfolds the parent as a click does.
  void DoClick();

  // The strip, the arrow's corners and the caption area for the current size.
  QRect StripRect() const;
  QRect CaptionRect() const;
  enum class TArrowDirection { Up, Down, Left, Right };
  TArrowDirection ArrowDirection() const;

protected:
  void Click() override { DoClick(); }
  bool TakesFocusOnPress() const override { return false; }
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void changeEvent(QEvent* e) override;

private:
  bool Horizontal() const { return FAlignSnap == TAlign::alTop || FAlignSnap == TAlign::alBottom; }
  int CaptionTextHeight() const;
  // The thickness rule, then the place along the parent's edge.
  void ApplyAlign();
  void SetParentExtent(int extent);
  void WatchParent();

  QString FCaption;
  bool FShowCaption = false;
  TAlign FAlignSnap = TAlign::alLeft;
  int FSnapSize = 8;
  int FEdgeSize = 0;
  int FParentSize = 100;
  bool FHoverEffect = true;
  bool FIsSnapped = false;
  QString FSnappedHint = QStringLiteral("Ausklappen");
  QString FUnSnappedHint = QStringLiteral("Einklappen");
  bool FShowLeftLine = false;
  bool FShowRightLine = false;
  bool FShowTopLine = false;
  bool FShowBottomLine = false;
  TSnapLineColors FSnapColors;
  TSnapLineStyle FSnapStyle = TSnapLineStyle::slStandard;
  TNotifyEvent FOnChange;
  TNotifyEvent FOnClick;
  TFont FFont = MakeFont(QStringLiteral("Arial"), 10, false, 0x000000);
  QWidget* FWatchedParent = nullptr;
  bool FApplying = false;
};
