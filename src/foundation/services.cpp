#include "foundation/services.h"

#include "foundation/app_globals.h"
#include "foundation/settings/config_file.h"
#include "platform/core/program_folder.h"
#include "platform/gdi/device_context.h"

namespace paint {

HDC app_services::create_memory_dc() { return CreateCompatibleDC(nullptr); }

namespace {
app_services default_services;
app_services* installed = nullptr;
}  // namespace

AnsiString app_services::app_dir() { return platform::program_folder(); }

AnsiString app_services::get_temp_dir()
{
    c_config_file* config = get_main_config();
    std::string folder = config ? config->get_string("temp_dir", "").str() : std::string();
    if (folder.empty())
        return app_dir();
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return AnsiString(folder);
}

app_services& services() { return installed ? *installed : default_services; }

app_services* install_services(app_services* s)
{
    app_services* previous = installed;
    installed = s;
    return previous;
}

}  // namespace paint
