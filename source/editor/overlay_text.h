// Texts the overlays share with the product facts, so the version shown is the version built, and
// the ASCII texts they take from elsewhere as UTF-16.
#pragma once

#include <string>

namespace lumeokit {

// An ASCII product fact or guide text as UTF-16.
std::u16string fromAscii(const char* text);
// The version followed by a middle dot between two spaces on each side and the suffix.
std::u16string versionLine(const char* suffix);

}  // namespace lumeokit
