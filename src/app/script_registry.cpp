#include "app/script_registry.h"

namespace paint {

namespace {

script_registry installed;

}  // namespace

void set_script_registry(const script_registry& registry) { installed = registry; }

void create_script_host()
{
    if (installed.create_host)
        installed.create_host();
}

void delete_script_host()
{
    if (installed.delete_host)
        installed.delete_host();
}

void run_menu_script_command(int id)
{
    if (installed.run_menu_script_command)
        installed.run_menu_script_command(id);
}

void resume_script()
{
    if (installed.resume_script)
        installed.resume_script();
}

int menu_script_count() { return installed.menu_script_count ? installed.menu_script_count() : 0; }

AnsiString menu_script_path(int index)
{
    return installed.menu_script_path ? installed.menu_script_path(index) : AnsiString();
}

}  // namespace paint
