// The artwork the module embeds, decoded with libpng: sizes and formats, the knob-face disc, and the
// panels scaled for the common view sizes.
#include <png.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/artwork.h"

namespace lumeokit {
namespace {

// Each test decodes PNG files from the resource directory and compares them with what the editor's
// code expects of them. decode fills a Decoded with four-byte pixels, while image keeps the format
// found in the file, so a test can check both. After a failed decode, image.message holds libpng's
// reason.
struct Decoded {
    png_image image{};
    std::vector<uint8_t> bgra;
};

// Rows of 32-bit ARGB words in memory order (B, G, R, A), as the editor reads them.
bool decode(const char* path, Decoded& out) {
    // libpng rejects the structure unless the version is set before the read begins.
    out.image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&out.image, path)) return false;
    const png_uint_32 originalFormat = out.image.format;
    out.image.format = PNG_FORMAT_BGRA;
    // The size macro reads image.format, so this must follow the switch to BGRA: 1254 x 1254
    // pixels take 6290064 bytes.
    out.bgra.resize(PNG_IMAGE_SIZE(out.image));
    // A row stride of 0 means tightly packed rows, top row first.
    const bool ok = png_image_finish_read(&out.image, nullptr, out.bgra.data(), 0, nullptr);
    out.image.format = originalFormat;
    return ok;
}

TEST(ShippedArtworkTest, BackgroundIsAnOpaqueRgbPanel) {
    Decoded background;
    ASSERT_TRUE(decode(LUMEO_RESOURCE_DIR "/background.png", background)) << background.image.message;
    EXPECT_EQ(background.image.width, 1090u);
    EXPECT_EQ(background.image.height, 1443u);
    // Equality also rules out alpha, a palette and 16-bit channels, since each would set a further
    // format flag.
    EXPECT_EQ(background.image.format, static_cast<png_uint_32>(PNG_FORMAT_RGB));
    EXPECT_TRUE(isUsableBackgroundSize(1090, 1443));
}

TEST(ShippedArtworkTest, KnobFaceDiscPassesTheAnalysis) {
    Decoded face;
    ASSERT_TRUE(decode(LUMEO_RESOURCE_DIR "/knob.png", face)) << face.image.message;
    ASSERT_EQ(face.image.width, 1254u);
    ASSERT_EQ(face.image.height, 1254u);
    EXPECT_EQ(face.image.format, static_cast<png_uint_32>(PNG_FORMAT_RGBA));
    const auto disc = analyzeKnobFace(face.bgra.data(), 1254, 1254, 1254 * 4);
    ASSERT_TRUE(disc);
    EXPECT_EQ(disc->minX, 90);
    EXPECT_EQ(disc->maxX, 1146);
    EXPECT_EQ(disc->minY, 88);
    EXPECT_EQ(disc->maxY, 1193);
    // Half the inclusive width: (1146 - 90 + 1) / 2 = 528.5. The vertical centre below equals minY
    // plus this radius, 88 + 528.5 = 616.5, not the middle of minY and maxY, which would be 641.
    EXPECT_FLOAT_EQ(disc->radius, 528.5f);
    EXPECT_FLOAT_EQ(disc->centreX, 618.5f);
    EXPECT_FLOAT_EQ(disc->centreY, 616.5f);
}

TEST(ShippedArtworkTest, EachPanelIsAnOpaqueRgbImageOfItsViewSize) {
    for (const ScaledPanel& p : kScaledPanels) {
        // An entry of 360 x 510 would name panel-360x510.png, so a table entry without its file
        // stops the test at the decode.
        const std::string path = std::string(LUMEO_RESOURCE_DIR "/panel-") + std::to_string(p.width) + "x" +
                                 std::to_string(p.height) + ".png";
        Decoded panel;
        ASSERT_TRUE(decode(path.c_str(), panel)) << path << ": " << panel.image.message;
        EXPECT_EQ(panel.image.width, static_cast<png_uint_32>(p.width)) << path;
        EXPECT_EQ(panel.image.height, static_cast<png_uint_32>(p.height)) << path;
        EXPECT_EQ(panel.image.format, static_cast<png_uint_32>(PNG_FORMAT_RGB)) << path;
    }
}

}  // namespace
}  // namespace lumeokit
