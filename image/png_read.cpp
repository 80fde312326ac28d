/*
 * Decodes a whole PNG through libpng at once and keeps its rows only if they are 8-bit RGB.
 */
#include "image/png_read.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

bool ReadPngRgb(const std::string& path, int* width, int* height, std::vector<unsigned char>* rgb) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // libpng's errors jump back here, sharing the cleanup of a failed allocation. info is tested
    // first, as a null png has no jump buffer.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    const bool rgb8 =
        png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB && png_get_bit_depth(png, info) == 8;
    *width = static_cast<int>(png_get_image_width(png, info));
    *height = static_cast<int>(png_get_image_height(png, info));
    // For another kind of image rgb ends empty, though width and height are set.
    rgb->clear();
    if (rgb8) {
        png_bytepp rows = png_get_rows(png, info);
        for (int y = 0; y < *height; ++y) rgb->insert(rgb->end(), rows[y], rows[y] + 3 * *width);
    }
    // The rows are freed here with info, hence the copy above.
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return rgb8;
}
