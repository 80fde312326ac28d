// libFuzzer target: any bytes, written to a file, through the import's LAS reader and its text
// cloud reader (columns guessed), each read checked by CheckCloudRead.
#include <cstdint>
#include <string>

#include "cloud_read_check.h"
#include "fuzz_input.h"
#include "import/las_read.h"
#include "import/text_cloud_read.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = FuzzScratchPath("cloud_formats_fuzz");
    if (!WriteFuzzInput(path, data, size)) return 0;
    ImportedCloud cloud;
    std::string error;
    CheckCloudRead("cloud_formats_fuzz", path, ReadLasFile(path, &cloud, &error), cloud, error);
    cloud = ImportedCloud();
    error.clear();
    CheckCloudRead("cloud_formats_fuzz", path, ReadTextCloud(path, {}, &cloud, &error), cloud,
                   error);
    return 0;
}
