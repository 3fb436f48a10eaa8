/*
 * Walks a mesh's submeshes and passes each texture found to the renderer, keeping no record of
 * those already passed, so a shared texture goes to it again.
 */
#include "general/rendering/ImageUtilities.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/renderer/Renderer.h"
#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"

namespace general {
namespace rendering {
namespace ImageUtilities {

namespace {

qx::log::LogBuffer g_ImageUtilitiesWarn("rendering/ImageUtilities/warn", &qx::log::warn, true, false);

}  // namespace

void UploadTexturesForMesh(const boost::intrusive_ptr<m3g::Renderer>& renderer, m3g::Mesh* mesh)
{
    QX_FAIL_COND(!renderer, g_ImageUtilitiesWarn);
    QX_FAIL_COND(!mesh, g_ImageUtilitiesWarn);
    for (int i = 0; i < mesh->GetSubmeshCount(); ++i) {
        // Other appearance kinds carry no textures.
        const m3g::Appearance* appearance = dynamic_cast<const m3g::Appearance*>(mesh->GetAppearance(i));
        // The cast also gives null for a null appearance, so this one test covers both cases.
        if (!appearance)
            continue;
        // An empty unit does not end the loop: a texture in unit 1 alone is still passed on.
        for (int unit = 0; unit < m3g::Appearance::kTextureUnits; ++unit) {
            // The count lives in the texture, so a counted pointer can be made from the raw one.
            if (m3g::Texture2D* texture = appearance->GetTexture(unit))
                renderer->ValidateTexture(boost::intrusive_ptr<m3g::Texture2D>(texture));
        }
    }
}

}  // namespace ImageUtilities
}  // namespace rendering
}  // namespace general
