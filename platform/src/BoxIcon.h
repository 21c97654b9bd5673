// The message box's icon, drawn by code: a disc with a white "i"
// (information), "!" (warning) or cross (error), antialiased.
#pragma once

#include <SDL.h>

#include "Messages.h"

namespace backend {

// The icon of the box type's MB_ICON* bits at size x size pixels (RGBA,
// transparent outside the disc); null when SDL cannot make the surface.
// The caller frees it.
SDL_Surface* DrawBoxIcon(UINT type, int size);

}  // namespace backend
