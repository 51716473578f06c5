#include "image/path/path.h"

namespace paint {

Path::~Path()
{
    for (SubPath* sub_path : sub_paths)
        delete sub_path;
    sub_paths.resize(0);
}

Path* new_path() { return new Path; }

void delete_path(Path* path) { delete path; }

void delete_path_list(ptrvector<Path>& list)
{
    for (Path* path : list)
        delete path;
    list.resize(0);
}

}  // namespace paint
