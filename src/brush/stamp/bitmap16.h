// The bitmap of 16-bit values of the stamp and colour buffers.
#pragma once

#include "brush/tip/bitmap32.h"
