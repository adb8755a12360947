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

namespace {

class WindowPlaceBeforeShow : public ::testing::TestWithParam<TPlaceCase> {};

TEST_P(WindowPlaceBeforeShow, KeepsAPlaceThatFitsAndFitsOthersWithTheAssumedFrame)
{
  const TPlaceCase& c = GetParam();
  EXPECT_EQ(FitWindowPlaceBeforeShow(c.FramePos, c.Client, AssumedFrameMargins(), c.Area), c.Expected);
}

// The assumed frame (a title bar of 30, borders of 4) is larger than openbox's: a place
// stored under openbox that fits must not be moved by it.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowPlaceBeforeShow,
    ::testing::Values(
        TPlaceCase{"fits with openbox's frame, not with the assumed one: kept", {100, 70}, {1000, 700}, Screen1280,
                   {100, 70, 1000, 700}},
        TPlaceCase{"the inside touching the bottom: kept, the real frame decides after the show", {100, 100},
                   {1000, 700}, Screen1280, {100, 100, 1000, 700}},
        TPlaceCase{"the default place", {2, 8}, {1000, 700}, Screen1280, {2, 8, 1000, 700}},
        TPlaceCase{"below the screen: fitted with the assumed frame", {100, 300}, {1000, 700}, Screen1280,
                   {100, 66, 1000, 700}},
        TPlaceCase{"on a screen gone to the right", {2000, 40}, {1000, 700}, Screen1280, {272, 40, 1000, 700}},
        TPlaceCase{"as large as a 1000 x 700 screen: kept until the real frame is known", {0, 0}, {1000, 700},
                   {0, 0, 1000, 700}, {0, 0, 1000, 700}},
        TPlaceCase{"a screen of 1000 x 700, stored beyond it", {600, 500}, {1200, 900}, {0, 0, 1000, 700},
                   {0, 0, 992, 666}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

} // namespace
