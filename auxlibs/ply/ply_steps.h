// Internal steps of the PLY reader, shared by its source files and open to its tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "ply.h"

// Header lines are read into buffers of this size: the first 4095 characters of a line count.
constexpr int kPlyLineBufferSize = 4096;

// Bytes of one value of a scalar type; 0 for any other type.
int PlyScalarSize(int type);

bool ParsePropertyLine(const char* line, PlyElement& element);
// Builds the merged property list from the declared columns and links every column to the
// merged property that reads it. False when two columns could be the same component.
bool MergeComponents(PlyElement& element);
// Parses the header of a file open for reading at its start; *dataStart is the offset right
// after the "end_header" line, *dataLine (when given) the number of the line starting there.
PlyHeader ParsePlyHeader(FILE* file, int64_t* dataStart, int64_t* dataLine = nullptr);

// Reverses the bytes of each of n consecutive values of size bytes, in place.
void SwapBytes(int n, void* data, int size);

// The data section of an open file, read in large blocks. Once `stopped` is set (the file ended
// inside a value group, or an ASCII row could not be read) nothing more is read or stored.
struct PlyStream {
    FILE* file = nullptr;
    std::vector<char> buffer;
    size_t pos = 0;         // next unread byte in buffer
    size_t end = 0;         // end of the valid bytes in buffer
    int64_t bufferEnd = 0;  // file offset of buffer[end]
    int64_t fileSize = 0;
    bool fileEnded = false;
    bool stopped = false;
    bool bigEndian = false;
    int64_t line = 1;                 // ASCII: the number of the line at pos
    PlyDataReport* report = nullptr;  // ASCII: where long lines and the stop are noted
};

// Opens the stream at the current position of file, whose line number that is.
void OpenPlyStream(PlyStream& stream, FILE* file, bool bigEndian, int64_t line,
                   PlyDataReport* report);
// Makes at least n bytes available after pos; false when the file ends first.
bool FillPlyStream(PlyStream& stream, size_t n);
inline bool EnsurePlyBytes(PlyStream& stream, size_t n) {
    return stream.end - stream.pos >= n || FillPlyStream(stream, n);
}
// Moves forward n bytes; a move past the end of the file stops the stream.
void SkipPlyBytes(PlyStream& stream, uint64_t n);

// For each merged property of the element, the target that takes it: the first one with its
// entity that took no earlier property of the element. Null when none does, and for a property
// that no column belongs to.
std::vector<PlyTarget*> TakingTargets(const PlyElement& element, std::vector<PlyTarget>& targets);

// A taking target while one element is read: the next row to store and the rows it may still
// take, kept here so that the row loops need not touch the target. A row's values are gathered
// in `row` (one 4-byte slot per component) where the row can end before all of them are read.
struct PlyTargetRows {
    PlyTarget* target = nullptr;
    char* next = nullptr;
    size_t stride = 0;  // bytes per row
    int64_t left = 0;   // rows still to store
    int64_t startLeft = 0;
    std::vector<char> row;
    int filled = 0;  // slots of `row` holding values of the current row
};

// One PlyTargetRows per target of `taking` (in the order first taken); *index maps each merged
// property to its entry, -1 for none.
std::vector<PlyTargetRows> StartTargetRows(const std::vector<PlyTarget*>& taking,
                                           std::vector<int>* index);
// Stores the gathered row (the first `filled` slots) and moves to the next row.
inline void CommitTargetRow(PlyTargetRows& rows) {
    if (rows.left > 0) {
        if (rows.filled == 3) {
            memcpy(rows.next, rows.row.data(), 12);
        } else if (rows.filled > 0) {
            memcpy(rows.next, rows.row.data(), 4 * static_cast<size_t>(rows.filled));
        }
        rows.next += rows.stride;
        rows.left -= 1;
    }
    rows.filled = 0;
}
// Adds the rows stored to each target's `written`.
void FinishTargetRows(const std::vector<PlyTargetRows>& rows);

void ReadBinaryElementRows(PlyStream& stream, const PlyElement& element,
                           std::vector<PlyTarget>& targets);
void SkipBinaryElement(PlyStream& stream, const PlyElement& element);
void ReadAsciiElementRows(PlyStream& stream, const PlyElement& element,
                          std::vector<PlyTarget>& targets);
void SkipAsciiElement(PlyStream& stream, const PlyElement& element);

// ASCII scans with the semantics of fscanf "%d" / "%u" (the 32 bits stored), "%f" and "%lf",
// except that they never pass a line end: a row is one line. False when no number could be
// read, the position then at the line end or the word that is not a number.
bool ScanAsciiInteger(PlyStream& stream, bool isUnsigned, uint32_t* bits);
bool ScanAsciiFloat(PlyStream& stream, float* value);
bool ScanAsciiDouble(PlyStream& stream, double* value);
// What follows the spaces of the line at the position, which moves past them.
enum AsciiNext { kAsciiValue, kAsciiLineEnd, kAsciiFileEnd };
AsciiNext SkipAsciiBlanks(PlyStream& stream);
// Passes over the rest of the current line and its line end, whatever its length; false at the
// end of the file.
bool SkipAsciiLine(PlyStream& stream);
