/*
 * Paints small images in memory and checks which of them analyzeKnobFace accepts as a knob face
 * and what disc it measures. A test builds a Pixels buffer, draws shapes into it and calls
 * analyze(), which hands over the raw bytes. Many cases sit right at a limit, so a changed
 * threshold shows up as a failing expectation. The last test checks the separate size rule for
 * background images.
 */
#include "editor/artwork.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace lumeokit {
namespace {

// A transparent ARGB image with opaque shapes painted in.
struct Pixels {
    int width, height;
    std::vector<uint32_t> argb;

    // Alpha 0 with white colour: a pixel counts only through its alpha, so an unpainted image must
    // give no disc.
    Pixels(int w, int h) : width(w), height(h), argb(static_cast<size_t>(w) * h, 0x00FFFFFF) {}
    // No bounds check: the rectangle must lie inside the image.
    void fill(int x0, int y0, int w, int h, uint32_t colour) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) argb[static_cast<size_t>(y) * width + x] = colour;
    }
    // Tests pixel centres, hence the 0.5. A disc at 100 with radius 80 covers columns 20 to 179:
    // column 20 is 79.5 away, column 19 is 80.5.
    void disc(float cx, float cy, float r, uint32_t colour) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if ((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy) <= r * r)
                    argb[static_cast<size_t>(y) * width + x] = colour;
    }
    std::optional<FaceDisc> analyze() const {
        return analyzeKnobFace(reinterpret_cast<const uint8_t*>(argb.data()), width, height, width * 4);
    }
};

TEST(KnobFaceTest, DiscIsFoundFromTheTopAndWidthOfTheOpaqueArea) {
    Pixels image(200, 220);
    image.disc(100, 100, 80, 0xFF303030);
    image.fill(40, 150, 120, 50, 0x90000000);  // a soft shadow reaching below the disc
    image.fill(0, 0, 200, 10, 0x7F000000);     // below the opacity threshold
    const auto face = image.analyze();
    ASSERT_TRUE(face);
    EXPECT_EQ(face->minX, 20);
    EXPECT_EQ(face->maxX, 179);
    EXPECT_EQ(face->minY, 20);
    EXPECT_EQ(face->maxY, 199);
    // The width 179 - 20 + 1 = 160 gives radius 80, and the centre is top plus radius, 20 + 80 =
    // 100. The middle of rows 20 to 199 would be 110.
    EXPECT_FLOAT_EQ(face->radius, 80);
    EXPECT_FLOAT_EQ(face->centreX, 100);
    EXPECT_FLOAT_EQ(face->centreY, 100) << "the shadow does not move the centre";
}

TEST(KnobFaceTest, ImagesThatHoldNoDiscAreRefused) {
    Pixels tall(100, 100);
    tall.fill(10, 10, 40, 60, 0xFF000000);
    EXPECT_FALSE(tall.analyze()) << "40 x 60: taller than 1.25 x the width";
    Pixels narrow(100, 100);
    narrow.fill(10, 10, 31, 31, 0xFF000000);
    EXPECT_FALSE(narrow.analyze()) << "31 pixels wide";
    Pixels flat(100, 100);
    flat.fill(10, 10, 60, 50, 0xFF000000);
    EXPECT_FALSE(flat.analyze()) << "lower than 0.9 x the width";
    EXPECT_FALSE(Pixels(100, 100).analyze()) << "fully transparent";
    Pixels line(100, 100);
    line.fill(10, 10, 60, 1, 0xFF000000);
    EXPECT_FALSE(line.analyze()) << "a single row";

    Pixels square(100, 100);
    square.fill(10, 10, 32, 40, 0xFF000000);
    EXPECT_TRUE(square.analyze()) << "32 wide and exactly 1.25 x as high passes";
}

TEST(KnobFaceTest, ImageSidesMustLieWithinLimits) {
    Pixels tiny(31, 64);
    tiny.fill(0, 0, 31, 31, 0xFF000000);
    EXPECT_FALSE(tiny.analyze());
    // The 40 by 40 block meets the shape rules above, so the image's sides cause the refusal.
    Pixels huge(4097, 40);
    huge.fill(0, 0, 40, 40, 0xFF000000);
    EXPECT_FALSE(huge.analyze());
}

TEST(BackgroundTest, SidesMustLieBetweenOneAnd8192) {
    EXPECT_TRUE(isUsableBackgroundSize(1090, 1443));
    EXPECT_TRUE(isUsableBackgroundSize(8192, 1));
    EXPECT_FALSE(isUsableBackgroundSize(8193, 1443));
    EXPECT_FALSE(isUsableBackgroundSize(1090, 8193));
    EXPECT_FALSE(isUsableBackgroundSize(0, 100));
}

}  // namespace
}  // namespace lumeokit
