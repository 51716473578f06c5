// The no-application services the engine runs with in a fuzz target.
#pragma once

#include "support/test_services.h"

inline void install_fuzz_services()
{
    static test::test_services services;
    paint::install_services(&services);
}
