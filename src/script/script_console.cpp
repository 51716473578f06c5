#include "script/script_console.h"

#include "script/script_host.h"

namespace paint::fas {

TScriptForm::TScriptForm() : TForm(nullptr)
{
    SetWidth(800);
    SetHeight(600);
    // No place of its own: the program's default place for new windows,
    // clear of the image window's menu bar and panels.
    Position = poDefaultPosOnly;
    code_memo = new TMemo(this);
    output_memo = new TMemo(this);
    tool_panel = new TPanel(this);
    run_button = new TButton(this);
    tool_panel->SetHeight(20);
    tool_panel->SetAlign(alTop);
    output_memo->SetHeight(150);
    output_memo->SetAlign(alBottom);
    code_memo->SetAlign(alClient);
    code_memo->WantTabs = true;
    tool_panel->SetParent(this);
    code_memo->SetParent(this);
    output_memo->SetParent(this);
    run_button->SetParent(tool_panel);
    run_button->SetCaption("実行");
    run_button->OnClick = [this](TObject* sender) { run_click(sender); };
}

void TScriptForm::run_click(TObject*)
{
    f_angel_script* host = script_host();
    if (!host)
        return;
    ++run_count;
    const AnsiString module_name = "cosole" + AnsiString(run_count);
    c_angel_script::c_module* module = host->get_module(module_name, true);
    // No line break is added, so a message's row counts from the memo's
    // first line.
    module->add_section("console.fas", "void main() { " + code_memo->Text() + " }");
    host->run(module_name, "void main()");
}

void TScriptForm::append_output(const AnsiString& line) { output_memo->append_line(line); }

}  // namespace paint::fas
