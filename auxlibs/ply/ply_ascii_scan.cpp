// ASCII number scanning with the results of fscanf, but parsed from the block buffer. Plain
// decimal numbers, by far the common case, are converted with std::from_chars (correctly
// rounded, as strtof and strtod are); any other text (hex floats, inf, nan, overlong integers,
// numbers glued to other characters) is handed to sscanf on a copy of the word, so the unusual
// cases follow the C library exactly.
#include <charconv>
#include <cstring>
#include <string>
#include <system_error>

#include "ply_steps.h"

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Moves past the spaces of the current line: to its next value, its line end or the end of the
// file, and says which.
inline AsciiNext SkipBlanks(PlyStream& stream) {
    for (;;) {
        const char* p = stream.buffer.data() + stream.pos;
        const char* end = stream.buffer.data() + stream.end;
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\v' || *p == '\f')) ++p;
        stream.pos = p - stream.buffer.data();
        if (p < end) return *p == '\n' ? kAsciiLineEnd : kAsciiValue;
        if (!FillPlyStream(stream, 1)) return kAsciiFileEnd;
    }
}

// Index of the first space after the word at pos (or of the end of the file). No number that
// fscanf reads contains a space, so the word bounds every scan.
size_t AsciiWordEnd(PlyStream& stream) {
    size_t i = stream.pos;
    for (;;) {
        while (i < stream.end && !IsSpace(stream.buffer[i])) ++i;
        if (i < stream.end) return i;
        size_t offset = i - stream.pos;
        if (!FillPlyStream(stream, offset + 1)) return stream.end;
        i = stream.pos + offset;
    }
}

// Bytes kept available after the start of a number, so that the common numbers are parsed in
// place and end visibly before the end of the buffer.
constexpr size_t kLookahead = 64;

// Skips the line's spaces and makes the lookahead available; false at the end of the line.
inline bool PrepareNumber(PlyStream& stream) {
    if (stream.stopped || SkipBlanks(stream) != kAsciiValue) return false;
    if (stream.end - stream.pos < kLookahead && !stream.fileEnded) {
        FillPlyStream(stream, kLookahead);
    }
    return true;
}

#if defined(__cpp_lib_to_chars)
// True when a number that stopped at p ended its word.
inline bool EndsWord(const PlyStream& stream, const char* p) {
    const char* end = stream.buffer.data() + stream.end;
    return p < end ? IsSpace(*p) : stream.fileEnded;
}
#endif

// sscanf on a copy of the word; consumed is what fscanf would have taken from the stream.
template <typename T>
bool ScanWordWithLibrary(const char* begin, const char* end, const char* format, T* value,
                         size_t* consumed) {
    std::string word(begin, end);
    std::string withCount = std::string(format) + "%n";
    int n = 0;
    if (sscanf(word.c_str(), withCount.c_str(), value, &n) != 1) return false;
    *consumed = static_cast<size_t>(n);
    return true;
}

template <typename T>
bool ScanAsciiReal(PlyStream& stream, T* value, const char* format) {
    if (!PrepareNumber(stream)) return false;
    const char* begin = stream.buffer.data() + stream.pos;
    const char* end = stream.buffer.data() + stream.end;
    // from_chars takes no '+'; words not starting with a digit or '.' (inf, nan, a second sign)
    // go to the library.
    const char* number = *begin == '+' ? begin + 1 : begin;
    const char* first = number < end && *number == '-' && number == begin ? number + 1 : number;
    // A standard library without floating-point from_chars (Emscripten's libc++) takes every
    // word through the library's scan: slower, the same values.
#if defined(__cpp_lib_to_chars)
    if (first < end && (IsDigit(*first) || *first == '.')) {
        T v;
        std::from_chars_result r = std::from_chars(number, end, v);
        if (r.ec == std::errc() && EndsWord(stream, r.ptr)) {
            *value = v;
            stream.pos = r.ptr - stream.buffer.data();
            return true;
        }
    }
#else
    (void)first;
#endif
    size_t wordEnd = AsciiWordEnd(stream);
    begin = stream.buffer.data() + stream.pos;
    size_t consumed = 0;
    if (!ScanWordWithLibrary(begin, stream.buffer.data() + wordEnd, format, value, &consumed)) {
        return false;
    }
    stream.pos += consumed;
    return true;
}

}  // namespace

AsciiNext SkipAsciiBlanks(PlyStream& stream) {
    return SkipBlanks(stream);
}

bool ScanAsciiInteger(PlyStream& stream, bool isUnsigned, uint32_t* bits) {
    if (!PrepareNumber(stream)) return false;
    const char* begin = stream.buffer.data() + stream.pos;
    const char* end = stream.buffer.data() + stream.end;
    const char* p = begin;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    const char* digits = p;
    uint64_t magnitude = 0;
    while (p < end && IsDigit(*p) && p - digits < 19) magnitude = magnitude * 10 + (*p++ - '0');
    bool ended = p < end ? !IsDigit(*p) : stream.fileEnded;
    if (p > digits && p - digits <= 18 && ended) {
        // Up to 18 digits: no overflow of the long that fscanf converts through, and both
        // "%d" and "%u" then store the low 32 bits of the signed value.
        int64_t v = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
        *bits = static_cast<uint32_t>(v);
        stream.pos += static_cast<size_t>(p - begin);
        return true;
    }
    size_t wordEnd = AsciiWordEnd(stream);
    begin = stream.buffer.data() + stream.pos;
    end = stream.buffer.data() + wordEnd;
    size_t consumed = 0;
    if (isUnsigned) {
        unsigned v = 0;
        if (!ScanWordWithLibrary(begin, end, "%u", &v, &consumed)) return false;
        *bits = v;
    } else {
        int v = 0;
        if (!ScanWordWithLibrary(begin, end, "%d", &v, &consumed)) return false;
        *bits = static_cast<uint32_t>(v);
    }
    stream.pos += consumed;
    return true;
}

bool ScanAsciiFloat(PlyStream& stream, float* value) {
    return ScanAsciiReal(stream, value, "%f");
}

bool ScanAsciiDouble(PlyStream& stream, double* value) {
    return ScanAsciiReal(stream, value, "%lf");
}

bool SkipAsciiLine(PlyStream& stream) {
    if (!EnsurePlyBytes(stream, 1)) return false;
    for (;;) {
        const char* begin = stream.buffer.data() + stream.pos;
        const void* newline = memchr(begin, '\n', stream.end - stream.pos);
        if (newline) {
            stream.pos += static_cast<const char*>(newline) - begin + 1;
            ++stream.line;
            return true;
        }
        stream.pos = stream.end;
        if (!FillPlyStream(stream, 1)) return true;  // the last line ends the file
    }
}
