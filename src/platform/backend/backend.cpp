/*
 * Holds the process-wide backend pointer, null until installed and never deleted here.
 */
#include "platform/backend/backend.h"

namespace platform {

namespace {
backend* installed = nullptr;
}

backend* current_backend() { return installed; }
void install_backend(backend* b) { installed = b; }

}  // namespace platform
