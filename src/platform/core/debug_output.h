// The debugger's output channel. Nothing written here is shown to the user:
// by default it is dropped, or copied to standard error when the
// environment variable FP_DEBUG_OUTPUT is set. Tests install a sink to read
// what was written.
#pragma once

#include <functional>
#include <string>

void OutputDebugStringA(const char* text);

namespace platform {

using debug_sink = std::function<void(const std::string& text)>;

// Installs a sink for every later OutputDebugStringA (an empty function
// restores the default). Returns the previous sink. Callable from any thread.
debug_sink set_debug_sink(debug_sink sink);

}  // namespace platform
