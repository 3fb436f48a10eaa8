/*
 * Builds small m3g scenes and checks how asset paths resolve to objects in them, first over
 * objects linked in code, then through files and reference records. The walk tests hand a root to
 * the static lookup functions, so they need no files. The collection tests mount an in-memory file
 * system holding two built m3g files, then send requests through an AssetCollection, which loads a
 * file, keeps its roots and walks the path from the first one. Open counts from that file system
 * show when a file was really read. The last tests put a filter in front of the lookup and record
 * or redirect what it is asked for.
 */
#include "qx/componentsold/AssetCollection.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <memory>
#include <string>
#include <vector>

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/MemoryInputStream.h"
#include "qx/VFS.h"
#include "qx/serialization/Database.h"
#include "support/M3GBuilder.h"
#include "support/MemoryFileSystem.h"
#include "support/SbObjectBuilder.h"

namespace {

using qx::String;
using qx::componentsold::AssetCollection;
using qx::testsupport::M3GBuilder;
using qx::testsupport::M3GRecord;
using support::SbObjectBuilder;
using ObjectPtr = AssetCollection::ObjectPtr;

// --- the walk, over objects built in code ---------------------------------

template <class T>
T* Named(T* object, const wchar_t* name)
{
    // Handing the same pointer back lets an object be created, named and given to its
    // intrusive_ptr within one initialiser.
    object->SetName(name);
    return object;
}

// A group holding, in order: a group "body" (with a group "door"), a
// skinned mesh "hull", a plain mesh "wheel", a group with no name (with a
// group "inner"); and a
// mesh "two" with two submeshes: submesh 0 without appearance, submesh 1
// with the appearance "paint".
class AssetWalkTest : public ::testing::Test {
protected:
    // The initialisers create the objects and the body links them. Raw pointers can be passed on
    // because the reference count lives inside the object, so a parent and a fixture member can
    // both hold it.
    AssetWalkTest()
        : root(new m3g::Group()),
          body(Named(new m3g::Group(), L"body")),
          door(Named(new m3g::Group(), L"door")),
          hull(Named(new m3g::SkinnedMesh(), L"hull")),
          wheel(Named(new m3g::Mesh(), L"wheel")),
          unnamed(new m3g::Group()),
          inner(Named(new m3g::Group(), L"inner")),
          two(Named(new m3g::Mesh(2, 0), L"two")),
          vertices(new m3g::VertexBuffer()),
          indices0(new m3g::IndexBuffer()),
          indices1(new m3g::IndexBuffer()),
          paint(Named(new m3g::Appearance(), L"paint"))
    {
        body->AddChild(door.get());
        root->AddChild(body.get());
        root->AddChild(hull.get());
        // Added after the hull and before "two", which makes this the first plain mesh in child
        // order and so the answer to the segment "mesh".
        root->AddChild(wheel.get());
        unnamed->AddChild(inner.get());
        root->AddChild(unnamed.get());
        root->AddChild(two.get());
        two->SetVertexBuffer(vertices.get());
        two->SetIndexBuffer(0, indices0.get());
        // Slots count from 0 here, but path suffixes count from 1: "indices_2" means this buffer,
        // while "indices_1" and plain "indices" both mean slot 0.
        two->SetIndexBuffer(1, indices1.get());
        // Slot 0 stays without an appearance, so a search by appearance name has to pass over an
        // empty slot before it reaches this one.
        two->SetAppearance(1, paint.get());
    }

    // Walks from the fixture's root, so the paths in the tests start with the name of one of its
    // children, not with a name for the root.
    ObjectPtr Find(const wchar_t* path) { return AssetCollection::FindM3GObject(root, path); }

    // These references keep the objects alive for the whole test, so the case tables can hold
    // plain pointers and compare by identity.
    boost::intrusive_ptr<m3g::Group> root, body, door;
    boost::intrusive_ptr<m3g::SkinnedMesh> hull;
    boost::intrusive_ptr<m3g::Mesh> wheel;
    boost::intrusive_ptr<m3g::Group> unnamed, inner;
    boost::intrusive_ptr<m3g::Mesh> two;
    boost::intrusive_ptr<m3g::VertexBuffer> vertices;
    boost::intrusive_ptr<m3g::IndexBuffer> indices0, indices1;
    boost::intrusive_ptr<m3g::Appearance> paint;
};

TEST_F(AssetWalkTest, PathsNameGroupChildrenAndMeshParts)
{
    // Paths are split at each slash and matched with case. For "/inner" the empty first segment
    // picks the unnamed group, and "inner" is then found in it. "/body" takes the same first step
    // and fails, because the unnamed group has no "body". "body//door" fails since "body" has no
    // unnamed child. Suffixes that are 0, negative, not a number or past the last submesh give
    // null; the twenty-digit one does not fit in 64 bits and must not wrap round to a valid slot.
    const struct {
        const wchar_t* path;
        m3g::Object3D* expected;
    } cases[] = {
        {L"", root.get()},
        {L"body", body.get()},
        {L"body/door", door.get()},
        {L"hull", hull.get()},
        // The first plain mesh: the skinned mesh before it does not count.
        {L"mesh", wheel.get()},
        {L"Body", nullptr},
        {L"nothing", nullptr},
        {L"body/nothing", nullptr},
        // An empty segment names only a child without a name.
        {L"/body", nullptr},
        {L"body/", nullptr},
        {L"body//door", nullptr},
        {L"/inner", inner.get()},
        {L"/", nullptr},
        {L"two/vertices", vertices.get()},
        {L"two/indices", indices0.get()},
        {L"two/indices_1", indices0.get()},
        {L"two/indices_2", indices1.get()},
        {L"two/indices_3", nullptr},
        {L"two/indices_0", nullptr},
        {L"two/indices_", nullptr},
        {L"two/indices_x", nullptr},
        {L"two/indices_-1", nullptr},
        {L"two/indices_99999999999999999999", nullptr},
        {L"two/paint", paint.get()},
        {L"two/Paint", nullptr},
        // A part of a mesh ends the walk: further segments are ignored.
        {L"two/vertices/more/segments", vertices.get()},
        {L"two/paint/x", paint.get()},
        // Parts that do not exist still end the walk.
        {L"wheel/indices", nullptr},
        {L"two/vertices_2", nullptr},
    };
    // Compares addresses, so an equal object elsewhere in the tree would not pass. The path is
    // printed to tell which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Find(c.path).get()) << qx::StringToStdString(c.path);
}

TEST_F(AssetWalkTest, AChildNamedMeshWinsOverTheFirstMesh)
{
    boost::intrusive_ptr<m3g::Group> group(new m3g::Group());
    boost::intrusive_ptr<m3g::Mesh> first(Named(new m3g::Mesh(), L"first"));
    boost::intrusive_ptr<m3g::Group> named(Named(new m3g::Group(), L"mesh"));
    // The plain mesh goes in first, so a walk that took the first mesh before looking at names
    // would return it and fail here.
    group->AddChild(first.get());
    group->AddChild(named.get());
    EXPECT_EQ(named.get(), AssetCollection::FindM3GObject(group, L"mesh").get());

    // With a skinned mesh as the sole child, "mesh" must give null: the fallback by kind does not
    // accept a skinned mesh.
    boost::intrusive_ptr<m3g::Group> noMesh(new m3g::Group());
    boost::intrusive_ptr<m3g::SkinnedMesh> skinned(new m3g::SkinnedMesh());
    noMesh->AddChild(skinned.get());
    EXPECT_EQ(nullptr, AssetCollection::FindM3GObject(noMesh, L"mesh").get());
}

TEST_F(AssetWalkTest, OneStepTellsWhetherTheWalkGoesOn)
{
    // The flag is true just where a child of a group was found. A mesh part is found but ends the
    // walk, and a miss, a parent that is neither group nor mesh, and a null parent give both null
    // and false.
    const struct {
        ObjectPtr object;
        const wchar_t* segment;
        m3g::Object3D* expected;
        bool canContinue;
    } cases[] = {
        {root, L"body", body.get(), true},
        {root, L"mesh", wheel.get(), true},
        {root, L"nothing", nullptr, false},
        {two, L"vertices", vertices.get(), false},
        {two, L"paint", paint.get(), false},
        {two, L"nothing", nullptr, false},
        {ObjectPtr(vertices.get()), L"anything", nullptr, false},
        {ObjectPtr(), L"body", nullptr, false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so a step that returns without writing the
        // flag fails the check below.
        bool canContinue = !c.canContinue;
        EXPECT_EQ(c.expected, AssetCollection::FindM3GObjectChild(c.object, c.segment, canContinue).get())
            << qx::StringToStdString(c.segment);
        EXPECT_EQ(c.canContinue, canContinue) << qx::StringToStdString(c.segment);
    }
}

TEST_F(AssetWalkTest, NullRootGivesNull)
{
    // An empty path normally returns the root itself, so this null is simply the root handed back;
    // the next line needs the walk to cope with a null parent.
    EXPECT_EQ(nullptr, AssetCollection::FindM3GObject(ObjectPtr(), L"").get());
    EXPECT_EQ(nullptr, AssetCollection::FindM3GObject(ObjectPtr(), L"body").get());
}

// --- files, records and the filter -------------------------------------------

const uint8_t kGroupRecord = 9;

// Appends the fields of a group in file order: name, transform marker, node fields, child count,
// then one reference per child. The count is taken from the same vector as the references, so the
// two cannot disagree; an empty vector gives a count of 0 and no references.
M3GRecord GroupRecord(const std::string& name, const std::vector<uint32_t>& children)
{
    M3GRecord r;
    r.Object3D(0, {}, {M3GRecord::Name(name)}).NoTransform().NodeFields().U32(static_cast<uint32_t>(children.size()));
    for (uint32_t child : children)
        r.Ref(child);
    return r;
}

// Roots in file order: "car" (children "body", "wheel"), then "spare".
std::string CarFile()
{
    // Add returns the index by which later records refer to this one, so children have to be added
    // before their parent. "body" and "wheel" are referenced by "car" and are therefore no roots;
    // nothing refers to "spare", which makes it the second root.
    M3GBuilder file;
    file.AddHeader();
    const uint32_t body = file.Add(kGroupRecord, GroupRecord("body", {}));
    const uint32_t wheel = file.Add(kGroupRecord, GroupRecord("wheel", {}));
    file.Add(kGroupRecord, GroupRecord("car", {body, wheel}));
    file.Add(kGroupRecord, GroupRecord("spare", {}));
    return file.Build();
}

// Root "truck" with a child "cab".
std::string TruckFile()
{
    // Neither name occurs in the car file, so a result called "cab" or "truck" proves which file
    // it came from.
    M3GBuilder file;
    file.AddHeader();
    const uint32_t cab = file.Add(kGroupRecord, GroupRecord("cab", {}));
    file.Add(kGroupRecord, GroupRecord("truck", {cab}));
    return file.Build();
}

// Turns a null result into a text that no object in the test files has as its name, so tests can
// compare names without first checking for null.
String NameOf(const ObjectPtr& object)
{
    return object ? object->GetName() : String(L"(null)");
}

// Gives each test its own files, cache and database, while the VFS they are mounted in is reached
// through a static accessor and has to be cleaned around each test.
class AssetCollectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A new file system per test also means new open counts, so the checks for a count of 1 do
        // not depend on earlier tests.
        m_Files = boost::make_shared<qx::testsupport::MemoryFileSystem>();
        m_Files->AddFile(L"/models/car.m3g", CarFile());
        m_Files->AddFile(L"/models/truck.m3g", TruckFile());
        // Drops mounts left by other code before mounting, so that paths under "/models" can
        // resolve to this fixture's files alone.
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(m_Files, L"/", L"/", qx::VFS::ReadOnly);
    }
    // Unmounts the files, since the VFS would otherwise go on serving them to tests that run
    // later.
    void TearDown() override { qx::VFS::GetVFS()->Clear(); }

    // A database of reference records {"asset", "path"} in one array, kept
    // alive by the fixture.
    qx::serialization::Array References(const std::vector<std::pair<std::string, std::string>>& references)
    {
        SbObjectBuilder db;
        std::vector<int> records;
        for (const auto& r : references) {
            const int record = db.Bag();
            // An empty string stands for a missing key: the pair {"", ""} becomes a record with
            // neither "asset" nor "path", not one with two empty values.
            if (!r.first.empty())
                db.String(record, "asset", r.first);
            if (!r.second.empty())
                db.String(record, "path", r.second);
            records.push_back(record);
        }
        // Hangs the array under the root object, where the lookup at the end of this function
        // finds it by the same key.
        db.Ref(SbObjectBuilder::kRoot, "references", db.Array(records));
        const SbObjectBuilder::Bytes bytes = db.Build();
        qx::MemoryInputStream stream(bytes.data(), bytes.size());
        // A second call replaces the database, so an array returned by an earlier call must not be
        // used after it.
        m_Database.reset(new qx::serialization::Database(stream));
        EXPECT_TRUE(m_Database->IsValid());
        return m_Database->GetRoot().Get<qx::serialization::Array>(L"references");
    }

    // Shared with the VFS mount. The tests keep their own pointer to add files after mounting and
    // to read the open counts.
    boost::shared_ptr<qx::testsupport::MemoryFileSystem> m_Files;
    // Handed to the collections a test creates; two collections in one test share it.
    qx::m3g::ObjectCache m_Cache;
    std::unique_ptr<qx::serialization::Database> m_Database;
};

TEST_F(AssetCollectionTest, PathsResolveFromTheFirstRootOfTheFile)
{
    AssetCollection assets(m_Cache);
    const AssetCollection::ObjectList roots = assets.GetM3GFile(L"/models/car.m3g");
    ASSERT_EQ(2u, roots.size());
    EXPECT_EQ(L"car", roots[0]->GetName());
    EXPECT_EQ(L"spare", roots[1]->GetName());

    // An empty path names the first root itself, here "car", and "wheel" on the next line is
    // looked up among its children.
    EXPECT_EQ(L"car", NameOf(assets.GetM3GObject(L"/models/car.m3g", L"")));
    EXPECT_EQ(L"wheel", NameOf(assets.GetM3GObject(L"/models/car.m3g", L"wheel")));
    // "spare" is a root beside "car", not a child of it, so no path can reach it; only GetM3GFile
    // lists it.
    EXPECT_EQ(nullptr, assets.GetM3GObject(L"/models/car.m3g", L"spare").get());
    EXPECT_EQ(nullptr, assets.GetM3GObject(L"/models/missing.m3g", L"").get());
    EXPECT_TRUE(assets.GetM3GFile(L"/models/missing.m3g").empty());
}

TEST_F(AssetCollectionTest, EachFileLoadsOnceAndAFailedFileIsNotRetried)
{
    AssetCollection assets(m_Cache);
    const ObjectPtr body = assets.GetM3GObject(L"/models/car.m3g", L"body");
    const ObjectPtr wheel = assets.GetM3GObject(L"/models/car.m3g", L"wheel");
    ASSERT_NE(nullptr, body.get());
    ASSERT_NE(nullptr, wheel.get());
    // Two requests for different objects have been made by now, yet the file was opened once.
    EXPECT_EQ(1, m_Files->GetOpenCount(L"/models/car.m3g"));
    // The same objects, not a second copy of the file.
    EXPECT_EQ(body.get(), assets.GetM3GObject(L"/models/car.m3g", L"body").get());

    // This request fails because the file does not exist yet, and the collection remembers the
    // failure.
    EXPECT_EQ(nullptr, assets.GetM3GObject(L"/models/late.m3g", L"").get());
    m_Files->AddFile(L"/models/late.m3g", TruckFile());
    // The file is there now, but the remembered failure still answers, here and in GetM3GFile
    // below.
    EXPECT_EQ(nullptr, assets.GetM3GObject(L"/models/late.m3g", L"").get());
    EXPECT_TRUE(assets.GetM3GFile(L"/models/late.m3g").empty());

    // A new collection knows nothing of the first one's failures.
    AssetCollection fresh(m_Cache);
    // Both collections use the same m_Cache, so this success shows that failures are remembered by
    // the collection and not by the cache.
    EXPECT_EQ(L"truck", NameOf(fresh.GetM3GObject(L"/models/late.m3g", L"")));
}

TEST_F(AssetCollectionTest, LoadedObjectsLiveAsLongAsTheCollection)
{
    m3g::Object3D* raw = nullptr;
    {
        // Declared before the collection, so it is destroyed after it.
        qx::m3g::ObjectCache privateCache;
        AssetCollection assets(privateCache);
        // The temporary smart pointer is gone at the end of this statement, so raw adds no
        // reference of its own.
        raw = assets.GetM3GObject(L"/models/car.m3g", L"wheel").get();
        ASSERT_NE(nullptr, raw);
        // The loader keeps only the file it read last: after another file
        // nothing but the collection holds the wheel.
        ASSERT_NE(nullptr, assets.GetM3GObject(L"/models/truck.m3g", L"cab").get());
        // Reads through a pointer that owns nothing; this is valid only while the collection still
        // holds the wheel.
        EXPECT_EQ(L"wheel", raw->GetName());
    }
}

TEST_F(AssetCollectionTest, RecordsNameAbsoluteFilesWithOrWithoutTheLeadingSlash)
{
    AssetCollection assets(m_Cache);
    // The fourth record has neither key and the fifth names no existing child, so both give null.
    // The last has a file but no path, which means the file's first root.
    const qx::serialization::Array references = References({
        {"models/car.m3g", "body"},
        {"/models/car.m3g", "wheel"},
        {"models/truck.m3g", "cab"},
        {"", ""},
        {"models/car.m3g", "nothing"},
        {"/models/car.m3g", ""},
    });
    const AssetCollection::ObjectList objects = assets.GetM3GObjectArray(references);
    // One result per record, nulls included, so positions in the result match positions in the
    // array.
    ASSERT_EQ(6u, objects.size());
    EXPECT_EQ(L"body", NameOf(objects[0]));
    EXPECT_EQ(L"wheel", NameOf(objects[1]));
    EXPECT_EQ(L"cab", NameOf(objects[2]));
    EXPECT_EQ(nullptr, objects[3].get());
    EXPECT_EQ(nullptr, objects[4].get());
    EXPECT_EQ(L"car", NameOf(objects[5]));
    // Both spellings are the one file "/models/car.m3g".
    EXPECT_EQ(1, m_Files->GetOpenCount(L"/models/car.m3g"));

    EXPECT_EQ(L"body", NameOf(assets.GetM3GObject(references.Get<qx::serialization::Object>(0))));
    // A default-constructed record gives null and a default-constructed array gives an empty list,
    // without a database behind either.
    EXPECT_EQ(nullptr, assets.GetM3GObject(qx::serialization::Object()).get());
    EXPECT_TRUE(assets.GetM3GObjectArray(qx::serialization::Array()).empty());
}

// What the filter was given in one call. The strings are held by value, so they can be checked
// after the filter has returned.
struct FilterCall {
    AssetCollection* collection;
    String file;
    String path;
    bool outputsEmptyOnEntry;
};

TEST_F(AssetCollectionTest, TheFilterDecidesEveryFileAndPath)
{
    AssetCollection assets(m_Cache);
    std::vector<FilterCall> calls;
    // The filter captures these by reference, so a test case changes its answer by assigning them,
    // without installing a new filter.
    String useFile, usePath;
    assets.SetAssetFilter(
        [&](AssetCollection* collection, const String& file, const String& path, String& outFile, String& outPath) {
            // Recorded before the outputs are written, because the last field tells whether they
            // arrived empty.
            calls.push_back(FilterCall{collection, file, path, outFile.empty() && outPath.empty()});
            outFile = useFile;
            outPath = usePath;
        });

    const struct {
        const wchar_t* file;
        const wchar_t* path;
        String filterFile;
        String filterPath;
        const wchar_t* expected;
    } cases[] = {
        // Copying the inputs: as without a filter.
        {L"/models/car.m3g", L"wheel", L"/models/car.m3g", L"wheel", L"wheel"},
        // Redirecting both.
        {L"/models/car.m3g", L"wheel", L"/models/truck.m3g", L"cab", L"cab"},
        // Writing nothing names no file.
        {L"/models/car.m3g", L"wheel", L"", L"", L"(null)"},
        // A file alone: its first root.
        {L"/models/car.m3g", L"wheel", L"/models/car.m3g", L"", L"car"},
    };
    for (const auto& c : cases) {
        // Emptied per case, so the size check below counts the calls of this one request.
        calls.clear();
        useFile = c.filterFile;
        usePath = c.filterPath;
        EXPECT_EQ(c.expected, NameOf(assets.GetM3GObject(c.file, c.path))) << qx::StringToStdString(c.filterFile);
        ASSERT_EQ(1u, calls.size());
        EXPECT_EQ(&assets, calls[0].collection);
        // The filter must see the request as it was made. In the second case it is given the car
        // and "wheel", although the object returned is the truck's "cab".
        EXPECT_EQ(c.file, calls[0].file);
        EXPECT_EQ(c.path, calls[0].path);
        EXPECT_TRUE(calls[0].outputsEmptyOnEntry);
    }

    // The record form hands the filter the file made absolute.
    calls.clear();
    useFile = L"/models/car.m3g";
    usePath = L"body";
    // The result is not looked at; what matters is that "models/truck.m3g" reaches the filter as
    // "/models/truck.m3g".
    assets.GetM3GObject(References({{"models/truck.m3g", "cab"}}).Get<qx::serialization::Object>(0));
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(L"/models/truck.m3g", calls[0].file);
    EXPECT_EQ(L"cab", calls[0].path);

    // Removed again: requests go straight to the files.
    assets.SetAssetFilter(AssetCollection::AssetFilter());
    // Emptied first, so that an empty list afterwards proves the request went past the removed
    // filter.
    calls.clear();
    EXPECT_EQ(L"cab", NameOf(assets.GetM3GObject(L"/models/truck.m3g", L"cab")));
    EXPECT_TRUE(calls.empty());
}

TEST_F(AssetCollectionTest, TheFilterMayProbeTheSameCollection)
{
    // A substituting filter: the truck's file stands in for any path the
    // requested file lacks, found by probing this same collection.
    AssetCollection assets(m_Cache);
    assets.SetAssetFilter(
        [](AssetCollection* collection, const String& file, const String& path, String& outFile, String& outPath) {
            // Probes with GetM3GFile and the static walk, since GetM3GObject would ask this filter
            // again from inside itself.
            const AssetCollection::ObjectList roots = collection->GetM3GFile(file);
            // The empty check has to come first: a file that failed to load has no roots, and
            // front() on an empty list is undefined.
            const bool has = !roots.empty() && AssetCollection::FindM3GObject(roots.front(), path);
            outFile = has ? file : String(L"/models/truck.m3g");
            outPath = path;
        });
    // The car has a "wheel", so the filter keeps the file. It has no "cab", so the next request is
    // sent to the truck with the same path.
    EXPECT_EQ(L"wheel", NameOf(assets.GetM3GObject(L"/models/car.m3g", L"wheel")));
    EXPECT_EQ(L"cab", NameOf(assets.GetM3GObject(L"/models/car.m3g", L"cab")));
    // The car is used three times, by two probes and one lookup, and still opened once: probes and
    // lookups share the loaded files.
    EXPECT_EQ(1, m_Files->GetOpenCount(L"/models/car.m3g"));
    EXPECT_EQ(1, m_Files->GetOpenCount(L"/models/truck.m3g"));
}

}  // namespace
