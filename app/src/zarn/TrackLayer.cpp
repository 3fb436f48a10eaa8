#include "zarn/TrackLayer.h"

#include <cmath>

#include "general/math/CullingFrustum.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/renderer/Renderer.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/Timestep.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/m3g/SceneRenderer.h"
#include "qx/log/LogBuffer.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackLoaderSB.h"

namespace zarn {

namespace {

// The landscape screen's width over its height.
constexpr float kScreenAspect = 1024.0f / 768.0f;

qx::log::LogBuffer g_Warn("TrackLayer/warn", &qx::log::warn, true, false);

// The clip planes of the camera in world space, from the rows of the
// view-projection matrix, normals in and of unit length.
general::math::CullingFrustum FrustumOf(const m3g::Transform& viewProjection)
{
    using general::math::CullingFrustum;
    const auto row = [&](int r, int c) { return viewProjection.GetElement(r, c); };
    // Row 3 plus or minus rows 2, 0 and 1, in the frustum's plane order.
    const struct {
        int row;
        float sign;
    } planes[CullingFrustum::kPlaneCount] = {{2, 1.0f}, {2, -1.0f}, {0, 1.0f}, {0, -1.0f}, {1, -1.0f}, {1, 1.0f}};
    CullingFrustum frustum;
    for (int i = 0; i < CullingFrustum::kPlaneCount; ++i) {
        float p[4];
        for (int c = 0; c < 4; ++c)
            p[c] = row(3, c) + planes[i].sign * row(planes[i].row, c);
        const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        frustum.planes[i].normal = Vectormath::Aos::Vector3(p[0] / length, p[1] / length, p[2] / length);
        frustum.planes[i].distance = p[3] / length;
    }
    return frustum;
}

}  // namespace

const wchar_t* const TrackLayer::kTrackPath = L"/published/tracks/oval.scene.sb";

TrackLayer::TrackLayer()
    : qx::Layer("Track"), m_Camera(new m3g::Camera()), m_CameraToWorld(new m3g::Transform()), m_Sky(new m3g::Background())
{
    m_Camera->SetPerspective(kFieldOfViewDegrees, kScreenAspect, kNearClip, kFarClip);
    m_CameraToWorld->PostTranslate(kCameraX, kCameraY, kCameraZ);
    // The camera looks down its -Z: turned to +X, then tipped down.
    m_CameraToWorld->PostRotate(-90.0f, 0.0f, 1.0f, 0.0f);
    m_CameraToWorld->PostRotate(-kCameraPitchDegrees, 1.0f, 0.0f, 0.0f);
    m_Sky->SetColor(static_cast<int>(kSkyColour));
    m_Sky->SetDepthClearEnable(true);
}

TrackLayer::~TrackLayer()
{
    // The culler's pieces and the result's references go before the scene.
    m_Culler.SetTrackComponent(qx::componentsold::component_ptr<track::TrackComponent>());
    m_Track = track::TrackLoader::Result();
}

bool TrackLayer::Load(qx::m3g::ObjectCache& cache)
{
    if (m_Track.track)
        return true;
    m_Deserializer.reset(qx::componentsold::SceneDeserializer::NewInstance(kTrackPath, cache));
    if (m_Deserializer)
        m_Track = track::TrackLoaderSB().Load(*m_Deserializer);
    if (!m_Track.track) {
        QX_LOG(g_Warn) << "TrackLayer: " << kTrackPath << " gave no track; the layer stays empty\n";
        m_Track = track::TrackLoader::Result();
        m_Deserializer.reset();
        return false;
    }
    // As a race does once the track has loaded: the sample has no
    // environment variants, and the empty tag keeps every piece's own road;
    // it also gives the pieces the bounds the culler tests.
    m_Track.track->ApplyVisibilityTag(qx::String());
    m_Culler.SetTrackComponent(m_Track.track);
    return true;
}

bool TrackLayer::OnUpdate(const qx::Timestep& step)
{
    m_Milliseconds += step.GetMilliseconds();
    if (!IsShowing())
        return false;
    m3g::Transform viewProjection;
    m_Camera->GetProjection(&viewProjection);
    m3g::Transform view(*m_CameraToWorld);
    view.Invert();
    viewProjection.PostMultiply(view);
    m_Culler.Update(m_CameraToWorld->GetMatrix4(), FrustumOf(viewProjection), m_Track.startPiece.get());
    return false;
}

void TrackLayer::OnDraw(const boost::intrusive_ptr<m3g::Renderer>& renderer)
{
    if (!IsShowing() || !renderer)
        return;
    renderer->Clear(m_Sky.get());
    renderer->SetCamera(m_Camera.get(), m_CameraToWorld.get());
    qx::componentsold::m3g::Render(*renderer, m_Track.scene);
}

}  // namespace zarn
