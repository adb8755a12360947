#pragma once

// The compact pop-up image menu: one-line entries 21 pixels high with a symbol, an
// optional centred caption band, and OnItemClick fired last after an entry was chosen.
// Showing, hiding and the entries' rules are those of the drop-down image menu.

#include "VistaPopMenu.h"

class TVistaPopupMenuButton : public TVistaPopEntryBase {
  Q_OBJECT

public:
  explicit TVistaPopupMenuButton(QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* e) override;
};

class TVistaPopupMenu : public TVistaPopMenuBase {
  Q_OBJECT

public:
  explicit TVistaPopupMenu(QWidget* parent = nullptr);

  bool ShowCaption() const { return FShowCaption; }
  // Repaints the band; the entries keep their places until the next rebuild.
  void SetShowCaption(bool value);
  const TNotifyEvent& OnItemClick() const { return FOnItemClick; }
  void SetOnItemClick(TNotifyEvent handler) { FOnItemClick = std::move(handler); }

  // Slots 0..Count()-1 hold the current entries, the rest are null.
  std::array<TVistaPopupMenuButton*, MaxEntries> FPopButton{};

protected:
  void RebuildButtons() override;
  // OnItemClick comes last, after OnChange and the hiding.
  void EntryClicked(QObject* sender) override;
  void paintEvent(QPaintEvent* e) override;

private:
  bool FShowCaption = true;
  TNotifyEvent FOnItemClick;
};
