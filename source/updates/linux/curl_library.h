// libcurl, and the OpenSSL it does TLS with, loaded when an update check first needs them: neither is
// on every distribution with the same version, and without them only the update check fails.
#pragma once

// CURLOPT_PROTOCOLS, which every libcurl since 7.19.4 takes, is marked deprecated from 7.85 on in
// favour of CURLOPT_PROTOCOLS_STR, which the older ones lack.
#define CURL_DISABLE_DEPRECATION
#include <curl/curl.h>

#include <cstddef>
#include <optional>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace orvex::updates {

using TlsMessageCallback = void (*)(int sent, int version, int type, const void* bytes, size_t length, SSL* ssl,
                                    void* context);

struct CurlLibrary {
    CURLcode (*global_init)(long flags);
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL* easy);
    CURLcode (*easy_setopt)(CURL* easy, CURLoption option, ...);
    CURLcode (*easy_perform)(CURL* easy);
    CURLcode (*easy_getinfo)(CURL* easy, CURLINFO info, ...);
    curl_slist* (*slist_append)(curl_slist* list, const char* line);
    void (*slist_free_all)(curl_slist* list);
    CURLU* (*url)();
    void (*url_cleanup)(CURLU* url);
    CURLUcode (*url_get)(const CURLU* url, CURLUPart part, char** text, unsigned int flags);
    CURLUcode (*url_set)(CURLU* url, CURLUPart part, const char* text, unsigned int flags);
    void (*free)(void* text);
    // OpenSSL's, as libcurl itself links it, 1.1 or 3: these three are the same in both.
    void (*ssl_ctx_set_msg_callback)(SSL_CTX* context, TlsMessageCallback callback);
    long (*ssl_ctx_ctrl)(SSL_CTX* context, int command, long number, void* argument);
    SSL_CTX* (*ssl_get_ssl_ctx)(const SSL* ssl);
};

// The library at `soname` with every function above, loaded and initialised; nothing when any part
// is missing.
std::optional<CurlLibrary> loadCurlLibrary(const char* soname);

// libcurl as distributions install it, loaded once per process and never unloaded: the host or
// another plug-in may use it too.
const CurlLibrary* curlLibrary();

}  // namespace orvex::updates
