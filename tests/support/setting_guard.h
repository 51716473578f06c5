// Keeps the values of program settings variables (undo_count, simd_level,
// ...) for the length of a test or fixture and puts them back when it goes
// out of scope, so a test that changes one leaves it as it found it:
//
//     test::setting_guard keep{simd_level, undo_count};
//     simd_level = 0;
#pragma once

#include <functional>
#include <vector>

namespace test {

class setting_guard {
public:
    template <typename... T>
    explicit setting_guard(T&... values)
    {
        (keep(values), ...);
    }
    ~setting_guard()
    {
        for (auto it = restore_.rbegin(); it != restore_.rend(); ++it)
            (*it)();
    }
    setting_guard(const setting_guard&) = delete;
    setting_guard& operator=(const setting_guard&) = delete;

    // Keeps one more variable from now on.
    template <typename T>
    void keep(T& value)
    {
        restore_.push_back([&value, saved = value] { value = saved; });
    }

private:
    std::vector<std::function<void()>> restore_;
};

}  // namespace test
