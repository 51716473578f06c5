// Input-method composition strings of a window (the ANSI calls; text is
// UTF-8). The window system stores the committed text of a text input event
// as the result string before it sends WM_IME_COMPOSITION with GCS_RESULTSTR.
#pragma once

#include <string>

#include "platform/user/window.h"

struct input_context {
    std::string composition;
    std::string result;
};
using HIMC = input_context*;

constexpr LONG IMM_ERROR_NODATA = -1, IMM_ERROR_GENERAL = -2;

// Null while the window has no input context (ImmAssociateContext with null).
HIMC ImmGetContext(HWND hwnd);
BOOL ImmReleaseContext(HWND hwnd, HIMC context);
// Null detaches the window's context (the input method is off there);
// a context given back attaches it again. Returns the previous one.
HIMC ImmAssociateContext(HWND hwnd, HIMC context);
// GCS_COMPSTR or GCS_RESULTSTR. With length 0 it returns the bytes needed;
// otherwise it copies at most length bytes, cut at a character boundary, and
// returns the count (no terminating zero). IMM_ERROR_GENERAL for a null
// context or another kind of string.
LONG ImmGetCompositionStringA(HIMC context, DWORD index, void* buffer, DWORD length);

namespace platform {

void ime_set_result(HWND hwnd, const std::string& text);
void ime_set_composition(HWND hwnd, const std::string& text);
std::string ime_result_text(HWND hwnd);

}  // namespace platform
