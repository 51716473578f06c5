// The drag of the class library's controls (see controls.h): one drag at a
// time, kept here; TControl's message handler hands it the source's mouse
// messages, the application its Escape key.
#pragma once

#include "platform/user/message_queue.h"
#include "platform/vcl/classes.h"

class TControl;

namespace platform {

// True when the drag takes this message of the control: the control is
// the source of a drag (every move; the release once the drag has begun).
bool drag_takes(const TControl* control, UINT message);
// Handles a source's message when the drag takes it; a lost capture
// cancels the drag and still reaches the control.
bool drag_mouse_message(TControl* control, TMessage& message);
// An automatic drag from the control, pending from the press of the
// message.
void begin_auto_drag(TControl* control, const TMessage& press);
// A drag has begun (past its threshold) and not ended.
bool drag_running();
// Ends the drag, pending or running, without a drop.
void cancel_drag();
// A control going away stops being the drag's source or target.
void drag_forget(const TControl* control);

}  // namespace platform
