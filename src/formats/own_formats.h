// The entry points of the program's own document formats: the single-image
// format (".fpi"), the layered document format (".apd"), the legacy format
// (".fp") and the vector-layer file (".fv"). The open and save operations
// choose them by extension.
//
// Each format's own header (fpi_format.h, apd_format.h, legacy_fp.h,
// vector_layer_file.h) holds its reader and writer steps.
#pragma once

#include "foundation/streams/binary_stream.h"
#include "platform/core/ansi_string.h"

namespace paint {

class CPicture;
class Layer;
class Pic;
class TileMgr;

// Readers: a new document owned by the caller; a failure raises.
Pic* load_fpi(TileMgr* mgr, c_read_stream* stream);
Pic* load_apd(TileMgr* mgr, c_read_stream* stream);
Pic* load_legacy_fp(TileMgr* mgr, c_read_stream* stream);
// Writers: 1 when written, 0 when nothing was.
int save_fpi_cpicture(CPicture* picture, c_write_stream* stream);
int save_apd_cpicture(CPicture* picture, c_write_stream* stream);
// One vector layer's strokes to and from a file.
int save_vector_layer_file(const AnsiString& path, Pic* picture, Layer* layer);
void load_vector_layer_file(const AnsiString& path, Pic* picture, Layer* layer);

}  // namespace paint
