// What the Linux editor window tests share: the built module with one instance, a host parent window
// with run loop and frame, an opened view, and input and screenshots through the X server.
#pragma once

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <memory>
#include <vector>

#include "host/host.h"
#include "editor/screenshot_probes.h"
#include "host/linux/x11_host.h"

namespace lumeokit::testing {

using namespace lumeokit::host;
using namespace Steinberg;
using Kind = RecordingHandler::Kind;

inline constexpr Vst::ParamID kMix = 1;
inline constexpr Vst::ParamID kDecay = 2;
inline constexpr double kDecayDefault = 0.5637914160289369;

using lumeokit::testing::brightness;
using lumeokit::testing::closeTo;

class X11EditorTest : public ::testing::Test {
protected:
    static constexpr int kApart = 450;

    void SetUp() override {
        ASSERT_TRUE(parent.ok()) << "no X display could be opened: the window tests run on an X server of their own";
        ASSERT_TRUE(module->loaded()) << module->error();
        ASSERT_TRUE(module->enter());
        factory = module->factory();
        ASSERT_NE(factory, nullptr);
        instance = std::make_unique<Instance>(factory);
        ASSERT_TRUE(instance->ok());
        view = instance->controller->createView("editor");
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->setFrame(&frame), kResultTrue);
    }
    void TearDown() override {
        if (view) {
            view->removed();
            view->setFrame(nullptr);
            EXPECT_EQ(view->release(), 0u);
        }
        instance.reset();
        if (factory) factory->release();
        if (module) module->exit();
    }

    tresult attach() { return view->attached(parent.handle(), kPlatformTypeX11EmbedWindowID); }
    // The one child window of the parent, or none.
    Window editorWindow() const {
        const auto kids = parent.children();
        return kids.size() == 1 ? kids[0] : 0;
    }
    // Lets the plug-in answer what the server sent it and paint.
    void pump(int ms = 60) { loop.run(ms); }
    WindowImage shot(int width = 360, int height = 510) {
        pump(80);
        return WindowImage(parent.display, editorWindow(), width, height);
    }
    // A press and release, long enough after any earlier press not to make a double-click with it.
    void click(int x, int y) {
        parent.movePointer(x, y);
        pump(kApart);
        parent.button(1, true);
        pump(20);
        parent.button(1, false);
        pump(60);
    }
    void key(unsigned long keysym, bool shift = false) {
        parent.key(keysym, shift);
        pump(40);
    }
    double value(Vst::ParamID id) { return instance->controller->getParamNormalized(id); }
    std::vector<RecordingHandler::Event>& events() { return instance->handler.events; }
    std::vector<Kind> kinds() {
        std::vector<Kind> out;
        for (const auto& e : events()) out.push_back(e.kind);
        return out;
    }

    X11Parent parent{800, 1100};
    RunLoop loop;
    Frame frame{&loop};
    std::unique_ptr<Module> module = std::make_unique<Module>(builtModulePath());  // a test may unload it early
    IPluginFactory* factory = nullptr;
    std::unique_ptr<Instance> instance;
    IPlugView* view = nullptr;
};

}  // namespace lumeokit::testing
