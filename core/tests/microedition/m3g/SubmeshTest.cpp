/*
 * Tests how a Submesh responds to the animated visibility property, what its duplicate copies or
 * shares, and in which order it lists and searches its references. The visibility test uses a
 * submesh owned by a Mesh, since a change must also mark the owner's draw cache; the others use
 * one without an owner.
 */
#include "microedition/m3g/Submesh.h"

#include <gtest/gtest.h>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"

namespace {

template <class T>
using Ptr = midp::ReferenceCountedPointer<T>;

TEST(SubmeshTest, VisibilityPropertyEnablesAndMarksTheOwner)
{
    struct FloatCase {
        float value;
        bool enabled;
    };
    // The flag is set only for values strictly above one half: 0.5 still disables and 0.51
    // enables.
    const FloatCase floats[] = {{0.0f, false}, {0.5f, false}, {0.51f, true}, {1.0f, true}};
    Ptr<m3g::Mesh> mesh(new m3g::Mesh(1, 0));
    m3g::Submesh* submesh = mesh->GetSubmesh(0);
    for (const FloatCase& c : floats) {
        // Starting from the opposite state proves that the property update changed the flag.
        submesh->SetEnabled(!c.enabled);
        mesh->GetDrawCount();
        submesh->UpdateAnimationProperty(m3g::Object3D::VISIBILITY, &c.value);
        EXPECT_EQ(c.enabled, submesh->IsEnabled()) << c.value;
        EXPECT_TRUE(mesh->IsDrawCacheDirty()) << c.value;
    }

    struct IntCase {
        int value;
        bool enabled;
    };
    // In the integer form anything but zero enables, negative numbers included.
    const IntCase ints[] = {{0, false}, {1, true}, {-3, true}};
    for (const IntCase& c : ints) {
        midp::array<int> values(1);
        values[0] = c.value;
        submesh->UpdateAnimationProperty(m3g::Object3D::VISIBILITY, values);
        EXPECT_EQ(c.enabled, submesh->IsEnabled()) << c.value;
    }
    // Without a value the flag stays.
    submesh->UpdateAnimationProperty(m3g::Object3D::VISIBILITY, midp::array<int>());
    // The last case, -3, left the submesh enabled, and an empty array must not alter that.
    EXPECT_TRUE(submesh->IsEnabled());
}

TEST(SubmeshTest, DuplicateCopiesTheAppearanceAndSharesTheIndexBuffer)
{
    Ptr<m3g::Submesh> source(new m3g::Submesh());
    Ptr<m3g::Appearance> look(new m3g::Appearance());
    Ptr<m3g::IndexBuffer> indices(new m3g::IndexBuffer(8, 1, 0));
    source->SetAppearance(look.get());
    source->SetIndexBuffer(indices.get());
    source->SetEnabled(false);

    Ptr<m3g::Submesh> copy(static_cast<m3g::Submesh*>(source->Duplicate()));
    EXPECT_EQ(indices.get(), copy->GetIndexBuffer());
    ASSERT_NE(nullptr, copy->GetAppearance());
    // The appearance is duplicated along with the submesh, so changing the copy's look leaves the
    // source alone, whereas the index buffer above is the same object.
    EXPECT_NE(look.get(), copy->GetAppearance());
    EXPECT_EQ(3, copy->GetAppearance()->GetM3GUniqueClassID());
    EXPECT_FALSE(copy->IsEnabled());
    EXPECT_EQ(100, copy->GetM3GUniqueClassID());
}

TEST(SubmeshTest, ReferencesAndSearchGoIndexBufferThenAppearance)
{
    Ptr<m3g::Submesh> submesh(new m3g::Submesh());
    Ptr<m3g::Appearance> look(new m3g::Appearance());
    Ptr<m3g::IndexBuffer> indices(new m3g::IndexBuffer(8, 1, 0));
    // The appearance is set first, yet the index buffer is listed first, so the order does not
    // depend on the order of the setters.
    submesh->SetAppearance(look.get());
    submesh->SetIndexBuffer(indices.get());
    midp::array<m3g::Object3D*> refs(2);
    ASSERT_EQ(2, submesh->GetReferences(refs));
    EXPECT_EQ(indices.get(), refs[0]);
    EXPECT_EQ(look.get(), refs[1]);

    // Both get the same id, so the result of Find shows which one is visited first.
    look->SetUserID(9);
    indices->SetUserID(9);
    EXPECT_EQ(indices.get(), submesh->Find(9));
}

}  // namespace
