#pragma once
// How components find their 3D objects while a scene or prefab loads: scene
// data names an object by a ".m3g" file and a "/"-separated path of names in
// it. Each file is loaded once per collection and its roots are kept as long
// as the collection lives (a file that failed to load is not tried again).
// An optional filter may redirect every file-and-path request.
//
// No locks of its own: used by the thread that loads the scene. Loading goes
// through the shared object cache, which locks internally.

#include <vector>

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>

#include "microedition/m3g/Object3D.h"
#include "microedition/qx/m3g/Loader.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"

namespace qx {

namespace m3g {
class ObjectCache;
}
namespace serialization {
class Array;
class Object;
}  // namespace serialization

namespace componentsold {

class AssetCollection {
public:
    using ObjectPtr = boost::intrusive_ptr<::m3g::Object3D>;
    using ObjectList = std::vector<ObjectPtr>;
    // (collection, requested file, requested object path, file to use, path
    // to use); the last two are empty on entry and used as the filter leaves them.
    using AssetFilter = boost::function<void(AssetCollection*, const String&, const String&, String&, String&)>;

    explicit AssetCollection(qx::m3g::ObjectCache& cache);
    ~AssetCollection();

    AssetCollection(const AssetCollection&) = delete;
    AssetCollection& operator=(const AssetCollection&) = delete;

    void SetAssetFilter(const AssetFilter& filter);

    // The file's roots, loading it on the first request.
    ObjectList GetM3GFile(const String& file);
    // The object at the path in the file (after the filter), or null.
    ObjectPtr GetM3GObject(const String& file, const String& objectPath);
    // From a reference record {"asset": file, "path": object path}; the file
    // is made absolute first.
    ObjectPtr GetM3GObject(const serialization::Object& reference);
    // One entry per record, nulls kept.
    ObjectList GetM3GObjectArray(const serialization::Array& references);

    // Walks the path from the root without loading or filtering.
    static ObjectPtr FindM3GObject(const ObjectPtr& root, const String& objectPath);
    // One step of the walk; canContinue tells whether a further segment may follow.
    static ObjectPtr FindM3GObjectChild(const ObjectPtr& object, const String& segment, bool& canContinue);

private:
    orvostl::hash_map<String, ObjectList, qx::StringHash> m_Files;
    qx::m3g::Loader m_Loader;
    AssetFilter m_AssetFilter;
};

}  // namespace componentsold
}  // namespace qx
