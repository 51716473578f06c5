#include "dialogs/gene_form.h"

#include <algorithm>

#include "foundation/app_globals.h"
#include "foundation/settings/config_file.h"
#include "platform/user/system_metrics.h"
#include "platform/vcl/forms.h"

namespace paint {

namespace {

// Less than this much of a form on the screen (each way) cannot be reached
// with the mouse, and a modal form there would block the program.
constexpr int least_visible = 32;

bool reachable(int left, int top, int width, int height)
{
    const int sx = GetSystemMetrics(SM_XVIRTUALSCREEN), sy = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int sw = GetSystemMetrics(SM_CXVIRTUALSCREEN), sh = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    // 64-bit: a stored place near the int limits must not wrap.
    const long long right = std::min<long long>(static_cast<long long>(left) + width, static_cast<long long>(sx) + sw);
    const long long bottom = std::min<long long>(static_cast<long long>(top) + height, static_cast<long long>(sy) + sh);
    return right - std::max(left, sx) >= least_visible && bottom - std::max(top, sy) >= least_visible;
}

}  // namespace

int c_gene_form::show_modal(TForm* form)
{
    if (!form)
        return 2;
    c_config_file* layout = get_layout_config();
    int left = no_stored_place, top = no_stored_place;
    if (layout) {
        left = layout->get_int(name + ".form_left", no_stored_place);
        top = layout->get_int(name + ".form_top", no_stored_place);
    }
    const bool stored = left != no_stored_place && top != no_stored_place;
    if (stored && reachable(left, top, form->Width(), form->Height())) {
        form->Position = poDesigned;
        form->SetBounds(left, top, form->Width(), form->Height());
    } else {
        form->Position = poScreenCenter;
        const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        form->SetBounds((sw - form->Width()) / 2, (sh - form->Height()) / 2, form->Width(), form->Height());
    }
    const int result = form->ShowModal();
    if (layout) {
        layout->set_int(name + ".form_left", form->Left());
        layout->set_int(name + ".form_top", form->Top());
    }
    return result;
}

}  // namespace paint
