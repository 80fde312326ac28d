// What the web page adds to the program: the frame counters its scripts and tests wait on,
// and the probe, which answers a poses file the way cdprobe does on the desktop.
#pragma once

#include <string>

// Publishes the frame line's figures to the page (Module.layercdFrame, .layercdInputs,
// .layercdSize) and calls Module.onLayercdFrame when the page set one.
void ReportPageFrame(unsigned long frames, unsigned long inputs, int width, int height);

// Takes "--probe POSES" out of the arguments; false when it is malformed.
bool TakeProbeOption(int* argc, char** argv, std::string* posesPath);

// Reads the poses and answers them one per turn of the browser's loop, after start-up: one line
// per pose in cdprobe's format on standard output (the console and the page's text), then
// "done N". The renderer comes first; with "--frames N" the median time of N frames after
// camera moves before "done". With "--exact" the page's exact reference answers the poses
// instead, in cdtruth's lines. False, with the reason, when the file cannot be read.
bool StartPageProbe(const std::string& posesPath);
