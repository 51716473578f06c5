// The main of every test program. Shared set-up that all tests rely on goes
// here (it runs before any test).
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
