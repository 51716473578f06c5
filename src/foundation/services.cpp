/*
 * Holds the one process-wide pointer to the application's services and works out the temporary
 * folder from the main settings file.
 */
#include "foundation/services.h"

#include <stdexcept>
#include <string>

#include "foundation/app_globals.h"
#include "foundation/settings/config_file.h"

namespace paint {

namespace {
app_services* installed = nullptr;
}  // namespace

app_services& services()
{
    if (!installed)
        throw std::logic_error("no application services are installed");
    return *installed;
}

AnsiString temp_dir_setting_or(const AnsiString& program_folder)
{
    c_config_file* config = get_main_config();
    std::string folder = config ? config->get_string("temp_dir", "").str() : std::string();
    if (folder.empty())
        return program_folder;
    // The size check keeps a lone "/" from becoming empty, while "/tmp//" still shrinks to "/tmp".
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return AnsiString(folder);
}

// The replaced object is not deleted, so the caller can reinstall it later.
app_services* install_services(app_services* s)
{
    app_services* previous = installed;
    installed = s;
    return previous;
}

}  // namespace paint
