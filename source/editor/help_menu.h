// The help menu that drops down from the Help button: title, version, its rows and the update status.
#pragma once

#include "canvas.h"
#include "painter.h"

namespace lumeokit {

// Drawn over the frame while the menu is open, in design units.
void drawHelpMenu(Canvas& canvas, const Scene& scene);

}  // namespace lumeokit
