#pragma once

// The progress bar: grey, filling with green from the left; 64-bit Min, Max and Position.

#include "VistaControl.h"

#include <cstdint>

class TVistaProgress : public TVistaControl {
  Q_OBJECT

public:
  explicit TVistaProgress(QWidget* parent = nullptr);

  std::int64_t Min() const { return FMin; }
  // Negative values become 0.
  void SetMin(std::int64_t value);
  std::int64_t Max() const { return FMax; }
  // Never below the current Min; Min plays no other part (the fill goes from 0 by
  // Position over Max).
  void SetMax(std::int64_t value);
  std::int64_t Position() const { return FPosition; }
  // Clamped to 0..current Max.
  void SetPosition(std::int64_t value);

  // The filled width for a bar `width` pixels wide: width * position / max, computed
  // without overflow and kept within the bar; an empty bar when max is not positive.
  static int FilledWidth(int width, std::int64_t position, std::int64_t max);
  QRect FilledRect() const;
  QRect EmptyRect() const;

  QSize sizeHint() const override { return {100, 18}; }

signals:
  void OnClick();

protected:
  void Click() override { emit OnClick(); }
  void paintEvent(QPaintEvent* e) override;

private:
  std::int64_t FMin = 0;
  std::int64_t FMax = 100;
  std::int64_t FPosition = 0;
};
