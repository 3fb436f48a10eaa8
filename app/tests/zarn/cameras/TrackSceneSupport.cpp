// The track tests' scene-file builder, built into this folder's tests too:
// the track-position camera rides on paths loaded from such scenes.
#include "../track/TrackSceneBuilder.cpp"
