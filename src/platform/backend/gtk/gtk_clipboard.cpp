/*
 * Publishes the program's data on the X clipboard and reads what other programs offer there.
 * Publishing takes ownership of the selection and keeps a copy of the bytes, which on_get hands
 * out when a reader asks for a type. The owner-change and clear callbacks keep the ownership flag,
 * the change count and the cached type list current. They run only when GTK's queue is run, so the
 * queries about ownership, types and changes run pending events first.
 */
#include "platform/backend/gtk/gtk_clipboard.h"

#include <gtk/gtk.h>

#include <string>
#include <utility>
#include <vector>

namespace platform::gtk {

namespace {

class x_clipboard final : public system_clipboard {
public:
    x_clipboard() : clipboard_(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD))
    {
        // Without owner-change notices (no XFixes) the offered types are
        // asked afresh every time.
        notified_ = gdk_display_supports_selection_notification(gdk_display_get_default());
        // The callback receives a bare pointer to this object, so the destructor must disconnect
        // it before the object goes.
        g_signal_connect(clipboard_, "owner-change", G_CALLBACK(on_owner_change), this);
    }
    ~x_clipboard() override
    {
        g_signal_handlers_disconnect_by_data(clipboard_, this);
        // An offer still held names this object as its callback data. Clearing it here keeps GTK
        // from calling on_get or on_clear on a destroyed object.
        if (owned_) {
            replacing_ = true;
            gtk_clipboard_clear(clipboard_);
        }
    }

    void publish(const std::vector<std::pair<std::string, std::string>>& offers) override
    {
        // An empty list withdraws our own offer. Another program's clipboard is left alone, since
        // the clear happens only while we own it.
        if (offers.empty()) {
            if (owned_) {
                replacing_ = true;
                gtk_clipboard_clear(clipboard_);
                replacing_ = false;
            }
            owned_ = false;
            offers_.clear();
            return;
        }
        std::vector<GtkTargetEntry> targets;
        // Each target's info number is its index in offers. With two offers, a request for the
        // second arrives in on_get with info 1 and picks offers_[1], so the order must stay the
        // same in both.
        for (std::size_t i = 0; i < offers.size(); ++i)
            targets.push_back({const_cast<gchar*>(offers[i].first.c_str()), 0, guint(i)});
        // Setting again while we own it clears our previous offer: that is
        // no loss of the clipboard.
        replacing_ = true;
        std::vector<std::pair<std::string, std::string>> kept = offers;
        const bool ok = gtk_clipboard_set_with_data(clipboard_, targets.data(), guint(targets.size()), on_get,
                                                    on_clear, this);
        replacing_ = false;
        owned_ = ok;
        // If ownership was refused nothing is kept, so owned_ and offers_ always agree here.
        offers_ = ok ? std::move(kept) : decltype(offers_)();
        if (ok)
            gtk_clipboard_set_can_store(clipboard_, nullptr, 0);
    }

    bool owned() override
    {
        handle_pending();
        return owned_;
    }

    std::vector<std::string> offered_types() override
    {
        handle_pending();
        // The cached list serves until the owner changes. A query that fails leaves an empty list,
        // which is cached in the same way.
        if (stale_ || !notified_) {
            types_.clear();
            GdkAtom* atoms = nullptr;
            gint count = 0;
            if (gtk_clipboard_wait_for_targets(clipboard_, &atoms, &count)) {
                for (gint i = 0; i < count; ++i) {
                    gchar* name = gdk_atom_name(atoms[i]);
                    types_.emplace_back(name);
                    g_free(name);
                }
                g_free(atoms);
            }
            stale_ = false;
        }
        return types_;
    }

    // Waits for the owner to convert its data to this type. A refused conversion and an empty
    // result both return false and leave out as it was.
    bool read(const std::string& type, std::string& out) override
    {
        GtkSelectionData* data = gtk_clipboard_wait_for_contents(clipboard_, gdk_atom_intern(type.c_str(), FALSE));
        if (!data)
            return false;
        const gint length = gtk_selection_data_get_length(data);
        const guchar* bytes = gtk_selection_data_get_data(data);
        const bool ok = length > 0 && bytes;
        if (ok)
            out.assign(reinterpret_cast<const char*>(bytes), std::size_t(length));
        gtk_selection_data_free(data);
        return ok;
    }

    void store() override
    {
        if (owned_)
            gtk_clipboard_store(clipboard_);
    }

    unsigned change_count() override
    {
        handle_pending();
        return changes_;
    }

private:
    // Selection events wait in GTK's queue until someone runs it; what
    // they say must be known before answering. Input they bring is only
    // queued by the backend, so running them here is safe.
    static void handle_pending()
    {
        // Stops at the first pass that finds nothing to dispatch. The limit of 100 keeps a steady
        // stream of events from holding the caller here.
        for (int n = 0; n < 100 && g_main_context_iteration(nullptr, FALSE); ++n) {
        }
    }

    static void on_owner_change(GtkClipboard*, GdkEvent*, gpointer self)
    {
        auto* me = static_cast<x_clipboard*>(self);
        ++me->changes_;
        me->stale_ = true;
    }

    static void on_get(GtkClipboard*, GtkSelectionData* data, guint info, gpointer self)
    {
        auto* me = static_cast<x_clipboard*>(self);
        if (info >= me->offers_.size())
            return;
        const auto& [type, bytes] = me->offers_[info];
        gtk_selection_data_set(data, gdk_atom_intern(type.c_str(), FALSE), 8,
                               reinterpret_cast<const guchar*>(bytes.data()), gint(bytes.size()));
    }

    static void on_clear(GtkClipboard*, gpointer self)
    {
        auto* me = static_cast<x_clipboard*>(self);
        // While publish or the destructor replaces or clears the offer, they settle owned_ and
        // offers_ themselves. Only a clear from elsewhere counts as losing the clipboard.
        if (me->replacing_)
            return;
        me->owned_ = false;
        me->offers_.clear();
    }

    GtkClipboard* clipboard_;
    std::vector<std::pair<std::string, std::string>> offers_;
    std::vector<std::string> types_;
    bool owned_ = false;
    bool replacing_ = false;
    // Starts true so that the first query asks the present owner, whose arrival came before any
    // notice.
    bool stale_ = true;
    bool notified_ = true;
    unsigned changes_ = 0;
};

}  // namespace

std::unique_ptr<system_clipboard> make_x_clipboard() { return std::make_unique<x_clipboard>(); }

}  // namespace platform::gtk
