// Level of detail of a generated model set: the full set the program loads by default, or a
// small set with the same placement that tests can build and read in a moment.
#pragma once

enum class ModelDetail { kFull, kSmall };
