/*
 * Redirects a request for a car's detailed metal mesh to a coarser one, but only when the file
 * really contains it. The outputs start as a copy of the request, and the replacements are then
 * tried in order of preference until one is found.
 */
#include "zarn/car/loading/AssetFilter.h"

#include "qx/componentsold/AssetCollection.h"

namespace zarn {
namespace car {

namespace {

const wchar_t kFullDetail[] = L"MESH_metal";
// Must equal the length of kFullDetail without its terminator, since replace() cuts out exactly
// this many characters.
const qx::String::size_type kFullDetailLength = 10;
const wchar_t* const kLowerDetail[] = {L"MESH_metal_lod", L"MESH_lod"};

}  // namespace

void AssetFilter(qx::componentsold::AssetCollection* assets, const qx::String& file, const qx::String& objectPath,
                 qx::String& outFile, qx::String& outObjectPath)
{
    using qx::componentsold::AssetCollection;
    // Set before any test, so that every early return, and a search that finds nothing, leaves a
    // usable answer.
    outFile = file;
    outObjectPath = objectPath;
    const qx::String::size_type at = objectPath.find(kFullDetail);
    if (at == qx::String::npos || !assets)
        return;
    const AssetCollection::ObjectList roots = assets->GetM3GFile(file);
    if (roots.empty())
        return;
    for (const wchar_t* replacement : kLowerDetail) {
        // Starts again from the requested path each round, because at is an offset into that path.
        // "Chassis/MESH_metal/mesh" becomes "Chassis/MESH_metal_lod/mesh", then
        // "Chassis/MESH_lod/mesh".
        qx::String candidate = objectPath;
        candidate.replace(at, kFullDetailLength, replacement);
        // Only the file's first root object is searched.
        if (AssetCollection::FindM3GObject(roots.front(), candidate)) {
            outObjectPath = candidate;
            return;
        }
    }
}

}  // namespace car
}  // namespace zarn
