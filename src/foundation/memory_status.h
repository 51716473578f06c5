// The system's global memory status as the program reads it.
#pragma once

#include <cstdint>

namespace paint {

// Seven values: load in percent, then bytes of total and available physical
// memory, page file and virtual address space.
struct c_memory_status {
    std::uint32_t memory_load = 0;
    std::uint32_t total_phys = 0;
    std::uint32_t avail_phys = 0;
    std::uint32_t total_page_file = 0;
    std::uint32_t avail_page_file = 0;
    std::uint32_t total_virtual = 0;
    std::uint32_t avail_virtual = 0;
};

void get_memory_status(c_memory_status& out);

}  // namespace paint
