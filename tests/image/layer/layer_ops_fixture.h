// A document for the layer-operation tests: fake services (English or
// Japanese interface), a listener that records events, painting helpers, a
// textual description of the layer list and a hash of the composite.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/document/doc_fixture.h"
#include "image/layer/layer_node.h"
#include "image/layer/layer_ops.h"
#include "image/tiles/tile_grid.h"
#include "image/undo/layer_records.h"
#include "image/undo/undo_dispatch.h"

namespace layer_ops_fixture {

using namespace paint;

struct lang_app : doc_fixture::fake_app {
    unsigned char english = 1;
    unsigned char english_ui_flag() override { return english; }
};

// Records every layer event as text.
struct event_log : PicListener {
    event_log() : PicListener("log") {}
    std::vector<std::string> events;
    void on_layer_added(Layer* l) override { events.push_back("added " + label(l)); }
    void on_layer_deleted(Layer* l) override { events.push_back("deleted " + label(l)); }
    void on_layer_moved(Layer* l) override { events.push_back("moved " + label(l)); }
    void on_layer_changed(Layer* l, int code) override
    {
        events.push_back("changed " + label(l) + " " + std::to_string(code));
    }
    void on_current_layer_changed(Layer* now, Layer* before) override
    {
        events.push_back("current " + label(now) + " " + label(before));
    }
    static std::string label(Layer* l) { return l ? std::string(l->name.c_str()) : "-"; }
};

class layer_ops_test : public ::testing::Test {
protected:
    layer_ops_test() { previous_ = install_services(&app); }
    ~layer_ops_test() override { install_services(previous_); }

    std::unique_ptr<Pic> make(int w, int h)
    {
        auto pic = std::make_unique<Pic>(&app.mgr, w, h);
        pic->add_listener(&log);
        return pic;
    }
    // A named layer on top (or a folder / end marker by kind); not current.
    Layer* add(Pic* pic, const char* name, int kind = layer_kind_layer)
    {
        Layer* layer = pic->layers->new_layer_at(pic->layer_count());
        layer->name = name;
        layer->kind = kind;
        if (!pic->current)
            pic->current = layer;
        pic->rebuild_tree();
        return layer;
    }
    // Fills a rectangle of the layer's base pixels with one colour (blue,
    // green, red, alpha).
    void paint(Layer* layer, int x0, int y0, int w, int h, std::uint32_t bgra)
    {
        Pic* pic = layer->doc;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                ensure_tile(*layer->image->base, x / 64, y / 64);
                t_tile_w<64, 4> wr(layer->base_tile(x / 64, y / 64));
                unsigned char* p = wr.pixels + ((y % 64) * 64 + x % 64) * 4;
                for (int k = 0; k < 4; ++k)
                    p[k] = static_cast<unsigned char>(bgra >> (8 * k));
            }
        pic->invalidate_layer(layer);
    }
    static std::uint32_t pixel(Layer* layer, int x, int y)
    {
        unsigned char p[4];
        doc_fixture::tile_pixel(layer->base_tile(x / 64, y / 64), x % 64, y % 64, p);
        return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
    }
    // Names bottom to top; folders as "name[", end markers as "]"; the
    // current layer starred.
    static std::string describe(Pic* pic)
    {
        std::string out;
        for (int i = 0; i < pic->layer_count(); ++i) {
            Layer* l = pic->layer_at(i);
            if (!out.empty())
                out += ' ';
            if (l->is_folder_end()) {
                out += "]";
                continue;
            }
            out += l->name.c_str();
            if (l->is_folder())
                out += "[";
            if (l == pic->current)
                out += "*";
        }
        return out;
    }
    // FNV-1a over the composite of every tile, through the document's
    // present tree (built only when there is none).
    std::uint64_t composite_hash(Pic* pic)
    {
        if (!pic->tree)
            pic->rebuild_tree();
        std::uint64_t h = 1469598103934665603ull;
        for (int r = 0; r < pic->tile_rows; ++r)
            for (int c = 0; c < pic->tile_columns; ++c) {
                standalone_tile tile;
                app.mgr.alloc(&tile);
                std::memcpy(tile.data, pic->background.data, tile_sizes<64, 4>::full);
                pic->tree->compose_root(pic, &tile, c, r);
                for (int i = 0; i < tile_sizes<64, 4>::full; ++i)
                    h = (h ^ tile.data[i]) * 1099511628211ull;
                app.mgr.release(&tile);
            }
        return h;
    }

    static int undo(Pic* pic) { return pic->undo(); }
    static int redo(Pic* pic) { return pic->redo(); }
    // Records on the undo list above the bottom marker.
    static int records(Pic* pic)
    {
        int n = 0;
        for (UndoData* r : pic->undo_list)
            n += r->kind != 0;
        return n;
    }

    lang_app app;
    event_log log;

private:
    app_services* previous_;
};

}  // namespace layer_ops_fixture
