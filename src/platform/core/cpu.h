// Processor features, probed once.
#pragma once

// True when the processor runs SSE2 instructions. The first call probes the
// processor (CPUID) and caches the answer; make it on the user-interface
// thread during start-up, before any worker runs.
bool sse2_available();
