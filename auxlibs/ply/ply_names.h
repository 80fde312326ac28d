// Enumerator names of the PLY reader's codes, for diagnostics and the plyinfo tool.
#pragma once

const char* PlyErrorName(int error);
const char* PlyTypeName(int type);
const char* PlyEntityName(int entity);
