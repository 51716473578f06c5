/*
 * Defines the legacy reader and the vector-layer reader and writer so that each raises ENotBuilt
 * with its name.
 */
#include "formats/own_formats.h"

#include "platform/core/exception.h"

namespace paint {

Pic* load_legacy_fp(TileMgr*, c_read_stream*) { throw ENotBuilt("legacy fp reader"); }
int save_vector_layer_file(const AnsiString&, Pic*, Layer*) { throw ENotBuilt("vector layer writer"); }
void load_vector_layer_file(const AnsiString&, Pic*, Layer*) { throw ENotBuilt("vector layer reader"); }

}  // namespace paint
