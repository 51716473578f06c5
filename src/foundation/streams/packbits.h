// PackBits run-length coding, the row compression of PSD image data.
//
// A packet starts with a signed header byte h: 0..127 copies the next h + 1
// bytes; -1..-127 repeats the next byte 1 - h times; -128 is a no-op. The
// encoder writes runs of 3..127 equal bytes as run packets and everything
// else as literal packets of 1..127 bytes; it never writes -1, -127, -128
// or 127.
#pragma once

#include "foundation/streams/binary_stream.h"

// The number of equal bytes from start, counting at most up to window_end.
int packbits_run_length(const unsigned char* start, const unsigned char* window_end);

// Encodes count bytes to the stream; returns the number of bytes written.
int write_packbits(c_write_stream& out, const unsigned char* bytes, int count);
// The same packets into memory: out must hold packbits_size(bytes, count)
// bytes. Lets rows be coded on several threads and written in one piece.
int write_packbits(unsigned char* out, const unsigned char* bytes, int count);
// The number of bytes write_packbits would write for the same input.
int packbits_size(const unsigned char* bytes, int count);

// Decodes packets until packed_count input bytes are consumed (a packet
// begun before that is read whole). A packet that would pass the end of the
// destination raises "error" before anything of it is written; a short file
// raises the load error. Bytes the packets do not reach keep their values.
void read_packbits(c_read_stream& in, unsigned char* destination, int destination_size, int packed_count);
