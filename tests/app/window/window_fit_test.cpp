// The window's size on a display: the screen asked for, shrunk only when it does not fit.
#include <gtest/gtest.h>

#include "app/window/desktop_window.h"

namespace ardeno::window {
namespace {

TEST(WindowFitTest, TheAskedSizeIsKeptWhenItFitsAndShrunkToTheSameShapeWhenNot) {
    struct Case {
        int width, height, displayWidth, displayHeight;
        int expectedWidth, expectedHeight;
        bool shrunk;
    };
    for (const Case c : {
             Case{540, 1170, 1280, 1400, 540, 1170, false},   // fits: the size itself (was 0.9 of the display)
             Case{540, 1170, 1280, 1170, 540, 1170, false},   // fits exactly
             Case{540, 1170, 1280, 1024, 472, 1024, true},    // too tall
             Case{1170, 540, 1280, 1024, 1170, 540, false},   // landscape fits
             Case{2560, 1080, 1280, 1024, 1280, 540, true},   // too wide
             Case{1080, 2340, 0, 0, 1080, 2340, false},       // a display of unknown size takes any
             Case{0, -5, 1280, 1024, 1, 1, false},            // nonsense sizes are one pixel
             Case{100000, 1, 1280, 1024, 1280, 1, true},      // never shrunk to nothing
         }) {
        const WindowFit fit = FitToDisplay(c.width, c.height, c.displayWidth, c.displayHeight);
        EXPECT_EQ(fit.width, c.expectedWidth) << c.width << "x" << c.height << " on " << c.displayWidth;
        EXPECT_EQ(fit.height, c.expectedHeight) << c.width << "x" << c.height << " on " << c.displayWidth;
        EXPECT_EQ(fit.shrunk, c.shrunk) << c.width << "x" << c.height << " on " << c.displayWidth;
    }
}

}  // namespace
}  // namespace ardeno::window
