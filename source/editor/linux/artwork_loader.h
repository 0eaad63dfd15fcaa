// Decodes the two PNG images linked into the module and checks them.
#pragma once

#include <memory>

#include "editor/artwork.h"

namespace lumeokit::x11 {

// Null when an image fails to decode or fails its checks.
std::unique_ptr<Artwork> loadArtwork();

}  // namespace lumeokit::x11
