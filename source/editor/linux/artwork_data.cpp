// The module's two PNG images, linked in as read-only data (Windows keeps them as resources).
#include "artwork_data.h"

#define LUMEO_EMBED(symbol, file)                                                                       \
    __asm__(".section .rodata\n.balign 16\n.global " #symbol "\n.hidden " #symbol "\n" #symbol ":\n"    \
            ".incbin \"" LUMEO_RESOURCE_DIR "/" file "\"\n.global " #symbol "_end\n.hidden " #symbol        \
            "_end\n" #symbol "_end:\n.previous\n")

LUMEO_EMBED(lumeo_background_png, "background.png");
LUMEO_EMBED(lumeo_knob_png, "knob.png");
