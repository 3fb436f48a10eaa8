#pragma once
// The asset filter of the slowest devices: a car's model requests for an
// object path holding "MESH_metal" are redirected to the lower-detail
// "MESH_metal_lod", else "MESH_lod", in the same place of the path, where
// the file holds one. The car loader binds it on tier 0 only.
//
// Runs on the thread that loads the car, through the asset collection of
// that load.

#include "qx/QXString.h"

namespace qx {
namespace componentsold {
class AssetCollection;
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace car {

// The signature of qx::componentsold::AssetCollection::AssetFilter: writes
// the file and the object path to use for the ones asked for. The file is
// never changed; only the first "MESH_metal" (exact case) of the path is
// replaced. A null collection passes the request through unchanged.
void AssetFilter(qx::componentsold::AssetCollection* assets, const qx::String& file, const qx::String& objectPath,
                 qx::String& outFile, qx::String& outObjectPath);

}  // namespace car
}  // namespace zarn
