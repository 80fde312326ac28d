#include "lzf.h"

bool LzfDecompress(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize) {
    size_t ip = 0, op = 0;
    while (ip < inSize) {
        const unsigned control = in[ip++];
        if (control < 32) {
            const size_t run = control + 1;
            if (inSize - ip < run || outSize - op < run) return false;
            for (size_t k = 0; k < run; ++k) out[op++] = in[ip++];
            continue;
        }
        size_t length = control >> 5;
        if (length == 7) {
            if (ip >= inSize) return false;
            length += in[ip++];
        }
        length += 2;
        if (ip >= inSize) return false;
        const size_t back = ((control & 31u) << 8) + in[ip++] + 1;
        if (back > op || outSize - op < length) return false;
        // Byte by byte: a reference may overlap the bytes it produces (a repeated run).
        for (size_t k = 0; k < length; ++k, ++op) out[op] = out[op - back];
    }
    return op == outSize;
}
