// The document's paths: the named path list with its current path, the
// guide path of the ruler shapes and the work path of the path tool, and
// the path notifications to the listeners.
#include "image/document/pic.h"
#include "image/path/path.h"
#include "image/path/sub_path.h"

namespace paint {

// The list owns the new path; the returned pointer is only borrowed. Listeners hear of it once it
// is in the list. The current path does not change, and the name is not checked for duplicates.
Path* Pic::add_path(const AnsiString& name)
{
    std::unique_ptr<Path> made = new_path();
    Path* path = made.get();
    path->name = name;
    paths.push_back(std::move(made));
    listeners.notify([&](PicListener* l) { l->on_path_added(path); });
    return path;
}

void Pic::set_current_path(Path* path)
{
    if (path == current_path)
        return;
    Path* before = current_path;
    current_path = path;
    // The current sub path was set for the path just left, so it is dropped before the listeners
    // run.
    current_subpath = nullptr;
    listeners.notify([&](PicListener* l) { l->on_current_path_changed(path, before); });
}

int Pic::path_count() { return paths.size(); }

Path* Pic::path_at(int index) { return index >= 0 && index < paths.size() ? paths[index] : nullptr; }

// Each call appends a fresh empty sub path to the current path and makes it current, so two calls
// leave two of them.
Path* Pic::temp_path()
{
    if (!current_path) {
        if (!temp_path_object)
            temp_path_object = add_path("temp");
        // This clears current_subpath, so it has to come before the new sub path is recorded
        // below.
        set_current_path(temp_path_object);
    }
    auto sub_path = std::make_unique<SubPath>();
    SubPath* added = sub_path.get();
    current_path->sub_paths.push_back(std::move(sub_path));
    current_subpath = added;
    return current_path;
}

void Pic::notify_path(Path* path, int mode, unsigned char flag)
{
    if (!path)
        return;
    const int n = path->sub_paths.size();
    // Only the last sub path carries the flag: three of them get 0, 0, flag. An empty path sends
    // nothing.
    for (int i = 0; i < n; ++i)
        notify_subpath(path->sub_paths[i], mode, i == n - 1 ? flag : 0);
}

void Pic::reset_work_path()
{
    guide_subpath = nullptr;
    guide_path.reset();
    guide_path = new_path();
}

void Pic::reset_work_path2()
{
    work_subpath = nullptr;
    work_path.reset();
    work_path = new_path();
}

void Pic::delete_work_subpath()
{
    if (guide_subpath) {
        guide_path->sub_paths.remove(guide_subpath);
        delete guide_subpath;
    }
    guide_subpath = nullptr;
}

// guide_path must exist already; reset_work_path makes one. The earlier guide sub path stays in
// the list and merely stops being the one guide_subpath points to.
void Pic::new_work_subpath()
{
    auto sub_path = std::make_unique<SubPath>();
    SubPath* added = sub_path.get();
    guide_path->sub_paths.push_back(std::move(sub_path));
    guide_subpath = added;
}

void Pic::new_work_subpath2()
{
    auto sub_path = std::make_unique<SubPath>();
    SubPath* added = sub_path.get();
    work_path->sub_paths.push_back(std::move(sub_path));
    work_subpath = added;
}

void Pic::add_work_subpath(SubPath* sub_path)
{
    if (!sub_path)
        return;
    // The guide path owns a copy, so the argument stays with the caller.
    std::unique_ptr<SubPath> copy = sub_path->clone();
    SubPath* added = copy.get();
    guide_path->sub_paths.push_back(std::move(copy));
    guide_subpath = added;
}

void Pic::replace_work_subpath2(SubPath* sub_path)
{
    if (SubPath* old = work_subpath) {
        notify_subpath(old, -2, 1);
        work_path->sub_paths.remove(old);
        work_subpath = nullptr;
        delete old;
    }
    // With null the call only takes the old sub path away.
    if (!sub_path)
        return;
    // The given sub path is shown, not owned: it never joins the list.
    work_subpath = sub_path;
    notify_subpath(sub_path, 2, 1);
}

}  // namespace paint
