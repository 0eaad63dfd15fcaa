// A class factory that describes the module and creates instances of the classes registered with it.
#pragma once

#include <atomic>
#include <vector>

#include "pluginterfaces/base/ipluginbase.h"

namespace lumeokit::vst3 {

using namespace Steinberg;

// Returns a new instance's FUnknown with one reference, or null when it could not be made.
using CreateFunction = FUnknown* (*)(void* context);

class PluginFactory : public IPluginFactory3 {
public:
    explicit PluginFactory(const PFactoryInfo& info);
    virtual ~PluginFactory();

    void registerClass(const PClassInfo2& info, CreateFunction create, void* context = nullptr);

    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) override;
    int32 PLUGIN_API countClasses() override;
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) override;
    tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) override;
    tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) override;
    tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) override;
    tresult PLUGIN_API setHostContext(FUnknown* context) override;

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    uint32 PLUGIN_API addRef() override;
    uint32 PLUGIN_API release() override;

private:
    struct ClassEntry {
        PClassInfo2 info;
        CreateFunction create;
        void* context;
    };

    const PClassInfo2* classAt(int32 index) const;

    PFactoryInfo factoryInfo_;
    std::vector<ClassEntry> classes_;
    std::atomic<uint32> refCount_{1};
};

}  // namespace lumeokit::vst3
