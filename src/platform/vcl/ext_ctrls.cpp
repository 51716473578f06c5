/*
 * Draws bevelled panels with a caption and drives timers from window messages. The panel setters
 * store a changed value and invalidate, and Paint reads the fields when the redraw comes. All
 * timers share one window and one map from id to object: the constructor enters the timer,
 * WM_TIMER finds it by id and calls its handler, and the destructor stops it and takes it out.
 */
#include "platform/vcl/ext_ctrls.h"

#include <map>

// ---- TPanel ----

TPanel::TPanel(TComponent* owner) : TCustomControl(owner)
{
    class_name_ = "TPanel";
    width_ = 185;
    height_ = 41;
}

void TPanel::SetBevelInner(TBevelCut cut)
{
    if (cut != bevel_inner_) {
        bevel_inner_ = cut;
        Invalidate();
    }
}

void TPanel::SetBevelOuter(TBevelCut cut)
{
    if (cut != bevel_outer_) {
        bevel_outer_ = cut;
        Invalidate();
    }
}

void TPanel::SetBevelWidth(int width)
{
    if (width != bevel_width_) {
        bevel_width_ = width;
        Invalidate();
    }
}

void TPanel::Paint()
{
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush()->SetColor(color_);
    // A paint with a caption ends with the brush clear, and SetColor makes it solid again only
    // when the colour differs, so the style is set before the fill.
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(r);
    // One bevel: light top-left and dark bottom-right when raised.
    auto bevel = [&](TBevelCut cut) {
        // bvNone takes no room, while bvSpace draws nothing but still shrinks r. The rectangle is
        // shared by both calls and the caption: with width 1, a 185 by 41 client leaves (1, 1,
        // 184, 40) after the outer bevel.
        if (cut == bvNone)
            return;
        TColor top_left = cut == bvRaised ? clBtnHighlight : clBtnShadow;
        TColor bottom_right = cut == bvRaised ? clBtnShadow : clBtnHighlight;
        for (int i = 0; i < bevel_width_; ++i) {
            if (cut != bvSpace) {
                c->Pen()->SetColor(top_left);
                c->MoveTo(r.Left, r.Bottom - 1);
                c->LineTo(r.Left, r.Top);
                c->LineTo(r.Right - 1, r.Top);
                c->Pen()->SetColor(bottom_right);
                c->LineTo(r.Right - 1, r.Bottom - 1);
                c->LineTo(r.Left, r.Bottom - 1);
            }
            r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
        }
    };
    bevel(bevel_outer_);
    bevel(bevel_inner_);
    if (!caption_.IsEmpty()) {
        c->Font()->Assign(font_);
        c->Brush()->SetStyle(bsClear);
        int w = c->TextWidth(caption_), h = c->TextHeight(caption_);
        int x = Alignment == taLeftJustify ? r.Left + 1 : Alignment == taRightJustify ? r.Right - 1 - w
                                                                                      : (r.Left + r.Right - w) / 2;
        c->TextOut(x, (r.Top + r.Bottom - h) / 2, caption_);
    }
}

// ---- TTimer ----

namespace {

// One hidden window carries every TTimer's WM_TIMER.
struct timer_host {
    HWND window = nullptr;
    // Ids only grow, so a WM_TIMER left over from a destroyed timer finds no entry and cannot
    // reach a newer one.
    std::uintptr_t next_id = 1;
    std::map<std::uintptr_t, TTimer*> timers;
};

timer_host& host()
{
    static timer_host h;
    if (!h.window) {
        window_create params;
        params.class_name = "TTimerHost";
        params.proc = [](HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
            if (message == WM_TIMER) {
                auto it = host().timers.find(wparam);
                if (it != host().timers.end() && it->second->OnTimer)
                    it->second->OnTimer(it->second);
                return 0;
            }
            // Window addresses are reused: forget ours the moment it goes.
            if (message == WM_NCDESTROY && host().window == hwnd)
                host().window = nullptr;
            return DefWindowProcA(hwnd, message, wparam, lparam);
        };
        h.window = create_window(params);
    }
    return h;
}

}  // namespace

TTimer::TTimer(TComponent* owner) : TComponent(owner), id_(host().next_id++)
{
    host().timers[id_] = this;
    update_timer();
}

TTimer::~TTimer()
{
    timer_host& h = host();
    if (running_)
        KillTimer(h.window, id_);
    h.timers.erase(id_);
}

// Stops first and starts again only when enabled with a nonzero interval, so a change begins a
// full new period: going from 1000 to 200 after 900 ms puts the next tick 200 ms after the change.
void TTimer::update_timer()
{
    timer_host& h = host();
    if (running_) {
        KillTimer(h.window, id_);
        running_ = false;
    }
    // It runs whether or not OnTimer is set yet; a tick without a handler does nothing.
    if (enabled_ && interval_ > 0) {
        SetTimer(h.window, id_, interval_, nullptr);
        running_ = true;
    }
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled != enabled_) {
        enabled_ = enabled;
        update_timer();
    }
}

void TTimer::SetInterval(unsigned ms)
{
    if (ms != interval_) {
        interval_ = ms;
        update_timer();
    }
}

// The system timer is left alone; the new handler is picked up at the next tick.
void TTimer::SetOnTimer(TNotifyEvent handler) { OnTimer = std::move(handler); }
