// The program variables that numbered settings are bound to. The settings
// registry loads them from fp.cfg and writes them back; the code that uses a
// setting reads its variable here. Defaults are set when the registry
// registers the settings; the initial values below hold until then.
#pragma once

namespace paint {

// 30600: pixel kernel level; SSE2 kernels run when it is 4 or more.
extern int simd_level;

}  // namespace paint
