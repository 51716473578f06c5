// The program's binding to the tablet interface: "Wintab32.dll" is loaded the
// first time any entry is called (the error mode set to fail quietly around
// the load, the library never freed) and each entry is resolved on its first
// call, by ordinal. An entry that cannot be had (no library, no such export)
// gives 0.
#pragma once

#include "platform/wintab/wintab_types.h"

namespace paint::wintab {

UINT WTInfoA(UINT category, UINT index, void* output);
HCTX WTOpenA(window* hwnd, LOGCONTEXTA* context, BOOL enable);
BOOL WTClose(HCTX context);
int WTPacketsGet(HCTX context, int max_packets, void* packets);
BOOL WTOverlap(HCTX context, BOOL to_top);
BOOL WTQueueSizeSet(HCTX context, int size);

// Forgets the library and every resolved entry, so the next call loads
// again (tests that switch the driver off and on).
void reset_binding();

}  // namespace paint::wintab
