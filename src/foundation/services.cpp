#include "foundation/services.h"

#include "platform/core/program_folder.h"
#include "platform/gdi/device_context.h"

namespace paint {

HDC app_services::create_memory_dc() { return CreateCompatibleDC(nullptr); }

namespace {
app_services default_services;
app_services* installed = nullptr;
}  // namespace

void app_services::post_app_message(c_app_message* message) { delete message; }

AnsiString app_services::app_dir() { return platform::program_folder(); }

app_services& services() { return installed ? *installed : default_services; }

app_services* install_services(app_services* s)
{
    app_services* previous = installed;
    installed = s;
    return previous;
}

}  // namespace paint
