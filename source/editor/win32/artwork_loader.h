// The module's PNG resources, decoded when the editor first draws them; the two full-size ones are
// decoded and checked at once.
#pragma once

#include <windows.h>

#include <memory>

#include "editor/artwork.h"

namespace lumeokit::win32 {

// Null when a resource is missing or empty, fails to decode, or fails its checks.
std::unique_ptr<Artwork> loadArtwork(HMODULE module);

}  // namespace lumeokit::win32
