// The model tests' ".m3g" and clip-table builder, compiled into these tests
// as well: the animated meshes here read model files of the same kind.
#include "../../general/models/ModelFileBuilder.cpp"
