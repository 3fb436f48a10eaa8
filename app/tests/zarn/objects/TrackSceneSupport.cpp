// The track tests' scene-file and height-map builders, built into this
// folder's tests too: the helicopter flies along paths loaded from such
// scenes.
#include "../track/HeightMapFileBuilder.cpp"
#include "../track/TrackSceneBuilder.cpp"
