// Full multi-layer test: both models peeled into depth layers, nearest first, every house
// layer compared with two consecutive elephant layers until contact is seen or a model runs
// out of layers.
#pragma once

#include <string>

// Peels of one model allowed in one FullTest; a walk that would need more answers true.
constexpr int MaxPeelsPerModel = 64;

// What the last FullTest did, for tools and tests: peels started per model (those that found
// no fragment included) and whether it stopped at the cap.
struct FullTestRecord {
    int elephPeels = 0;
    int hhPeels = 0;
    bool capped = false;
    int passes = 0;      // passes issued
    int waits = 0;       // read-backs of the peel checks
    bool error = false;  // a check found pixels its pass did not reach: no answer
    std::string errorText;
};
extern FullTestRecord LastFullTest;

// True when contact was seen (or the cap was reached: contact not ruled out); false with
// LastFullTest.error set when a check could not be trusted.
bool FullTest();

// Layer number `layer` of object obj into its slot (Eleph: 4 even, 5 odd; HH: 6), left empty
// when the model has no fragment left there. lyrA and lyrB are the slots of the elephant's
// older and newer current layers, used for the house only. Under the fitted camera the
// elephant's layers are its faces along each ray, one per peel (r = b, a = -1 entering the
// body, 1 leaving it).
void PeelLayer(int obj, int layer, int lyrA, int lyrB);
// The house alone, against the elephant's single layer: no object numbers are set.
void PeelHHLayer(int layer);
