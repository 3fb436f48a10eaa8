// The effect model files built from the format tables (one mesh and the
// "ACTIVATE", "ACTIVE", "DEACTIVATE" clips with their end triggers), shared
// with the car effects' tests.
#include "../car/CarEffectFiles.cpp"
