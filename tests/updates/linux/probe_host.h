// The probe module held as a host holds the shipped one, for the unload tests: loaded and entered,
// a check started or abandoned through its test exports, then let go with ModuleExit and the unload.
#pragma once

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "host/host.h"

namespace orvex::updates::testing {

inline bool isProbeLoaded() {
    void* handle = dlopen(LUMEO_PROBE_MODULE, RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
}

class ProbeHost {
public:
    void load() {
        module_ = std::make_unique<lumeokit::host::Module>(LUMEO_PROBE_MODULE);
        ASSERT_TRUE(module_->loaded()) << module_->error();
        ASSERT_TRUE(module_->enter());
    }
    void startCheck() {
        auto* start = reinterpret_cast<bool (*)()>(module_->symbol("lumeoProbeStartCheck"));
        ASSERT_NE(start, nullptr);
        ASSERT_TRUE(start());
    }
    // What the editor does when its window closes.
    void abandonCheck() {
        auto* cancel = reinterpret_cast<void (*)()>(module_->symbol("lumeoProbeCancelCheck"));
        ASSERT_NE(cancel, nullptr);
        cancel();
    }
    // ModuleExit, then the unload; how long both took.
    std::chrono::steady_clock::duration unload() {
        const auto before = std::chrono::steady_clock::now();
        EXPECT_TRUE(module_->exit());
        module_.reset();
        return std::chrono::steady_clock::now() - before;
    }
    // The unload of a careless host, without ModuleExit.
    void unloadWithoutExit() { module_.reset(); }

private:
    std::unique_ptr<lumeokit::host::Module> module_;
};

}  // namespace orvex::updates::testing
