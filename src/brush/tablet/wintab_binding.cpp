/*
 * Forwards each tablet call through a table of entries filled on demand. A wrapper hands its own
 * entry to resolve, which makes sure the library load was tried, looks the export up and returns
 * its address as the wrapper's function type. The wrappers share one static table, so whichever is
 * called first pays for the load.
 */
#include "brush/tablet/wintab_binding.h"

#include "platform/core/dynamic_library.h"

namespace paint::wintab {

namespace {

struct entry {
    const char* name;
    WORD ordinal;
    FARPROC address = nullptr;
    bool resolved = false;
};

struct binding {
    HMODULE library = nullptr;
    // Records the attempt, not its success: a failed load is not repeated until reset_binding.
    bool loaded = false;
    entry info{"WTInfoA", 20};
    entry open{"WTOpenA", 21};
    entry close{"WTClose", 22};
    entry packets_get{"WTPacketsGet", 23};
    entry overlap{"WTOverlap", 41};
    entry queue_size_set{"WTQueueSizeSet", 85};
};

binding& bound()
{
    static binding b;
    return b;
}

template <class F>
F resolve(entry& e)
{
    binding& b = bound();
    if (!b.loaded) {
        b.loaded = true;
        UINT mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
        b.library = LoadLibraryA("Wintab32.dll");
        // The error mode belongs to the whole process, so the previous one is put back at once.
        SetErrorMode(mode);
    }
    if (!e.resolved) {
        e.resolved = true;
        if (b.library)
            e.address = GetProcAddress(b.library, e.ordinal ? MAKEINTRESOURCEA(e.ordinal) : e.name);
    }
    // The cast is unchecked, so F has to match the export's signature; a null address stays null.
    return reinterpret_cast<F>(e.address);
}

}  // namespace

UINT WTInfoA(UINT category, UINT index, void* output)
{
    auto f = resolve<WTINFOA>(bound().info);
    return f ? f(category, index, output) : 0;
}

HCTX WTOpenA(window* hwnd, LOGCONTEXTA* context, BOOL enable)
{
    auto f = resolve<WTOPENA>(bound().open);
    return f ? f(hwnd, context, enable) : nullptr;
}

BOOL WTClose(HCTX context)
{
    auto f = resolve<WTCLOSE>(bound().close);
    return f ? f(context) : 0;
}

int WTPacketsGet(HCTX context, int max_packets, void* packets)
{
    auto f = resolve<WTPACKETSGET>(bound().packets_get);
    return f ? f(context, max_packets, packets) : 0;
}

BOOL WTOverlap(HCTX context, BOOL to_top)
{
    auto f = resolve<WTOVERLAP>(bound().overlap);
    return f ? f(context, to_top) : 0;
}

BOOL WTQueueSizeSet(HCTX context, int size)
{
    auto f = resolve<WTQUEUESIZESET>(bound().queue_size_set);
    return f ? f(context, size) : 0;
}

void reset_binding() { bound() = binding{}; }

}  // namespace paint::wintab
