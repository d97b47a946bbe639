// The one screen (see framebuffer.h).
#include "machine/screen/framebuffer.h"

Framebuffer& framebuffer() {
    static Framebuffer screen;
    return screen;
}
