/*
 * Keeps the arguments of main in one list and answers count and index queries from it.
 */
#include "platform/core/command_line.h"

#include <vector>

namespace {

std::vector<AnsiString>& arguments()
{
    static std::vector<AnsiString> list;
    return list;
}

}  // namespace

namespace platform {

void set_command_line(int argc, const char* const* argv)
{
    auto& list = arguments();
    list.clear();
    for (int i = 0; i < argc && argv && argv[i]; ++i)
        list.emplace_back(argv[i]);
}

}  // namespace platform

int ParamCount()
{
    const auto& list = arguments();
    // The list includes the program name, so three entries give 2; an empty list gives 0, not -1.
    return list.empty() ? 0 : int(list.size()) - 1;
}

AnsiString ParamStr(int index)
{
    const auto& list = arguments();
    if (index < 0 || index >= int(list.size()))
        return "";
    return list[std::size_t(index)];
}
