// Named paths: a list of sub paths under a name. The document keeps its
// named paths, the guide path of the ruler shapes and the work path of the
// path tool as paths; the tools fill them.
#pragma once

#include <memory>

#include "foundation/ptrvector.h"
#include "image/path/sub_path.h"
#include "platform/core/ansi_string.h"

namespace paint {

class Path {
public:
    Path() = default;
    virtual ~Path() = default;
    Path(const Path&) = delete;
    Path& operator=(const Path&) = delete;

    // Takes the sub path over, appended.
    void add_sub_path(std::unique_ptr<SubPath> sub_path);
    // Appends a copy of each of the other path's sub paths, in order.
    void append_copies(const Path& other);
    // Deletes every sub path.
    void clear() { sub_paths.clear(); }

    owned_ptrvector<SubPath> sub_paths;
    AnsiString name;
};

// A new empty path without a name.
std::unique_ptr<Path> new_path();
// Deletes a path; null is ignored.
void delete_path(Path* path);
// Deletes every path of the list and empties it.
void delete_path_list(ptrvector<Path>& paths);

}  // namespace paint
