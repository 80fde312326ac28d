// Internal steps of the PLY reader, shared by its source files and open to its tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "ply.h"

// Header and skipped ASCII lines are read into buffers of this size (4095 characters at most).
constexpr int kPlyLineBufferSize = 4096;

bool ParsePropertyLine(const char* line, PlyElement& element);
void MergeComponents(PlyElement& element);

// Reverses the bytes of each of n consecutive values of size bytes, in place.
void SwapBytes(int n, void* data, int size);

// The data section of an open file, read in large blocks. Once `stopped` is set (the file ended
// inside a value group, or an ASCII value could not be read) nothing more is read or stored.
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
    bool midLine = false;  // ASCII: values were scanned since the last skipped line
};

// Opens the stream at the current position of file.
void OpenPlyStream(PlyStream& stream, FILE* file, bool bigEndian);
// Makes at least n bytes available after pos; false when the file ends first.
bool FillPlyStream(PlyStream& stream, size_t n);
inline bool EnsurePlyBytes(PlyStream& stream, size_t n) {
    return stream.end - stream.pos >= n || FillPlyStream(stream, n);
}
// Moves forward n bytes; a move past the end of the file stops the stream.
void SkipPlyBytes(PlyStream& stream, uint64_t n);

// The first target whose entity equals the property's takes it; null when none does.
PlyTarget* FirstTakingTarget(const PlyProperty& property, std::vector<PlyTarget>& targets);

void ReadBinaryElementRows(PlyStream& stream, const PlyElement& element,
                           std::vector<PlyTarget>& targets, int capacity);
void SkipBinaryElement(PlyStream& stream, const PlyElement& element);
void ReadAsciiElementRows(PlyStream& stream, const PlyElement& element,
                          std::vector<PlyTarget>& targets, int capacity);
void SkipAsciiElement(PlyStream& stream, const PlyElement& element);

// ASCII scans with the semantics of fscanf "%d" / "%u" (the 32 bits stored), "%f" and "%lf".
// False when no number could be read.
bool ScanAsciiInteger(PlyStream& stream, bool isUnsigned, uint32_t* bits);
bool ScanAsciiFloat(PlyStream& stream, float* value);
bool ScanAsciiDouble(PlyStream& stream, double* value);
// Reads one line as fgets into a 4096-byte buffer would; false at the end of the file.
bool SkipAsciiLine(PlyStream& stream);
