// Where the program finds models/ and shaders/: in the working directory, in the directory a
// "--data DIR" option names, or next to the source tree it was built from.
#pragma once

#include <string>

// The source tree of this build (the LAYERCD_SOURCE_ROOT build setting); empty when unknown.
extern const char* const BuildSourceRoot;

// Takes "--data DIR" out of the arguments glutInit left (argv[0] stays). False when anything
// else is left, the option lacks its directory or comes twice.
bool TakeDataOption(int* argc, char** argv, std::string* dataDir);

// Sets ModelDataDir and ShaderDataDir. A non-empty dataDir holds both; false, with the reason
// on standard error, when it is not a directory. Otherwise each of models/ and shaders/ is
// read from the working directory when it is there, else from sourceRoot when it is there;
// standard error says which directory was used, or that neither has it.
bool FindDataDirs(const std::string& dataDir, const std::string& sourceRoot);
