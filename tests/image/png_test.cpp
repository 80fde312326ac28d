// PNG output: what is written reads back byte for byte, and failures are reported.
#include "image/png_write.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "image/png_read.h"

namespace {

TEST(PngWrite, RoundTripKeepsEveryByteAndRowOrder) {
    const int width = 7;  // odd, so rows are not 4-byte aligned
    const int height = 3;
    std::vector<unsigned char> rgb(3 * width * height);
    // 37 is odd, so the 63 values all differ modulo 256 (i = 7 gives 270, stored as 14) and a
    // swapped row, pixel or channel shows.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<unsigned char>(i * 37 + 11);
    char path[] = "/tmp/layercd-png-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // mkstemp has created the file and filled in its name; only the name is used from here.
    close(fd);
    ASSERT_TRUE(WritePng(path, width, height, rgb));
    int readWidth = 0;
    int readHeight = 0;
    std::vector<unsigned char> back;
    EXPECT_TRUE(ReadPngRgb(path, &readWidth, &readHeight, &back));
    std::remove(path);
    EXPECT_EQ(readWidth, width);
    EXPECT_EQ(readHeight, height);
    EXPECT_EQ(back, rgb);
}

TEST(PngWrite, RefusesUnwritablePathAndMismatchedSize) {
    const std::vector<unsigned char> rgb(3 * 2 * 2, 128);
    EXPECT_FALSE(WritePng("/nonexistent-dir/x.png", 2, 2, rgb));
    // 3 x 2 pixels need 18 bytes and rgb holds 12; the call above has matching sizes, so it tests
    // the path alone.
    EXPECT_FALSE(WritePng("/tmp/layercd-png-size.png", 3, 2, rgb));
}

}  // namespace
