// A test fixture with a scratch directory of its own, removed after the test, and a way to put
// a file there.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "import_fixtures.h"

class ScratchFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/layercd-files-XXXXXX";
        dir_ = mkdtemp(pattern);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Writes the bytes as dir_/name; returns the path.
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = (dir_ / name).string();
        WriteFile(path, bytes);
        return path;
    }
    std::filesystem::path dir_;
};
