// Mesh files refused before Assimp sees them: formats whose Assimp loader stops the program on
// common files (3MF), and glTF whose buffers Assimp cannot decode (meshopt compression), which
// it would otherwise refuse with a message about something else.
#pragma once

#include <string>

// True with "PATH: reason and what to do" in *error when the file is one of those.
bool RefusedMeshFile(const std::string& path, std::string* error);
