// The application on the headless screen with the dialogs registered, and
// helpers that answer a modal dialog with actions run inside its loop.
#pragma once

#include <functional>
#include <string>

#include "app/accessors.h"
#include "app/app_registry.h"
#include "app/command_dispatch.h"
#include "app/dialog_registry.h"
#include "app/document_fixture.h"
#include "dialogs/dialog_sets.h"
#include "dialogs/register_dialogs.h"
#include "foundation/app_globals.h"
#include "foundation/settings/config_file.h"
#include "platform/vcl/combo_box.h"
#include "platform/vcl/edit.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/std_controls.h"

namespace dialogs_test {

// The n-th child of kind T of a control, in creation order (null when there
// are fewer).
template <class T>
T* nth(TWinControl* parent, int n)
{
    for (int i = 0; i < parent->ControlCount(); ++i)
        if (auto* c = dynamic_cast<T*>(parent->Controls(i)); c && n-- == 0)
            return c;
    return nullptr;
}

class dialog_fixture : public app_test::document_fixture {
protected:
    void SetUp() override
    {
        document_fixture::SetUp();
        paint::register_dialogs();
        start();
    }
    void TearDown() override
    {
        document_fixture::TearDown();
        paint::clear_dialog_registry();
    }
    // The next modal form (by caption) runs; action runs once it is on the
    // screen, with the form.
    void answer(const std::string& caption, std::function<void(TForm*)> action)
    {
        screen().expect_modal_run(caption, [this, action] {
            screen().after(1, [action] { action(TForm::current_modal()); });
        });
    }
    // Presses a button as a click of the mouse does.
    void click(TControl* control)
    {
        harness.down(control, 5, 5);
        harness.up(control, 5, 5);
    }
    void key(unsigned vk)
    {
        screen().key_down(vk);
        screen().key_up(vk);
    }
    paint::c_config_file* layout() { return ::get_layout_config(); }
    // The application's set of that kind, made by running its command once.
    template <class Set>
    Set* set_of()
    {
        for (auto& entry : app()->dialog_sets)
            if (auto* set = dynamic_cast<Set*>(entry.second.get()))
                return set;
        return nullptr;
    }
};

}  // namespace dialogs_test
