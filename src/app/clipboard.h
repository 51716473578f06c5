// Copy, cut and paste through the system clipboard. A copy keeps the
// program's own pixels in the application's clip_object and puts them on
// the clipboard as a device-independent bitmap (24-bit over white, or
// 32-bit with alpha); a paste takes clip_object while the program still
// owns the clipboard, else the clipboard's DIB, as a new layer above the
// current one. The root form's window owns the clipboard.
#pragma once

#include "platform/user/window.h"

namespace paint {

class c_app0;
class CPicture;
class CLayer;

// Copies the selected pixels of the picture's current layer; nothing for a
// null picture. The previous clip_object goes first, even when the
// clipboard cannot be opened.
void copy_to_clipboard(c_app0& app, CPicture* picture);
void copy_to_clipboard_with_alpha(c_app0& app, CPicture* picture);
// As the plain copy, and clears the selected pixels with undo.
void cut_to_clipboard(c_app0& app, CPicture* picture);

// A new layer holding the clipboard's pixels, or null (null picture, no
// image on the clipboard, a clipboard that does not open, a block that is
// damaged, compressed or has no current layer to go above). with_alpha
// keeps a foreign 32-bit DIB's alpha; the program's own copy always keeps
// its alpha. A DIB of an unsupported depth gives an empty layer that is not
// made current.
CLayer* paste_clipboard(c_app0& app, CPicture* picture, bool with_alpha);

// Put clip_object on the open clipboard as CF_DIB; false without
// clip_object, without an opaque pixel in it, or when memory runs out.
bool render_clip_dib24(c_app0& app);
bool render_clip_dib32(c_app0& app);

// Another program took the clipboard: clip_object goes, so later pastes
// read the clipboard's DIB.
void release_clip_object(c_app0& app);

// True when the clipboard offers a DIB (the clipboard is not opened).
bool clipboard_has_image();
// The clipboard DIB's width and height (rows, whichever way up); 0 x 0
// without a usable 8-, 24- or 32-bit DIB.
struct clip_image_size {
    int width = 0;
    int height = 0;
};
clip_image_size get_clipboard_image_size();

// The window every clipboard operation opens the clipboard with: the root
// form's, or null without one.
HWND clipboard_owner_window();

}  // namespace paint
