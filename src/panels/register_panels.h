// The one registration function of the panels library: src/main.cpp calls
// it before the application starts. The panel objects register here what
// the application creates through its registries (control ids, hosted
// panel kinds, the tool-option factory) as each panel object is added.
#pragma once

namespace paint {

void register_panels();

}  // namespace paint
