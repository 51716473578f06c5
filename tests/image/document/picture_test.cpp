/*
 * Checks what a document takes from the application services when it is built and what it gives
 * back when it is deleted. A fake service object hands out the tile managers and numbered handles
 * and notes the last document released. The services must be installed before the first document
 * is built and stay in place until the last is gone, since both ends call them.
 */
#include "image/document/pic.h"

#include <gtest/gtest.h>

#include "foundation/services.h"
#include "image/mask/alpha_channel.h"
#include "image/document/anime_logger.h"
#include "image/tiles/tile_grid.h"
#include "support/test_services.h"

namespace paint {
namespace {

struct fake_app : test::test_services {
    TileMgr mgr;
    ScTileMgr sc_mgr;
    TileMgr* get_tile_mgr() override { return &mgr; }
    int handles = 0;
    CPicture* released = nullptr;
    ScTileMgr* get_sc_tile_mgr() override { return &sc_mgr; }
    int register_pic_handle(CPicture*) override { return handles++; }
    void release_pic_handle(CPicture* p) override { released = p; }
};

struct counting_logger : i_anime_logger {
    // The counter lives outside the logger, so it can still be read once the logger has been
    // deleted.
    int* deleted;
    explicit counting_logger(int* d) : deleted(d) {}
    ~counting_logger() override { ++*deleted; }
};

TEST(Picture, TakesHandleAndManagersAndLetsGoOfThemAtTheEnd)
{
    fake_app app;
    app_services* previous = install_services(&app);
    TileMgr& mgr = app.mgr;
    int logger_deleted = 0;
    AlphaChannel* channel = nullptr;
    CPicture* first = new Pic(&mgr, 65, 64);
    {
        Pic second(&mgr, 10, 10);
        EXPECT_EQ(first->script_handle, 0);
        EXPECT_EQ(second.script_handle, 1);
    }
    EXPECT_EQ(first->tile_columns, 2);
    EXPECT_EQ(first->tile_rows, 1);
    EXPECT_EQ(first->sc_tile_mgr, &app.sc_mgr);
    // (64, 63) is the last pixel of the 65 x 64 canvas; x = 65 is already outside.
    EXPECT_TRUE(first->contains(64, 63));
    EXPECT_FALSE(first->contains(65, 0));
    EXPECT_FALSE(first->contains(0, -1));
    EXPECT_FALSE(first->is_recording());
    EXPECT_EQ(first->path_count(), 0);
    EXPECT_EQ(first->path_at(0), nullptr);

    channel = new AlphaChannel(first->sc_tile_mgr, first->tile_columns, first->tile_rows);
    first->alpha_channels.push_back(channel);
    ensure_tile(*channel->tiles, 1, 0);
    first->recorder = std::make_unique<counting_logger>(&logger_deleted);
    delete first;
    // Only the pointer's value is compared, as the object is gone.
    EXPECT_EQ(app.released, first);
    EXPECT_EQ(logger_deleted, 1);
    // The document deleted its channel, whose tile went back to the pool.
    EXPECT_EQ(app.sc_mgr.pooled(tile_type_full), 1);
    install_services(previous);
}

}  // namespace
}  // namespace paint
