// The projection's parts the framework shares (not installed).
#pragma once

#include "Ostrel.h"

// The perspective frustum SetupProjection sets for a client area, whatever
// the projection: the field of view's functions and framing measure it.
TFrustum PerspectiveFrustum(const TOstrel& Form, int Width, int Height);
