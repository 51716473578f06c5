#include "image/path/path.h"

namespace paint {

void Path::add_sub_path(std::unique_ptr<SubPath> sub_path) { sub_paths.push_back(std::move(sub_path)); }

void Path::append_copies(const Path& other)
{
    // Counted first, so that appending a path to itself copies it once.
    const int count = other.sub_paths.size();
    for (int i = 0; i < count; ++i)
        sub_paths.push_back(other.sub_paths[i]->clone());
}

std::unique_ptr<Path> new_path() { return std::make_unique<Path>(); }

void delete_path(Path* path) { delete path; }

void delete_path_list(ptrvector<Path>& paths)
{
    ptrvector<Path> held;
    paths.swap(held);
    for (Path* path : held)
        delete path;
}

}  // namespace paint
