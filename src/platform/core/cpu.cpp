#include "platform/core/cpu.h"

bool sse2_available()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool available = __builtin_cpu_supports("sse2");
    return available;
#else
    return false;
#endif
}
