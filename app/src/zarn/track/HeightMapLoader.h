#pragma once
// Reads height-map collection files (".sb" databases of per-piece grids)
// for one track load. The loader caches each collection by path so that a
// file named by many pieces is read once; it lives on the loader thread for
// the length of one load and is not shared, so it takes no lock.

#include <boost/shared_ptr.hpp>
#include <boost/unordered_map.hpp>

#include "qx/QXString.h"
#include "zarn/track/HeightMapResource.h"

namespace zarn {
namespace track {

class HeightMapCollection {
public:
    using ResourceMap = boost::unordered_map<qx::String, boost::shared_ptr<HeightMapResource>, qx::StringHash>;

    // Null (and logged) when the file is not a readable database. A database
    // without the collection's keys loads as an empty collection.
    static boost::shared_ptr<HeightMapCollection> Load(const qx::String& path);

    // Null when no entry carries that track-piece name.
    boost::shared_ptr<HeightMapResource> Find(const qx::String& trackPieceName) const;

    ResourceMap resources;
};

class HeightMapLoader {
public:
    HeightMapLoader();
    virtual ~HeightMapLoader();

    // Null when the file is missing, unreadable, or has no such section.
    boost::shared_ptr<HeightMapResource> Load(qx::String path, qx::String section);

private:
    // An entry may hold null: a file that exists but is not a database.
    boost::unordered_map<qx::String, boost::shared_ptr<HeightMapCollection>, qx::StringHash> m_Collections;
};

}  // namespace track
}  // namespace zarn
