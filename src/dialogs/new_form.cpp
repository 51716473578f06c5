/*
 * Runs the modal dialog that asks for the next image's name, size and resolution. show() builds
 * the controls, publishes them through form_object while the dialog is up, fills the boxes from
 * the settings, loads the preset list and copies the boxes back only when the modal result is 1.
 * In between, a pick in the preset box reaches on_preset_change(), which changes the two size
 * boxes and leaves the settings alone.
 */
#include "dialogs/new_form.h"

#include "foundation/app_globals.h"
#include "foundation/debug_print.h"
#include "foundation/settings/setting_values.h"
#include "foundation/text_utils.h"
#include "platform/core/exception.h"
#include "platform/core/file_functions.h"
#include "ui/preset_size.h"

namespace paint {

namespace {

constexpr const char* default_presets = "640 x 480\n800 x 600";

}  // namespace

AnsiString c_new_form::preset_file_path() { return get_app_dir() + "/config/preset_sizes.txt"; }

int c_new_form::show()
{
    auto object = std::make_unique<TNewFormObject>();
    form_object = object.get();
    // Declared after object, so it is destroyed first: form_object is null again before the
    // controls are freed, also when a conversion below throws.
    struct forget {
        TNewFormObject*& field;
        ~forget() { field = nullptr; }
    } forget_on_exit{form_object};

    object->NameEdit->SetText(image_name);
    object->WidthBox->SetText(int_to_str(new_image_width));
    object->HeightBox->SetText(int_to_str(new_image_height));
    object->ResolutionBox->SetText(float_to_str(new_image_resolution));
    object->OkButton->SetDefault(true);
    object->CancelButton->Cancel = true;
    object->PresetBox->OnChange = [this](TObject*) { on_preset_change(); };

    const AnsiString path = preset_file_path();
    TStringList* presets = object->PresetBox->Items();
    bool loaded = false;
    if (FileExists(path)) {
        try {
            presets->LoadFromFile(path);
            loaded = true;
        } catch (const Exception&) {
            debug_print("preset sizes not readable: " + path);
        }
    }
    // A file that exists but cannot be read also ends up here. The list then shows the two
    // built-in lines, and the file on disk is left as it is, because saving happens only when no
    // file exists.
    if (!loaded) {
        presets->SetText(default_presets);
        // A read-only program folder must not stop the dialog: the list
        // keeps its two lines.
        if (!FileExists(path)) {
            try {
                presets->SaveToFile(path);
            } catch (const Exception&) {
                debug_print("preset sizes not written: " + path);
            }
        }
    }

    if (english_ui_flag) {
        object->NameLabel->SetCaption("name:");
        object->WidthLabel->SetCaption("width:");
        object->WidthLabel->SetLeft(80);
        object->HeightLabel->SetCaption("height:");
        object->HeightLabel->SetLeft(80);
        object->ResolutionLabel->SetCaption("resolution:");
        object->ResolutionLabel->SetLeft(60);
    }

    const int result = show_modal(object->Form);
    if (result == 1) {
        image_name = object->NameEdit->Text();
        new_image_width = str_to_int(object->WidthBox->Text());
        new_image_height = str_to_int(object->HeightBox->Text());
        new_image_resolution = str_to_float(object->ResolutionBox->Text());
    }
    return result;
}

void c_new_form::on_preset_change()
{
    if (!form_object)
        return;
    const std::vector<std::string> runs = preset_numbers(form_object->PresetBox->Text());
    // Strict conversions: a line without two numbers, or a number too large,
    // is the conversion error, and the boxes keep their texts.
    const AnsiString width_text(runs.size() > 0 ? runs[0] : std::string());
    const AnsiString height_text(runs.size() > 1 ? runs[1] : std::string());
    const int width = str_to_int(width_text);
    const int height = str_to_int(height_text);
    // Both numbers are tested before either box is written, so the boxes change as a pair or not
    // at all. "640 x 480" fills in 640 and 480; "0 x 480" changes nothing.
    if (width > 0 && height > 0) {
        form_object->WidthBox->SetText(width_text);
        form_object->HeightBox->SetText(height_text);
    }
}

}  // namespace paint
