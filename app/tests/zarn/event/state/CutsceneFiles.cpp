// The cutscene files' builders, shared with the cutscene player's tests.
#include "../../rendering/CutsceneFileBuilder.cpp"
