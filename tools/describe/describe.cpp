// lumeo-describe MODULE: loads a built module as a host would and prints its class and parameters.
#include <cstdio>

#include "host/host.h"

using namespace lumeokit::host;

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : builtModulePath();
    Module module(path);
    // A null factory ends the program with status 1; otherwise the reference taken here is given
    // back by release() before module.exit().
    IPluginFactory* factory = enterAndTakeFactory(module, path);
    if (!factory) return 1;
    PFactoryInfo factoryInfo{};
    factory->getFactoryInfo(&factoryInfo);
    IPluginFactory2* factory2 = nullptr;
    factory->queryInterface(IPluginFactory2::iid, reinterpret_cast<void**>(&factory2));
    // Zeroed first, so a factory without IPluginFactory2 prints empty class fields instead of
    // stack garbage. Only class 0 is asked for.
    PClassInfo2 info{};
    if (factory2) {
        factory2->getClassInfo2(0, &info);
        factory2->release();
    }
    std::printf("Module:   %s\nVendor:   %s (%s)\nClass:    %s, %s, %s, version %s, %s\n", path.c_str(),
                factoryInfo.vendor, factoryInfo.url, info.name, info.category, info.subCategories,
                info.version, info.sdkVersion);
    {
        // The enclosing block destroys the instance before the factory is released and the module
        // exited, since its code lives in that module.
        Instance instance(factory);
        if (!instance.ok()) {
            std::fprintf(stderr, "cannot create an instance\n");
            return 1;
        }
        std::printf("Parameters:\n");
        for (int32 i = 0; i < instance.controller->getParameterCount(); ++i) {
            Vst::ParameterInfo p{};
            instance.controller->getParameterInfo(i, p);
            Vst::String128 text{};
            // Info is fetched by index, but value and text by the parameter's ID. The text shows
            // the value the controller holds in a new instance, as nothing here sets one.
            instance.controller->getParamStringByValue(p.id, instance.controller->getParamNormalized(p.id), text);
            std::printf("  %u  %-8s %s %s\n", p.id, toUtf8(p.title).c_str(), toUtf8(text).c_str(),
                        toUtf8(p.units).c_str());
        }
    }
    factory->release();
    module.exit();
    return 0;
}
