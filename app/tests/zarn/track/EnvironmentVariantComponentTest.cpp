/*
 * Checks how an environment variant is read from a prefab and how it redirects texture loads. The
 * fixture's tests write a prefab into an in-memory file system mounted in the shared VFS and load
 * it through the scene deserializer; m_Root then keeps the actor tree, and with it the variant,
 * alive. Installing a variant's filter puts a path hook into the object cache, and that hook has
 * to go when the variant does, unless another variant has put its own there since. The replacement
 * rules are also tested on variants made in code, which need no files.
 */
#include "zarn/track/EnvironmentVariantComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "TrackSceneBuilder.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "support/Captured.h"
#include "support/M3GBuilder.h"
#include "support/MemoryFileSystem.h"
#include "support/SceneRecord.h"
#include "zarn/track/FogComponent.h"

namespace zarn {
namespace track {
namespace {

namespace cs = qx::componentsold;
using ActorPtr = boost::shared_ptr<cs::Actor>;
using qx::testsupport::M3GBuilder;
using qx::testsupport::M3GRecord;
using support::SceneActor;
using support::SceneRecord;

// LoadVariant and the truncation test both write their prefab to this path just before they read
// it back.
const wchar_t* const kVariantFile = L"/published/environments/night.prefabs.sb";

// A 3D file whose one root is a 1 x 1 RGB image.
std::string ImageFile()
{
    M3GBuilder file;
    // The last count is the size of the pixel data: 3 bytes, one for each channel of the single
    // RGB pixel.
    file.Add(10, M3GRecord().Object3D().U8(99).Bool(false).U32(1).U32(1).U32(0).U32(3).Bytes(std::string(3, '\x40')));
    return file.Build();
}

// A 3D file whose one root is an empty group, not an image.
std::string GroupFile()
{
    M3GBuilder file;
    file.Add(9, M3GRecord().Object3D().NoTransform().NodeFields().U32(0));
    return file.Build();
}

SceneRecord Replacement(const std::string& from, const std::string& to)
{
    return SceneRecord().String("OriginalTextureName", from).String("ReplacementTextureName", to);
}

// A night look: two texture swaps, both environment maps, a fog on the
// child "fog" that the variant names, an ambient colour.
SceneActor NightVariant()
{
    SceneRecord variant("EnvironmentVariantComponent");
    // The two environment map names differ only in the leading slash and must lead to the same
    // file. One of the three switches is 0, so that a reader that set them all would be noticed.
    variant.String("VisibilityTag", "night")
        .String("TimeOfDay", "Night")
        .Int("EnableRaycastCarLights", 1)
        .Int("EnableTrafficCarLights", 1)
        .Int("EnableChopperSpotlights", 0)
        .Objects("TextureReplacements", {Replacement("day", "night"), Replacement("road", "wet_road")})
        .String("CopEnvMapFilename", "published/envmaps/night.m3g")
        .String("RacerEnvMapFilename", "/published/envmaps/night.m3g")
        .Reference("FogReplacement", "fog")
        .Object("AmbientLightColour", SceneRecord().Int("Red", 40).Int("Green", 60).Int("Blue", 120));
    // The fog sits on a child actor, so the FogReplacement reference has to be resolved by name
    // inside the prefab.
    SceneRecord fog("FogComponent");
    fog.Float("Near", 30.0f)
        .Float("Far", 250.0f)
        .Object("Colour", SceneRecord().Int("Red", 10).Int("Green", 12).Int("Blue", 40));
    return {"root", {variant}, {{"fog", {fog}, {}}}};
}

class EnvironmentVariantTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both types are registered before a prefab that names them is loaded.
        for (const cs::ComponentType* type : {EnvironmentVariantComponent::Type(), FogComponent::Type()})
            cs::ComponentType::RegisterComponentType(type);
        m_Files = boost::make_shared<qx::testsupport::MemoryFileSystem>();
        m_Files->AddFile(L"/published/envmaps/night.m3g", ImageFile());
        m_Files->AddFile(L"/published/envmaps/group.m3g", GroupFile());
        m_Files->AddFile(L"/published/textures/night_sky.m3g", ImageFile());
        // The VFS is shared by the whole process, so mounts left by other tests are cleared before
        // this one is added, and TearDown clears it again for the tests that follow.
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(m_Files, L"/", L"/", qx::VFS::ReadOnly);
    }
    void TearDown() override { qx::VFS::GetVFS()->Clear(); }

    // The variant of the prefab "root" of a file holding the actor tree, as
    // the event loader takes it; the actor is kept in m_Root.
    EnvironmentVariantComponent* LoadVariant(const SceneActor& root)
    {
        m_Files->AddFile(kVariantFile, support::TrackSceneBuilder::Prefab(root));
        // A second call replaces m_Root and so releases the earlier actor tree, unless the test
        // holds it itself. The raw pointer returned below is valid only as long as that tree
        // lives.
        m_Root = cs::SceneDeserializer::DeserializePrefab(kVariantFile, L"root", m_Cache,
                                                          cs::AssetCollection::AssetFilter());
        // Null can mean that there was no such prefab or, further down, that its root has no
        // variant; the callers treat both the same.
        if (!m_Root)
            return nullptr;
        return m_Root->FindComponent<EnvironmentVariantComponent>().get();
    }

    boost::shared_ptr<qx::testsupport::MemoryFileSystem> m_Files;
    // Declared before m_Root so that it is destroyed after it: a variant that goes with its
    // installed filter removes its hook from this cache, which must still exist then.
    qx::m3g::ObjectCache m_Cache;
    ActorPtr m_Root;
};

TEST_F(EnvironmentVariantTest, APrefabGivesEveryFieldOfTheVariant)
{
    const EnvironmentVariantComponent* variant = LoadVariant(NightVariant());
    ASSERT_NE(variant, nullptr);
    EXPECT_EQ(variant->visibilityTag, qx::String(L"night"));
    EXPECT_EQ(variant->timeOfDay, qx::String(L"Night"));
    EXPECT_TRUE(variant->enableRaycastCarLights);
    EXPECT_TRUE(variant->enableTrafficCarLights);
    EXPECT_FALSE(variant->enableChopperSpotlights);
    ASSERT_EQ(variant->textureReplacements.size(), 2u);
    EXPECT_EQ(variant->textureReplacements[1].first, qx::String(L"road"));
    EXPECT_EQ(variant->textureReplacements[1].second, qx::String(L"wet_road"));
    // The data gives only red, green and blue; the alpha of 255 is filled in by the reader.
    EXPECT_EQ(variant->ambientLightColour, qx::Color(40, 60, 120, 255));

    ASSERT_TRUE(variant->fogReplacement);
    EXPECT_EQ(variant->fogReplacement->GetActorPointer()->GetName(), qx::String(L"fog"));
    // The race load copies the replacement into the track's fog.
    FogComponent trackFog;
    trackFog.CopyFrom(variant->fogReplacement);
    // The colour is packed as alpha, red, green, blue: 255, 10, 12 and 40 are FF, 0A, 0C and 28.
    EXPECT_EQ(static_cast<uint32_t>(trackFog.fog->GetColor()), 0xFF0A0C28u);
    EXPECT_FLOAT_EQ(trackFog.fog->GetNearDistance(), 30.0f);
    EXPECT_FLOAT_EQ(trackFog.fog->GetFarDistance(), 250.0f);
}

TEST_F(EnvironmentVariantTest, EnvironmentMapsAreClampedAdditiveTexturesOverTheFilesImage)
{
    const EnvironmentVariantComponent* variant = LoadVariant(NightVariant());
    ASSERT_NE(variant, nullptr);
    ASSERT_TRUE(variant->copEnvironmentMap);
    // The cast gives null if the texture holds something other than an Image2D, and the check
    // below then stops the test before the width is read.
    const m3g::Image2D* image = dynamic_cast<const m3g::Image2D*>(variant->copEnvironmentMap->GetImage());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 1);
    // Each side has a texture object of its own, but both hold the very same image. Comparing the
    // pointers, not the contents, shows that the file was not read into a second image for the
    // other spelling of its name.
    for (const m3g::Texture2D* map : {variant->copEnvironmentMap.get(), variant->racerEnvironmentMap.get()}) {
        ASSERT_NE(map, nullptr) << "with and without a leading /";
        EXPECT_EQ(map->GetImage(), image) << "one file, read once for the prefab";
        EXPECT_EQ(map->GetBlending(), m3g::Texture2D::FUNC_ADD);
        EXPECT_EQ(map->GetWrappingS(), m3g::Texture2D::WRAP_CLAMP);
        EXPECT_EQ(map->GetWrappingT(), m3g::Texture2D::WRAP_CLAMP);
        EXPECT_EQ(map->GetImageFilter(), m3g::Texture2D::FILTER_LINEAR);
    }
    EXPECT_NE(variant->copEnvironmentMap.get(), variant->racerEnvironmentMap.get()) << "a texture for each side";
}

TEST_F(EnvironmentVariantTest, AnEnvironmentMapThatIsNoImageIsRefusedAndAMissingOneIsNull)
{
    // A null log means that nothing is expected of the output. Only the file that exists but holds
    // a group has to be reported.
    const struct {
        const char* name;
        const char* file;
        const char* log;
    } cases[] = {
        {"not an image", "published/envmaps/group.m3g", "is not an image"},
        {"no such file", "published/envmaps/missing.m3g", nullptr},
        {"no name", "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EnvironmentVariantComponent* variant = nullptr;
        const std::string log = qx::testsupport::CapturedStderr([&] {
            variant = LoadVariant(
                {"root", {SceneRecord("EnvironmentVariantComponent").String("CopEnvMapFilename", c.file)}, {}});
        });
        // The variant itself must still load: a bad environment map costs only the map, not the
        // prefab.
        ASSERT_NE(variant, nullptr);
        EXPECT_FALSE(variant->copEnvironmentMap);
        // The racer key is absent in all three cases, so this map is null whatever happens to the
        // other one.
        EXPECT_FALSE(variant->racerEnvironmentMap);
        if (c.log) {
            EXPECT_NE(log.find(c.log), std::string::npos) << log;
        }
    }
}

TEST_F(EnvironmentVariantTest, AbsentKeysGiveTheDefaultsAndAnAbsentColourIsBlack)
{
    const EnvironmentVariantComponent* bare = LoadVariant({"root", {SceneRecord("EnvironmentVariantComponent")}, {}});
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->visibilityTag.empty());
    EXPECT_TRUE(bare->timeOfDay.empty());
    EXPECT_FALSE(bare->enableRaycastCarLights);
    EXPECT_FALSE(bare->enableTrafficCarLights);
    EXPECT_FALSE(bare->enableChopperSpotlights);
    EXPECT_TRUE(bare->textureReplacements.empty());
    EXPECT_FALSE(bare->fogReplacement);
    // Reading a prefab without the colour overwrites the white that the constructor sets, which is
    // why the next line checks a component that was never loaded.
    EXPECT_EQ(bare->ambientLightColour, qx::Color(0, 0, 0, 255)) << "black, not the white of a new component";
    EXPECT_EQ(EnvironmentVariantComponent().ambientLightColour, qx::Color(255, 255, 255, 255));

    const EnvironmentVariantComponent* red = LoadVariant(
        {"root",
         {SceneRecord("EnvironmentVariantComponent")
              .Object("AmbientLightColour", SceneRecord().Int("Red", 200))
              .Reference("FogReplacement", "nowhere")
              .Objects("TextureReplacements", {SceneRecord().String("ReplacementTextureName", "x_")})},
         {}});
    ASSERT_NE(red, nullptr);
    // Channels missing from a colour that is present count as 0, so Red 200 alone gives (200, 0,
    // 0).
    EXPECT_EQ(red->ambientLightColour, qx::Color(200, 0, 0, 255));
    EXPECT_FALSE(red->fogReplacement);
    // A replacement without its original name is kept as a pair and not skipped. The empty
    // from-text then matches any name, as the filter test below shows.
    ASSERT_EQ(red->textureReplacements.size(), 1u);
    EXPECT_TRUE(red->textureReplacements[0].first.empty()) << "no OriginalTextureName: an empty from-text";
}

// A damaged variant file (cut anywhere) gives either no prefab or a
// variant whose values each are the file's or the default; never a crash.
TEST_F(EnvironmentVariantTest, EveryTruncationLoadsConsistently)
{
    const std::string whole = support::TrackSceneBuilder::Prefab(NightVariant());
    // Runs from an empty file up to one byte short of the whole, so each possible cut is tried
    // once.
    for (size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        m_Files->AddFile(kVariantFile, whole.substr(0, size));
        ActorPtr root;
        // The output is captured only to keep it out of the test log; what is reported for a
        // damaged file is not checked.
        qx::testsupport::CapturedStderr([&] {
            root = cs::SceneDeserializer::DeserializePrefab(kVariantFile, L"root", m_Cache,
                                                            cs::AssetCollection::AssetFilter());
        });
        // A cut that yields no prefab, or further down a prefab without a variant, is an accepted
        // result, so the loop goes on to the next size.
        if (!root)
            continue;
        const cs::component_ptr<EnvironmentVariantComponent> variant =
            root->FindComponent<EnvironmentVariantComponent>();
        if (!variant)
            continue;
        EXPECT_TRUE(variant->visibilityTag.empty() || variant->visibilityTag == qx::String(L"night"));
        // A cut list may be shorter than the two pairs written, but never longer.
        EXPECT_LE(variant->textureReplacements.size(), 2u);
        qx::String name = L"/t/day_road.m3g";
        // The result is not checked, since it depends on how many pairs survived. The call shows
        // that a partly read list can still be walked.
        variant->FilterTextureFilename(name);
    }
}

TEST(EnvironmentVariantFilterTest, TheFirstMatchingReplacementIsAppliedOnceAtItsFirstOccurrence)
{
    // The pairs are tried in order, and the first whose from-text occurs in the name ends the walk
    // after one replacement. In the first case "day" is found, its first occurrence becomes
    // "night", and both the later "day" and the pair for "road" are left alone. In the third, the
    // long from-text cannot occur in "cab", so the walk goes on and "ab" at index 1 gives "cZ". An
    // empty from-text matches at index 0, so "road" becomes "wet_road" and the second pair is
    // never reached.
    const struct {
        const char* name;
        EnvironmentVariantComponent::TextureReplacementList replacements;
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {"only the first of two matching pairs", {{L"day", L"night"}, {L"road", L"wet"}}, L"/t/day_road_day.m3g",
         L"/t/night_road_day.m3g"},
        {"a later pair is not tried on the changed name", {{L"a", L"bb"}, {L"bb", L"c"}}, L"a", L"bb"},
        {"a name shorter than the from-text goes on to the next pair", {{L"longer_than_it", L"x"}, {L"ab", L"Z"}},
         L"cab", L"cZ"},
        {"a name equal to the from-text is replaced whole", {{L"sky.m3g", L"dusk.m3g"}}, L"sky.m3g", L"dusk.m3g"},
        {"case matters", {{L"Day", L"night"}}, L"/t/day.m3g", L"/t/day.m3g"},
        {"an empty from-text prefixes and ends the walk", {{L"", L"wet_"}, {L"road", L"x"}}, L"road", L"wet_road"},
        {"an empty pair leaves every name unchanged", {{L"", L""}, {L"road", L"x"}}, L"road", L"road"},
        {"no match", {{L"snow", L"rain"}}, L"/t/road.m3g", L"/t/road.m3g"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EnvironmentVariantComponent variant;
        variant.textureReplacements = c.replacements;
        qx::String name = c.in;
        // The name is changed in place, so the expected text is compared with the same variable
        // that was passed in.
        variant.FilterTextureFilename(name);
        EXPECT_EQ(name, qx::String(c.out));
    }
}

TEST_F(EnvironmentVariantTest, TheInstalledFilterSwapsTexturesUntilTheVariantGoes)
{
    EnvironmentVariantComponent* variant = LoadVariant(NightVariant());
    ASSERT_NE(variant, nullptr);
    // The prefab was read through this same cache before the filter was installed, so only loads
    // from here on go through the hook.
    variant->InstallTextureFilter(m_Cache);
    // No day_sky.m3g exists in the file system. The pair "day" to "night" turns the name into
    // night_sky.m3g, which does, so a result at all means that the filter ran.
    const qx::m3g::ObjectCache::ObjectList swapped =
        m_Cache.GetExternalTextureObjects(L"/published/textures/day_sky.m3g");
    ASSERT_EQ(swapped.size(), 1u);
    // The same object as a direct load of the night file gives, so the swap happens before the
    // cache looks the name up.
    EXPECT_EQ(swapped[0], m_Cache.GetObjects(L"/published/textures/night_sky.m3g")[0]);

    // The race scene goes, and the variant with it: the cache no longer
    // reaches into it, and textures load under their own names again.
    m_Root.reset();
    EXPECT_TRUE(m_Cache.GetExternalTexturePathHook().empty());
    // With the hook gone the name is used as it stands, and since there is no such file the list
    // is empty.
    EXPECT_TRUE(m_Cache.GetExternalTextureObjects(L"/published/textures/day_sky.m3g").empty());
}

TEST_F(EnvironmentVariantTest, AVariantLeavesAFilterInstalledAfterItsOwnAlone)
{
    EnvironmentVariantComponent* first = LoadVariant(NightVariant());
    ASSERT_NE(first, nullptr);
    first->InstallTextureFilter(m_Cache);
    // Keeps the first actor tree alive, because the next LoadVariant puts another one into m_Root.
    // Without this the first variant would be destroyed there and its later uninstall would go
    // through a dangling pointer.
    const ActorPtr firstRoot = m_Root;
    EnvironmentVariantComponent* second = LoadVariant(
        {"root",
         {SceneRecord("EnvironmentVariantComponent").Objects("TextureReplacements", {Replacement("sky", "fog")})},
         {}});
    ASSERT_NE(second, nullptr);
    // Both variants use one cache, which has a single hook, so this takes the place of the first
    // variant's filter.
    second->InstallTextureFilter(m_Cache);

    first->UninstallTextureFilter();
    ASSERT_FALSE(m_Cache.GetExternalTexturePathHook().empty()) << "the second variant's filter stays";
    qx::String name = L"/t/sky.m3g";
    // Calls the hook directly to see whose it is. The first variant replaces only "day" and "road"
    // and would leave this name as it is; "fog" can come only from the second.
    m_Cache.GetExternalTexturePathHook()(name);
    EXPECT_EQ(name, qx::String(L"/t/fog.m3g"));

    m_Root.reset();
    // The first variant is still alive through firstRoot, but its filter does not come back when
    // the second one goes.
    EXPECT_TRUE(m_Cache.GetExternalTexturePathHook().empty());
}

TEST(EnvironmentVariantTypeTest, TheTypeIsNamedForSceneFiles)
{
    // Scene records refer to the component by this text, so changing the name would stop existing
    // prefabs from finding the type.
    EXPECT_EQ(EnvironmentVariantComponent::Type()->GetName(), qx::String(L"EnvironmentVariantComponent"));
    EXPECT_EQ(EnvironmentVariantComponent::Type()->GetParent(), cs::Component::Type());
}

}  // namespace
}  // namespace track
}  // namespace zarn
