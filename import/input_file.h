// The first check of every input file, so that a missing, unreadable, empty file or a folder
// is named with the system's words before any reader gives its own vaguer message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reads up to `size` leading bytes into `start` and stores how many came in `got`. False, with
// "PATH: reason" in error, for a directory, a file that cannot be opened or an empty file.
bool ReadFileStart(const std::string& path, char* start, size_t size, size_t* got,
                   std::string* error);

// Appends the whole file to *bytes. False, with the system's reason (no path) in *reason, when
// it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* reason);
