/*
 * Finds the blend plug-ins in the program folder, loads each library and turns its exported
 * functions into records the application can look through. load_blend_plugins lists and sorts the
 * files and passes each one to load_blend_dll, which resolves the exports and appends to the
 * application's two lists. The records hold function pointers into the libraries, so
 * unload_blend_plugins must delete the records first and the libraries after them.
 */
#include "app/blend_plugins.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/app_chain.h"
#include "foundation/app_globals.h"
#include "image/blend/blend_func_data.h"
#include "platform/core/debug_output.h"
#include "platform/core/file_functions.h"

namespace paint {

namespace {

void debug_line(const std::string& text) { OutputDebugStringA(("blend plug-in: " + text).c_str()); }

template <typename Fn>
Fn find_export(HMODULE module, const char* name)
{
    // GetProcAddress gives null for a name the library does not export, and the caller tests for
    // that.
    return reinterpret_cast<Fn>(GetProcAddress(module, name));
}

// The file names of the folder's shared objects, in name order. Hidden files count
// too; sub-folders and other files do not.
std::vector<std::string> plugin_files(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // A missing folder sets error at once, so the loop does not run and the list stays empty.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // The size test keeps compare from starting before the string's beginning and rules out a
        // file named just ".so".
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0 && !it->is_directory(error))
            names.push_back(name);
    }
    // Directory iteration has no specified order, so the sort is what makes the load order
    // repeatable.
    std::sort(names.begin(), names.end(), file_name_less);
    return names;
}

}  // namespace

c_blend_dll::c_blend_dll(const AnsiString& path) : path(path), module(LoadLibraryA(path.c_str())) {}

c_blend_dll::~c_blend_dll()
{
    if (module)
        FreeLibrary(module);
}

void load_blend_plugins(c_app0* app)
{
    std::error_code error;
    std::filesystem::path folder = std::filesystem::absolute(std::string(get_app_dir().str()) + "/plugin/blend", error);
    if (error)
        return;
    for (const std::string& name : plugin_files(folder))
        load_blend_dll(app, (folder / name).string().c_str());
}

void load_blend_dll(c_app0* app, const AnsiString& path)
{
    auto* dll = new c_blend_dll(path);
    // Stored before the handle is tested, so a library that failed to load is still recorded and
    // gets deleted at unload.
    app->blend_dlls.push_back(dll);
    if (!dll->module)
        return;
    const auto count = find_export<fp_get_blend_func_count_fn>(dll->module, "get_blend_func_count");
    const auto key_of = find_export<fp_get_blend_func_key_fn>(dll->module, "get_blend_func_key");
    const auto name_of = find_export<fp_get_blend_func_name_fn>(dll->module, "get_blend_func_name");
    const auto blend = find_export<fp_blend_fn>(dll->module, "blend");
    const auto merge = find_export<fp_merge_fn>(dll->module, "merge");
    // merge is not in this test: a library without it is accepted, and its records carry a null
    // merge.
    if (!count || !key_of || !name_of || !blend) {
        debug_line(path.str() + " offers no blend functions");
        return;
    }
    const std::int32_t n = count();
    for (std::int32_t i = 0; i < n; ++i) {
        const char* key = key_of(i);
        const char* name = name_of(i);
        if (!key || !name) {
            debug_line(path.str() + ": function " + std::to_string(i) + " has no key or name");
            continue;
        }
        // A three-character key is padded with a blank; anything but four
        // characters would go into documents as a malformed blend key.
        std::string k = key;
        // For example "mul" becomes "mul " and passes, while "mu" stays at two characters and is
        // skipped.
        if (k.size() == 3)
            k += ' ';
        if (k.size() != 4) {
            debug_line(path.str() + ": function " + std::to_string(i) + " has the key \"" + key +
                       "\", not four characters");
            continue;
        }
        auto* f = new c_blend_func_data();
        f->blend = blend;
        f->merge = merge;
        f->name = name;
        f->key = AnsiString(k);
        // The library's own number for the function, not its place in blend_funcs; the two differ
        // once a function is skipped or another library came first.
        f->index = i;
        app->blend_funcs.push_back(f);
    }
}

void unload_blend_plugins(c_app0* app)
{
    for (c_blend_func_data* f : app->blend_funcs)
        delete f;
    app->blend_funcs.resize(0);
    for (c_blend_dll* dll : app->blend_dlls)
        delete dll;
    // Emptying both lists leaves no dangling pointers, so a second call finds nothing to delete.
    app->blend_dlls.resize(0);
}

}  // namespace paint
