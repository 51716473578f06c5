// Libraries loaded at run time, as the class library's callers know them:
// LoadLibraryA, GetProcAddress (by name or by ordinal), FreeLibrary and the
// process error mode around loading.
//
// A name is first looked up among the libraries the platform builds in (the
// tablet driver behind "Wintab32.dll" registers itself so); names compare
// without regard to case, as file names do on the system the callers were
// written for. Any other name is a shared object opened with dlopen, whose
// entries are found by name only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/win_types.h"

struct library_module;
using HMODULE = library_module*;
using FARPROC = void (*)();

// An ordinal passed where GetProcAddress takes a name.
inline const char* MAKEINTRESOURCEA(WORD ordinal) { return reinterpret_cast<const char*>(std::uintptr_t(ordinal)); }

constexpr UINT SEM_FAILCRITICALERRORS = 0x0001, SEM_NOGPFAULTERRORBOX = 0x0002, SEM_NOOPENFILEERRORBOX = 0x8000;

// Null when no library of that name can be had. The same library loaded
// twice gives the same handle.
HMODULE LoadLibraryA(const char* name);
// The entry by name, or by ordinal when the pointer's value is below 0x10000;
// null when the library has no such entry.
FARPROC GetProcAddress(HMODULE module, const char* name);
BOOL FreeLibrary(HMODULE module);
// Sets the process error mode and returns the former one. There are no
// error boxes to suppress here; the mode is only kept.
UINT SetErrorMode(UINT mode);

namespace platform {

struct builtin_export {
    std::string name;
    WORD ordinal = 0;
    FARPROC address = nullptr;
};

// Makes a library with these entries loadable under the name; a second
// registration under the same name replaces the entries. A library whose
// switch is off (set_builtin_library_present) cannot be loaded, and
// handles given out before give no entries.
void register_builtin_library(const std::string& name, std::vector<builtin_export> exports);
void set_builtin_library_present(const std::string& name, bool present);

}  // namespace platform
