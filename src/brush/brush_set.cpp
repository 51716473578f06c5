/*
 * Moves a name, a tool text and a row of brushes between memory and one configuration file object,
 * which lives as long as the set does.
 */
#include "brush/brush_set.h"

#include "brush/brush_text_form.h"
#include "platform/core/debug_output.h"

namespace paint {

namespace {

AnsiString entry_prefix(int i) { return "brush[" + AnsiString(i) + "]"; }

}  // namespace

c_brush_set::c_brush_set(int count) : file(std::make_unique<c_config_file>(830))
{
    for (int i = 0; i < count; ++i)
        brushes.push_back(std::make_unique<c_custom_brush>());
}

c_brush_set::~c_brush_set() = default;

void c_brush_set::load(const AnsiString& path, bool lenient)
{
    file->load(path);
    name = file->get_string("name", "");
    tool = file->get_string("tool", "");
    // An empty handler is what makes a bad number raise, so the strict case needs no code of its
    // own. The lenient one borrows path, which outlives it here.
    bad_number_handler report;
    if (lenient)
        report = [&path](const AnsiString& key) {
            OutputDebugStringA(("brush set " + path + ": " + key + " is not a number, kept").c_str());
        };
    for (std::size_t i = 0; i < brushes.size(); ++i)
        load_brush(static_cast<int>(i), report);
}

void c_brush_set::load_brush(int i, const bad_number_handler& bad_number)
{
    // at() raises for an index outside the set before the file is consulted; -1 becomes a huge
    // unsigned number and raises too.
    load_custom_brush_config(*file, entry_prefix(i), *brushes.at(static_cast<std::size_t>(i)), bad_number);
}

void c_brush_set::save_brush(int i)
{
    save_custom_brush_config(*file, entry_prefix(i), *brushes.at(static_cast<std::size_t>(i)));
}

void c_brush_set::save(const AnsiString& path)
{
    file->set_string("name", name);
    file->set_string("tool", tool);
    for (std::size_t i = 0; i < brushes.size(); ++i)
        save_brush(static_cast<int>(i));
    file->save(path);
}

}  // namespace paint
