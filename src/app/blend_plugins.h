// Blend-mode plug-ins: shared objects in the program folder's plugin/blend
// folder, each offering blend functions through the C interface of
// image/blend/blend_plugin.h. The application keeps every library it tried
// (loaded or not) and one record per function in its blend_funcs.
#pragma once

#include "platform/core/ansi_string.h"
#include "platform/core/dynamic_library.h"

namespace paint {

class c_app0;

// One plug-in library. It is loaded when the record is made and freed with
// it; a library that did not load keeps a null handle.
class c_blend_dll {
public:
    explicit c_blend_dll(const AnsiString& path);
    ~c_blend_dll();
    c_blend_dll(const c_blend_dll&) = delete;
    c_blend_dll& operator=(const c_blend_dll&) = delete;

    AnsiString path;
    HMODULE module = nullptr;
};

// Loads every "*.so" of the program folder's plugin/blend folder, in name
// order (byte order of the names), so that the first of two libraries
// offering one key is always the same. No other folder is searched.
void load_blend_plugins(c_app0* app);
// Loads one library by its absolute path and registers its functions. A
// function whose key or name is missing, or whose key is not four
// characters once a three-character key has its blank, is skipped with a
// debug line; the library's other functions are registered.
void load_blend_dll(c_app0* app, const AnsiString& path);
// Frees the function records and then the libraries: called once the last
// picture that could point at a record is gone.
void unload_blend_plugins(c_app0* app);

}  // namespace paint
