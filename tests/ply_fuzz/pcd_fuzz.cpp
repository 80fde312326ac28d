// libFuzzer target: any bytes, written to a file, through the import's PCD reader (ascii,
// binary and binary_compressed, whose LZF data liblzf decodes), each read checked by
// CheckCloudRead.
#include <cstdint>
#include <string>

#include "cloud_read_check.h"
#include "fuzz_input.h"
#include "import/pcd_read.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = FuzzScratchPath("pcd_fuzz") + ".pcd";
    if (!WriteFuzzInput(path, data, size)) return 0;
    ImportedCloud cloud;
    std::string error;
    CheckCloudRead("pcd_fuzz", path, ReadPcdFile(path, &cloud, &error), cloud, error);
    return 0;
}
