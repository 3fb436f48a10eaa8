// The track tests' scene and prefab builder, compiled into these tests as
// well: car prefabs are actor trees of component records of the same kind.
#include "../track/TrackSceneBuilder.cpp"
