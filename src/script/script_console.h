// paint::fas::TScriptForm: the script console. The user types statements
// into the code memo and runs them with "実行"; script output and the
// engine's compiler messages appear in the output memo below. The script
// host owns the one console; closing it only hides it.
#pragma once

#include "platform/vcl/edit.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/panel.h"
#include "platform/vcl/std_controls.h"

namespace paint::fas {

class TScriptForm : public TForm {
public:
    TScriptForm();

    // Runs the code memo's text as the body of main() in a module of its
    // own ("cosole" + the run's number).
    void run_click(TObject* sender);
    // A new last line of the output.
    void append_output(const AnsiString& line);

    TMemo* code_memo;
    TMemo* output_memo;
    TPanel* tool_panel;
    TButton* run_button;
    int run_count = 0;
};

}  // namespace paint::fas
