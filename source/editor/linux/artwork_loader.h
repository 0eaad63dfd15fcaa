// The images linked into the module, decoded when the editor first draws them.
#pragma once

#include <memory>

#include "editor/artwork.h"

namespace lumeokit::x11 {

std::unique_ptr<Artwork> loadArtwork();

}  // namespace lumeokit::x11
