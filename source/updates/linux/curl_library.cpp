/*
 * Opens a shared library at run time and fills a table of function pointers from it. curlLibrary()
 * calls loadCurlLibrary() once, which opens the library, has resolveAll() look up the names and
 * then initialises libcurl; a failure at any step gives no table.
 */
#include "updates/linux/curl_library.h"

#include <dlfcn.h>

namespace orvex::updates {

namespace {

template <typename Function>
bool resolve(void* library, const char* name, Function& function) {
    // Function is deduced from the field passed in, and dlsym checks no types, so the field's
    // signature must match the real function.
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// OpenSSL is found through libcurl's own dependencies, so it is the one libcurl does TLS with.
std::optional<CurlLibrary> resolveAll(void* library) {
    CurlLibrary l{};
    const bool all =
        resolve(library, "curl_global_init", l.global_init) && resolve(library, "curl_easy_init", l.easy_init) &&
        resolve(library, "curl_easy_cleanup", l.easy_cleanup) && resolve(library, "curl_easy_setopt", l.easy_setopt) &&
        resolve(library, "curl_easy_perform", l.easy_perform) &&
        resolve(library, "curl_easy_getinfo", l.easy_getinfo) &&
        resolve(library, "curl_slist_append", l.slist_append) &&
        resolve(library, "curl_slist_free_all", l.slist_free_all) && resolve(library, "curl_url", l.url) &&
        resolve(library, "curl_url_cleanup", l.url_cleanup) && resolve(library, "curl_url_get", l.url_get) &&
        resolve(library, "curl_url_set", l.url_set) && resolve(library, "curl_free", l.free) &&
        resolve(library, "SSL_CTX_set_msg_callback", l.ssl_ctx_set_msg_callback) &&
        resolve(library, "SSL_CTX_ctrl", l.ssl_ctx_ctrl) && resolve(library, "SSL_get_SSL_CTX", l.ssl_get_ssl_ctx);
    if (!all) return std::nullopt;
    return l;
}

}  // namespace

std::optional<CurlLibrary> loadCurlLibrary(const char* soname) {
    // RTLD_NOW makes unresolved functions fail here instead of at a later call; RTLD_LOCAL keeps
    // the library's names out of the host's global scope.
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::nullopt;
    std::optional<CurlLibrary> loaded = resolveAll(library);
    if (!loaded || loaded->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        dlclose(library);
        return std::nullopt;
    }
    // The handle is dropped without dlclose, as the pointers are valid only while the library
    // stays loaded.
    return loaded;
}

const CurlLibrary* curlLibrary() {
    // Initialised once even under concurrent calls; a failure is kept too, so later calls do not
    // try again.
    static const std::optional<CurlLibrary> library = loadCurlLibrary("libcurl.so.4");
    return library ? &*library : nullptr;
}

}  // namespace orvex::updates
