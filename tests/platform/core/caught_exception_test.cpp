// The line a catch block that keeps an exception writes: what was caught,
// why, where it was raised and where it was caught.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/core/caught_exception.h"
#include "support/debug_capture.h"

namespace {

TEST(CaughtException, TheLineNamesTextReasonAndBothPlaces)
{
    struct thrown_case {
        const char* name;
        // Run inside the try below, so that the exception is being handled when the catch block
        // reports it.
        std::function<void()> raise;
        // Pieces the line must hold, in any order; only the program exception is expected to tell
        // where it was raised.
        std::vector<std::string> parts;
    };
    const thrown_case cases[] = {
        {"program exception", [] { throw Exception("load error", "psd.bad_depth"); },
         {"\"load error\" reason psd.bad_depth raised at ", "caught_exception_test.cpp:"}},
        {"standard exception", [] { throw std::out_of_range("index 9"); }, {"std::out_of_range \"index 9\""}},
        {"anything else", [] { throw 42; }, {"an exception of unknown type"}},
    };
    for (const thrown_case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture per case, so the count of one line below covers this case alone.
        test::debug_capture debug;
        try {
            c.raise();
        } catch (...) {
            // Called without arguments, it has to find the exception being handled by itself, so
            // it belongs inside a catch block.
            debug_print_caught();
        }
        // Fatal, because lines[0] is read next.
        ASSERT_EQ(debug.lines.size(), 1u);
        const std::string& line = debug.lines[0];
        // rfind from position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(line.rfind("caught at ", 0), 0u) << line;
        EXPECT_NE(line.find("caught_exception_test.cpp:"), std::string::npos) << line;
        for (const std::string& part : c.parts)
            EXPECT_NE(line.find(part), std::string::npos) << line << " lacks " << part;
    }
}

}  // namespace
