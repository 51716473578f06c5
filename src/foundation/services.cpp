#include "foundation/services.h"

namespace paint {

namespace {
app_services default_services;
app_services* installed = nullptr;
}  // namespace

app_services& services() { return installed ? *installed : default_services; }

app_services* install_services(app_services* s)
{
    app_services* previous = installed;
    installed = s;
    return previous;
}

}  // namespace paint
