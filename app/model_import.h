// The user's own models opened directly: "layercd --mesh FILE --cloud FILE" (either alone; the
// other is the default model) reads them through the import layer in memory, with no model set
// on disk, and hands them to the loaders (GivenModelData) before start-up.
#pragma once

#include "import/import_run.h"

// Takes the import options (those of import_models but --out) out of the arguments; argv[0]
// and everything else stay in order. False with the reason in *problem for a bad one.
bool TakeImportOptions(int* argc, char** argv, ImportRequest* request, std::string* problem);

// Whether the request names a file at all.
bool ImportRequested(const ImportRequest& request);

// Imports the request's files at the program's start pose (the default elephant's frame 1,
// read from its file, when there is no mesh) into GivenModelData, printing the import's report
// on standard output. False, with "layercd: FILE: reason" on standard error, when a file is
// unusable: nothing is given then, and the program must not start.
bool ImportGivenModels(ImportRequest request);
