// Collects everything written to the debug output while it lives.
#pragma once

#include <string>
#include <vector>

#include "platform/core/debug_output.h"

namespace test {

class debug_capture {
public:
    debug_capture()
    {
        previous_ = platform::set_debug_sink([this](const std::string& text) { lines.push_back(text); });
    }
    ~debug_capture() { platform::set_debug_sink(std::move(previous_)); }
    debug_capture(const debug_capture&) = delete;
    debug_capture& operator=(const debug_capture&) = delete;

    // True when some line contains part.
    bool contains(const std::string& part) const
    {
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

    std::vector<std::string> lines;

private:
    platform::debug_sink previous_;
};

}  // namespace test
