// The main of every test program. Shared set-up that all tests rely on goes
// here (it runs before any test).
#include <gtest/gtest.h>

#include "support/test_services.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The services every test runs with unless it installs a fake of its own.
    static test::test_services services;
    paint::install_services(&services);
    return RUN_ALL_TESTS();
}
