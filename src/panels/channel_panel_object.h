// The alpha-channel panel: the channel list of the active picture and six
// buttons for the channel and selection commands. It follows the active
// picture through an application listener and the picture's channel events
// through a document listener.
#pragma once

#include "foundation/app_listener.h"
#include "image/document/pic_listener.h"
#include "panels/panel_layouts.h"

namespace paint {
class AlphaChannel;
class Pic;
}  // namespace paint

class TChannelCtrls;

class TChannelCtrl1Object : public TChannelCtrl1ObjectBase {
public:
    // Shows the active picture at once.
    TChannelCtrl1Object();
    ~TChannelCtrl1Object() override;

    void idle_update(int* budget, bool* done) override;
    virtual void channel_selected(paint::AlphaChannel* now, paint::AlphaChannel* before);
    virtual void channel_added();
    virtual void channel_deleted();
    virtual void channel_changed();

    void set_picture(paint::Pic* pic);

    class c_channel_ui : public paint::PicListener {
    public:
        explicit c_channel_ui(TChannelCtrl1Object* owner) : PicListener("channel"), owner(owner) {}
        void on_current_channel_changed(paint::AlphaChannel* now, paint::AlphaChannel* before) override;
        void on_channel_added(paint::AlphaChannel*) override;
        void on_channel_deleted(paint::AlphaChannel*) override;
        void on_channel_renamed(paint::AlphaChannel*) override;
        TChannelCtrl1Object* owner;
    };
    class c_channel_app_ui : public paint::AppListener {
    public:
        explicit c_channel_app_ui(TChannelCtrl1Object* owner) : owner(owner) {}
        void on_active_picture_changed(paint::CPicture* picture) override;
        TChannelCtrl1Object* owner;
    };

    TChannelCtrls* channel_list = nullptr;
    paint::Pic* picture = nullptr;
    c_channel_app_ui app_ui{this};
    c_channel_ui channel_ui{this};

    // The command a button runs; 0 for anything else.
    int command_of(TObject* button) const;
};
