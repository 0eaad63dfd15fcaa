// Test doubles for the editor's collaborators: a model with settable values and a platform and a
// drawing device that record what the editor asks of them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/canvas.h"
#include "editor/editor.h"
#include "editor/editor_platform.h"
#include "plugin/editor_model.h"

namespace lumeokit::testing {

struct FakeModel : EditorModel {
    // Indexed directly by ParamId, so the initialisers stand in id order.
    double values[kParamCount] = {0.0, 1.0, 0.5637914160289369, 0.0};
    bool undoable = false;
    bool redoable = false;
    // One list for all kinds of call, so a test can check their order as well as their number.
    std::vector<std::string> calls;

    // An id at or past kParamCount reads as 0.0 instead of running off the array.
    double getNormalized(ParamId id) override { return id < kParamCount ? values[id] : 0.0; }
    void beginChange(ParamId id) override { calls.push_back("begin " + std::to_string(id)); }
    // The text holds only the id; the new value goes into values, where the next getNormalized
    // finds it.
    void changeValue(ParamId id, double v) override {
        calls.push_back("change " + std::to_string(id));
        values[id] = v;
    }
    void endChange(ParamId id) override { calls.push_back("end " + std::to_string(id)); }
    bool canUndo() override { return undoable; }
    bool canRedo() override { return redoable; }
    // Only logged: neither values nor undoable changes, so a test sets the state it wants
    // afterwards.
    void undo() override { calls.push_back("undo"); }
    void redo() override { calls.push_back("redo"); }
    void showHelp(void*, int32_t topic) override { calls.push_back("help " + std::to_string(topic)); }
};

class FakeImage : public Image {
public:
    FakeImage(int w, int h) : w_(w), h_(h) {}
    int width() const override { return w_; }
    int height() const override { return h_; }

private:
    int w_, h_;
};

// Images of the shipped sizes, counting what is decoded; panels only when asked for.
struct FakeArtworkSource : ArtworkSource {
    explicit FakeArtworkSource(std::vector<int>& decoded, bool panels) : decoded_(decoded), panels_(panels) {}

    // The id is noted before the lookup, so a decode that ends in null is listed too.
    std::unique_ptr<Image> decode(int id) override {
        decoded_.push_back(id);
        if (id == kBackgroundImageId) return std::make_unique<FakeImage>(1090, 1443);
        if (id == kKnobFaceImageId) return std::make_unique<FakeImage>(1254, 1254);
        for (const ScaledPanel& p : kScaledPanels)
            if (panels_ && p.imageId == id) return std::make_unique<FakeImage>(p.width, p.height);
        return nullptr;
    }
    // The same disc whatever the image, so nothing is searched.
    std::optional<FaceDisc> findFaceDisc(const Image&) override {
        return FaceDisc{90, 1146, 88, 1193, 618.5f, 616.5f, 528.5f};
    }

private:
    std::vector<int>& decoded_;
    bool panels_;
};

// The full-size images only, unless panels are asked for; decoded says which ids were decoded.
inline std::unique_ptr<Artwork> fakeArtwork(std::vector<int>* decoded = nullptr, bool panels = false) {
    // The source keeps a reference, so the fallback list must outlive this call; being static, it
    // is shared by calls that pass no list.
    static std::vector<int> unwatched;
    return std::make_unique<Artwork>(std::make_unique<FakeArtworkSource>(decoded ? *decoded : unwatched, panels));
}

// Everything the editor asked of the window system, in order.
struct PlatformLog {
    std::vector<std::pair<AccessEvent, int32_t>> events;
    int repaints = 0;
    int windowsCreated = 0;
    int windowsDestroyed = 0;
    // Counts attempts, including those told to fail; windowsCreated counts successes only.
    int artworkLoads = 0;
    std::vector<std::pair<int, int>> resizes;
    int focusRequests = 0;
    int captureReleases = 0;
    int captures = 0;
    std::vector<std::string> openedAddresses;
};

class FakePlatform : public EditorPlatform {
public:
    explicit FakePlatform(PlatformLog& log) : log_(log) {}

    // Switches read at each call, so a test can flip them while the editor already holds the
    // platform.
    bool graphics = true;
    bool artworkLoads = true;
    bool windowCreates = true;
    bool keyboardFocus = false;
    bool guideOverlay = false;

    const char* platformType() const override { return Steinberg::kPlatformTypeHWND; }
    bool guideInEditor() const override { return guideOverlay; }
    bool graphicsAvailable() const override { return graphics; }
    std::unique_ptr<Artwork> loadArtwork() override {
        ++log_.artworkLoads;
        return artworkLoads ? fakeArtwork() : nullptr;
    }
    bool createWindow(Editor& editor, void*, int width, int height) override {
        // A refused window leaves no trace: no count, no size and no editor to call back.
        if (!windowCreates) return false;
        editor_ = &editor;
        window_ = true;
        size_ = {width, height};
        ++log_.windowsCreated;
        return true;
    }
    // Like a real window, destruction reaches the editor before the window is gone.
    void destroyWindow() override {
        // Without a window this does nothing, which also keeps editor_ from being used before
        // createWindow has set it.
        if (!window_) return;
        ++log_.windowsDestroyed;
        editor_->windowDestroyed();
        // Cleared last, so repaints and notifications made inside windowDestroyed are still
        // logged.
        window_ = false;
    }
    bool hasWindow() const override { return window_; }
    // Logged with or without a window; size_ keeps the size given to createWindow.
    void resizeWindow(int width, int height) override { log_.resizes.push_back({width, height}); }
    void repaint() override {
        if (window_) ++log_.repaints;
    }
    void notify(AccessEvent event, int32_t child) override {
        if (window_) log_.events.push_back({event, child});
    }
    void takeFocus() override { ++log_.focusRequests; }
    bool hasKeyboardFocus() const override { return window_ && keyboardFocus; }
    void releaseCaptureIfHeld() override { ++log_.captureReleases; }
    void captureMouse() override { ++log_.captures; }
    bool shiftHeld() const override { return shift; }
    void openAddress(const char* address) override { log_.openedAddresses.push_back(address); }
    // Any non-null address will do as a handle, so the object lends its own; the cast is needed
    // because the method is const.
    void* windowHandle() const override { return window_ ? const_cast<FakePlatform*>(this) : nullptr; }

    bool shift = false;

    std::pair<int, int> size_{};

private:
    PlatformLog& log_;
    Editor* editor_ = nullptr;
    bool window_ = false;
};

}  // namespace lumeokit::testing
