/*
 * Loads a VST 3 module with the platform's dynamic loader, enters it, takes its factory and drives
 * one plug-in instance with host objects held in memory. A Module must be entered before its
 * factory is asked for, and must outlive whatever was made from that factory, since the code of
 * those objects lives in it. Instance creates the component, asks it for the processor and
 * controller, and lends it its own HostContext and RecordingHandler. These host objects and the
 * parameter queues return a constant from addRef and release, so their C++ owner alone decides how
 * long they live.
 */
#include "host/host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "public.sdk/source/common/memorystream.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace lumeokit::host {

// On Windows a path starting with a slash gets the drive prefix, so /b/x.vst3 becomes Z:/b/x.vst3,
// while C:/x.vst3 passes through unchanged.
std::string builtModulePath() {
    // LUMEO_MODULE names another copy of the built module to test, a signed one for instance.
    const char* other = std::getenv("LUMEO_MODULE");
    // A variable that is set but empty counts as unset.
    const std::string path = other && *other ? other : LUMEO_MODULE_PATH;
#if defined(_WIN32)
    // Wine maps the Linux file system to drive Z:.
    return path[0] == '/' ? "Z:" + path : path;
#else
    return path;
#endif
}

Module::Module(const std::string& path) {
#if defined(_WIN32)
    std::wstring wide(path.begin(), path.end());
    handle_ = LoadLibraryW(wide.c_str());
    if (!handle_) error_ = "LoadLibraryW failed with error " + std::to_string(GetLastError());
#else
    // RTLD_NOW makes an unresolved symbol fail here, with a text from dlerror, instead of at some
    // later call. RTLD_LOCAL keeps the module's symbols from resolving those of libraries loaded
    // afterwards.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) error_ = dlerror();
#endif
}

// Unloading does not call exit(); whoever entered the module calls that first, after releasing the
// plug-in's objects.
Module::~Module() {
    if (!handle_) return;
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(handle_));
#else
    dlclose(handle_);
#endif
}

void* Module::symbol(const char* name) const {
    if (!handle_) return nullptr;
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
    return dlsym(handle_, name);
#endif
}

// A missing export gives false, the same as an entry that reports failure. The Linux entry takes
// the module's dlopen handle as its argument.
bool Module::enter() {
#if defined(_WIN32)
    auto* init = reinterpret_cast<bool (*)()>(symbol("InitDll"));
    return init && init();
#else
    auto* entry = reinterpret_cast<bool (*)(void*)>(symbol("ModuleEntry"));
    return entry && entry(handle_);
#endif
}

bool Module::exit() {
#if defined(_WIN32)
    auto* fn = reinterpret_cast<bool (*)()>(symbol("ExitDll"));
#else
    auto* fn = reinterpret_cast<bool (*)()>(symbol("ModuleExit"));
#endif
    return fn && fn();
}

IPluginFactory* Module::factory() {
    auto* get = reinterpret_cast<IPluginFactory*(PLUGIN_API*)()>(symbol("GetPluginFactory"));
    return get ? get() : nullptr;
}

IPluginFactory* enterAndTakeFactory(Module& module, const std::string& path) {
    if (!module.loaded()) {
        std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), module.error().c_str());
        return nullptr;
    }
    // The factory is asked for only after a successful entry, so a failed entry and a missing
    // factory end in the same message.
    IPluginFactory* factory = module.enter() ? module.factory() : nullptr;
    if (!factory) std::fprintf(stderr, "%s has no plug-in factory\n", path.c_str());
    return factory;
}

tresult PLUGIN_API HostContext::getName(Vst::String128 name) {
    const char16_t text[] = u"Lumeo test host";
    // The copy includes the terminator: 15 characters and the zero make 16 units, well inside the
    // 128 of String128.
    std::memcpy(name, text, sizeof(text));
    return kResultOk;
}

// A plug-in that asks the host to make an object, a message for instance, gets null and has to
// manage without it.
tresult PLUGIN_API HostContext::createInstance(TUID, TUID, void** obj) {
    *obj = nullptr;
    return kNotImplemented;
}

tresult PLUGIN_API HostContext::queryInterface(const TUID iid, void** obj) {
    // QUERY_INTERFACE returns from the method on a match, so the lines after the macros run only
    // for an unknown interface.
    QUERY_INTERFACE(iid, obj, FUnknown::iid, Vst::IHostApplication)
    QUERY_INTERFACE(iid, obj, Vst::IHostApplication::iid, Vst::IHostApplication)
    *obj = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API RecordingHandler::beginEdit(Vst::ParamID id) {
    // The event is stored before the callback runs, so a callback that looks at events already
    // finds this edit there.
    events.push_back({Kind::Begin, id, 0.0});
    if (onBegin) onBegin(id);
    return kResultOk;
}

tresult PLUGIN_API RecordingHandler::performEdit(Vst::ParamID id, Vst::ParamValue value) {
    events.push_back({Kind::Perform, id, value});
    if (onPerform) onPerform(id, value);
    return kResultOk;
}

tresult PLUGIN_API RecordingHandler::endEdit(Vst::ParamID id) {
    events.push_back({Kind::End, id, 0.0});
    return kResultOk;
}

tresult PLUGIN_API RecordingHandler::restartComponent(int32 flags) {
    // The flags travel in the value field, with 0 as the id; a double holds any int32 exactly.
    events.push_back({Kind::Restart, 0, static_cast<double>(flags)});
    return kResultOk;
}

tresult PLUGIN_API RecordingHandler::queryInterface(const TUID iid, void** obj) {
    QUERY_INTERFACE(iid, obj, FUnknown::iid, Vst::IComponentHandler)
    QUERY_INTERFACE(iid, obj, Vst::IComponentHandler::iid, Vst::IComponentHandler)
    *obj = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API ParamValueQueue::getPoint(int32 index, int32& offset, Vst::ParamValue& value) {
    // A bad index leaves offset and value as the caller had them.
    if (index < 0 || index >= getPointCount()) return kResultFalse;
    offset = points_[index].offset;
    value = points_[index].value;
    return kResultOk;
}

tresult PLUGIN_API ParamValueQueue::addPoint(int32 offset, Vst::ParamValue value, int32& index) {
    // Taken before the point is added, so it is the position the new point gets. Points stay in
    // the order they were added and are not sorted by offset.
    index = getPointCount();
    add(offset, value);
    return kResultOk;
}

tresult PLUGIN_API ParamValueQueue::queryInterface(const TUID iid, void** obj) {
    QUERY_INTERFACE(iid, obj, FUnknown::iid, Vst::IParamValueQueue)
    QUERY_INTERFACE(iid, obj, Vst::IParamValueQueue::iid, Vst::IParamValueQueue)
    *obj = nullptr;
    return kNoInterface;
}

ParamValueQueue& ParameterChanges::queue(Vst::ParamID id) {
    // Queues are held by pointer, so a returned reference stays valid while later queues make the
    // vector grow, until clear() or destruction.
    queues_.push_back(std::make_unique<ParamValueQueue>(id));
    return *queues_.back();
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index) {
    if (index < 0 || index >= getParameterCount()) return nullptr;
    return queues_[index].get();
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const Vst::ParamID& id, int32& index) {
    index = getParameterCount();
    return &queue(id);
}

tresult PLUGIN_API ParameterChanges::queryInterface(const TUID iid, void** obj) {
    QUERY_INTERFACE(iid, obj, FUnknown::iid, Vst::IParameterChanges)
    QUERY_INTERFACE(iid, obj, Vst::IParameterChanges::iid, Vst::IParameterChanges)
    *obj = nullptr;
    return kNoInterface;
}

// Each early return leaves the remaining interface pointers null, which ok() reports as false. The
// controller is asked for on the component itself, so a plug-in whose controller is a separate
// class does not pass ok().
Instance::Instance(IPluginFactory* factory) {
    if (!factory || factory->countClasses() < 1) return;
    PClassInfo info{};
    if (factory->getClassInfo(0, &info) != kResultOk) return;
    void* obj = nullptr;
    if (factory->createInstance(info.cid, Vst::IComponent::iid, &obj) != kResultOk || !obj) return;
    component = static_cast<Vst::IComponent*>(obj);
    if (component->initialize(&context) != kResultOk) return;
    component->queryInterface(Vst::IAudioProcessor::iid, reinterpret_cast<void**>(&processor));
    component->queryInterface(Vst::IEditController::iid, reinterpret_cast<void**>(&controller));
    if (controller) controller->setComponentHandler(&handler);
}

// The handler is withdrawn first, and the component goes last, after deactivation and terminate.
// The handler and context members are destroyed only after this body, so they are still there for
// calls the plug-in makes meanwhile.
Instance::~Instance() {
    if (controller) {
        controller->setComponentHandler(nullptr);
        controller->release();
    }
    if (processor) processor->release();
    if (component) {
        component->setActive(false);
        component->terminate();
        component->release();
    }
}

// Needs ok() to be true. Setup comes before activation because VST 3 allows setupProcessing only
// while the component is inactive.
tresult Instance::start(double sampleRate, int32 maxBlock, int32 sampleSize) {
    Vst::ProcessSetup setup{Vst::kRealtime, sampleSize, maxBlock, sampleRate};
    const tresult result = processor->setupProcessing(setup);
    if (result != kResultOk) return result;
    return component->setActive(true);
}

std::vector<char> Instance::saveState() {
    MemoryStream stream;
    // A failed getState and a state of no bytes both come back as an empty vector.
    if (component->getState(&stream) != kResultOk) return {};
    return std::vector<char>(stream.getData(), stream.getData() + stream.getSize());
}

tresult Instance::loadState(const std::vector<char>& bytes) {
    MemoryStream stream;
    int32 written = 0;
    stream.write(const_cast<char*>(bytes.data()), static_cast<int32>(bytes.size()), &written);
    // Writing leaves the stream position at the end; without the rewind the plug-in would find
    // nothing to read.
    stream.seek(0, IBStream::kIBSeekSet, nullptr);
    return component->setState(&stream);
}

// Null gives an empty string. Units below 0x80 take one byte, below 0x800 two and the rest three:
// 0xE9 becomes C3 A9, and 0x20AC becomes E2 82 AC.
std::string toUtf8(const Vst::TChar* text) {
    std::string out;
    for (; text && *text; ++text) {
        const char32_t c = static_cast<char16_t>(*text);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

String16 toString16(const std::string& ascii) { return String16(ascii.begin(), ascii.end()); }

}  // namespace lumeokit::host
