// Files dropped on a window from the file manager.
//
// A window that called DragAcceptFiles gets WM_DROPFILES with the drop's
// handle in wParam; a drop on one of its children that does not accept files
// goes to the nearest accepting ancestor, and a drop that reaches no
// accepting window is ignored. The receiver reads the names with
// DragQueryFileA and frees the drop with DragFinish.
#pragma once

#include <string>
#include <vector>

#include "platform/user/window.h"

struct drop_record;
using HDROP = drop_record*;

void DragAcceptFiles(HWND hwnd, BOOL accept);
// index 0xFFFFFFFF: the number of files. Otherwise the length in bytes of
// file `index` without its terminating zero; with a buffer, the name is
// copied, cut to size - 1 bytes, and the copied length returned. Names are
// paths of this system (up to PATH_MAX bytes, not Windows' 260): ask for the
// length first, or pass a buffer that long. 0 for a bad handle or index.
UINT DragQueryFileA(HDROP drop, UINT index, char* buffer, UINT size);
// Where the drop happened, in the receiving window's client coordinates;
// false when the drop was outside its client area.
BOOL DragQueryPoint(HDROP drop, POINT* point);
void DragFinish(HDROP drop);

namespace platform {

// Drops the paths at a screen point of a top-level window's surface (client
// coordinates of the surface): the window under the point, or its nearest
// ancestor accepting files, is posted WM_DROPFILES. Both backends come here.
// False when no window takes the drop.
bool drop_files_at(surface_id surface, int x, int y, const std::vector<std::string>& paths);
// Drops the paths on the window (or its nearest accepting ancestor) at its
// client point, as a file manager would (headless tests).
bool drop_files(HWND hwnd, const std::vector<std::string>& paths, POINT client = POINT{0, 0});
// Drops handed out and not yet finished (a leak check for tests).
int open_drops();

}  // namespace platform
