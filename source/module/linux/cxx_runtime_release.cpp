// The module carries its own C++ runtime, whose exception arena is allocated when the module loads
// and otherwise kept to the end of the process: each load and unload by a host would leak it.
namespace __gnu_cxx {
void __freeres();
}

namespace {

__attribute__((destructor)) void releaseCxxRuntime() { __gnu_cxx::__freeres(); }

}  // namespace
