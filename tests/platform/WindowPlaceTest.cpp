// Where a window goes on a screen: the place stored at its last close, fitted into the
// screen's free area with the window manager's frame.
#include "WindowPlace.h"

#include <gtest/gtest.h>

namespace {

struct TPlaceCase {
  const char* Name;
  QPoint FramePos;
  QSize Client;
  QRect Area;
  QRect Expected; // the frame's corner and the inside's size
};

std::ostream& operator<<(std::ostream& os, const TPlaceCase& c) { return os << c.Name; }

class WindowPlace : public ::testing::TestWithParam<TPlaceCase> {};

// openbox's frame: a border of one pixel and a title bar of twenty.
const QMargins OpenboxFrame(1, 21, 1, 1);
const QRect Screen1280(0, 0, 1280, 800);

TEST_P(WindowPlace, FitsTheFrameIntoTheArea)
{
  const TPlaceCase& c = GetParam();
  EXPECT_EQ(FitWindowPlace(c.FramePos, c.Client, OpenboxFrame, c.Area), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowPlace,
    ::testing::Values(
        TPlaceCase{"a place that fits stays exactly as it was", {2, 8}, {1000, 700}, Screen1280, {2, 8, 1000, 700}},
        TPlaceCase{"the bottom off the screen: moved up, the size kept", {100, 300}, {1000, 700}, Screen1280,
                   {100, 78, 1000, 700}},
        TPlaceCase{"stored on a second screen that is gone: moved in from the right", {2000, 40}, {1000, 700},
                   Screen1280, {278, 40, 1000, 700}},
        TPlaceCase{"left of the screen", {-300, 10}, {1000, 700}, Screen1280, {0, 10, 1000, 700}},
        TPlaceCase{"a screen of 1000 x 700: the whole frame on it", {2, 8}, {1000, 700}, {0, 0, 1000, 700},
                   {0, 0, 998, 678}},
        TPlaceCase{"a panel at the top: below it", {2, 8}, {920, 620}, {0, 30, 1280, 770}, {2, 30, 920, 620}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

} // namespace
