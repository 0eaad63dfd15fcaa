/*
 * Checks what the editor's painter draws without opening a window: the tests paint a scene of UI
 * state, fake model and fake artwork into a recording device, then compare the recorded calls with
 * their order, coordinates and colours. A paint at a new size makes two layers, a static one that
 * is drawn once and a frame that copies it, adds what changes and is presented. The device numbers
 * layers as they are made, so a second size gets 2 and 3. Recorded calls pile up from paint to
 * paint, so a test that compares a later picture clears them first. Pointer geometry and curve
 * drawing are also tested on their own.
 */
#include "editor/painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "editor/control_model.h"
#include "fakes.h"
#include "recording_canvas.h"

namespace lumeokit {
namespace {

using testing::DrawCall;
using testing::FakeModel;
using testing::RecordingDevice;

// These numbers hold for the first pair of layers a device makes; once the size has changed, the
// static layer is 3 and no longer 1.
constexpr int kFrame = 0;
constexpr int kStatic = 1;

class PainterTest : public ::testing::Test {
protected:
    // The scene is put together anew from the fixture's members on each call, so a test changes a
    // member and paints again. The fixture keeps ownership of the artwork, which may be null. At
    // the default size one design unit is one pixel.
    void paint(int w = 360, int h = 510) {
        painter.paint(device, w, h, Scene{ui, model, artwork.get(), keyboardFocus});
    }
    // Keeps the recorded order, so index n is the nth call of that op on the layer.
    std::vector<DrawCall> called(int layer, const std::string& op) const {
        std::vector<DrawCall> out;
        for (const auto& c : device.on(layer))
            if (c.op == op) out.push_back(c);
        return out;
    }
    // The ops of a layer, in order, from the first call named first on.
    std::vector<std::string> opsFrom(int layer, const std::string& first, size_t count) const {
        std::vector<std::string> ops;
        bool started = false;
        for (const auto& c : device.on(layer)) {
            // Once the first match is seen the flag stays set, and that match counts towards the
            // limit: ten from "arc" means the arc and the nine calls after it. An op that never
            // occurs gives an empty list.
            started = started || c.op == first;
            if (started && ops.size() < count) ops.push_back(c.op);
        }
        return ops;
    }
    std::vector<std::u16string> texts(int layer) const {
        std::vector<std::u16string> out;
        for (const auto& c : called(layer, "text")) out.push_back(c.text);
        return out;
    }

    FakeModel model;
    UiState ui;
    std::unique_ptr<Artwork> artwork = testing::fakeArtwork();
    bool keyboardFocus = false;
    Painter painter;
    RecordingDevice device;
};

TEST(PointerTest, AngleAndEndsFollowTheValue) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        // The value is held to 0 to 1 and spread over 270 degrees with 0 pointing up: 0.25 gives
        // 0.25 * 270 - 135 = -67.5. A value of 1.7 ends at 135 like 1.0, and NaN falls back to the
        // upright middle.
        double value, degrees;
    } cases[] = {{0.0, -135}, {0.5, 0}, {1.0, 135}, {-0.2, -135}, {1.7, 135}, {nan, 0}, {0.25, -67.5}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(pointerAngleDegrees(c.value), c.degrees) << c.value;

    const PointF centre{180, 215};
    const PointerStroke up = pointerStroke(centre, 64, 0.5);
    EXPECT_FLOAT_EQ(up.inner.x, 180);
    // The y axis points down, so a pointer standing up has smaller y values than the centre: 215 -
    // 22.4 = 192.6 inside and 215 - 59.84 = 155.16 outside.
    EXPECT_FLOAT_EQ(up.inner.y, 215 - 0.35f * 64);
    EXPECT_FLOAT_EQ(up.outer.y, 215 - 0.935f * 64);
    const PointerStroke start = pointerStroke(centre, 64, 0.0);
    // At 135 degrees from upright both offsets are the outer radius times the square root of one
    // half, 59.84 * 0.7071 = 42.3, which puts the tip near 137.7, 257.3.
    EXPECT_NEAR(start.outer.x, 180 - 0.935f * 64 * std::sqrt(0.5f), 1e-3) << "lower left";
    EXPECT_NEAR(start.outer.y, 215 + 0.935f * 64 * std::sqrt(0.5f), 1e-3);
    const PointerStroke end = pointerStroke(centre, 64, 1.0);
    EXPECT_NEAR(end.outer.x, 180 + 0.935f * 64 * std::sqrt(0.5f), 1e-3) << "lower right";
    EXPECT_NEAR(end.outer.y, start.outer.y, 1e-3);
    EXPECT_EQ(pointerStroke(centre, 64, -0.2), start);
    EXPECT_EQ(pointerStroke(centre, 64, 1.7), end);
    EXPECT_EQ(pointerStroke(centre, 64, nan), up);
}

TEST_F(PainterTest, StaticLayerIsBuiltOncePerSize) {
    paint();
    paint();
    // Two paints, but one pair of layers: the second paint finds the size unchanged.
    EXPECT_EQ(device.layersCreated, (std::vector<std::pair<int, int>>{{360, 510}, {360, 510}}));
    EXPECT_EQ(called(kStatic, "clear").size(), 1u) << "the second frame reuses the static layer";
    EXPECT_EQ(called(kFrame, "copyLayer").size(), 2u);
    EXPECT_EQ(device.presented, (std::vector<int>{kFrame, kFrame}));

    paint(720, 1020);
    EXPECT_EQ(device.layersCreated.size(), 4u) << "a new size makes both layers again";
    EXPECT_EQ(device.on(3).front().op, "clear");
    // The size stays the same here, so only the dropped layers can explain the third pair.
    painter.dropLayers();
    paint(720, 1020);
    EXPECT_EQ(device.layersCreated.size(), 6u);
}

TEST_F(PainterTest, NothingIsDrawnForAnEmptyViewAndFailedLayersAreMadeAgain) {
    paint(0, 510);
    EXPECT_TRUE(device.layersCreated.empty());
    device.failLayers = true;
    paint();
    EXPECT_TRUE(device.calls.empty());
    device.failLayers = false;
    paint();
    // The failed attempt is counted too: two layers refused and two made. That is why the static
    // layer that gets drawn is number 3.
    EXPECT_EQ(device.layersCreated.size(), 4u);
    EXPECT_FALSE(device.on(3).empty());
}

TEST_F(PainterTest, StaticLayerDrawsArtworkScalesFacesAndLabelsInOrder) {
    paint(720, 1020);
    const auto calls = device.on(kStatic);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0].op, "clear");
    EXPECT_EQ(calls[0].colours[0], 0xFF162228u);
    EXPECT_EQ(calls[1].op, "useDesignSpace");
    // The view's size in pixels goes in here, and the coordinates after it are in units of the 360
    // by 510 design. The clear comes first and the image after, or the image would be wiped or
    // misplaced.
    EXPECT_EQ(calls[1].at, (std::vector<float>{720, 1020}));
    EXPECT_EQ(calls[2].op, "image");
    // One pixel is 510 / 1020 = 0.5 units at this size, so the image starts at 34 - 0.5 = 33.5 and
    // is 476 + 0.5 high.
    EXPECT_EQ(calls[2].at, (std::vector<float>{0, 33.5f, 360, 476.5f, 1090}));

    const auto arcs = called(kStatic, "arc");
    ASSERT_EQ(arcs.size(), 3u);
    // The box of 170 around 180, 215 gives Decay's scale a radius R of 85. Angles run clockwise
    // from the right, so 135 starts at the lower left and a sweep of 270 ends at the lower right.
    EXPECT_EQ(arcs[0].at, (std::vector<float>{95, 130, 170, 170, 135, 270, 1.5f}));
    EXPECT_EQ(arcs[1].at, (std::vector<float>{56, 335, 96, 96, 135, 270, 1.4f}));
    EXPECT_EQ(arcs[0].colours[0], 0xFFEBEEF0u);

    // Nine ticks after each arc; the first at the lower left from R - 1 to R + 9, the top one long.
    const auto ticks = opsFrom(kStatic, "arc", 10);
    EXPECT_EQ(std::count(ticks.begin(), ticks.end(), "line"), 9);
    const auto lines = called(kStatic, "line");
    ASSERT_GE(lines.size(), 9u);
    const float c = std::cos(static_cast<float>(135 * std::numbers::pi / 180));
    EXPECT_NEAR(lines[0].at[0], 180 + c * 84, 1e-3);
    EXPECT_NEAR(lines[0].at[2], 180 + c * 94, 1e-3);
    EXPECT_FLOAT_EQ(lines[0].at[4], 2.0f);
    // Ticks are 270 / 8 = 33.75 degrees apart, so tick 4 stands at 135 + 4 * 33.75 = 270, straight
    // up. Tick 1 is at 168.75 and reaches only R + 6 = 91.
    EXPECT_NEAR(lines[4].at[1], 215 - 84, 1e-3) << "tick 4 at the top";
    EXPECT_NEAR(lines[4].at[3], 215 - 94, 1e-3);
    EXPECT_NEAR(lines[1].at[3], 215 + std::sin(168.75 * std::numbers::pi / 180) * 91, 1e-3) << "odd ticks are short";

    // The face disc lands on the knob centre with the knob's radius.
    EXPECT_EQ(opsFrom(kStatic, "save", 6),
              (std::vector<std::string>{"save", "translate", "scale", "translate", "image", "restore"}));
    const auto moves = called(kStatic, "translate");
    const auto scales = called(kStatic, "scale");
    EXPECT_EQ(moves[0].at, (std::vector<float>{180, 215}));
    // Read with the two moves around it: the image point 618.5, 616.5 is moved to the origin,
    // scaled and then put on the knob centre, so a distance of 528.5 in the image becomes the knob
    // radius of 64. The restore keeps this transform from reaching the next drawing.
    EXPECT_FLOAT_EQ(scales[0].at[0], 64 / 528.5f);
    EXPECT_EQ(moves[1].at, (std::vector<float>{-618.5f, -616.5f}));
    const auto images = called(kStatic, "image");
    // The background and one face for each of the three knobs.
    ASSERT_EQ(images.size(), 4u);
    EXPECT_EQ(images[1].at, (std::vector<float>{0, 0, 1254, 1254, 1254}));
    EXPECT_TRUE(images[1].flag);
    EXPECT_FLOAT_EQ(scales[1].at[0], 35 / 528.5f);

    // Only fixed labels belong here. The values change with the model and are drawn in the frame,
    // or each change would need a new static layer.
    EXPECT_EQ(texts(kStatic), (std::vector<std::u16string>{u"0.5", u"12", u"DECAY", u"0", u"100", u"MIX", u"LOW CUT"}));
    const auto boxes = called(kStatic, "roundedBox");
    ASSERT_EQ(boxes.size(), 3u);
    // The corner radius is half the height, 23 / 2 = 11.5, which rounds the ends fully; the last
    // box follows the same rule with 22 and 11.
    EXPECT_EQ(boxes[0].at, (std::vector<float>{141, 310, 78, 23, 11.5f}));
    EXPECT_EQ(boxes[2].at, (std::vector<float>{213, 449, 86, 22, 11}));
    EXPECT_EQ(boxes[0].colours, (std::vector<Argb>{0xFF020304, 0xFFAAB1B6}));
}

// The first row under the header must be sampled from inside the image: the image reaches one view
// pixel up under the header, whatever the scale, and ends at the canvas edges.
TEST_F(PainterTest, TheBackgroundStartsOneViewPixelUnderTheHeader) {
    for (auto [w, h] : {std::pair{360, 510}, std::pair{720, 1020}, std::pair{172, 244}}) {
        // A new device and a new painter for each size, so that the static layer is number 1 each
        // time.
        RecordingDevice fresh;
        Painter{}.paint(fresh, w, h, Scene{ui, model, artwork.get(), keyboardFocus});
        std::vector<DrawCall> images;
        for (const auto& c : fresh.on(kStatic))
            if (c.op == "image") images.push_back(c);
        ASSERT_FALSE(images.empty());
        // The height of one view pixel in design units: 1 at 510, 0.5 at 1020 and about 2.09 at
        // 244.
        const float pixel = 510.0f / h;
        EXPECT_EQ(images[0].at, (std::vector<float>{0, 34 - pixel, 360, 476 + pixel, 1090})) << w << " x " << h;
        EXPECT_FLOAT_EQ(images[0].at[1] + images[0].at[3], 510);
    }
}

// A view of a panel's size copies the panel and scales nothing; going back to a size decodes
// nothing again, and only another size decodes the full-size images, once.
TEST_F(PainterTest, CommonSizesCopyTheirPanelAndOtherSizesDrawTheOriginals) {
    std::vector<int> decoded;
    // The list collects the id of each image as it is decoded, in order, which is how the test
    // sees that nothing is decoded twice.
    artwork = testing::fakeArtwork(&decoded, true);
    paint(720, 1020);
    const auto calls = device.on(kStatic);
    ASSERT_GE(calls.size(), 2u);
    // The panel is copied before the design space is set, so its size is given in view pixels.
    EXPECT_EQ(calls[0].op, "copyImage");
    EXPECT_EQ(calls[0].at, (std::vector<float>{720, 1020}));
    EXPECT_EQ(calls[1].op, "useDesignSpace");
    EXPECT_TRUE(called(kStatic, "image").empty()) << "the panel holds the background and the faces";
    EXPECT_TRUE(called(kStatic, "save").empty());
    EXPECT_EQ(called(kStatic, "arc").size(), 3u);
    EXPECT_EQ(texts(kStatic).size(), 7u);
    EXPECT_EQ(called(kStatic, "roundedBox").size(), 3u);

    for (auto [w, h] : {std::pair{360, 510}, std::pair{720, 1020}, std::pair{360, 510}, std::pair{450, 638}}) paint(w, h);
    // The first paint decoded 49315, 360 x 510 adds 49312 and 450 x 638 adds 49313; the two
    // repeated sizes add nothing.
    EXPECT_EQ(decoded, (std::vector<int>{49315, 49312, 49313}));

    paint(500, 708);
    EXPECT_EQ(device.on(device.layersCreated.size() - 1).front().op, "clear");
    // No panel fits 500 x 708, so the four images are drawn from the originals. The three faces
    // share one decoded image, and 600 x 850 below uses both originals again.
    EXPECT_EQ(called(device.layersCreated.size() - 1, "image").size(), 4u);
    paint(600, 850);
    EXPECT_EQ(decoded, (std::vector<int>{49315, 49312, 49313, kBackgroundImageId, kKnobFaceImageId}));
}

TEST(CurveTest, CurvesAreAlwaysOpaqueAndOfOneWidth) {
    RecordingDevice device;
    auto layer = device.createLayer(10, 10);
    auto canvas = layer->open();
    // The alpha of 0x40, and of 0x00 in the next call, must come out as 0xFF. Without that the
    // second curve would be invisible.
    drawCurve(*canvas, {1, 2}, {3, 4}, {5, 6}, {7, 8}, 0x40123456);
    drawCurve(*canvas, {1, 2}, {3, 4}, {5, 6}, {7, 8}, 0x00ABCDEF);
    ASSERT_EQ(device.calls.size(), 2u);
    EXPECT_EQ(device.calls[0].op, "bezier");
    EXPECT_EQ(device.calls[0].at, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 1.25f}));
    EXPECT_EQ(device.calls[0].colours, std::vector<Argb>{0xFF123456});
    EXPECT_EQ(device.calls[1].colours, std::vector<Argb>{0xFFABCDEF});
    EXPECT_FALSE(device.calls[0].flag) << "solid";
}

TEST_F(PainterTest, MissingArtworkSkipsOnlyTheImages) {
    artwork.reset();
    paint();
    EXPECT_TRUE(called(kStatic, "image").empty());
    EXPECT_EQ(called(kStatic, "arc").size(), 3u);
    EXPECT_EQ(texts(kStatic).size(), 7u);
}

TEST_F(PainterTest, DynamicPassDrawsPointersValuesAndHeaderOverTheLayer) {
    // The middle value turns the pointer upright and gives a plain 50% to compare with.
    model.values[kMixId] = 0.5;
    paint();
    const auto calls = device.on(kFrame);
    ASSERT_GE(calls.size(), 2u);
    // The copy has to come first, since it would cover whatever the frame already held.
    EXPECT_EQ(calls[0].op, "copyLayer");
    EXPECT_EQ(calls[0].at[0], kStatic);
    EXPECT_EQ(calls[1].op, "useDesignSpace");

    // Shadow then pointer per knob, Decay first.
    const auto lines = called(kFrame, "line");
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0].colours[0], 0x6E000000u);
    EXPECT_FLOAT_EQ(lines[0].at[4], 0.076f * 64);
    EXPECT_EQ(lines[1].colours[0], 0xFFF5F7F8u);
    EXPECT_FLOAT_EQ(lines[1].at[4], 0.066f * 64);
    // Lines come in pairs for each knob, so Mix, the second one, has its shadow at index 2 and its
    // pointer at index 3. The shadow is the same stroke moved by 0.45, 0.55.
    const PointerStroke mix = pointerStroke({104, 383}, 35, 0.5);
    EXPECT_EQ(lines[3].at, (std::vector<float>{mix.inner.x, mix.inner.y, mix.outer.x, mix.outer.y, 0.066f * 35}));
    EXPECT_FLOAT_EQ(lines[2].at[0], mix.inner.x + 0.45f);
    EXPECT_FLOAT_EQ(lines[2].at[1], mix.inner.y + 0.55f);

    const auto values = called(kFrame, "text");
    ASSERT_GE(values.size(), 3u);
    EXPECT_EQ(values[0].text, u"3.0 s");
    // The first four numbers are the value box drawn on the static layer, so the two have to be
    // changed together.
    EXPECT_EQ(values[0].at, (std::vector<float>{141, 310, 78, 23, 16, static_cast<float>(TextAlign::kCentre)}));
    EXPECT_EQ(values[1].text, u"50%");
    EXPECT_EQ(values[2].text, u"20 Hz");
    EXPECT_EQ(values[2].at[4], 15);
    EXPECT_EQ(values[0].colours[0], 0xFFF2F4F6u);

    const auto header = called(kFrame, "fillRect");
    ASSERT_EQ(header.size(), 1u);
    EXPECT_EQ(header[0].at, (std::vector<float>{0, 0, 360, 34}));
    EXPECT_EQ(header[0].colours[0], 0xFF24292Au);
    const auto accent = called(kFrame, "fillGradient");
    ASSERT_EQ(accent.size(), 1u);
    // Two units high from y 32, so the accent ends at 34, the lower edge of the header.
    EXPECT_EQ(accent[0].at, (std::vector<float>{0, 32, 360, 2}));
    EXPECT_EQ(accent[0].colours, (std::vector<Argb>{0xFF04D7E4, 0xFFFFC04B, 0xFFEF3299}));

    // The logo mark keeps inside its box.
    int cyan = 0, amber = 0, magenta = 0;
    for (const auto& l : lines) {
        // The line width picks the logo's strokes out from the knob pointers and their shadows,
        // which have widths of their own.
        if (l.at[4] != 1.8f) continue;
        cyan += l.colours[0] == 0xFF04D7E4;
        amber += l.colours[0] == 0xFFFFC04B;
        magenta += l.colours[0] == 0xFFEF3299;
        for (int i : {0, 2}) EXPECT_TRUE(l.at[i] >= 15 && l.at[i] <= 54);
        for (int i : {1, 3}) EXPECT_TRUE(l.at[i] >= 10.5f && l.at[i] <= 21.5f);
    }
    EXPECT_EQ(cyan, 2);
    EXPECT_EQ(amber, 2);
    EXPECT_EQ(magenta, 6);
}

TEST_F(PainterTest, HeaderButtonsShowAvailabilityAndHighlights) {
    auto glyphColours = [&](size_t first) {
        const auto curves = called(kFrame, "bezier");
        // Each glyph records two curves, so the Redo glyph starts two after the Undo glyph.
        return std::vector<Argb>{curves[first].colours[0], curves[first + 2].colours[0]};
    };
    ui.hoverIndex = kControlUndo;
    paint();
    EXPECT_EQ(glyphColours(0), (std::vector<Argb>{0xFF64706F, 0xFF64706F})) << "nothing to undo or redo";
    EXPECT_TRUE(called(kFrame, "fillRoundedBox").empty()) << "a disabled button is not highlighted";

    // Clears the record but not the painter's layers, so the next paint reuses them and the frame
    // is still number 0.
    device.calls.clear();
    model.undoable = true;
    paint();
    EXPECT_EQ(glyphColours(0), (std::vector<Argb>{0xFFD5DFDD, 0xFF64706F}));
    const auto highlight = called(kFrame, "fillRoundedBox");
    ASSERT_EQ(highlight.size(), 1u);
    EXPECT_EQ(highlight[0].at, (std::vector<float>{261, 4, 26, 24, 4}));
    EXPECT_EQ(highlight[0].colours[0], 0xFF394546u);

    // The Redo glyph mirrors the Undo glyph within its button.
    const auto curves = called(kFrame, "bezier");
    EXPECT_FLOAT_EQ(curves[0].at[0], 267 + 8.4f);
    // Undo's curve starts 8.4 from the left of a glyph box 14 wide, and Redo's 8.4 from the right
    // of its own: 299 + 14 - 8.4 = 304.6.
    EXPECT_FLOAT_EQ(curves[2].at[0], 299 + 14 - 8.4f);

    device.calls.clear();
    // Without a hovered control, the highlight can only come from the open menu.
    ui.hoverIndex = kNoControl;
    ui.menuOpen = true;
    paint();
    const auto help = called(kFrame, "fillRoundedBox");
    ASSERT_EQ(help.size(), 1u) << "Help is highlighted while the menu is open";
    EXPECT_EQ(help[0].at[0], 325);
    const auto circle = called(kFrame, "ellipse");
    ASSERT_EQ(circle.size(), 1u);
    EXPECT_EQ(circle[0].at, (std::vector<float>{331, 9, 14, 14, 1.25f}));
    const auto shown = texts(kFrame);
    EXPECT_NE(std::find(shown.begin(), shown.end(), u"?"), shown.end());

    device.calls.clear();
    ui.menuOpen = false;
    ui.aboutOpen = true;
    // Undo is still available from above, so both buttons would be lit by the model alone; the
    // grey can only come from the open panel.
    model.redoable = true;
    paint();
    EXPECT_EQ(glyphColours(0), (std::vector<Argb>{0xFF64706F, 0xFF64706F})) << "disabled under the About panel";
}

TEST_F(PainterTest, FocusRingNeedsCuesAndKeyboardFocus) {
    auto rings = [&] {
        device.calls.clear();
        paint();
        std::vector<DrawCall> out;
        for (const auto& c : device.on(kFrame))
            if (c.flag && (c.op == "ellipse" || c.op == "rectangle")) out.push_back(c);
        return out;
    };
    ui.focusIndex = kControlDecay;
    keyboardFocus = true;
    EXPECT_TRUE(rings().empty()) << "no cues before a key press";
    ui.focusCuesVisible = true;
    keyboardFocus = false;
    EXPECT_TRUE(rings().empty()) << "no ring without the keyboard focus";
    keyboardFocus = true;
    auto ring = rings();
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_EQ(ring[0].op, "ellipse");
    // The box of 144 is centred on the Decay knob, 108 + 72 = 180 and 143 + 72 = 215, and runs 8
    // outside its radius of 64. Mix below gets 39 around a radius of 35, so 4 outside.
    EXPECT_EQ(ring[0].at, (std::vector<float>{108, 143, 144, 144, 1.1f}));
    EXPECT_EQ(ring[0].colours[0], 0xFFB4C8D2u);
    ui.focusIndex = kControlMix;
    ring = rings();
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_EQ(ring[0].at, (std::vector<float>{65, 344, 78, 78, 1.1f}));
    ui.focusIndex = kControlRedo;
    ring = rings();
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_EQ(ring[0].op, "rectangle");
    // For a header button the ring is the button's own rectangle, 26 by 24, the size its highlight
    // uses.
    EXPECT_EQ(ring[0].at, (std::vector<float>{293, 4, 26, 24, 1.1f}));
    ui.focusIndex = kControlUserGuide;
    EXPECT_TRUE(rings().empty()) << "menu rows show focus by their highlight";
}

}  // namespace
}  // namespace lumeokit
