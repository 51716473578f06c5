// What the system tells about itself: the processor count and the global
// memory status. Tests replace both with fixed answers.
#pragma once

#include <functional>

#include "platform/core/win_types.h"

// The global memory status, in bytes except the load (percent in use).
// Values above 4 GiB are reported as 0xFFFFFFFF, as the 32-bit call does.
struct MEMORYSTATUS {
    DWORD dwLength = sizeof(MEMORYSTATUS);
    DWORD dwMemoryLoad = 0;
    DWORD dwTotalPhys = 0;
    DWORD dwAvailPhys = 0;
    DWORD dwTotalPageFile = 0;
    DWORD dwAvailPageFile = 0;
    DWORD dwTotalVirtual = 0;
    DWORD dwAvailVirtual = 0;
};

void GlobalMemoryStatus(MEMORYSTATUS* status);

namespace platform {

// The number of processors this process may run on (at least 1).
int processor_count();
// Replaces the answer of processor_count (0 gives the system's back).
void set_processor_count(int count);

// Replaces the source of GlobalMemoryStatus (an empty function gives the
// system's back). The source fills everything after dwLength.
void set_memory_status(std::function<void(MEMORYSTATUS&)> source);

// The bytes the system could still give this process: available physical
// memory and free swap, in full (not cut at 4 GiB). With a source set by
// set_memory_status, its dwAvailPageFile.
unsigned long long available_memory();

}  // namespace platform
