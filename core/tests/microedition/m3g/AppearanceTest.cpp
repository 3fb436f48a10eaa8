/*
 * Checks an appearance as a holder of shared rendering objects and of its own plain values such as
 * colour, alpha gain and UV offsets. Values arrive through setters or through
 * UpdateAnimationProperty, whose integer and float forms scale differently. The objects are
 * reference counted and can be listed, searched by user ID and carried over to a duplicate.
 * Listing and searching do not treat the modes alike, so each has its own test.
 */
#include "microedition/m3g/Appearance.h"

#include <gtest/gtest.h>

#include <vector>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/Material.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/Texture2D.h"

namespace {

template <class T>
using Ptr = midp::ReferenceCountedPointer<T>;

// Returns the colour as a vector in red, green, blue, alpha order, so that whole colours can be
// compared with ==.
std::vector<float> Color(const m3g::Appearance& a)
{
    std::vector<float> rgba(4);
    a.GetColor(rgba.data());
    return rgba;
}

TEST(AppearanceTest, NewAppearanceDefaults)
{
    Ptr<m3g::Appearance> a(new m3g::Appearance());
    EXPECT_EQ(0, a->GetLayer());
    EXPECT_EQ(nullptr, a->GetPolygonMode());
    EXPECT_EQ(nullptr, a->GetCompositingMode());
    EXPECT_EQ(nullptr, a->GetTexture(0));
    EXPECT_EQ(nullptr, a->GetTexture(1));
    EXPECT_EQ(nullptr, a->GetFog());
    EXPECT_EQ(nullptr, a->GetMaterial());
    EXPECT_EQ(0.0f, a->GetLODBias());
    // Starting from 9 shows that the call writes both outputs, even when they are zero.
    float u = 9, v = 9;
    a->GetUVOffsets(u, v);
    EXPECT_EQ(0.0f, u);
    EXPECT_EQ(0.0f, v);
    EXPECT_EQ(0.0f, a->GetUVAngle());
    EXPECT_EQ((std::vector<float>{1, 1, 1, 1}), Color(*a));
    EXPECT_EQ(1.0f, a->GetAlphaGain());
    EXPECT_EQ(3, a->GetM3GUniqueClassID());
}

TEST(AppearanceTest, ColourWordDividesEachChannelBy255)
{
    Ptr<m3g::Appearance> a(new m3g::Appearance());
    // Alpha is the top byte of the word but the last component read back: 0x80 gives 128 / 255 in
    // rgba[3].
    a->SetColor(0x80FF0000u);
    const std::vector<float> rgba = Color(*a);
    EXPECT_EQ(1.0f, rgba[0]);
    EXPECT_EQ(0.0f, rgba[1]);
    EXPECT_EQ(0.0f, rgba[2]);
    EXPECT_FLOAT_EQ(128.0f / 255.0f, rgba[3]);
}

TEST(AppearanceTest, AnimatedProperties)
{
    // Each case lists the full expected state, not just the animated value, so a property that
    // spills into another one is caught too.
    struct Case {
        const char* what;
        int property;
        bool integer;
        std::vector<float> values;
        float alphaGain;
        std::vector<float> rgba;
        float u, v, angle;
    };
    // Integer colour and alpha values are divided by 255, so 51 becomes 0.2. Three colour values
    // leave alpha at its earlier 1, and two change nothing. The angle is taken as it is in both
    // forms.
    const Case cases[] = {
        {"alpha float", 256, false, {0.25f}, 0.25f, {1, 1, 1, 1}, 0, 0, 0},
        {"alpha int", 256, true, {51}, 0.2f, {1, 1, 1, 1}, 0, 0, 0},
        {"colour float", 258, false, {0.1f, 0.2f, 0.3f, 0.4f}, 1, {0.1f, 0.2f, 0.3f, 0.4f}, 0, 0, 0},
        {"colour int of three", 258, true, {255, 0, 51}, 1, {1, 0, 0.2f, 1}, 0, 0, 0},
        {"colour int of four", 258, true, {0, 255, 0, 51}, 1, {0, 1, 0, 0.2f}, 0, 0, 0},
        {"colour int of two ignored", 258, true, {0, 0}, 1, {1, 1, 1, 1}, 0, 0, 0},
        {"uv offsets float", 277, false, {0.5f, -0.25f}, 1, {1, 1, 1, 1}, 0.5f, -0.25f, 0},
        {"uv offsets int not handled", 277, true, {3, 4}, 1, {1, 1, 1, 1}, 0, 0, 0},
        {"uv angle float", 278, false, {90.0f}, 1, {1, 1, 1, 1}, 0, 0, 90.0f},
        {"uv angle int unscaled", 278, true, {45}, 1, {1, 1, 1, 1}, 0, 0, 45.0f},
    };
    for (const Case& c : cases) {
        // A fresh object for each case keeps the untouched properties at their defaults, which the
        // expected values rely on.
        Ptr<m3g::Appearance> a(new m3g::Appearance());
        if (c.integer) {
            // The integer form gets an array that knows its length, so it can tell two, three and
            // four values apart. The float form gets a bare pointer, and the caller must supply
            // enough values for the property.
            midp::array<int> values(static_cast<int>(c.values.size()));
            for (size_t i = 0; i < c.values.size(); ++i)
                values[static_cast<int>(i)] = static_cast<int>(c.values[i]);
            a->UpdateAnimationProperty(c.property, values);
        } else {
            a->UpdateAnimationProperty(c.property, c.values.data());
        }
        EXPECT_FLOAT_EQ(c.alphaGain, a->GetAlphaGain()) << c.what;
        const std::vector<float> rgba = Color(*a);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(c.rgba[static_cast<size_t>(i)], rgba[static_cast<size_t>(i)]) << c.what;
        float u, v;
        a->GetUVOffsets(u, v);
        EXPECT_EQ(c.u, u) << c.what;
        EXPECT_EQ(c.v, v) << c.what;
        EXPECT_EQ(c.angle, a->GetUVAngle()) << c.what;
    }
}

TEST(AppearanceTest, ReferencesInOrderOfModesThenMaterialFogTextures)
{
    Ptr<m3g::Appearance> a(new m3g::Appearance());
    Ptr<m3g::CompositingMode> compositing(new m3g::CompositingMode());
    Ptr<m3g::PolygonMode> polygon(new m3g::PolygonMode());
    Ptr<m3g::Material> material(new m3g::Material());
    Ptr<m3g::Fog> fog(new m3g::Fog());
    Ptr<m3g::Texture2D> texture(new m3g::Texture2D());
    a->SetPolygonMode(polygon.get());
    a->SetCompositingMode(compositing.get());
    // Slot 0 stays empty on purpose: an empty slot adds nothing to the count and leaves no gap in
    // the list.
    a->SetTexture(1, texture.get());
    midp::array<m3g::Object3D*> none;
    // The count comes back even when the array has no room, so a caller can ask first and then
    // allocate.
    EXPECT_EQ(3, a->GetReferences(none));

    a->SetMaterial(material.get());
    a->SetFog(fog.get());
    midp::array<m3g::Object3D*> refs(5);
    ASSERT_EQ(5, a->GetReferences(refs));
    // The order is fixed by the appearance and not by the calls: the polygon mode was set first
    // but is listed second.
    const m3g::Object3D* expected[] = {compositing.get(), polygon.get(), material.get(), fog.get(), texture.get()};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(expected[i], refs[i]) << i;
}

TEST(AppearanceTest, SearchSkipsTheModes)
{
    Ptr<m3g::Appearance> a(new m3g::Appearance());
    Ptr<m3g::CompositingMode> compositing(new m3g::CompositingMode());
    Ptr<m3g::Texture2D> texture(new m3g::Texture2D());
    Ptr<m3g::Material> material(new m3g::Material());
    // All three objects carry the same ID, so the one Find returns shows which is searched first.
    compositing->SetUserID(4);
    texture->SetUserID(4);
    material->SetUserID(4);
    a->SetCompositingMode(compositing.get());
    a->SetTexture(0, texture.get());
    // The compositing mode matches as well and comes before the textures in GetReferences, yet the
    // texture is found. Find therefore cannot simply walk that list.
    EXPECT_EQ(texture.get(), a->Find(4));
    a->SetMaterial(material.get());
    // Once set, the material wins over the texture although it was added later.
    EXPECT_EQ(material.get(), a->Find(4));
}

TEST(AppearanceTest, DuplicateSharesObjectsAndCopiesValues)
{
    Ptr<m3g::Appearance> source(new m3g::Appearance());
    Ptr<m3g::CompositingMode> compositing(new m3g::CompositingMode());
    Ptr<m3g::PolygonMode> polygon(new m3g::PolygonMode());
    Ptr<m3g::Material> material(new m3g::Material());
    Ptr<m3g::Fog> fog(new m3g::Fog());
    Ptr<m3g::Texture2D> texture(new m3g::Texture2D());
    source->SetLayer(3);
    source->SetCompositingMode(compositing.get());
    source->SetPolygonMode(polygon.get());
    source->SetMaterial(material.get());
    source->SetFog(fog.get());
    source->SetTexture(0, texture.get());
    source->SetLODBias(1.5f);
    source->SetUVOffsets(0.25f, 0.5f);
    source->SetUVAngle(30.0f);
    source->SetColor(0.1f, 0.2f, 0.3f, 0.4f);
    source->SetAlphaGain(0.75f);

    Ptr<m3g::Appearance> copy(static_cast<m3g::Appearance*>(source->Duplicate()));
    EXPECT_EQ(3, copy->GetLayer());
    EXPECT_EQ(compositing.get(), copy->GetCompositingMode());
    EXPECT_EQ(polygon.get(), copy->GetPolygonMode());
    EXPECT_EQ(material.get(), copy->GetMaterial());
    EXPECT_EQ(fog.get(), copy->GetFog());
    EXPECT_EQ(texture.get(), copy->GetTexture(0));
    EXPECT_EQ(nullptr, copy->GetTexture(1));
    EXPECT_EQ(1.5f, copy->GetLODBias());
    EXPECT_EQ(30.0f, copy->GetUVAngle());
    EXPECT_EQ(0.75f, copy->GetAlphaGain());
    EXPECT_EQ(Color(*source), Color(*copy));

    // The colour is held by value, so a change to the copy must not reach the source.
    copy->SetColor(1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(0.1f, Color(*source)[0]);
    // The shared mode object is one object for both.
    copy->GetCompositingMode()->SetBlending(m3g::CompositingMode::ALPHA);
    // The blending was set through the copy and is read through the source; ALPHA has the value
    // 64.
    EXPECT_EQ(64, source->GetCompositingMode()->GetBlending());
}

TEST(AppearanceTest, SettingTheHeldTextureAgainKeepsItAlive)
{
    Ptr<m3g::Appearance> a(new m3g::Appearance());
    // The appearance will be the only holder. Setting the same texture again must not drop the old
    // reference before taking the new one, or the texture would be freed in between.
    m3g::Texture2D* texture = new m3g::Texture2D();
    a->SetTexture(0, texture);
    a->SetTexture(0, texture);
    EXPECT_EQ(1, texture->GetReferenceCount());
    // Slots outside 0 and 1 take no reference, so the count stays at 1.
    a->SetTexture(2, texture);
    a->SetTexture(-1, texture);
    EXPECT_EQ(1, texture->GetReferenceCount());
    EXPECT_EQ(nullptr, a->GetTexture(2));
}

}  // namespace
