/*
 * Checks that UploadTexturesForMesh makes a mesh's textures ready ahead of drawing. Two tests use
 * a renderer that notes the textures passed to ValidateTexture, which shows their order and what
 * is skipped. The last one runs on a headless GL context and looks at the image's state and the
 * renderer's list of texture names before and after the call.
 */
#include "general/rendering/ImageUtilities.h"

#include <gtest/gtest.h>

#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Texture2D.h"
#include "support/GLRendererTarget.h"
#include "support/RecordingRenderer.h"

namespace {

using general::rendering::ImageUtilities::UploadTexturesForMesh;
using midp::ReferenceCountedPointer;

// Writes down the textures it is asked to make ready, in order.
class ValidatingRenderer : public support::RecordingRenderer {
public:
    // Bare pointers, compared for identity and not owned: the textures have to be kept alive by
    // the test.
    std::vector<const m3g::Texture2D*> validated;
    void ValidateTexture(const boost::intrusive_ptr<m3g::Texture2D>& texture) override
    {
        validated.push_back(texture.get());
    }
};

// Returns a bare new object, so the caller must hand it to a counted pointer or to an owner such
// as an appearance.
m3g::Texture2D* NewTexture()
{
    return new m3g::Texture2D(new m3g::Image2D(m3g::Image2D::RGBA, 1, 1));
}

TEST(ImageUtilitiesUpload, EverySubmeshsTexturesOfBothUnitsAreMadeReadyInOrder)
{
    boost::intrusive_ptr<ValidatingRenderer> renderer(new ValidatingRenderer());
    ReferenceCountedPointer<m3g::Mesh> mesh(new m3g::Mesh(4, 0));
    ReferenceCountedPointer<m3g::Texture2D> paint(NewTexture());
    ReferenceCountedPointer<m3g::Texture2D> dirt(NewTexture());
    ReferenceCountedPointer<m3g::Texture2D> glass(NewTexture());

    ReferenceCountedPointer<m3g::Appearance> both(new m3g::Appearance());
    both->SetTexture(0, paint.get());
    both->SetTexture(1, dirt.get());
    ReferenceCountedPointer<m3g::Appearance> second(new m3g::Appearance());
    // Unit 0 stays empty here: a missing texture has to be passed over, not reported as null, and
    // must not hide the one on unit 1.
    second->SetTexture(1, glass.get());
    mesh->SetAppearance(0, both.get());
    // Submesh 1 has no appearance; submesh 3 has one without textures.
    mesh->SetAppearance(2, second.get());
    // The temporary pointer lets go at the end of this statement, so the mesh must hold its own
    // reference by then.
    mesh->SetAppearance(3, ReferenceCountedPointer<m3g::Appearance>(new m3g::Appearance()).get());

    // The order is by submesh and then by unit: paint and dirt from submesh 0, then glass from
    // submesh 2.
    UploadTexturesForMesh(renderer, mesh.get());
    EXPECT_EQ(renderer->validated,
              (std::vector<const m3g::Texture2D*>{paint.get(), dirt.get(), glass.get()}));
}

TEST(ImageUtilitiesUpload, ANullRendererOrMeshIsRefused)
{
    boost::intrusive_ptr<ValidatingRenderer> renderer(new ValidatingRenderer());
    ReferenceCountedPointer<m3g::Mesh> mesh(new m3g::Mesh(1, 0));
    ReferenceCountedPointer<m3g::Appearance> look(new m3g::Appearance());
    // The mesh needs a texture, or the list would stay empty even if nothing were refused.
    look->SetTexture(0, NewTexture());
    mesh->SetAppearance(0, look.get());

    // Nothing can be recorded without a renderer, so this call passes by returning without a
    // crash; the list below speaks for the null mesh.
    UploadTexturesForMesh(boost::intrusive_ptr<m3g::Renderer>(), mesh.get());
    UploadTexturesForMesh(renderer, nullptr);
    EXPECT_TRUE(renderer->validated.empty());
}

// On the device: the texture's image is uploaded before any draw, and a
// second call finds nothing left to do.
TEST(ImageUtilitiesUpload, TheImageReachesTheDeviceBeforeTheFirstDraw)
{
    std::unique_ptr<support::GLRendererTarget> target = support::GLRendererTarget::Create(8, 8);
    ASSERT_TRUE(target) << "no headless GL context";
    const unsigned char red[] = {255, 0, 0, 255};
    ReferenceCountedPointer<m3g::Image2D> image(new m3g::Image2D(m3g::Image2D::RGBA, 1, 1));
    ASSERT_TRUE(image->Commit(red, false));
    ReferenceCountedPointer<m3g::Appearance> look(new m3g::Appearance());
    look->SetTexture(1, new m3g::Texture2D(image.get()));
    ReferenceCountedPointer<m3g::Mesh> mesh(new m3g::Mesh(1, 0));
    mesh->SetAppearance(0, look.get());
    // Both states before the call are pinned down, so the changes seen afterwards can come from
    // nothing but the upload.
    ASSERT_TRUE(image->IsInvalid());
    ASSERT_TRUE(target->GetRenderer()->DumpTextureNames().empty());

    UploadTexturesForMesh(target->GetRenderer(), mesh.get());
    EXPECT_FALSE(image->IsInvalid());
    ASSERT_EQ(target->GetRenderer()->DumpTextureNames().size(), 1u);
    // One pixel of four RGBA bytes.
    EXPECT_EQ(target->GetRenderer()->DumpTextureNames()[0].bytes, 4);

    UploadTexturesForMesh(target->GetRenderer(), mesh.get());
    EXPECT_EQ(target->GetRenderer()->DumpTextureNames().size(), 1u);
}

}  // namespace
