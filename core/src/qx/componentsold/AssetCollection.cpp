#include "qx/componentsold/AssetCollection.h"

#include <cstdint>
#include <limits>

#include "microedition/m3g/AppearanceBase.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/Path.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Object.h"

namespace qx {
namespace componentsold {

namespace {

// Segment names with a meaning of their own inside groups and meshes.
const wchar_t kMeshSegment[] = L"mesh";
const wchar_t kVerticesSegment[] = L"vertices";
const wchar_t kIndicesSegment[] = L"indices";
const wchar_t kNumberedIndicesPrefix[] = L"indices_";
const String::size_type kNumberedIndicesPrefixLength = 8;

// "indices_N" names submesh N - 1. The number must be all decimal digits;
// anything else (nothing, a sign, trailing text, a value past int) names no
// submesh.
bool ParseSubmeshNumber(const String& digits, int& number)
{
    if (digits.empty())
        return false;
    int64_t value = 0;
    for (wchar_t c : digits) {
        if (c < L'0' || c > L'9')
            return false;
        value = value * 10 + (c - L'0');
        if (value > std::numeric_limits<int>::max())
            return false;
    }
    number = static_cast<int>(value);
    return true;
}

AssetCollection::ObjectPtr FindInGroup(const ::m3g::Group& group, const String& segment, bool& canContinue)
{
    const int count = group.GetChildCount();
    for (int i = 0; i < count; ++i) {
        ::m3g::Node* child = group.GetChild(i);
        if (child && child->GetName() == segment) {
            canContinue = true;
            return AssetCollection::ObjectPtr(child);
        }
    }
    // A name wins over the "mesh" shorthand, so data can still name a child
    // "mesh". Skinned meshes have a class id of their own and do not count.
    if (segment == kMeshSegment) {
        for (int i = 0; i < count; ++i) {
            ::m3g::Node* child = group.GetChild(i);
            if (child && child->GetM3GUniqueClassID() == ::m3g::Object3D::kClassMesh) {
                canContinue = true;
                return AssetCollection::ObjectPtr(child);
            }
        }
    }
    canContinue = false;
    return AssetCollection::ObjectPtr();
}

AssetCollection::ObjectPtr FindInMesh(const ::m3g::Mesh& mesh, const String& segment)
{
    const int submeshes = mesh.GetSubmeshCount();
    if (segment == kVerticesSegment)
        return AssetCollection::ObjectPtr(mesh.GetVertexBuffer());
    if (segment == kIndicesSegment)
        return AssetCollection::ObjectPtr(submeshes > 0 ? mesh.GetIndexBuffer(0) : nullptr);
    if (segment.compare(0, kNumberedIndicesPrefixLength, kNumberedIndicesPrefix) == 0) {
        int number = 0;
        if (!ParseSubmeshNumber(segment.substr(kNumberedIndicesPrefixLength), number))
            return AssetCollection::ObjectPtr();
        const int index = number - 1;
        if (index < 0 || index >= submeshes)
            return AssetCollection::ObjectPtr();
        return AssetCollection::ObjectPtr(mesh.GetIndexBuffer(index));
    }
    for (int i = 0; i < submeshes; ++i) {
        ::m3g::AppearanceBase* appearance = mesh.GetAppearance(i);
        if (appearance && appearance->GetName() == segment)
            return AssetCollection::ObjectPtr(appearance);
    }
    return AssetCollection::ObjectPtr();
}

}  // namespace

AssetCollection::AssetCollection(qx::m3g::ObjectCache& cache) : m_Loader(cache) {}

AssetCollection::~AssetCollection() = default;

void AssetCollection::SetAssetFilter(const AssetFilter& filter)
{
    m_AssetFilter = filter;
}

AssetCollection::ObjectList AssetCollection::GetM3GFile(const String& file)
{
    auto found = m_Files.find(file);
    if (found != m_Files.end())
        return found->second;
    // A file that gave nothing is remembered as empty too: many components
    // name the same file, and a missing one is not looked for again.
    ObjectList roots = m_Loader.Load(file, true);
    m_Files.emplace(file, roots);
    return roots;
}

AssetCollection::ObjectPtr AssetCollection::GetM3GObject(const String& file, const String& objectPath)
{
    String useFile = file;
    String usePath = objectPath;
    if (m_AssetFilter) {
        useFile.clear();
        usePath.clear();
        m_AssetFilter(this, file, objectPath, useFile, usePath);
        // A filter that wrote no file means no object.
        if (useFile.empty())
            return ObjectPtr();
    }
    const ObjectList roots = GetM3GFile(useFile);
    if (roots.empty())
        return ObjectPtr();
    return FindM3GObject(roots.front(), usePath);
}

AssetCollection::ObjectPtr AssetCollection::GetM3GObject(const serialization::Object& reference)
{
    String asset = reference.Get<String>(L"asset", String());
    const String path = reference.Get<String>(L"path", String());
    // Data writes the file with or without a leading "/"; both name the
    // same absolute file.
    if (!asset.empty() && asset[0] == L'/')
        asset.erase(0, 1);
    return GetM3GObject(Path::Join(L"/", asset), path);
}

AssetCollection::ObjectList AssetCollection::GetM3GObjectArray(const serialization::Array& references)
{
    ObjectList objects;
    // Grown as the references are read: the count is the file's claim.
    const int count = references.Size();
    for (int i = 0; i < count; ++i)
        objects.push_back(GetM3GObject(references.Get<serialization::Object>(i)));
    return objects;
}

AssetCollection::ObjectPtr AssetCollection::FindM3GObject(const ObjectPtr& root, const String& objectPath)
{
    if (objectPath.empty())
        return root;
    ObjectPtr current = root;
    String::size_type start = 0;
    for (;;) {
        const String::size_type slash = objectPath.find(L'/', start);
        const String segment = objectPath.substr(start, slash == String::npos ? String::npos : slash - start);
        bool canContinue = false;
        current = FindM3GObjectChild(current, segment, canContinue);
        if (!canContinue || slash == String::npos)
            return current;
        start = slash + 1;
    }
}

AssetCollection::ObjectPtr AssetCollection::FindM3GObjectChild(const ObjectPtr& object, const String& segment,
                                                               bool& canContinue)
{
    canContinue = false;
    if (!object)
        return ObjectPtr();
    if (const ::m3g::Group* group = dynamic_cast<const ::m3g::Group*>(object.get()))
        return FindInGroup(*group, segment, canContinue);
    // A part of a mesh has no named parts of its own: the walk ends here.
    if (const ::m3g::Mesh* mesh = dynamic_cast<const ::m3g::Mesh*>(object.get()))
        return FindInMesh(*mesh, segment);
    return ObjectPtr();
}

}  // namespace componentsold
}  // namespace qx
