/*
 * Passes a caught exception to one replaceable handler, or rethrows it when none is set, which
 * requires an active catch block.
 */
#include "platform/vcl/vcl_hooks.h"

namespace platform {

namespace {

std::function<void(Exception&)>& handler()
{
    static std::function<void(Exception&)> h;
    return h;
}

}  // namespace

void set_vcl_exception_handler(std::function<void(Exception&)> h) { handler() = std::move(h); }

void vcl_handle_exception(Exception& e)
{
    if (handler())
        handler()(e);
    else
        throw;
}

}  // namespace platform
