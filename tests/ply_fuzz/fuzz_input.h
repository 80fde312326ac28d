// What every fuzzer here shares: a scratch path of its own process for the input bytes (the
// readers take files, not memory), and the stop on a broken promise that names it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// $TMPDIR (else /tmp), then "/NAME_PID".
std::string FuzzScratchPath(const char* name);

// Writes the input to `path`; false when the file cannot be written (the input is then skipped).
bool WriteFuzzInput(const std::string& path, const uint8_t* data, size_t size);

// Aborts the run, with "FUZZER: broken: PROMISE" on standard error, unless `ok`.
void FuzzCheck(const char* fuzzer, bool ok, const char* promise);
