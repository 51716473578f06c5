// The pen feed of a canvas view during a freehand stroke: the tablet's
// pending packets become picture points, through the stroke stabiliser when
// the brush asks for it, and go to the brush engine's pen_move. The canvas
// view's feed_pen_points runs it.
#pragma once

namespace paint {

class BrushEngine;
class CCanvasUI;

// Feeds what the view's tablet holds; nothing while no freehand stroke runs.
void feed_pen_points(CCanvasUI& view, BrushEngine* engine);
// A stabilised stroke's tentative tail, when points came since it was last
// drawn and pen_tail_interval_ms have passed since that drawing began (or
// it was never drawn), and again once the pen rests when it shows points the
// stabiliser has moved since: the pen feed's timer calls it whenever no
// input waits.
void show_pen_tail(CCanvasUI& view, BrushEngine* engine);
// The tail on the picture drawn again now, as the timer draws it.
void redraw_pen_tail(CCanvasUI& view, BrushEngine* engine);
// How long the picture may show an older tail while the pen moves on.
extern int pen_tail_interval_ms;
// How long a tail may take (reckoned from what the last one took a point)
// to keep to the stricter rule of matching a checkpoint's points: a
// pointer event's tail shows the very same points, so that the release may
// keep it, and the timer's the same newest points; past this, a tail shows
// points the stabiliser has moved by a hair since the checkpoint was made,
// and the picture is brought up to date sooner.
extern int pen_tail_exact_budget_ms;
// Whether a tail goes back to a checkpoint the last tails left partway along
// instead of laying the same points again, and leaves some for the next
// (on unless a comparison lays whole tails; the checkpoints held stay).
extern bool pen_tail_checkpoints;
// What a whole tail of a curved stroke must have cost a pixel of its path,
// in milliseconds, for its tails to hold checkpoints.
extern double pen_tail_curved_checkpoint_cost;
// How many tails of the running (or last) stroke went back to a checkpoint,
// and how many of them to one before the deepest held, whose points the
// stabiliser had moved since.
int pen_tail_checkpoint_uses();
int pen_tail_checkpoint_fallbacks();
// How many settles of the running (or last) stroke left their points
// unlaid: a checkpoint holding them was taken as the stroke's pixels and
// state, or one past them still holds them.
int pen_tail_checkpoint_settles();
// The most settled points that had waited for a checkpoint one feed of
// pointer events (or one tail drawn by the timer) laid in the running (or
// last) stroke.
int pen_tail_most_settled_laid();
// How many tails of the running (or last) stroke held checkpoints: a brush
// whose tails seldom go back to one holds them in few.
int pen_tail_checkpoint_holding_tails();
// A new stroke starts the stabilised feeding's counter and fed index at 0.
void reset_pen_feed();
// Whether the stroke that ended last kept its last tail as its end
// instead of laying the same points again.
bool pen_tail_kept();
// The tablet's packet count once the stroke's press is in: each packet
// after it is one pointer move, however many the feed finds together.
void start_pen_feed(int packet_count);

}  // namespace paint
