// Named paths: a list of sub paths under a name. The document keeps its
// named paths, the guide path of the ruler shapes and the work path of the
// path tool as paths; the tools fill them.
#pragma once

#include "foundation/ptrvector.h"
#include "image/path/sub_path.h"
#include "platform/core/ansi_string.h"

namespace paint {

class Path {
public:
    Path() = default;
    // Deletes the sub paths.
    virtual ~Path();
    Path(const Path&) = delete;
    Path& operator=(const Path&) = delete;

    ptrvector<SubPath> sub_paths;  // owned
    AnsiString name;
};

// A new empty path without a name; the caller owns it.
Path* new_path();
// Deletes a path; null is ignored.
void delete_path(Path* path);
// Deletes every path of the list and empties it.
void delete_path_list(ptrvector<Path>& list);

}  // namespace paint
