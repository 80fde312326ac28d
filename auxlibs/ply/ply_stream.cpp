// Block reading of the data section: one fread per megabyte instead of one call per value.
#include <algorithm>
#include <cstring>

#include "ply_steps.h"

namespace {
constexpr int64_t kBlockSize = 1 << 20;
constexpr int64_t kSmallestBlock = 1 << 16;
}  // namespace

void OpenPlyStream(PlyStream& stream, FILE* file, bool bigEndian) {
    stream.file = file;
    stream.pos = 0;
    stream.end = 0;
    stream.bufferEnd = ftello(file);
    fseeko(file, 0, SEEK_END);
    stream.fileSize = ftello(file);
    fseeko(file, stream.bufferEnd, SEEK_SET);
    // Small files get a small buffer; it grows when a value group needs more.
    int64_t dataBytes = stream.fileSize - stream.bufferEnd;
    stream.buffer.assign(std::clamp(dataBytes, kSmallestBlock, kBlockSize), 0);
    stream.fileEnded = false;
    stream.stopped = false;
    stream.bigEndian = bigEndian;
    stream.midLine = false;
}

bool FillPlyStream(PlyStream& stream, size_t n) {
    if (stream.end - stream.pos >= n) return true;
    size_t rest = stream.end - stream.pos;
    memmove(stream.buffer.data(), stream.buffer.data() + stream.pos, rest);
    stream.pos = 0;
    stream.end = rest;
    if (stream.buffer.size() < n) stream.buffer.resize(std::max(n, 2 * stream.buffer.size()));
    while (stream.end < n && !stream.fileEnded) {
        size_t got = fread(stream.buffer.data() + stream.end, 1, stream.buffer.size() - stream.end,
                           stream.file);
        if (got == 0) stream.fileEnded = true;
        stream.end += got;
        stream.bufferEnd += static_cast<int64_t>(got);
    }
    return stream.end >= n;
}

void SkipPlyBytes(PlyStream& stream, uint64_t n) {
    size_t available = stream.end - stream.pos;
    if (n <= available) {
        stream.pos += n;
        return;
    }
    uint64_t remaining = n - available;
    stream.pos = 0;
    stream.end = 0;
    if (remaining > static_cast<uint64_t>(stream.fileSize - stream.bufferEnd)) {
        stream.stopped = true;  // nothing can follow a move past the end
        return;
    }
    stream.bufferEnd += static_cast<int64_t>(remaining);
    fseeko(stream.file, stream.bufferEnd, SEEK_SET);
}

void SwapBytes(int n, void* data, int size) {
    char* bytes = static_cast<char*>(data);
    for (int i = 0; i < n; ++i, bytes += size) std::reverse(bytes, bytes + size);
}

PlyTarget* FirstTakingTarget(const PlyProperty& property, std::vector<PlyTarget>& targets) {
    for (PlyTarget& t : targets) {
        if (t.entity == property.entity) return &t;
    }
    return nullptr;
}
