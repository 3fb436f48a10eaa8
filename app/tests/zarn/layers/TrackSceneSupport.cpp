// The track tests' scene-file builder, built into this folder's tests too:
// the free-road query maps gadget positions through a spline loaded from
// such a scene.
#include "../track/TrackSceneBuilder.cpp"
