// LZF decompression (the block format of liblzf), as PCD files store their binary_compressed
// data: a control byte below 32 starts a run of control + 1 literal bytes; any other starts a
// back reference of length (control >> 5) + 2 (an extra length byte when that field is 7) at
// offset ((control & 31) << 8) + next byte + 1 behind the output.
#pragma once

#include <cstddef>
#include <cstdint>

// The number of bytes in[0 .. inSize) decodes to, found without writing them, so that a
// stream's stated size need not be trusted before any memory is given to it (a stream of n
// bytes decodes to at most 88 n). False for a damaged stream: a run past the end of the input
// or a reference before the start of the output.
bool LzfDecodedSize(const uint8_t* in, size_t inSize, size_t* outSize);

// Decodes in[0 .. inSize) into out, which must end up exactly outSize bytes long. False for a
// damaged stream: a run past either end, a reference before the start of the output, or an
// output of another length.
bool LzfDecompress(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize);
