// The document listener: how a picture tells views, panels and the
// application what changed. Every notification defaults to nothing, so an
// implementer overrides only the events it cares about. Notifications are
// sent on the user-interface thread, after the change (or where stated,
// before it).
#pragma once

#include "foundation/ptrvector.h"
#include "platform/core/ansi_string.h"

namespace paint {

class AlphaChannel;
class Layer;
class Path;
class Pic;
class SubPath;
class c_path_item;

class PicListener {
public:
    explicit PicListener(const AnsiString& name) : enabled(1), name(name) {}
    virtual ~PicListener() { enabled = 0; }
    PicListener(const PicListener&) = delete;
    PicListener& operator=(const PicListener&) = delete;

    // An undo record is about to be pushed (before old records are trimmed).
    virtual void on_undo_pushed() {}
    // The whole picture was recomposited.
    virtual void on_picture_updated() {}
    // The new size is known; the picture still has its old size.
    virtual void on_canvas_resizing(Pic* /*pic*/, int /*width*/, int /*height*/) {}
    // Size, tiles, selection and caches have been replaced.
    virtual void on_canvas_resized(Pic* /*pic*/) {}
    virtual void on_spare_event_a() {}
    // One segment of a path changed: mode 2 draws it, -2 erases it.
    virtual void on_path_segment_changed(c_path_item* /*from*/, c_path_item* /*to*/, int /*mode*/,
        unsigned char /*flag*/) {}
    // A whole sub path changed: mode 2 draws it, -2 erases it.
    virtual void on_subpath_changed(SubPath* /*sub_path*/, int /*mode*/, unsigned char /*flag*/) {}
    // A layer property changed (the codes below).
    virtual void on_layer_changed(Layer* /*layer*/, int /*code*/) {}
    virtual void on_spare_event_b() {}
    // A folder was opened or closed.
    virtual void on_layer_kind_changed(Layer* /*layer*/) {}
    virtual void on_layer_added(Layer* /*layer*/) {}
    virtual void on_layer_deleted(Layer* /*layer*/) {}
    virtual void on_layer_moved(Layer* /*layer*/) {}
    virtual void on_layer_thumbnail(Layer* /*layer*/) {}
    virtual void on_secondary_layer_changed(Layer* /*now*/, Layer* /*before*/) {}
    virtual void on_current_layer_changed(Layer* /*now*/, Layer* /*before*/) {}
    // Either channel may be null.
    virtual void on_current_channel_changed(AlphaChannel* /*now*/, AlphaChannel* /*before*/) {}
    virtual void on_channel_added(AlphaChannel* /*channel*/) {}
    virtual void on_channel_deleted(AlphaChannel* /*channel*/) {}
    virtual void on_channel_renamed(AlphaChannel* /*channel*/) {}
    virtual void on_path_added(Path* /*path*/) {}
    virtual void on_spare_event_c() {}
    virtual void on_current_path_changed(Path* /*now*/, Path* /*before*/) {}
    // A named message to every listener ("ruler_on", "ruler_off").
    virtual void on_message(AnsiString /*text*/) {}

    unsigned char enabled;
    AnsiString name;
};

// Codes of on_layer_changed.
enum layer_change_code {
    layer_changed_visibility = 0,
    layer_changed_opacity = 1,
    layer_changed_blend = 2,
    layer_changed_clipping = 3,
    layer_changed_name = 4,
    layer_changed_protect = 5,
};

// A picture's listeners, in registration order; not owned.
//
// A notification goes to the listeners registered when it starts, in order,
// each skipped when it is no longer registered by the time its turn comes: a
// listener may remove itself or another one while being notified, and one
// that was removed is never called afterwards. Listeners added during a
// notification hear from the next one on.
class pic_listener_list {
public:
    // Appends; a listener added twice is notified twice.
    void add(PicListener* listener)
    {
        if (listener)
            list.push_back(listener);
    }
    // Removes every occurrence.
    void remove(PicListener* listener) { list.remove(listener); }
    int count() const { return list.size(); }
    PicListener* at(int index) const { return list.at(unsigned(index)); }

    // Calls f(listener) on every listener as described above.
    template <class F>
    void notify(F&& f) const
    {
        if (list.empty())
            return;
        ptrvector<PicListener> snapshot = list;
        for (PicListener* listener : snapshot)
            if (list.contains(listener))
                f(listener);
    }

    ptrvector<PicListener> list;
};

}  // namespace paint
