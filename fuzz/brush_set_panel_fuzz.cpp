// Feeds arbitrary bytes as a brush-set file: the set loader reads it, the
// brush-set panel object shows it over a three-layer picture, every row is
// applied, the popup is built and every item chosen. Nothing of it may
// crash, whatever the file holds. (Saving the set and reading it again is
// the brush_set_roundtrip target.)
//
// The program and one panel are made once and kept, as in the program,
// where the panel outlives the sets it shows: each input is a new set that
// takes the first set's place, the list takes the sets again and the panel
// shows the new set from no selection. Then the first set comes back and is
// shown and the popup built again, so that the input's set and its menu
// items are freed within its own run and the fuzzer's leak check sees
// every run give back what it took.
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "app/accessors.h"
#include "app/paint_app.h"
#include "app/root_form.h"
#include "brush/brush_mgr.h"
#include "dialogs/brush_set_panel_object.h"
#include "fuzz_input_file.h"
#include "fuzz_services.h"
#include "image/document/pic.h"
#include "image/layer/layer.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/core/exception.h"
#include "platform/core/program_folder.h"
#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"

namespace {

// The program's temporary folder, removed when the process ends.
struct program_folder {
    std::string path = "/tmp/fp_fuzz_brush_set_" + std::to_string(getpid());
    ~program_folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// The program, started once for the whole run in a temporary folder.
struct fuzz_program {
    fuzz_program()
    {
        install_fuzz_services();
        screen.install();
        static program_folder removed;
        folder = removed.path;
        std::filesystem::create_directories(folder + "/config");
        platform::set_program_folder(folder.c_str());
        application = new TApplication();
        application->ShowMainForm = false;
        application->CreateForm(form);
        auto* pic = dynamic_cast<paint::Pic*>(paint::get_app()->new_image(64, 64, 72, "fuzz"));
        if (pic) {
            pic->layer_at(0)->name = "A";
            pic->set_current_layer(pic->new_layer(1, "B"));
            pic->new_layer(2, "C");
        }
        host = new TForm(application);
        host->SetBounds(0, 0, 300, 300);
        host->Show();
        panel = new TBrushCtrl2Object();
        panel->Panel->SetParent(host);
    }
    platform::headless_backend screen;
    std::string folder;
    TApplication* application = nullptr;
    paint::TMainForm* form = nullptr;
    TForm* host = nullptr;
    TBrushCtrl2Object* panel = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz_program* program = new fuzz_program();
    paint::c_brush_mgr* manager = paint::get_brush_mgr();
    if (!manager || manager->user_sets.empty())
        return 0;
    const std::string path = fuzz_input_file(".cfg", data, size);
    auto loaded = std::make_unique<paint::c_brush_set>();
    try {
        loaded->load(AnsiString(path), true);
    } catch (const Exception&) {
        return 0;
    }
    std::swap(manager->user_sets[0], loaded);
    TBrushCtrl2Object& object = *program->panel;
    object.BrushSetList1->on_sets_changed();
    object.BrushSet1->set_brush_set(manager->user_sets[0].get());
    for (TBrushSetItem* row : object.BrushSet1->rows)
        object.BrushSet1->select_item(row);
    object.build_popup();
    TMenuItem* root = object.PopupMenu1->Items;
    for (int s = 0; s < root->Count(); ++s)
        for (int e = 0; e < root->Items(s)->Count(); ++e)
            root->Items(s)->Items(e)->Click();
    object.BrushSet1->move_item_down();
    std::swap(manager->user_sets[0], loaded);
    object.BrushSetList1->on_sets_changed();
    object.BrushSet1->set_brush_set(manager->user_sets[0].get());
    // The popup offers the first set again: the input's items go within
    // its own run as well.
    object.build_popup();
    return 0;
}
