/*
 * Finds a piece's height grid by file path and section name, keeping parsed files for later
 * requests. HeightMapLoader::Load looks in its cache, on a miss has HeightMapCollection::Load
 * build the grids of the whole file, then asks Find for the one named. Grids are handed out as
 * shared pointers, so they may outlive the loader and its cache.
 */
#include "zarn/track/HeightMapLoader.h"

#include <boost/make_shared.hpp>

#include "qx/FileInfo.h"
#include "qx/VFS.h"
#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/BoundStructLayout.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"

namespace zarn {
namespace track {

namespace {

namespace sb = qx::serialization;

qx::log::LogBuffer g_Warn("HeightMapLoader/warn", &qx::log::warn, true, false);

}  // namespace

boost::shared_ptr<HeightMapCollection> HeightMapCollection::Load(const qx::String& path)
{
    const boost::shared_ptr<HeightMapCollection> collection = boost::make_shared<HeightMapCollection>();
    sb::Database database(path, false);
    QX_FAIL_COND_V(!database.IsValid(), g_Warn, boost::shared_ptr<HeightMapCollection>(),
                   "height-map collection " << path << " is not a readable database");

    // Bound once for the file and passed to each entry's grid, which uses it only while being
    // built.
    const sb::BoundStructLayout layout(HeightMapResource::GridSquareLayout(),
                                       database.GetStruct(L"HeightMapGridSquare"));
    const sb::Array entries =
        database.GetRoot().Get<sb::Object>(L"HeightMapResourceDatabase").Get<sb::Array>(L"HeightMapResourceEntries");
    const int count = entries.Size();
    for (int i = 0; i < count; ++i) {
        const sb::Object entry = entries.Get<sb::Object>(i);
        const qx::String name = entry.Get<qx::String>(L"TrackPieceName", qx::String());
        // Assignment through the index operator means that when two entries carry the same name,
        // the later one wins.
        collection->resources[name] =
            boost::make_shared<HeightMapResource>(entry.Get<sb::Object>(L"HeightMapResource"), layout);
    }
    return collection;
}

boost::shared_ptr<HeightMapResource> HeightMapCollection::Find(const qx::String& trackPieceName) const
{
    const ResourceMap::const_iterator found = resources.find(trackPieceName);
    return found == resources.end() ? boost::shared_ptr<HeightMapResource>() : found->second;
}

HeightMapLoader::HeightMapLoader() {}

HeightMapLoader::~HeightMapLoader() {}

boost::shared_ptr<HeightMapResource> HeightMapLoader::Load(qx::String path, qx::String section)
{
    auto cached = m_Collections.find(path);
    if (cached == m_Collections.end()) {
        qx::FileInfo info;
        // A missing file leaves nothing in the cache, so the next request for it asks the file
        // system again.
        if (!qx::VFS::GetVFS()->GetFileInfo(path, info))
            return boost::shared_ptr<HeightMapResource>();
        // The result is stored even when null, so an unreadable file is opened and logged once;
        // later requests stop at the null check below.
        cached = m_Collections.emplace(path, HeightMapCollection::Load(path)).first;
    }
    if (!cached->second)
        return boost::shared_ptr<HeightMapResource>();
    return cached->second->Find(section);
}

}  // namespace track
}  // namespace zarn
