#include "lzf.h"

namespace {

// Walks the stream; with `out` null only counts the output. outSize bounds the output when
// writing; when counting it is ignored.
bool Decode(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize, size_t* produced) {
    const bool writing = out != nullptr;
    size_t ip = 0, op = 0;
    while (ip < inSize) {
        const unsigned control = in[ip++];
        if (control < 32) {
            const size_t run = control + 1;
            if (inSize - ip < run || (writing && outSize - op < run)) return false;
            if (writing)
                for (size_t k = 0; k < run; ++k) out[op + k] = in[ip + k];
            ip += run;
            op += run;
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
        if (back > op || (writing && outSize - op < length)) return false;
        // Byte by byte: a reference may overlap the bytes it produces (a repeated run).
        if (writing)
            for (size_t k = 0; k < length; ++k) out[op + k] = out[op + k - back];
        op += length;
    }
    *produced = op;
    return true;
}

}  // namespace

bool LzfDecodedSize(const uint8_t* in, size_t inSize, size_t* outSize) {
    return Decode(in, inSize, nullptr, 0, outSize);
}

bool LzfDecompress(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize) {
    size_t produced = 0;
    if (outSize > 0 && out == nullptr) return false;
    return Decode(in, inSize, out, outSize, &produced) && produced == outSize;
}
