/*
 * Finds resources by exact name in an installed table. The table is not copied, so it must outlive
 * the lookups and the pointers they return.
 */
#include "platform/core/embedded_resources.h"

#include <cstring>

namespace platform {

namespace {
const embedded_resource* table_ = nullptr;
std::size_t count_ = 0;
}  // namespace

void install_embedded_resources(const embedded_resource* table, std::size_t count)
{
    table_ = table;
    // A null table counts as empty.
    count_ = table ? count : 0;
}

const embedded_resource* find_embedded_resource(const char* name)
{
    if (!name)
        return nullptr;
    for (std::size_t i = 0; i < count_; ++i)
        if (std::strcmp(table_[i].name, name) == 0)
            return &table_[i];
    return nullptr;
}

}  // namespace platform
