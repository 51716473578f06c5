/*
 * Copies the figures of one GlobalMemoryStatus call into the caller's record, so all seven come
 * from the same snapshot.
 */
#include "foundation/memory_status.h"

#include "platform/core/system_info.h"

namespace paint {

void get_memory_status(c_memory_status& out)
{
    MEMORYSTATUS s;
    // The call sets dwLength itself, so the structure needs no setup.
    GlobalMemoryStatus(&s);
    out.memory_load = s.dwMemoryLoad;
    out.total_phys = s.dwTotalPhys;
    out.avail_phys = s.dwAvailPhys;
    out.total_page_file = s.dwTotalPageFile;
    out.avail_page_file = s.dwAvailPageFile;
    out.total_virtual = s.dwTotalVirtual;
    out.avail_virtual = s.dwAvailVirtual;
}

}  // namespace paint
