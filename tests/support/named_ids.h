// The id tables (commands, side-panel controls, settings) name values that
// files, key settings and scripts store: each value and each name stands
// once in its table.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>

namespace test {

// Expects every row's value and name to stand once; gives the values.
template <class Row, std::size_t N>
std::set<int> values_named_once(const Row (&rows)[N])
{
    std::set<int> values;
    std::set<std::string> names;
    for (const Row& row : rows) {
        EXPECT_TRUE(values.insert(row.id).second) << row.name << " repeats the value " << row.id;
        EXPECT_TRUE(names.insert(row.name).second) << row.name << " stands twice";
    }
    return values;
}

}  // namespace test
