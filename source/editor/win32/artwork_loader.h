// Decodes the two PNG resources of the module and checks them.
#pragma once

#include <windows.h>

#include <memory>

#include "editor/artwork.h"

namespace lumeokit::win32 {

// Null when a resource is missing or empty, fails to decode, or fails its checks.
std::unique_ptr<Artwork> loadArtwork(HMODULE module);

}  // namespace lumeokit::win32
