/*
 * Gives the visible track pieces their draw layers in one pass over the list. Two counters run
 * side by side, one for roads and one for opaque scenery, while blended scenery takes a fixed
 * layer. The numbers are written straight into the meshes' appearances, so where two meshes share
 * one, the later write stands. Both counters start afresh on each call, which makes the result
 * depend only on the list and its order.
 */
#include "zarn/rendering/TrackLayerer.h"

#include <boost/shared_ptr.hpp>

#include "microedition/m3g/AppearanceBase.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Mesh.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/log/Guard.h"
#include "zarn/track/TrackPieceComponent.h"

namespace zarn {
namespace rendering {

namespace cs = qx::componentsold;

namespace {

qx::log::LogBuffer g_Warn("Track/TrackLayerer/warn", &qx::log::warn, true, false);

// Appearance 0 of the road mesh; null, with a log line, when the component
// has no mesh or the mesh no appearance 0.
m3g::AppearanceBase* RoadAppearance(const cs::m3g::MeshComponent& road)
{
    const midp::ReferenceCountedPointer<m3g::Mesh>& mesh = road.GetMesh();
    QX_FAIL_COND_V(!mesh, g_Warn, nullptr, "road " << road.GetDebugID() << " has no mesh");
    m3g::AppearanceBase* appearance = mesh->GetAppearance(0);
    QX_FAIL_COND_V(!appearance, g_Warn, nullptr, "road " << road.GetDebugID() << " has no appearance 0");
    return appearance;
}

// Appearance 0 of a scenery mesh, or null for a node that is not a plain
// mesh (groups, skinned meshes) or a mesh without appearance 0: those keep
// the layer their file gave them.
m3g::AppearanceBase* SceneryAppearance(const cs::m3g::MeshComponent& scenery)
{
    const midp::ReferenceCountedPointer<m3g::Node>& node = scenery.GetNode();
    // The class ID must match exactly, which is what makes the static_cast below valid.
    if (!node || node->GetM3GUniqueClassID() != m3g::Object3D::kClassMesh)
        return nullptr;
    return static_cast<m3g::Mesh*>(node.get())->GetAppearance(0);
}

bool IsBlended(const m3g::AppearanceBase& appearance)
{
    // An appearance without a compositing mode counts as opaque, as does one whose blending is
    // REPLACE.
    const m3g::CompositingMode* mode = appearance.GetCompositingMode();
    return mode && mode->GetBlending() != m3g::CompositingMode::REPLACE;
}

}  // namespace

void TrackLayerer::Update(const PieceList& pieces)
{
    // Three complete pieces give their roads -99, -98 and -97, and their opaque scenery -20, -19
    // and -18.
    int roadLayer = kFirstRoadLayer;
    int sceneryLayer = kFirstSceneryLayer;
    for (const cs::component_ptr<track::TrackPieceComponent>& entry : pieces) {
        if (!entry) {
            QX_LOG(g_Warn) << "Update: skipped, an empty piece entry\n";
            continue;
        }
        const boost::shared_ptr<cs::Actor> actor = entry->GetActor();
        if (!actor) {
            QX_LOG(g_Warn) << "Update: skipped, a piece whose actor is gone\n";
            continue;
        }
        // The entry serves only to reach the actor; the piece that gets numbered is the one the
        // actor holds now.
        const cs::component_ptr<track::TrackPieceComponent> piece =
            cs::component_ptr_cast<track::TrackPieceComponent>(actor->GetComponent(track::TrackPieceComponent::Type()));
        if (!piece) {
            QX_LOG(g_Warn) << "Update: skipped, " << actor->GetName() << " holds no track piece\n";
            continue;
        }

        if (piece->mesh) {
            m3g::AppearanceBase* road = RoadAppearance(*piece->mesh);
            if (road) {
                // The counter moves only when a road takes its number, so a road that is passed
                // over leaves no gap.
                road->SetLayer(roadLayer);
                ++roadLayer;
            }
        }

        for (const cs::component_ptr<cs::m3g::MeshComponent>& scenery : piece->GetSceneryMeshes()) {
            m3g::AppearanceBase* appearance = scenery ? SceneryAppearance(*scenery) : nullptr;
            if (!appearance)
                continue;
            // The first 20 pieces to get this far use -20 to -1, below the blended layer 0; a 21st
            // would share layer 0 with the blended meshes.
            appearance->SetLayer(IsBlended(*appearance) ? kBlendedSceneryLayer : sceneryLayer);
        }
        // Counts once per piece, even one without scenery, so all opaque meshes of a piece share a
        // layer; pieces skipped above do not count.
        ++sceneryLayer;
    }
}

}  // namespace rendering
}  // namespace zarn
