// The user guide as a panel of the editor, for platforms without a message box of their own: a
// dimmed editor under a box with the guide's title, its text and a close button.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"
#include "painter.h"

namespace lumeokit {

// The guide text broken at spaces into lines of at most maxChars characters; an empty line stands
// between two paragraphs.
std::vector<std::u16string> guideLines(size_t maxChars);

// Drawn over the frame while the panel is open, in design units.
void drawGuidePanel(Canvas& canvas, const Scene& scene);

}  // namespace lumeokit
