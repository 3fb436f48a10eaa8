// The model tests' ".m3g" builder, compiled into these tests as well: the
// car's effects read model and texture files of the same kind.
#include "../../general/models/ModelFileBuilder.cpp"
