// The track tests' scene-file and height-map builders, built into this
// folder's tests too: the track-position camera rides on paths loaded from
// such scenes, over pieces with such height maps.
#include "../track/HeightMapFileBuilder.cpp"
#include "../track/TrackSceneBuilder.cpp"
