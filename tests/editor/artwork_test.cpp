/*
 * Paints small ARGB images in memory and runs the knob-face analysis on them, then checks the size
 * limits for backgrounds and the cache that hands out decoded artwork. The analysis tests expect
 * either a disc with its box, radius and centre or a refusal, mostly just beside a limit. The
 * cache tests hand the source a list into which it writes the id of every image it decodes. The
 * content and order of that list then show what was decoded, and whether a repeated request
 * reached the source again.
 */
#include "editor/artwork.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "fakes.h"

namespace lumeokit {
namespace {

// A transparent ARGB image with opaque shapes painted in.
struct Pixels {
    int width, height;
    std::vector<uint32_t> argb;

    // The background is white with alpha 0, so a painted shape differs from it in opacity whatever
    // its colour.
    Pixels(int w, int h) : width(w), height(h), argb(static_cast<size_t>(w) * h, 0x00FFFFFF) {}
    // Overwrites without blending and without bounds checks: the rectangle must lie inside the
    // image, and a later shape replaces an earlier one.
    void fill(int x0, int y0, int w, int h, uint32_t colour) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) argb[static_cast<size_t>(y) * width + x] = colour;
    }
    // A pixel belongs to the disc when its middle does. Centre 100 and radius 80 cover x from 20
    // (79.5 away) to 179, while 19 is 80.5 away and stays out.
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
    // Rows 150 to 199 replace the lower part of the disc, whose own last row is 179. Alpha 0x90
    // still counts as opaque, so maxY becomes 199.
    image.fill(40, 150, 120, 50, 0x90000000);  // a soft shadow reaching below the disc
    image.fill(0, 0, 200, 10, 0x7F000000);     // below the opacity threshold
    const auto face = image.analyze();
    ASSERT_TRUE(face);
    EXPECT_EQ(face->minX, 20);
    EXPECT_EQ(face->maxX, 179);
    EXPECT_EQ(face->minY, 20);
    EXPECT_EQ(face->maxY, 199);
    // The radius is half the width, (179 - 20 + 1) / 2 = 80, and the centre lies one radius below
    // minY, 20 + 80 = 100. The middle of the box would be 110.
    EXPECT_FLOAT_EQ(face->radius, 80);
    EXPECT_FLOAT_EQ(face->centreX, 100);
    EXPECT_FLOAT_EQ(face->centreY, 100) << "the shadow does not move the centre";
}

TEST(KnobFaceTest, ImagesThatHoldNoDiscAreRefused) {
    Pixels tall(100, 100);
    tall.fill(10, 10, 40, 60, 0xFF000000);
    EXPECT_FALSE(tall.analyze()) << "40 x 60: taller than 1.25 x the width";
    Pixels narrow(100, 100);
    // A square passes both height rules, so its width alone refuses it; 32 is accepted further
    // down.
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
    // The 40 x 40 square would pass as a face, so the refusal comes from the side of 4097.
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

// Each image is decoded the first time it is needed, once, even when it fails; sizes without a
// panel never decode one.
TEST(ArtworkTest, ImagesAreDecodedOnFirstUseAndOnlyOnce) {
    std::vector<int> decoded;
    auto artwork = testing::fakeArtwork(&decoded, true);
    EXPECT_TRUE(decoded.empty()) << "nothing before it is drawn";
    for (const ScaledPanel& p : kScaledPanels) {
        const Image* panel = artwork->panel(p.width, p.height);
        ASSERT_NE(panel, nullptr) << p.width;
        EXPECT_EQ(panel->width(), p.width);
        EXPECT_EQ(artwork->panel(p.width, p.height), panel);
    }
    EXPECT_EQ(decoded, (std::vector<int>{49312, 49313, 49314, 49315}));
    EXPECT_EQ(artwork->panel(361, 511), nullptr);
    EXPECT_EQ(artwork->panel(720, 1021), nullptr) << "accepted by the view, but not a panel's size";
    EXPECT_EQ(decoded.size(), 4u);

    decoded.clear();
    const Originals* originals = artwork->originals();
    ASSERT_NE(originals, nullptr);
    EXPECT_EQ(originals->background->width(), 1090);
    EXPECT_FLOAT_EQ(originals->face.radius, 528.5f);
    EXPECT_EQ(artwork->originals(), originals);
    EXPECT_EQ(decoded, (std::vector<int>{kBackgroundImageId, kKnobFaceImageId}));

    decoded.clear();
    auto withoutPanels = testing::fakeArtwork(&decoded, false);
    EXPECT_EQ(withoutPanels->panel(360, 510), nullptr);
    EXPECT_EQ(withoutPanels->panel(360, 510), nullptr);
    EXPECT_EQ(decoded, std::vector<int>{49312}) << "a panel that failed is not tried again";
}

// A source whose images fail as told, to show failures are kept and bad sizes refused.
struct FailingSource : ArtworkSource {
    // Refers to the test's own list, which must outlive the source and the Artwork that owns the
    // source.
    std::vector<int>& decoded;
    int wrongSizeOf = 0;  // this image decodes at 10 x 10
    bool discFound = true;
    explicit FailingSource(std::vector<int>& d) : decoded(d) {}
    std::unique_ptr<Image> decode(int id) override {
        decoded.push_back(id);
        if (id == wrongSizeOf) return std::make_unique<testing::FakeImage>(10, 10);
        if (id == kBackgroundImageId) return std::make_unique<testing::FakeImage>(1090, 1443);
        return std::make_unique<testing::FakeImage>(1254, 1254);
    }
    std::optional<FaceDisc> findFaceDisc(const Image&) override {
        if (!discFound) return {};
        // The numbers agree with each other: 1146 - 90 + 1 = 1057 wide gives radius 528.5, and
        // adding that to 90 and 88 gives the centre.
        return FaceDisc{90, 1146, 88, 1193, 618.5f, 616.5f, 528.5f};
    }
};

TEST(ArtworkTest, UnusableImagesCountAsMissingAndAreNotDecodedAgain) {
    std::vector<int> decoded;
    auto source = std::make_unique<FailingSource>(decoded);
    source->wrongSizeOf = 49315;
    source->discFound = false;
    // The flags have to be set before this move, which leaves the local pointer null.
    Artwork artwork(std::move(source));
    EXPECT_EQ(artwork.panel(720, 1020), nullptr) << "a panel of another size would be copied misplaced";
    EXPECT_EQ(artwork.originals(), nullptr) << "a knob face without a disc";
    EXPECT_EQ(artwork.originals(), nullptr);
    EXPECT_EQ(artwork.panel(720, 1020), nullptr);
    // Four requests made three decodes: the panel once, then both originals once, since the knob
    // face has to be decoded before its disc can be sought.
    EXPECT_EQ(decoded, (std::vector<int>{49315, kBackgroundImageId, kKnobFaceImageId}));
}

}  // namespace
}  // namespace lumeokit
