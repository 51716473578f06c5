/*
 * Fills the screen's cursor table by walking program_cursors, trying a file first and, for rows
 * marked embedded, a built-in resource second. The resources are installed before the loop because
 * the fallback looks them up by name.
 */
#include "app/program_cursors.h"

#include "app/embedded_resources.h"
#include "foundation/app_globals.h"
#include "platform/vcl/screen.h"

namespace paint {

const program_cursor program_cursors[19] = {
    {1, "zoom", false},         {2, "rotate", false},          {3, "hand", false},
    {4, "brush", false},        {5, "erase", false},           {6, "brush_lm", false},
    {7, "erase_lm", false},     {8, "selbrush", false},        {9, "selerase", false},
    {10, "move", false},        {11, "spuit", false},          {12, "bucket", false},
    {13, "mwand", false},       {14, "lasso_plus", true},      {15, "lasso_minus", true},
    {16, "lasso_fill_plus", true}, {17, "lasso_fill_minus", true}, {18, "sel", false},
    {19, "sel_minus", false},
};

void load_program_cursors()
{
    platform::install_embedded_resources(embedded_resources, embedded_resource_count);
    const AnsiString folder = get_app_dir() + "/cursor/";
    for (const program_cursor& c : program_cursors) {
        // Row 14 tries cursor/lasso_plus.cur in the program folder, then the resource
        // lasso_plus_cursor.
        HCURSOR cursor = LoadCursorFromFileA((folder + c.file + ".cur").c_str());
        if (!cursor && c.embedded)
            cursor = LoadCursorA(HInstance, (AnsiString(c.file) + "_cursor").c_str());
        // The slot is assigned even when the handle is null.
        Screen->Cursors[c.id] = cursor;
    }
}

}  // namespace paint
