// Conversions of decoded file values to the two target value types.
#pragma once

#include <cstdint>

// Truncation toward zero. Values with no int32 result (NaN, out of range) give INT32_MIN, the
// value the x86 conversion instruction produces for them.
inline int32_t TruncateToInt(double value) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(value);
}

inline float ToFloat(int32_t v) {
    return static_cast<float>(v);
}
inline float ToFloat(uint32_t v) {
    return static_cast<float>(v);
}
inline float ToFloat(int16_t v) {
    return static_cast<float>(v);
}
inline float ToFloat(uint16_t v) {
    return static_cast<float>(v);
}
inline float ToFloat(int8_t v) {
    return static_cast<float>(v);
}
inline float ToFloat(uint8_t v) {
    return static_cast<float>(v);
}
inline float ToFloat(float v) {
    return v;
}
inline float ToFloat(double v) {
    return static_cast<float>(v);
}

inline int32_t ToInt(int32_t v) {
    return v;
}
inline int32_t ToInt(uint32_t v) {
    return static_cast<int32_t>(v);
}  // same 32 bits
inline int32_t ToInt(int16_t v) {
    return v;
}
inline int32_t ToInt(uint16_t v) {
    return v;
}
inline int32_t ToInt(int8_t v) {
    return v;
}
inline int32_t ToInt(uint8_t v) {
    return v;
}
inline int32_t ToInt(float v) {
    return TruncateToInt(v);
}
inline int32_t ToInt(double v) {
    return TruncateToInt(v);
}
