// What the model loaders say about a file they refuse or trim: one of their standard-output
// messages, then at once one line "PATH: REASON" on standard error. Both are flushed when
// written, so that they reach a pipe or a file also when the program is stopped.
#pragma once

#include <string>

// One of the loaders' standard-output messages, with its line end.
void PrintLoadMessage(const char* message);
// "path: reason" on standard error.
void ReportLoadProblem(const std::string& path, const std::string& reason);

// Seconds on a steady clock, for the stage lines below.
double LoadClockSeconds();
// "path: what (N.N s since since)" on standard error: a big house's load says how far it got
// at each of its stages, which take seconds each at tens of millions of points.
void ReportLoadStage(const std::string& path, const std::string& what, double since);
