// Asserting which check raised an exception. Many checks share one
// user-visible text ("error", "load error"), so a test of damaged input
// names the check it means by its reason as well:
//
//     EXPECT_THROW_REASON(unpack_tile(&t, out), "error", "tile_pack.run_past_end");
//
// On a mismatch the message says what was raised and where.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <exception>
#include <string>

#include "platform/core/exception.h"

namespace test {

template <class Statement>
::testing::AssertionResult throws_reason(Statement&& statement, const char* text, const char* reason)
{
    try {
        statement();
    } catch (const Exception& e) {
        if (std::strcmp(e.what(), text) == 0 && std::strcmp(e.reason(), reason) == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << "raised \"" << e.what() << "\" for " << (*e.reason() ? e.reason() : "no reason") << " at "
            << e.where().file_name() << ":" << e.where().line() << ", expected \"" << text << "\" for " << reason;
    } catch (const std::exception& e) {
        return ::testing::AssertionFailure() << "raised another exception: " << e.what() << ", expected \"" << text
                                             << "\" for " << reason;
    }
    return ::testing::AssertionFailure() << "raised nothing, expected \"" << text << "\" for " << reason;
}

}  // namespace test

#define EXPECT_THROW_REASON(statement, text, reason) \
    EXPECT_TRUE(::test::throws_reason([&] { statement; }, text, reason))
#define ASSERT_THROW_REASON(statement, text, reason) \
    ASSERT_TRUE(::test::throws_reason([&] { statement; }, text, reason))
