/*
 * Keeps class descriptions paired with creation functions, answers a host's questions about them
 * by index and builds objects by class id. Classes have to be registered before a host can find
 * them; the host then reads the count, walks the indexes from 0 and passes a class id to
 * createInstance. The index lookups share one range check, so a bad index gives an error instead
 * of a read outside the list. The factory is itself reference counted and deletes itself with its
 * last reference.
 */
#include "plugin_factory.h"

#include <cstring>



namespace lumeokit::vst3 {
namespace {

// The size counts elements, not bytes, and must be at least 1, since the terminator is written
// even when nothing is copied; 64 leaves room for 63 characters. Going through unsigned char keeps
// byte 0xE9 at 0x00E9, where a signed char would give 0xFFE9.
void copyAscii(char16* dest, size_t size, const char8* src) {
    size_t i = 0;
    for (; i + 1 < size && src[i]; ++i) dest[i] = static_cast<char16>(static_cast<unsigned char>(src[i]));
    dest[i] = 0;
}

}  // namespace

PluginFactory::PluginFactory(const PFactoryInfo& info) : factoryInfo_(info) {}

PluginFactory::~PluginFactory() = default;

// Growing the list may move its entries, so a pointer from classAt must not be kept across this
// call.
void PluginFactory::registerClass(const PClassInfo2& info, CreateFunction create, void* context) {
    classes_.push_back({info, create, context});
}

tresult PLUGIN_API PluginFactory::getFactoryInfo(PFactoryInfo* info) {
    if (!info) return kInvalidArgument;
    *info = factoryInfo_;
    return kResultOk;
}

int32 PLUGIN_API PluginFactory::countClasses() { return static_cast<int32>(classes_.size()); }

const PClassInfo2* PluginFactory::classAt(int32 index) const {
    return index >= 0 && index < static_cast<int32>(classes_.size()) ? &classes_[index].info : nullptr;
}

tresult PLUGIN_API PluginFactory::getClassInfo(int32 index, PClassInfo* info) {
    const PClassInfo2* found = classAt(index);
    if (!info || !found) return kInvalidArgument;
    const PClassInfo2& c = *found;
    std::memcpy(info->cid, c.cid, sizeof(TUID));
    info->cardinality = c.cardinality;
    std::memcpy(info->category, c.category, sizeof(info->category));
    std::memcpy(info->name, c.name, sizeof(info->name));
    return kResultOk;
}

tresult PLUGIN_API PluginFactory::getClassInfo2(int32 index, PClassInfo2* info) {
    const PClassInfo2* found = classAt(index);
    if (!info || !found) return kInvalidArgument;
    *info = *found;
    return kResultOk;
}

tresult PLUGIN_API PluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info) {
    const PClassInfo2* found = classAt(index);
    if (!info || !found) return kInvalidArgument;
    const PClassInfo2& c = *found;
    *info = PClassInfoW();
    std::memcpy(info->cid, c.cid, sizeof(TUID));
    info->cardinality = c.cardinality;
    std::memcpy(info->category, c.category, sizeof(info->category));
    copyAscii(info->name, PClassInfo::kNameSize, c.name);
    info->classFlags = c.classFlags;
    std::memcpy(info->subCategories, c.subCategories, sizeof(info->subCategories));
    copyAscii(info->vendor, PClassInfo2::kVendorSize, c.vendor);
    copyAscii(info->version, PClassInfo2::kVersionSize, c.version);
    copyAscii(info->sdkVersion, PClassInfo2::kVersionSize, c.sdkVersion);
    return kResultOk;
}

// The class id is compared as raw bytes, not as a terminated string, and the first match decides:
// a second class registered under the same id would never be created here.
tresult PLUGIN_API PluginFactory::createInstance(FIDString cid, FIDString iid, void** obj) {
    if (!obj) return kInvalidArgument;
    *obj = nullptr;
    if (!cid || !iid) return kInvalidArgument;
    for (const ClassEntry& entry : classes_) {
        if (std::memcmp(entry.info.cid, cid, sizeof(TUID)) != 0) continue;
        FUnknown* instance = entry.create(entry.context);
        if (!instance) return kNoInterface;
        const tresult result = instance->queryInterface(iid, obj);
        // Drops the creator's reference. After a successful query the count has gone 1, 2, 1 and
        // the caller owns the object; after a failed one this release gives up the only reference.
        instance->release();
        if (result != kResultOk) *obj = nullptr;
        return result == kResultOk ? kResultOk : kNoInterface;
    }
    return kNoInterface;
}

tresult PLUGIN_API PluginFactory::setHostContext(FUnknown*) { return kNotImplemented; }

tresult PLUGIN_API PluginFactory::queryInterface(const TUID iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(iid, IPluginFactory3::iid) || FUnknownPrivate::iidEqual(iid, IPluginFactory2::iid) ||
        FUnknownPrivate::iidEqual(iid, IPluginFactory::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
        addRef();
        *obj = static_cast<IPluginFactory3*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API PluginFactory::addRef() { return ++refCount_; }

uint32 PLUGIN_API PluginFactory::release() {
    // The count is kept in a local because refCount_ no longer exists after the delete.
    const uint32 left = --refCount_;
    if (left == 0) delete this;
    return left;
}

}  // namespace lumeokit::vst3
