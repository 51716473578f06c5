// How the controls reach the application object without depending on it.
#pragma once

#include <functional>

#include "platform/core/exception.h"

namespace platform {

// Exceptions thrown inside a control's message handling go here (the
// application shows them); without a handler they propagate.
void set_vcl_exception_handler(std::function<void(Exception&)> handler);
void vcl_handle_exception(Exception& e);

}  // namespace platform
