/*
 * Loads environment maps from fixed paths chosen by scene and side, and wraps each image in a new
 * texture. Both getters only pick a path and pass it to LoadTexture, which checks the file's
 * content and sets the texture's state. A caller must be ready for a null result.
 */
#include "zarn/car/effects/HemisphereMapDatabase.h"

#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Loader.h"
#include "microedition/m3g/Texture2D.h"
#include "qx/log/Guard.h"
#include "zarn/car/effects/CarEffectsLog.h"

namespace zarn {
namespace car {

using midp::ReferenceCountedPointer;

const qx::String HemisphereMapDatabase::s_FrontEndFilePaths[2] = {
    L"/published/textures/envmaps/texture_frontend_cop.m3g",
    L"/published/textures/envmaps/texture_frontend_racer.m3g",
};

const qx::String HemisphereMapDatabase::s_ShowroomFilePaths[2] = {
    L"/published/textures/envmaps/texture_showroom_cop.m3g",
    L"/published/textures/envmaps/texture_showroom_racer.m3g",
};

ReferenceCountedPointer<m3g::Texture2D> HemisphereMapDatabase::GetFrontEndTexture(bool cop)
{
    // The index runs against the bool: true picks entry 0, false entry 1.
    return LoadTexture(s_FrontEndFilePaths[cop ? 0 : 1]);
}

ReferenceCountedPointer<m3g::Texture2D> HemisphereMapDatabase::GetShowroomTexture(bool cop)
{
    return LoadTexture(s_ShowroomFilePaths[cop ? 0 : 1]);
}

ReferenceCountedPointer<m3g::Texture2D> HemisphereMapDatabase::LoadTexture(const qx::String& path)
{
    const m3g::Loader::ObjectList objects = m3g::Loader::Load(path);
    // Must come before front() below, which an empty list does not allow.
    QX_FAIL_COND_V(objects.empty(), g_HemisphereMapWarn, ReferenceCountedPointer<m3g::Texture2D>(),
                   qx::StringToStdString(path) << " gives no object");
    m3g::Image2D* image = dynamic_cast<m3g::Image2D*>(objects.front().get());
    QX_FAIL_COND_V(!image, g_HemisphereMapWarn, ReferenceCountedPointer<m3g::Texture2D>(),
                   qx::StringToStdString(path) << " does not begin with an image");
    ReferenceCountedPointer<m3g::Texture2D> texture(new m3g::Texture2D(image));
    // Adding lays the reflection over the colour from the unit before it instead of replacing that
    // colour.
    texture->SetBlending(m3g::Texture2D::FUNC_ADD);
    // Clamping keeps a coordinate slightly outside 0 to 1 at the map's edge instead of wrapping it
    // to the opposite side.
    texture->SetWrapping(m3g::Texture2D::WRAP_CLAMP, m3g::Texture2D::WRAP_CLAMP);
    texture->SetFiltering(m3g::Texture2D::FILTER_NEAREST, m3g::Texture2D::FILTER_LINEAR);
    return texture;
}

}  // namespace car
}  // namespace zarn
