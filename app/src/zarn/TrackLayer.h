#pragma once
// The sample track seen from above and behind its start: the track scene
// make-sample-content writes, loaded through the track loader as a race
// loads it, its pieces culled every frame by the track culler against the
// layer's camera and drawn over a sky-coloured clear. The layer stays out
// of the picture until a set game time, after the rest of the sample
// program has had its three seconds.
//
// Game thread only: loaded once the files are mounted, then updated and
// drawn by the layer stack.

#include <cstdint>
#include <memory>

#include <boost/shared_ptr.hpp>

#include "microedition/ReferenceCountedPointer.h"
#include "qx/Layer.h"
#include "zarn/track/TrackCuller.h"
#include "zarn/track/TrackLoader.h"

namespace m3g {
class Background;
class Camera;
class Transform;
}  // namespace m3g

namespace qx {
namespace m3g {
class ObjectCache;
}
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {

class TrackLayer : public qx::Layer {
public:
    static const wchar_t* const kTrackPath;
    // 0xAARRGGBB.
    static constexpr uint32_t kSkyColour = 0xFF87B4E6u;
    // When the layer joins the picture, in game time.
    static constexpr int32_t kShowAtMilliseconds = 3500;
    // The camera: behind the start line (-30, 0, 30), above the road,
    // looking along it (+X) and down.
    static constexpr float kCameraX = -40.0f;
    static constexpr float kCameraY = 12.0f;
    static constexpr float kCameraZ = 30.0f;
    static constexpr float kCameraPitchDegrees = 20.0f;
    static constexpr float kFieldOfViewDegrees = 60.0f;
    static constexpr float kNearClip = 0.5f;
    static constexpr float kFarClip = 300.0f;

    TrackLayer();
    ~TrackLayer() override;

    // Once the files are mounted. Without the track the layer draws
    // nothing, and a line says why.
    bool Load(qx::m3g::ObjectCache& cache);

    bool OnUpdate(const qx::Timestep& step) override;
    void OnDraw(const boost::intrusive_ptr<m3g::Renderer>& renderer) override;

    // Empty until the track has loaded.
    const track::TrackLoader::Result& GetTrack() const { return m_Track; }
    const track::TrackCuller& GetCuller() const { return m_Culler; }
    bool IsShowing() const { return m_Track.track && m_Milliseconds >= kShowAtMilliseconds; }

private:
    // The deserializer lives as long as the scene it made.
    std::unique_ptr<qx::componentsold::SceneDeserializer> m_Deserializer;
    track::TrackLoader::Result m_Track;
    track::TrackCuller m_Culler;
    midp::ReferenceCountedPointer<m3g::Camera> m_Camera;
    std::unique_ptr<m3g::Transform> m_CameraToWorld;
    midp::ReferenceCountedPointer<m3g::Background> m_Sky;
    int32_t m_Milliseconds = 0;
};

}  // namespace zarn
