/*
 * Keeps composition and result text in a context each window owns, created at first use. The
 * ime_set functions fill it, and ImmGetCompositionStringA reads it through the handle from
 * ImmGetContext. Detaching only sets ime_disabled: the context and its text stay, and the setters
 * still reach them.
 */
#include "platform/user/ime.h"

#include <cstring>

#include "platform/user/message_queue.h"
#include "platform/user/window_impl.h"

namespace {

input_context* context_of(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return nullptr;
    if (!hwnd->ime)
        hwnd->ime = std::make_unique<input_context>();
    return hwnd->ime.get();
}

}  // namespace

HIMC ImmGetContext(HWND hwnd)
{
    if (!IsWindow(hwnd) || hwnd->ime_disabled)
        return nullptr;
    return context_of(hwnd);
}

BOOL ImmReleaseContext(HWND hwnd, HIMC context) { return IsWindow(hwnd) && context ? TRUE : FALSE; }

HIMC ImmAssociateContext(HWND hwnd, HIMC context)
{
    if (!IsWindow(hwnd))
        return nullptr;
    HIMC previous = hwnd->ime_disabled ? nullptr : context_of(hwnd);
    // Only null or non-null counts here: the window keeps its own context whichever one is passed.
    hwnd->ime_disabled = context == nullptr;
    // The input method follows the focused window, so a change elsewhere waits until focus moves.
    if (hwnd == GetFocus())
        platform::update_input_method();
    return previous;
}

LONG ImmGetCompositionStringA(HIMC context, DWORD index, void* buffer, DWORD length)
{
    if (!context)
        return IMM_ERROR_GENERAL;
    const std::string* text = nullptr;
    if (index == GCS_RESULTSTR)
        text = &context->result;
    else if (index == GCS_COMPSTR)
        text = &context->composition;
    else
        return IMM_ERROR_GENERAL;
    if (length == 0 || !buffer)
        return LONG(text->size());
    // For "aé" (3 bytes) and length 2, byte 2 continues the é, so n drops to 1 and just "a" is
    // copied.
    std::size_t n = std::min<std::size_t>(text->size(), length);
    // Never split a character: back up to the start of a sequence.
    if (n < text->size())
        while (n > 0 && (static_cast<unsigned char>((*text)[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(buffer, text->data(), n);
    return LONG(n);
}

namespace platform {

void ime_set_result(HWND hwnd, const std::string& text)
{
    if (input_context* c = context_of(hwnd)) {
        c->result = text;
        c->composition.clear();
    }
}

void ime_set_composition(HWND hwnd, const std::string& text)
{
    if (input_context* c = context_of(hwnd))
        c->composition = text;
}

std::string ime_result_text(HWND hwnd)
{
    // Reads the pointer directly, so asking creates no context.
    input_context* c = IsWindow(hwnd) ? hwnd->ime.get() : nullptr;
    return c ? c->result : std::string();
}

}  // namespace platform
