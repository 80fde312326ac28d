/*
 * Checks the buffer against the image size, then encodes it row by row through libpng; success is
 * reported only once the file has closed without error.
 */
#include "image/png_write.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

bool WritePng(const std::string& path, int width, int height,
              const std::vector<unsigned char>& rgb) {
    // The signs are tested first, as a negative size would turn huge in size_t.
    if (width <= 0 || height <= 0 || rgb.size() != static_cast<size_t>(3) * width * height) {
        std::fprintf(stderr, "%s: image of %dx%d does not match %zu bytes\n", path.c_str(), width,
                     height, rgb.size());
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror(path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // A later libpng error returns here a second time and fails like a missing struct.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        // libpng reports its own errors on standard error before jumping here.
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::fprintf(stderr, "%s: PNG encoding failed\n", path.c_str());
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        // At width 4, row 2 starts at byte 24; the size_t factor keeps the product from
        // overflowing int.
        png_write_row(png, rgb.data() + static_cast<size_t>(3) * width * y);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the buffered bytes, so a full disk may show only here.
    const bool closed = std::fclose(file) == 0;
    if (!closed) std::perror(path.c_str());
    return closed;
}
