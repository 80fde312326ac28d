// Block reading of the data section: one fread per megabyte instead of one call per value.
#include <algorithm>
#include <cstring>

#include "ply_steps.h"

namespace {
constexpr int64_t kBlockSize = 1 << 20;
constexpr int64_t kSmallestBlock = 1 << 16;
}  // namespace

void OpenPlyStream(PlyStream& stream, FILE* file, bool bigEndian, int64_t line,
                   PlyDataReport* report) {
    stream.file = file;
    stream.pos = 0;
    stream.end = 0;
    // bufferEnd is the file offset just past the last byte read into the buffer. The data section
    // starts at the current file position, so that is saved before the seek to the end that
    // measures the file.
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
    stream.line = line;
    stream.report = report;
}

// Makes n unread bytes contiguous from pos. The unread rest moves to the front of the buffer, so
// earlier pointers into it no longer hold. On false, the bytes that could be read remain from pos
// to end.
bool FillPlyStream(PlyStream& stream, size_t n) {
    if (stream.end - stream.pos >= n) return true;
    size_t rest = stream.end - stream.pos;
    memmove(stream.buffer.data(), stream.buffer.data() + stream.pos, rest);
    stream.pos = 0;
    stream.end = rest;
    // At least doubles: a 65536-byte buffer asked for 100000 becomes 131072.
    if (stream.buffer.size() < n) stream.buffer.resize(std::max(n, 2 * stream.buffer.size()));
    while (stream.end < n && !stream.fileEnded) {
        size_t got = fread(stream.buffer.data() + stream.end, 1, stream.buffer.size() - stream.end,
                           stream.file);
        // A short read only repeats the loop; a read of zero bytes ends it for good.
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
    // Compared as a distance, since adding a huge n to the offset could overflow. With 100 bytes
    // unread, a skip of 1000 needs 900 more in the file; landing exactly on the end is allowed.
    if (remaining > static_cast<uint64_t>(stream.fileSize - stream.bufferEnd)) {
        stream.stopped = true;  // nothing can follow a move past the end
        return;
    }
    stream.bufferEnd += static_cast<int64_t>(remaining);
    fseeko(stream.file, stream.bufferEnd, SEEK_SET);
}

// Reverses each of n packed values in place, whatever the stream's byte order: 01 02 03 04 becomes
// 04 03 02 01.
void SwapBytes(int n, void* data, int size) {
    char* bytes = static_cast<char*>(data);
    for (int i = 0; i < n; ++i, bytes += size) std::reverse(bytes, bytes + size);
}

// The result runs parallel to element.properties, null where nothing is taken. Its pointers lead
// into targets, which must not reallocate while they are used.
std::vector<PlyTarget*> TakingTargets(const PlyElement& element, std::vector<PlyTarget>& targets) {
    std::vector<bool> hasValues(element.properties.size(), false);
    for (const PlyColumn& c : element.columns) {
        if (c.merged >= 0 && c.merged < static_cast<int>(hasValues.size()))
            hasValues[c.merged] = true;
    }
    std::vector<bool> busy(targets.size(), false);
    std::vector<PlyTarget*> taking(element.properties.size(), nullptr);
    for (size_t m = 0; m < taking.size(); ++m) {
        // A property without columns must not use up a target.
        if (!hasValues[m]) continue;
        for (size_t t = 0; t < targets.size(); ++t) {
            // Two properties of the same entity take two different targets, in order.
            if (!busy[t] && targets[t].entity == element.properties[m].entity) {
                taking[m] = &targets[t];
                busy[t] = true;
                break;
            }
        }
    }
    return taking;
}

// index maps each property to its place in the result, or -1.
std::vector<PlyTargetRows> StartTargetRows(const std::vector<PlyTarget*>& taking,
                                           std::vector<int>* index) {
    std::vector<PlyTargetRows> all;
    index->assign(taking.size(), -1);
    for (size_t m = 0; m < taking.size(); ++m) {
        PlyTarget* t = taking[m];
        if (!t) continue;
        (*index)[m] = static_cast<int>(all.size());
        PlyTargetRows rows;
        rows.target = t;
        rows.stride = 4 * static_cast<size_t>(std::max(t->components, 0));
        rows.next = static_cast<char*>(t->data) + rows.stride * std::max(t->written, 0);
        // With 3 components, capacity 100 and 10 written, stride is 12, next starts 120 bytes in
        // and left is 90.
        rows.left = static_cast<int64_t>(t->capacity) - std::max(t->written, 0);
        rows.startLeft = rows.left;
        rows.row.assign(rows.stride, 0);
        all.push_back(std::move(rows));
    }
    return all;
}

void FinishTargetRows(const std::vector<PlyTargetRows>& all) {
    for (const PlyTargetRows& rows : all) {
        // Without room at the start, a negative startLeft would lower written. Otherwise 90
        // falling to 20 adds 70, and a left below zero counts as zero, so written never passes
        // capacity.
        if (rows.startLeft > 0) {
            rows.target->written +=
                static_cast<int>(rows.startLeft - std::max<int64_t>(rows.left, 0));
        }
    }
}
