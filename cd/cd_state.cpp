/*
 * Defines the shared collision state; the view starts as not yet uploaded.
 */
#include "cd/cd_state.h"

bool ViewDirty = true;
std::ofstream TimeLog;

double TotalTestTime = 0.0;
int TestCount = 0;

bool PenetrationMeasured = true;
