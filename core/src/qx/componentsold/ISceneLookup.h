#pragma once
// What a component's LoadData is given: its way to other components (by
// actor path) and to 3D objects (through the asset collection). Nobody owns
// or deletes an object through this interface.

#include "qx/QXString.h"
#include "qx/componentsold/Component.h"
#include "qx/serialization/Object.h"

namespace qx {
namespace componentsold {

class AssetCollection;

class ISceneLookup {
public:
    virtual AssetCollection& GetAssetCollection() = 0;
    // The first component of the type on the actor at the path; null when
    // either is missing. Paths: "/root/child" from the roots, "child/..."
    // from the current actor; both lower-cased first.
    virtual component_ptr<Component> FindComponent(const String& path, const ComponentType* type) = 0;

    // The component named by a reference record ({"path": actor path}), of
    // class T; null when the record is missing or nothing matches.
    template <class T>
    component_ptr<T> FindComponent(const serialization::Object& reference)
    {
        if (reference.IsNull())
            return component_ptr<T>();
        const String path = reference.Get<String>(L"path");
        return component_ptr_cast<T>(FindComponent(path, T::Type()));
    }

protected:
    virtual ~ISceneLookup() = default;
};

}  // namespace componentsold
}  // namespace qx
