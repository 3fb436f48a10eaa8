#pragma once
// The car's drop shadow: a flat five-vertex fan on the road under the car,
// rebuilt every frame. While the car touches the ground the fan follows the
// car's own footprint; while it is airborne the fan becomes the tightest
// rectangle around the car's box seen from above (an angle search), so that
// a rolling or spinning car keeps a plausible shadow. Every vertex is
// dropped onto the track surface. The shadow is 1.125 times the box and
// never shrinks or fades with height.
//
// The component sits on its own actor inside the car prefab and follows the
// transform of that actor's parent. Its model loads when the component is
// added to its actor (on the loader worker, through the 3D loader's object
// cache); the component draws its own copy of the model's mesh, because the
// cached one is shared by every car.
//
// Thread: built on the loader worker with the car prefab, then updated on
// the game thread only.

#include <cstdint>

#include <boost/function.hpp>

#include "general/components/UpdateComponent.h"
#include "microedition/ReferenceCountedPointer.h"
#include "qx/componentsold/ComponentPtr.h"
#include "vectormath/Vectormath.h"

namespace m3g {
class Mesh;
class VertexArray;
}  // namespace m3g

namespace qx {
namespace componentsold {
class SceneDeserializer;
namespace m3g {
class MeshComponent;
}
namespace transforms {
class TransformComponent;
}
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace debug {
class Tweaks;
}
namespace track {
class TrackComponent;
}

namespace car {

class RaycastCarComponent;

class ShadowComponent : public general::components::UpdateComponent {
public:
    typedef qx::componentsold::component_ptr<track::TrackComponent> TrackPtr;
    // The current race scene's track, or none.
    typedef boost::function<TrackPtr()> TrackSource;

    static const wchar_t* const kShadowModelPath;  // "/published/models/cars/car_shadow.m3g"
    static constexpr int kCornerCount = 8;
    static constexpr int kVertexCount = 5;
    static constexpr int kPositionFloats = 3 * kVertexCount;
    // The shadow is drawn this much larger than the car's box.
    static constexpr float kBoxScale = 1.125f;
    // Above the track surface, metres, so that the fan does not fight the
    // road for depth.
    static constexpr float kTrackClearance = 0.03f;
    // The height of every vertex where there is no track (menus, showroom).
    static constexpr float kNoTrackHeight = 0.01f;
    // The previous in-air angle when there is none (the largest finite float).
    static const float kNoAngle;

    ShadowComponent();
    ~ShadowComponent() override;

    // "ShadowComponent", derived from the update component's type.
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // "Min" and "Max" (objects of "X", "Y", "Z", the car's box in the parent
    // actor's space), then "LayerName".
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // The eight box corners in the order (min.x, min.y, min.z), (min.x,
    // max.y, min.z), (max.x, min.y, min.z), (max.x, max.y, min.z), (max.x,
    // max.y, max.z), (max.x, min.y, max.z), (min.x, max.y, max.z), (min.x,
    // min.y, max.z). A corner with a NaN or an infinity is refused with a log
    // line and the old box stays.
    void SetBounds(const Vectormath::Aos::Vector3& min, const Vectormath::Aos::Vector3& max);

    // Gives the actor a transform when it has none, then loads the shadow
    // onto it (once: the deserializer calls this a second time).
    void AddRequiredComponents(qx::componentsold::Actor* actor) override;
    // Loads the model and gives the actor a mesh component drawing a copy
    // of its first mesh, set up to lie on the road. False, with a log line,
    // when the file is missing or holds no mesh: the car has no shadow.
    bool LoadShadow(qx::componentsold::Actor* actor);
    // Binds the car (the first raycast car under the root actor) and the
    // parent's transform, and gives the mesh its five-vertex fan in world
    // coordinates.
    void OnActorAddedToScene(qx::componentsold::Scene* scene) override;
    // Takes the current race scene's track (none without a race scene).
    void OnActivated() override;
    // Recomputes and uploads the five positions; nothing without the parent's
    // transform or without a mesh.
    void Update(const qx::Timestep& step) override;

    // Fill the footprint corners P0 to P3, as offsets from the car's world
    // position.
    void CalculatePositionsOnGround();
    void CalculatePositionsInAir();
    // At angle theta: without write, the narrower side of the rectangle
    // around the points' x and z on the axes (cos, 0, -sin) and (-sin, 0,
    // -cos); with write, the rectangle becomes the footprint and 0 is
    // returned.
    float CalculateOBB(float angle, const Vectormath::Aos::Vector3 (&points)[kCornerCount], bool write);
    // The five world-space vertices (centre, then P0 to P3), x, height, z
    // each, dropped onto the track.
    void WritePositions(float (&buffer)[kPositionFloats]) const;

    const midp::ReferenceCountedPointer<m3g::Mesh>& GetShadowMesh() const { return m_ShadowMesh; }
    const qx::componentsold::component_ptr<RaycastCarComponent>& GetCar() const { return m_Car; }
    const TrackPtr& GetTrack() const { return m_Track; }
    float GetPreviousInAirAngle() const { return m_PreviousInAirAngle; }
    // Forgets the last in-air angle, so the shadow is placed afresh (a car
    // put back on the road somewhere else).
    void ResetPreviousInAirAngle() { m_PreviousInAirAngle = kNoAngle; }
    const Vectormath::Aos::Vector3& GetCorner(int index) const { return m_Corners[index]; }
    const Vectormath::Aos::Vector3& GetFootprintCorner(int index) const { return m_Footprint[index]; }

    // The tuning table read at every use; not owned. Null (the default)
    // reads the game's one table.
    void SetTweaks(const debug::Tweaks* tweaks) { m_Tweaks = tweaks; }
    // Where every shadow takes its track when activated; an empty source
    // goes back to the race scene of the simulation host of the shadow's
    // scene.
    static void SetTrackSource(const TrackSource& source);

private:
    const debug::Tweaks& InternalTweaks() const;
    // The eight corners scaled by the box scale and turned by the car's
    // world matrix, without its translation.
    void InternalRotatedCorners(Vectormath::Aos::Vector3 (&out)[kCornerCount]);
    // The track's height under (x, z) plus the clearance, or the height
    // without a track.
    float InternalGroundHeight(float x, float z) const;
    void InternalDrawLines() const;

    TrackPtr m_Track;
    midp::ReferenceCountedPointer<m3g::Mesh> m_ShadowMesh;
    qx::componentsold::component_ptr<qx::componentsold::m3g::MeshComponent> m_MeshComponent;
    qx::componentsold::component_ptr<RaycastCarComponent> m_Car;
    float m_PreviousInAirAngle;
    Vectormath::Aos::Vector3 m_Corners[kCornerCount];
    qx::componentsold::component_ptr<qx::componentsold::transforms::TransformComponent> m_CarTransform;
    Vectormath::Aos::Vector3 m_Footprint[4];
    // The fan's position array, rewritten in place every frame.
    midp::ReferenceCountedPointer<m3g::VertexArray> m_Positions;
    const debug::Tweaks* m_Tweaks;
    // Whether the model was tried, so that the second AddRequiredComponents
    // of a prefab load neither loads it again nor logs twice.
    bool m_ShadowLoaded;
};

}  // namespace car
}  // namespace zarn
