#include "foundation/services.h"

#include <stdexcept>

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

app_services* install_services(app_services* s)
{
    app_services* previous = installed;
    installed = s;
    return previous;
}

}  // namespace paint
