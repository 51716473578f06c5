/*
 * Holds one pointer to the installed tool window access; the setter swaps it, returns the previous
 * one and deletes nothing.
 */
#include "app/tool_window_access.h"

namespace paint {

namespace {

i_tool_window_access* installed = nullptr;

}  // namespace

i_tool_window_access* tool_window_access() { return installed; }

i_tool_window_access* set_tool_window_access(i_tool_window_access* access)
{
    i_tool_window_access* previous = installed;
    installed = access;
    return previous;
}

}  // namespace paint
