// The shipped bundle's Contents/Resources: moduleinfo.json says what the bundle's own module answers,
// field by field, and the snapshots it lists are the pictures this build drew of the module's own
// editor, at the sizes that editor takes at content scale 1 and 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/host.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

namespace {

using namespace lumeokit::host;
using Json = nlohmann::json;

// Wine maps the Linux file system to drive Z:.
std::string nativePath(const std::string& path) {
#if defined(_WIN32)
    return "Z:" + path;
#else
    return path;
#endif
}

// The macro has to expand to a string literal, because it is joined to the rest of the path by
// literal concatenation.
const std::string kResources = nativePath(LUMEO_BUNDLE_DIR "/Contents/Resources");
const std::string kDrawnSnapshots = nativePath(LUMEO_DRAWN_SNAPSHOTS_DIR);

// A file that cannot be opened gives an empty vector instead of an error, so callers have to check
// the size or compare the contents.
std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Compared as a set, the field names must match exactly: a missing field fails and so does an
// extra one, while their order in the file does not matter.
std::set<std::string> keys(const Json& object) {
    std::set<std::string> names;
    for (const auto& item : object.items()) names.insert(item.key());
    return names;
}

// Rebuilds the factory's single string from the list: "Fx" and "Reverb" give "Fx|Reverb". The
// separator is added only once something has been joined, so an empty list gives an empty string.
std::string join(const Json& parts) {
    std::string joined;
    for (const Json& part : parts) joined += (joined.empty() ? "" : "|") + part.get<std::string>();
    return joined;
}

// A class ID's text back to its 16 bytes as the SDK's parser reads it; empty when it spells none. On
// Windows the text is a GUID's: Data1, Data2 and Data3 are numbers, stored there little-endian.
std::vector<unsigned char> classIdBytes(const std::string& text) {
    std::vector<unsigned char> bytes;
    if (text.size() != 32) return bytes;
    // Gives -1 for anything but 0-9 and A-F. Lower-case digits are refused too, so the file has to
    // spell the ID in upper case.
    auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; };
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0) return {};
        // Two digits make one byte: "4C" is 4 << 4 | 12, which is 0x4C.
        bytes.push_back(static_cast<unsigned char>(high << 4 | low));
    }
#if defined(_WIN32)
    // The text's first eight bytes 4C 55 4D 45 4F 0A 2B 3C become 45 4D 55 4C 0A 4F 3C 2B. The
    // last eight are plain bytes in a GUID and stay in text order.
    std::reverse(bytes.begin(), bytes.begin() + 4);
    std::swap(bytes[4], bytes[5]);
    std::swap(bytes[6], bytes[7]);
#endif
    return bytes;
}

// Reads four bytes from offset at, so the caller must have checked that at + 3 is inside the
// vector. For example, 00 00 02 80 gives 640. The widening to uint32_t comes before the shift, so
// a high first byte does not run into the sign of an int.
uint32_t bigEndian32(const std::vector<unsigned char>& bytes, size_t at) {
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// The size of the module's own editor at a content scale, as a host would ask it.
ViewRect editorSize(IPluginFactory* factory, float scale) {
    // Each call makes its own instance, so a scale set by one call is not carried into the next.
    // Every failure on the way returns an empty rectangle, which the caller recognises by its zero
    // width.
    Instance instance(factory);
    if (!instance.ok()) return {};
    IPlugView* view = instance.controller->createView("editor");
    if (!view) return {};
    IPlugViewContentScaleSupport* scaling = nullptr;
    ViewRect size;
    if (view->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scaling)) == kResultOk &&
        scaling->setContentScaleFactor(scale) == kResultOk)
        view->getSize(&size);
    // The query may have succeeded even when the scale was refused, so the release depends on the
    // pointer and not on the result. The view is released while the instance that made it still
    // exists.
    if (scaling) scaling->release();
    view->release();
    return size;
}

class ModuleInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT leaves SetUp and skips the test body, but TearDown still runs. That is
        // why both factory pointers start as null and are tested before their release.
        ASSERT_TRUE(module.loaded()) << module.error();
        ASSERT_TRUE(module.enter());
        factory = module.factory();
        ASSERT_NE(factory, nullptr);
        ASSERT_EQ(factory->queryInterface(IPluginFactory2::iid, reinterpret_cast<void**>(&factory2)), kResultOk);
        std::ifstream file(kResources + "/moduleinfo.json");
        ASSERT_TRUE(file) << "no moduleinfo.json in " << kResources;
        // With exceptions turned off by the last argument, broken JSON comes back as a discarded
        // value, which the next check reports as an ordinary failure.
        info = Json::parse(file, nullptr, false);
        ASSERT_FALSE(info.is_discarded()) << "moduleinfo.json is no JSON";
    }
    void TearDown() override {
        // Both references are given back before the module's exit, since the factory's code and
        // data live in the module.
        if (factory2) factory2->release();
        if (factory) factory->release();
        module.exit();
    }

    Module module{nativePath(LUMEO_BUNDLE_MODULE)};
    IPluginFactory* factory = nullptr;
    IPluginFactory2* factory2 = nullptr;
    Json info;
};

TEST_F(ModuleInfoTest, ModuleAndFactoryFieldsAreWhatTheFactoryAnswers) {
    EXPECT_EQ(keys(info), (std::set<std::string>{"Name", "Version", "Factory Info", "Compatibility", "Classes"}));
    EXPECT_EQ(info["Name"], "Orvex Lumeo") << "the module's file name without extension";
    PClassInfo2 first{};
    // The file has one version for the whole module, and it is compared with that of the class at
    // index 0.
    ASSERT_EQ(factory2->getClassInfo2(0, &first), kResultOk);
    EXPECT_EQ(info["Version"], first.version);
    EXPECT_EQ(info["Compatibility"], Json::array());

    PFactoryInfo expected{};
    ASSERT_EQ(factory->getFactoryInfo(&expected), kResultOk);
    const Json& factoryInfo = info["Factory Info"];
    EXPECT_EQ(keys(factoryInfo), (std::set<std::string>{"Vendor", "URL", "E-Mail", "Flags"}));
    EXPECT_EQ(factoryInfo["Vendor"], expected.vendor);
    EXPECT_EQ(factoryInfo["URL"], expected.url);
    EXPECT_EQ(factoryInfo["E-Mail"], expected.email);
    const Json& flags = factoryInfo["Flags"];
    EXPECT_EQ(keys(flags), (std::set<std::string>{"Unicode", "Classes Discardable", "Component Non Discardable"}));
    // Each flag is one bit of the factory's number; comparing with 0 turns it into the bool that
    // the JSON holds.
    EXPECT_EQ(flags["Unicode"], (expected.flags & PFactoryInfo::kUnicode) != 0);
    EXPECT_EQ(flags["Classes Discardable"], (expected.flags & PFactoryInfo::kClassesDiscardable) != 0);
    EXPECT_EQ(flags["Component Non Discardable"], (expected.flags & PFactoryInfo::kComponentNonDiscardable) != 0);
}

TEST_F(ModuleInfoTest, EveryClassIsListedAsTheFactoryDescribesIt) {
    PFactoryInfo maker{};
    ASSERT_EQ(factory->getFactoryInfo(&maker), kResultOk);
    const Json& classes = info["Classes"];
    ASSERT_TRUE(classes.is_array());
    // Fatal on purpose: the loop indexes the list by the factory's class numbers, and a const JSON
    // array does not check its bounds.
    ASSERT_EQ(classes.size(), static_cast<size_t>(factory2->countClasses()));
    for (int32 i = 0; i < factory2->countClasses(); ++i) {
        PClassInfo2 expected{};
        ASSERT_EQ(factory2->getClassInfo2(i, &expected), kResultOk);
        const Json& entry = classes[i];
        EXPECT_EQ(keys(entry), (std::set<std::string>{"CID", "Category", "Name", "Vendor", "Version", "SDKVersion",
                                                      "Sub Categories", "Class Flags", "Cardinality", "Snapshots"}));
        const std::vector<unsigned char> cid = classIdBytes(entry["CID"]);
        // The comparison after this reads 16 bytes, so a text that did not parse, which gives an
        // empty vector, has to stop the test here.
        ASSERT_EQ(cid.size(), sizeof(TUID)) << entry["CID"] << " is not 32 upper-case hex digits";
        EXPECT_EQ(std::memcmp(cid.data(), expected.cid, sizeof(TUID)), 0)
            << entry["CID"] << " is not the factory's class ID as the SDK parses it here";
        EXPECT_EQ(entry["Category"], expected.category);
        EXPECT_EQ(entry["Name"], expected.name);
        // An empty class vendor is the factory's, as hosts read it.
        EXPECT_EQ(entry["Vendor"], std::string(*expected.vendor ? expected.vendor : maker.vendor));
        EXPECT_EQ(entry["Version"], expected.version);
        EXPECT_EQ(entry["SDKVersion"], expected.sdkVersion);
        ASSERT_TRUE(entry["Sub Categories"].is_array());
        // The joined text alone would not show a wrong split: a single entry "Fx|Reverb" joins to
        // the same string as the two entries "Fx" and "Reverb".
        for (const Json& part : entry["Sub Categories"])
            EXPECT_EQ(part.get<std::string>().find('|'), std::string::npos) << "split at |";
        EXPECT_EQ(join(entry["Sub Categories"]), expected.subCategories);
        EXPECT_EQ(entry["Class Flags"], expected.classFlags);
        EXPECT_EQ(entry["Cardinality"], expected.cardinality);
    }
}

// Hosts already hold this text in saved projects and plug-in caches: it is the same on both platforms.
TEST_F(ModuleInfoTest, ClassIdTextIsTheSameOnEveryPlatform) {
    // Comparing the file with the factory would still pass if both changed together; this literal
    // is what notices a changed ID.
    EXPECT_EQ(info["Classes"][0]["CID"], std::string("4C554D454F0A2B3C8D9E7F6152455642"));
}

TEST_F(ModuleInfoTest, SnapshotsAreTheEditorsOwnPicturesAtBothScales) {
    const Json& entry = info["Classes"][0];
    const std::string cid = entry["CID"];
    const Json& snapshots = entry["Snapshots"];
    ASSERT_EQ(snapshots.size(), 2u);
    // The picture for scale 1 has no scale in its name; the one for scale 2 ends in "_2.0x". Both
    // start with the class ID text.
    const std::string names[] = {cid + "_snapshot.png", cid + "_snapshot_2.0x.png"};
    const std::string drawn[] = {"snapshot-1x.png", "snapshot-2x.png"};
    for (int scale : {1, 2}) {
        // The list must be ordered by scale: scale 1 is entry 0 and scale 2 is entry 1.
        const Json& snapshot = snapshots[scale - 1];
        EXPECT_EQ(keys(snapshot), (std::set<std::string>{"Scale Factor", "Path"}));
        EXPECT_EQ(snapshot["Scale Factor"], scale);
        // Relative to the bundle folder, where hosts and the SDK look.
        EXPECT_EQ(snapshot["Path"], "Contents/Resources/Snapshots/" + names[scale - 1]);

        const std::vector<unsigned char> png = readFile(kResources + "/Snapshots/" + names[scale - 1]);
        // 24 bytes hold all that is read below: 8 of signature, 4 of chunk length, 4 of chunk
        // type, then width and height with 4 each, at offsets 16 and 20.
        ASSERT_GE(png.size(), 24u) << names[scale - 1] << " is missing or too short";
        const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        EXPECT_EQ(std::memcmp(png.data(), signature, sizeof(signature)), 0) << "not a PNG";
        EXPECT_EQ(std::memcmp(png.data() + 12, "IHDR", 4), 0);
        const ViewRect editor = editorSize(factory, static_cast<float>(scale));
        // Zero width is how editorSize reports a failure, so this separates an editor that could
        // not be asked from a picture of the wrong size.
        ASSERT_GT(editor.getWidth(), 0) << "the module's editor has no size at scale " << scale;
        EXPECT_EQ(bigEndian32(png, 16), static_cast<uint32_t>(editor.getWidth()));
        EXPECT_EQ(bigEndian32(png, 20), static_cast<uint32_t>(editor.getHeight()));
        // Byte for byte, not just by size. A missing drawn picture reads as empty and cannot
        // match, because the shipped one has at least 24 bytes by now.
        EXPECT_TRUE(png == readFile(kDrawnSnapshots + "/" + drawn[scale - 1]))
            << names[scale - 1] << " is not the picture this build drew of its own editor";
    }
}

}  // namespace
