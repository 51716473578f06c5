/*
 * Gives out library handles and entry addresses from one table keyed by lower-case name, holding
 * both built-in libraries and shared objects opened with dlopen. Registration fills a built-in
 * record; loading searches the table first and falls back to dlopen; address lookup then uses the
 * record's exports or the shared object. A handle is a pointer to its record, and records are not
 * erased, so a handle still points to its record after unloading. One mutex guards the table, the
 * records and the error mode.
 */
#include "platform/core/dynamic_library.h"

#include "platform/core/debug_output.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>

// What an HMODULE points to. Built-in records use the switch and the exports, the others the
// dlopen handle, which is null once the object is closed.
struct library_module {
    std::string key;               // the lower-case name
    bool builtin = false;
    bool present = true;           // built-in: the switch
    std::vector<platform::builtin_export> exports;
    void* shared_object = nullptr;  // dlopen's handle
    int references = 0;
};

namespace {

struct library_table {
    std::mutex lock;
    std::map<std::string, std::unique_ptr<library_module>> modules;
    UINT error_mode = 0;
};

library_table& table()
{
    static library_table t;
    return t;
}

std::string lower(const std::string& s)
{
    std::string out = s;
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// Finds or creates the record; the caller must hold the table's lock. The switch and the exports
// may be set in either order, since both go through here.
library_module* builtin_entry(library_table& t, const std::string& name)
{
    std::unique_ptr<library_module>& slot = t.modules[lower(name)];
    if (!slot) {
        slot = std::make_unique<library_module>();
        slot->key = lower(name);
        slot->builtin = true;
    }
    return slot.get();
}

}  // namespace

HMODULE LoadLibraryA(const char* name)
{
    if (!name || !*name)
        return nullptr;
    library_table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    std::string key = lower(name);
    auto it = t.modules.find(key);
    if (it != t.modules.end()) {
        library_module* m = it->second.get();
        if (m->builtin && !m->present)
            return nullptr;
        // A record whose shared object was closed fails this test and goes on to dlopen, which
        // reopens it under the same handle.
        if (m->builtin || m->shared_object) {
            ++m->references;
            return m;
        }
    }
    // dlopen gets the name as the caller spelled it, because file names may be case-sensitive
    // here; only the table key is lowered.
    void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        OutputDebugStringA((std::string("LoadLibrary: ") + (reason ? reason : name)).c_str());
        return nullptr;
    }
    std::unique_ptr<library_module>& slot = t.modules[key];
    if (!slot) {
        slot = std::make_unique<library_module>();
        slot->key = key;
    }
    slot->shared_object = handle;
    slot->references = 1;
    return slot.get();
}

FARPROC GetProcAddress(HMODULE module, const char* name)
{
    if (!module || !name)
        return nullptr;
    library_table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    // A pointer value such as 5 is ordinal 5, not an address, so it must not be read as a string.
    bool by_ordinal = reinterpret_cast<std::uintptr_t>(name) < 0x10000;
    if (module->builtin) {
        if (!module->present)
            return nullptr;
        for (const platform::builtin_export& e : module->exports) {
            bool match = by_ordinal ? e.ordinal == WORD(reinterpret_cast<std::uintptr_t>(name)) : e.name == name;
            if (match)
                return e.address;
        }
        return nullptr;
    }
    if (by_ordinal || !module->shared_object)
        return nullptr;
    return reinterpret_cast<FARPROC>(dlsym(module->shared_object, name));
}

BOOL FreeLibrary(HMODULE module)
{
    if (!module)
        return FALSE;
    library_table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    // The count stops at zero, and a surplus call still returns TRUE.
    if (module->references > 0)
        --module->references;
    // Handles stay valid: a shared object is closed, its record kept, so a
    // stale handle finds no entries rather than freed memory.
    if (!module->builtin && module->references == 0 && module->shared_object) {
        dlclose(module->shared_object);
        module->shared_object = nullptr;
    }
    return TRUE;
}

UINT SetErrorMode(UINT mode)
{
    library_table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    UINT old = t.error_mode;
    t.error_mode = mode;
    return old;
}

namespace platform {

void register_builtin_library(const std::string& name, std::vector<builtin_export> exports)
{
    library_table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    // The record is updated in place, so handles given out earlier see the new entries.
    builtin_entry(t, name)->exports = std::move(exports);
}

void set_builtin_library_present(const std::string& name, bool present)
{
    library_table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    builtin_entry(t, name)->present = present;
}

}  // namespace platform
