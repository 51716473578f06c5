/*
 * Answers how many processors and how much memory the process has, from the affinity mask, sysconf
 * and /proc unless an override is installed. The memory override is a function behind a mutex:
 * readers copy it under the lock and call the copy after releasing it, so a source may itself call
 * set_memory_status without deadlock. The processor override is a lone atomic, where 0 means none.
 * GlobalMemoryStatus cuts its byte counts to 32 bits, while available_memory keeps the sums in 64.
 */
#include "platform/core/system_info.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sched.h>
#include <unistd.h>

namespace {

std::atomic<int> processor_override{0};

std::mutex& memory_mutex()
{
    static std::mutex m;
    return m;
}

// The reference is to shared state: hold memory_mutex() for as long as it is used.
std::function<void(MEMORYSTATUS&)>& memory_source()
{
    static std::function<void(MEMORYSTATUS&)> source;
    return source;
}

DWORD saturate(std::uint64_t bytes) { return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : DWORD(bytes); }

// Reads "Name:   value kB" lines of a /proc file; missing keys stay 0.
void read_kb_values(const char* path, const char* const* keys, std::uint64_t* values, int count)
{
    for (int i = 0; i < count; ++i)
        values[i] = 0;
    FILE* f = std::fopen(path, "r");
    if (!f)
        return;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        for (int i = 0; i < count; ++i) {
            std::size_t n = std::strlen(keys[i]);
            // The colon test rejects a longer name that merely starts with the key.
            if (std::strncmp(line, keys[i], n) == 0 && line[n] == ':') {
                unsigned long long kb = 0;
                // /proc counts in kB; below 2^50 the multiplication by 1024 stays under 2^60 and
                // cannot wrap.
                if (std::sscanf(line + n + 1, "%llu", &kb) == 1 && kb < (1ull << 50))
                    values[i] = kb * 1024;
            }
        }
    }
    std::fclose(f);
}

void system_memory_status(MEMORYSTATUS& s)
{
    static const char* const keys[] = {"MemTotal", "MemAvailable", "SwapTotal", "SwapFree"};
    std::uint64_t v[4];
    read_kb_values("/proc/meminfo", keys, v, 4);
    static const char* const self_keys[] = {"VmSize"};
    std::uint64_t vm_size[1];
    read_kb_values("/proc/self/status", self_keys, vm_size, 1);

    // Available is held to the total so that the unsigned subtraction below cannot wrap. With 8
    // GiB total and 2 GiB available the load is 6 * 100 / 8 = 75.
    const std::uint64_t total = v[0], avail = v[1] <= v[0] ? v[1] : v[0];
    s.dwMemoryLoad = total ? DWORD((total - avail) * 100 / total) : 0;
    s.dwTotalPhys = saturate(total);
    s.dwAvailPhys = saturate(avail);
    s.dwTotalPageFile = saturate(total + v[2]);
    s.dwAvailPageFile = saturate(avail + (v[3] <= v[2] ? v[3] : v[2]));
    // The address space of a 64-bit process: 128 TiB of user space.
    const std::uint64_t address_space = 1ull << 47;
    s.dwTotalVirtual = saturate(address_space);
    s.dwAvailVirtual = saturate(vm_size[0] < address_space ? address_space - vm_size[0] : 0);
}

}  // namespace

void GlobalMemoryStatus(MEMORYSTATUS* status)
{
    if (!status)
        return;
    MEMORYSTATUS result;
    std::function<void(MEMORYSTATUS&)> source;
    {
        std::lock_guard<std::mutex> hold(memory_mutex());
        source = memory_source();
    }
    if (source)
        source(result);
    else
        system_memory_status(result);
    // Set after the source has run, so whatever it wrote there is replaced.
    result.dwLength = sizeof(MEMORYSTATUS);
    *status = result;
}

namespace platform {

unsigned long long available_memory()
{
    std::function<void(MEMORYSTATUS&)> source;
    {
        std::lock_guard<std::mutex> hold(memory_mutex());
        source = memory_source();
    }
    if (source) {
        MEMORYSTATUS status;
        source(status);
        return status.dwAvailPageFile;
    }
    static const char* const keys[] = {"MemTotal", "MemAvailable", "SwapTotal", "SwapFree"};
    std::uint64_t v[4];
    read_kb_values("/proc/meminfo", keys, v, 4);
    // Free amounts are capped by their totals; an unreadable /proc/meminfo leaves all four at 0
    // and gives 0.
    return std::min(v[1], v[0]) + std::min(v[3], v[2]);
}

int processor_count()
{
    int forced = processor_override.load();
    if (forced > 0)
        return forced;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int n = CPU_COUNT(&set);
        if (n > 0)
            return n;
    }
    // Reached when the affinity call fails, as it does when the kernel's mask is larger than
    // cpu_set_t.
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? int(n) : 1;
}

void set_processor_count(int count) { processor_override.store(count > 0 ? count : 0); }

void set_memory_status(std::function<void(MEMORYSTATUS&)> source)
{
    std::lock_guard<std::mutex> hold(memory_mutex());
    memory_source() = std::move(source);
}

}  // namespace platform
