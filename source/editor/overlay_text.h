// Texts the overlays share with the product facts, so the version shown is the version built, and
// the ASCII texts they take from elsewhere as UTF-16.
#pragma once

#include <string>

namespace lumeokit {

// An ASCII product fact as UTF-16.
std::u16string fromAscii(const char* text);
// An ASCII text held as the platform's wide string (the guide's, for its message box) as UTF-16.
std::u16string fromAscii(const wchar_t* text);
// The version followed by a middle dot between two spaces on each side and the suffix.
std::u16string versionLine(const char* suffix);

}  // namespace lumeokit
