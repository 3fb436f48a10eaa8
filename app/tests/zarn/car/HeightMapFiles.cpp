// The track tests' height-map file builder, compiled into these tests as
// well: the car's shadow lies on track heights read from such files.
#include "../track/HeightMapFileBuilder.cpp"
