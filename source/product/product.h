// Product facts that the factory, the version resource, the report link, the About panel, the
// update check and the build files must agree on. Keep this header free of SDK includes:
// module/resources/version.rc reads it, and cmake/product_facts.cmake reads its #define lines.
#pragma once

#define LUMEO_VERSION_MAJOR 2
#define LUMEO_VERSION_MINOR 0
#define LUMEO_VERSION_PATCH 0
#define LUMEO_VERSION_BUILD 0
#define LUMEO_VERSION_STRING "2.0.0"
#define LUMEO_VENDOR "Orvex"
#define LUMEO_PRODUCT_NAME "Orvex Lumeo"
#define LUMEO_FILE_NAME "Orvex Lumeo.vst3"
#define LUMEO_COPYRIGHT "Copyright © 2027 Orvex"
#define LUMEO_PRODUCT_ID "lumeo"
// Raised by one with every release of the product; never 0.
#define LUMEO_RELEASE_SEQUENCE 8

// The maker's web host: a build setting (-DLUMEO_WEB_HOST=...) that every reader gets by linking
// lumeo_product, the same for the site address, the report link, the About panel links and the
// update check.
#ifndef LUMEO_WEB_HOST
#define LUMEO_WEB_HOST "orvex.audio"
#endif

#ifndef RC_INVOKED
#include <cstdint>

namespace lumeokit::product {

inline constexpr const char* kVersion = LUMEO_VERSION_STRING;
inline constexpr const char* kVendor = LUMEO_VENDOR;
inline constexpr const char* kName = LUMEO_PRODUCT_NAME;
inline constexpr const char* kProductId = LUMEO_PRODUCT_ID;
inline constexpr uint32_t kReleaseSequence = LUMEO_RELEASE_SEQUENCE;
inline constexpr const char* kWebHost = LUMEO_WEB_HOST;
inline constexpr const char* kWebSite = "https://" LUMEO_WEB_HOST;
inline constexpr const wchar_t* kWebSiteW = L"https://" LUMEO_WEB_HOST;
inline constexpr const char* kReportUrl =
    "https://" LUMEO_WEB_HOST "/report/?product=" LUMEO_PRODUCT_ID "&version=" LUMEO_VERSION_STRING
    "&format=VST3";
inline constexpr const char* kProductPageUrl = "https://" LUMEO_WEB_HOST "/#/plugins/" LUMEO_PRODUCT_ID;
inline constexpr const char* kSdkVersion = "VST 3.8.1";
// The build named in the About panel.
#if defined(_WIN32)
inline constexpr const char* kBuildName = "Windows VST3";
#else
inline constexpr const char* kBuildName = "Linux VST3";
#endif
inline constexpr const char* kCategory = "Audio Module Class";
inline constexpr const char* kSubCategories = "Fx|Reverb";

// The effect's class ID as four 32-bit words (COM byte order is applied by FUID).
inline constexpr uint32_t kClassIdWords[4] = {0x4C554D45, 0x4F0A2B3C, 0x8D9E7F61, 0x52455642};

}  // namespace lumeokit::product
#endif
