// The About panel: a dimmed editor under a box with the product, its version, a notice, the two links
// and a close button.
#pragma once

#include "canvas.h"
#include "painter.h"

namespace lumeokit {

// Drawn over the frame while the panel is open, in design units.
void drawAboutPanel(Canvas& canvas, const Scene& scene);

}  // namespace lumeokit
