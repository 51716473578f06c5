/*
 * Runs two modal dialogs and carries their numbers to the picture. Each show() builds its form
 * object for one run and copies the edits into the members when the result is 1, so a cancelled
 * dialog leaves the earlier amounts in place. The apply functions then hand those amounts to the
 * picture.
 */
#include "dialogs/amount_forms.h"

#include <algorithm>
#include <memory>

#include "app/app_registry.h"
#include "app/dialog_operations.h"
#include "foundation/app_globals.h"
#include "foundation/text_utils.h"
#include "image/document/pic.h"
#include "platform/vcl/application.h"

TSelectExpandFormObject::TSelectExpandFormObject()
{
    OkButton->OnClick = [this](TObject*) { Form->ModalResult = mrOk; };
}

namespace paint {

namespace {

// The most the selection grows or shrinks in one command.
constexpr int largest_selection_step = 50;

}  // namespace

int c_canvas_size_form::show()
{
    auto object = std::make_unique<TCanvasSizeFormObject>();
    object->OkButton->SetDefault(true);
    object->CancelButton->Cancel = true;
    if (english_ui_flag) {
        object->TopLabel->SetCaption("up");
        object->LeftLabel->SetCaption("left");
        object->RightLabel->SetCaption("right");
        object->BottomLabel->SetCaption("down");
    }
    const int result = show_modal(object->Form);
    // 1 is the value of mrOk. The edits must be read before show() returns, because the form
    // object is destroyed there.
    if (result == 1) {
        top = str_to_int(object->TopEdit->Text());
        bottom = str_to_int(object->BottomEdit->Text());
        right = str_to_int(object->RightEdit->Text());
        left = str_to_int(object->LeftEdit->Text());
    }
    return result;
}

int c_select_expand_form::show_expand() { return show("選択範囲を拡張", "拡張量"); }

int c_select_expand_form::show_shrink() { return show("選択範囲を縮小", "縮小量"); }

int c_select_expand_form::show(const char* caption, const char* label)
{
    auto object = std::make_unique<TSelectExpandFormObject>();
    object->Form->SetCaption(caption);
    object->AmountLabel->SetCaption(label);
    const int result = show_modal(object->Form);
    if (result == 1)
        amount = str_to_int(object->AmountEdit->Text());
    return result;
}

void apply_canvas_size(Pic* picture, const c_canvas_size_form& form)
{
    resize_canvas_or_report(picture, form.left, form.top, form.right, form.bottom);
}

void apply_selection_amount(Pic* picture, int amount, bool expand)
{
    if (!picture || amount == 0)
        return;
    // No negation of the amount itself: the smallest int has no positive.
    const int step = amount > 0 ? std::min(amount, largest_selection_step)
                                : std::max(amount, -largest_selection_step) * -1;
    // Sign and direction together choose the operation: with amount -80 and expand true, step is
    // 50 and the test is false == true, so the selection contracts by 50; with expand false the
    // same amount expands it by 50.
    if ((amount > 0) == expand)
        picture->expand_selection(step);
    else
        picture->contract_selection(step);
}

}  // namespace paint
