#include "ply.h"
