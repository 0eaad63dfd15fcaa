// GetPluginFactory: the module's one factory, describing the one effect class.
#include <cstring>

#include "pluginterfaces/base/funknown.h"
#include "plugin/plugin.h"
#include "product/product.h"
#include "vst3/plugin_factory.h"

namespace lumeokit {
namespace {

using namespace Steinberg;

class ModuleFactory;
ModuleFactory* gFactory = nullptr;

// Clears the process-wide pointer when the host releases the factory, so that a later
// GetPluginFactory builds a new one.
class ModuleFactory : public vst3::PluginFactory {
public:
    using PluginFactory::PluginFactory;
    ~ModuleFactory() override { gFactory = nullptr; }
};

template <size_t N>
void copyText(char8 (&dest)[N], const char* src) {
    std::strncpy(dest, src, N - 1);
    dest[N - 1] = 0;
}

PFactoryInfo factoryInfo() {
    PFactoryInfo info{};
    copyText(info.vendor, product::kVendor);
    copyText(info.url, product::kWebSite);
    info.flags = PFactoryInfo::kUnicode;
    return info;
}

const PClassInfo2& classInfo() {
    static const PClassInfo2 info = [] {
        PClassInfo2 c{};
        const FUID cid(product::kClassIdWords[0], product::kClassIdWords[1], product::kClassIdWords[2],
                       product::kClassIdWords[3]);
        cid.toTUID(c.cid);
        c.cardinality = PClassInfo::kManyInstances;
        copyText(c.category, product::kCategory);
        copyText(c.name, product::kName);
        c.classFlags = 1;  // kDistributable
        copyText(c.subCategories, product::kSubCategories);
        copyText(c.version, product::kVersion);
        copyText(c.sdkVersion, product::kSdkVersion);
        return c;
    }();
    return info;
}

// No failure may pass into the host: a failed allocation or construction is just no instance
// (the memory of a throwing constructor is released by the new-expression).
FUnknown* createPlugin(void*) {
    try {
        return static_cast<Vst::IAudioProcessor*>(new Plugin);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace
}  // namespace lumeokit

extern "C" SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory() {
    using namespace lumeokit;
    if (gFactory) {
        gFactory->addRef();
        return gFactory;
    }
    gFactory = new ModuleFactory(factoryInfo());
    gFactory->registerClass(classInfo(), createPlugin);
    return gFactory;
}
