// lumeo-moduleinfo MODULE RESOURCES PICTURES: loads a built module as a host would and writes
// RESOURCES/moduleinfo.json from what its factory answers. Hosts read that file to list the plug-in
// without loading it, so it is made from the module itself and cannot drift from it. The editor
// pictures PICTURES/snapshot-1x.png and snapshot-2x.png go to RESOURCES/Snapshots under the names
// hosts look for, which carry the class ID's text. The fields and texts are the ones the SDK's own
// module-info writer makes, since hosts parse them with the SDK.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "host/host.h"
#include "pluginterfaces/base/funknown.h"

using namespace lumeokit::host;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

// Wine maps the Linux file system to drive Z:, and the build hands us Linux paths.
std::string nativePath(const std::string& path) {
#if defined(_WIN32)
    return path.size() > 0 && path[0] == '/' ? "Z:" + path : path;
#else
    return path;
#endif
}

// The SDK's text of a class ID. On Windows it is a GUID's (Data1, Data2, Data3 as numbers), which
// hosts parse back the same way: the raw bytes there would name another class.
std::string classIdText(const TUID cid) {
    char8 text[33];
    FUID::fromTUID(cid).toString(text);
    return text;
}

// The record's fixed-width text fields need not end in a zero when they are full.
template <size_t size>
std::string text(const char (&field)[size]) {
    size_t length = 0;
    while (length < size && field[length] != 0) ++length;
    return std::string(field, length);
}

Json subCategories(const std::string& joined) {
    Json list = Json::array();
    if (joined.empty()) return list;
    size_t start = 0;
    for (size_t bar; (bar = joined.find('|', start)) != std::string::npos; start = bar + 1)
        list.push_back(joined.substr(start, bar - start));
    list.push_back(joined.substr(start));
    return list;
}

Json factoryInfo(const PFactoryInfo& info) {
    return {{"Vendor", text(info.vendor)},
            {"URL", text(info.url)},
            {"E-Mail", text(info.email)},
            {"Flags",
             {{"Unicode", (info.flags & PFactoryInfo::kUnicode) != 0},
              {"Classes Discardable", (info.flags & PFactoryInfo::kClassesDiscardable) != 0},
              {"Component Non Discardable", (info.flags & PFactoryInfo::kComponentNonDiscardable) != 0}}}};
}

// The editor pictures placed and listed as snapshots, by scale factor.
struct SnapshotFile {
    int scale;
    const char* picture;
    const char* suffix;
};
constexpr SnapshotFile kSnapshotFiles[] = {{1, "snapshot-1x.png", "_snapshot.png"},
                                           {2, "snapshot-2x.png", "_snapshot_2.0x.png"}};

Json placeSnapshots(const fs::path& pictures, const fs::path& resources, const std::string& cid) {
    Json list = Json::array();
    for (const SnapshotFile& file : kSnapshotFiles) {
        if (!fs::is_regular_file(pictures / file.picture)) continue;
        const std::string name = cid + file.suffix;
        fs::create_directories(resources / "Snapshots");
        fs::copy_file(pictures / file.picture, resources / "Snapshots" / name, fs::copy_options::overwrite_existing);
        list.push_back({{"Scale Factor", file.scale}, {"Path", "Contents/Resources/Snapshots/" + name}});
    }
    return list;
}

// A class without a vendor of its own is the factory's, as hosts read it.
Json classInfo(const PClassInfo2& info, const std::string& factoryVendor, const fs::path& pictures,
               const fs::path& resources) {
    const std::string cid = classIdText(info.cid);
    const std::string vendor = text(info.vendor);
    return {{"CID", cid},
            {"Category", text(info.category)},
            {"Name", text(info.name)},
            {"Vendor", vendor.empty() ? factoryVendor : vendor},
            {"Version", text(info.version)},
            {"SDKVersion", text(info.sdkVersion)},
            {"Sub Categories", subCategories(text(info.subCategories))},
            {"Class Flags", info.classFlags},
            {"Cardinality", info.cardinality},
            {"Snapshots", placeSnapshots(pictures, resources, cid)}};
}

// Fails, with the reason on stderr, when the module or its second factory interface is missing.
bool describe(IPluginFactory& factory, const std::string& moduleName, const fs::path& pictures,
              const fs::path& resources, Json& out) {
    IPluginFactory2* factory2 = nullptr;
    if (factory.queryInterface(IPluginFactory2::iid, reinterpret_cast<void**>(&factory2)) != kResultOk) {
        std::fprintf(stderr, "the factory has no IPluginFactory2\n");
        return false;
    }
    PFactoryInfo maker{};
    factory.getFactoryInfo(&maker);
    Json classes = Json::array();
    std::string version;
    for (int32 i = 0; i < factory2->countClasses(); ++i) {
        PClassInfo2 info{};
        if (factory2->getClassInfo2(i, &info) != kResultOk) continue;
        if (version.empty()) version = text(info.version);
        classes.push_back(classInfo(info, text(maker.vendor), pictures, resources));
    }
    factory2->release();
    out = {{"Name", moduleName},
           {"Version", version},
           {"Factory Info", factoryInfo(maker)},
           {"Compatibility", Json::array()},
           {"Classes", classes}};
    return true;
}

int run(const std::string& modulePath, const fs::path& resources, const fs::path& pictures) {
    Module module(modulePath);
    IPluginFactory* factory = enterAndTakeFactory(module, modulePath);
    if (!factory) return 1;
    // Snapshots under another class ID must not stay behind.
    fs::remove_all(resources / "Snapshots");
    fs::create_directories(resources);
    Json info;
    const bool described = describe(*factory, fs::path(modulePath).stem().string(), pictures, resources, info);
    factory->release();
    module.exit();
    if (!described) return 1;

    std::ofstream file(resources / "moduleinfo.json", std::ios::binary);
    file << info.dump(2) << '\n';
    if (!file.flush()) {
        std::fprintf(stderr, "cannot write %s\n", (resources / "moduleinfo.json").string().c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: lumeo-moduleinfo MODULE RESOURCES PICTURES\n");
        return 2;
    }
    try {
        return run(nativePath(argv[1]), nativePath(argv[2]), nativePath(argv[3]));
    } catch (const std::exception& error) {
        // Text the JSON writer cannot encode, or a file system failure.
        std::fprintf(stderr, "lumeo-moduleinfo: %s\n", error.what());
        return 1;
    }
}
