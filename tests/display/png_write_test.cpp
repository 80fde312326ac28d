// PNG output: what is written reads back byte for byte, and failures are reported.
#include "png_write.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Returns the pixels top row first, 3 bytes each with no row padding. If the file cannot be
// opened, the result is empty and width and height stay untouched, so the caller's zeros fail its
// checks.
std::vector<unsigned char> ReadPngRgb(const std::string& path, int* width, int* height) {
    std::vector<unsigned char> rgb;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return rgb;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    // No transformation is applied, so the rows hold the samples as stored; the copy below counts
    // on 8-bit RGB.
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    *width = static_cast<int>(png_get_image_width(png, info));
    *height = static_cast<int>(png_get_image_height(png, info));
    EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(png_get_bit_depth(png, info), 8);
    png_bytepp rows = png_get_rows(png, info);
    for (int y = 0; y < *height; ++y) rgb.insert(rgb.end(), rows[y], rows[y] + 3 * *width);
    // This also frees the rows, so they must be copied before it.
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return rgb;
}

TEST(PngWrite, RoundTripKeepsEveryByteAndRowOrder) {
    const int width = 7;  // odd, so rows are not 4-byte aligned
    const int height = 3;
    std::vector<unsigned char> rgb(3 * width * height);
    // 37 is odd, so these 63 bytes all differ modulo 256 and any swapped row or channel shows.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<unsigned char>(i * 37 + 11);
    char path[] = "/tmp/layercd-png-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(WritePng(path, width, height, rgb));
    int readWidth = 0;
    int readHeight = 0;
    const std::vector<unsigned char> back = ReadPngRgb(path, &readWidth, &readHeight);
    std::remove(path);
    EXPECT_EQ(readWidth, width);
    EXPECT_EQ(readHeight, height);
    EXPECT_EQ(back, rgb);
}

TEST(PngWrite, RefusesUnwritablePathAndMismatchedSize) {
    const std::vector<unsigned char> rgb(3 * 2 * 2, 128);
    EXPECT_FALSE(WritePng("/nonexistent-dir/x.png", 2, 2, rgb));
    // A 3 by 2 picture needs 18 bytes, but the buffer holds 12.
    EXPECT_FALSE(WritePng("/tmp/layercd-png-size.png", 3, 2, rgb));
}

}  // namespace
