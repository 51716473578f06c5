/*
 * Keeps one creator per kind in a map, where a later registration of a kind replaces the earlier
 * one.
 */
#include "ui/hosted_panels.h"

#include <map>

namespace paint {

namespace {

std::map<AnsiString, hosted_panel_creator>& hosted_creators()
{
    // Built on first use, so a registration made during another file's static initialisation
    // already finds it.
    static std::map<AnsiString, hosted_panel_creator> creators;
    return creators;
}

}  // namespace

void register_hosted_panel(const AnsiString& kind, hosted_panel_creator creator)
{
    if (creator)
        hosted_creators()[kind] = std::move(creator);
    else
        hosted_creators().erase(kind);
}

i_hosted_panel* create_hosted_panel(const AnsiString& kind, TWinControl* parent, const AnsiString& owner)
{
    auto found = hosted_creators().find(kind);
    return found == hosted_creators().end() ? nullptr : found->second(parent, owner);
}

}  // namespace paint
