/*
 * Joins waiting text and new text into one write to the debugger's channel.
 */
#include "foundation/debug_print.h"

#include "foundation/text_utils.h"
#include "platform/core/debug_output.h"

c_dprinter::~c_dprinter()
{
    if (!pending.IsEmpty())
        OutputDebugStringA(pending.c_str());
}

c_dprinter& dprinter()
{
    static c_dprinter printer;
    return printer;
}

void debug_print(const AnsiString& text)
{
    c_dprinter& p = dprinter();
    AnsiString out = p.pending + text;
    // Cleared because out already holds this text; otherwise the next call would repeat it.
    p.pending = AnsiString();
    OutputDebugStringA(out.c_str());
}

void debug_print_int(int value) { debug_print(int_to_str(value)); }
