// A brush set: thirty stored brushes under a name and a tool text, kept in
// a configuration file that holds every key it was read with, so keys this
// program does not write (entries past the thirty) go back unchanged.
#pragma once

#include <memory>
#include <vector>

#include "brush/brush.h"
#include "brush/brush_text_form.h"
#include "foundation/settings/config_file.h"

namespace paint {

// Entries of every brush set.
constexpr int brush_set_size = 30;

// A listener of the brush-set list (the brush-set panel).
class c_brush_set_ui {
public:
    virtual ~c_brush_set_ui() = default;
    virtual void on_brush_sets_changed() {}
};

class c_brush_set {
public:
    // count entries with the brush defaults and empty file and folder names.
    explicit c_brush_set(int count = brush_set_size);
    virtual ~c_brush_set();
    c_brush_set(const c_brush_set&) = delete;
    c_brush_set& operator=(const c_brush_set&) = delete;

    // Reads the file (a missing one leaves the set as it is): "name",
    // "tool" and every entry under "brush[" + i + "]". A number that does
    // not convert raises the conversion error, unless lenient: then that
    // key keeps its value, a debug line names the file and the key, and
    // reading goes on.
    void load(const AnsiString& path, bool lenient = false);
    void load_brush(int i, const bad_number_handler& bad_number = nullptr);
    void save_brush(int i);
    // Writes "name", "tool" and every entry, then the file.
    void save(const AnsiString& path);

    AnsiString name;
    AnsiString tool;
    std::vector<std::unique_ptr<c_custom_brush>> brushes;
    std::unique_ptr<c_config_file> file;
};

}  // namespace paint
