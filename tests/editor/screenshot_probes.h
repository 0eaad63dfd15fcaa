// Pixel probes that every editor screenshot must pass, whichever platform drew it: the header colour,
// the accent line, the artwork under the header and its first row.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "editor/pixel_colour.h"

namespace lumeokit::testing {

// `shot` answers rgb(x, y) as 0xRRGGBB for a w x h picture of the editor at the given scale.
template <class Shot>
void expectEditorPixels(const Shot& shot, int w, int scale) {
    EXPECT_EQ(shot.rgb(10 * scale, 10 * scale), 0x24292Au) << "header";
    const int accent = 33 * scale;
    EXPECT_TRUE(closeTo(shot.rgb(1, accent), 0x04D7E4, 16)) << std::hex << shot.rgb(1, accent);
    EXPECT_TRUE(closeTo(shot.rgb(w / 2, accent), 0xFFC04B, 16)) << std::hex << shot.rgb(w / 2, accent);
    EXPECT_TRUE(closeTo(shot.rgb(w - 2, accent), 0xEF3299, 16)) << std::hex << shot.rgb(w - 2, accent);

    // Below the header lies the artwork: a bright metal frame at the edge, a dark panel inside,
    // neither of them the plain colour the layer is cleared to.
    const int row = 300 * scale;
    int frame = 0;
    for (int x = 0; x < 10 * scale; ++x) frame = std::max(frame, brightness(shot.rgb(x, row)));
    EXPECT_GT(frame, 3 * 0x70) << "the metal frame";
    const uint32_t panel = shot.rgb(30 * scale, row);
    EXPECT_LT(brightness(panel), 3 * 0x40) << std::hex << panel;
    EXPECT_NE(panel, 0x162228u);
    EXPECT_NE(shot.rgb(180 * scale, 35 * scale), 0x24292Au) << "the header ends at row 34";
    // The first row under the header is artwork as well, like the row below it.
    const int first = 34 * scale;
    for (int x : {0, 30 * scale, w / 2, w - 1}) {
        EXPECT_NE(shot.rgb(x, first), 0x162228u) << "row " << first << ", x " << x;
        EXPECT_TRUE(closeTo(shot.rgb(x, first), shot.rgb(x, first + 1), 24))
            << std::hex << shot.rgb(x, first) << " over " << shot.rgb(x, first + 1) << std::dec << " at x " << x;
    }
}

}  // namespace lumeokit::testing
