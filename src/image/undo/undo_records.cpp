/*
 * Builds the records that keep tiles for undo and spends idle time packing them; a set hands one
 * absolute deadline to its members in turn, and a paint record checks it before each tile row.
 */
#include "image/undo/undo_records.h"

#include "foundation/services.h"
#include "foundation/settings/setting_values.h"
#include "image/tiles/tile_grid.h"
#include "image/tiles/tile_pack.h"
#include "image/tiles/tile_prop.h"
#include "platform/core/clock.h"

namespace paint {

namespace {

bool deadline_passed(std::uint32_t deadline)
{
    // The signed difference survives the clock's 32-bit wrap: with deadline 0x10 and clock
    // 0xFFFFFFF0 it is -32, so not yet passed. It holds for spans below 2^31 ms.
    return static_cast<std::int32_t>(timeGetTime() - deadline) >= 0;
}

}  // namespace

UndoSet::~UndoSet() = default;

void UndoSet::compress_idle(std::uint32_t deadline)
{
    for (UndoData* member : members)
        member->compress_idle(deadline);
}

UndoPaintData::UndoPaintData(TileMgr* mgr, int columns, int rows)
    : saved(std::make_unique<Tiles>(mgr, columns, rows))
    , saved_flags(std::make_unique<TileProp>(columns, rows))
{
    kind = undo_kind_paint;
}

UndoPaintData::~UndoPaintData() = default;

void UndoPaintData::ensure_mask_store()
{
    if (saved_mask)
        return;
    auto grid = std::make_unique<ScTiles>(services().get_sc_tile_mgr(), saved->columns, saved->rows);
    saved_mask_flags = std::make_unique<TileProp>(saved->columns, saved->rows);
    // Installed last because it is the guard above: if making the flags throws, the next call
    // starts over.
    saved_mask = std::move(grid);
}

void UndoPaintData::compress_idle(std::uint32_t deadline)
{
    if (!compress_undo || !saved)
        return;
    for (int row = 0; row < saved->rows; ++row) {
        if (deadline_passed(deadline))
            return;
        for (int column = 0; column < saved->columns; ++column)
            pack_tile(saved->tile_at(column, row));
    }
}

UndoSelectData::UndoSelectData(ScTileMgr* mgr, int columns, int rows)
    : saved(std::make_unique<ScTiles>(mgr, columns, rows))
    , saved_flags(std::make_unique<TileProp>(columns, rows))
{
    kind = undo_kind_select;
}

UndoSelectData::~UndoSelectData() = default;

}  // namespace paint
