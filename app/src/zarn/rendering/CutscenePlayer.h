#pragma once
// Plays a camera cutscene authored as an animated 3D file: clips of a node
// tree move a look-from node and a look-at node (the camera) and any number
// of locator nodes (where cars should be). Each update advances the clip,
// gives the two camera nodes to the player's own animated camera controller,
// stands the registered cars on their locators (on the road, with matching
// velocity) and answers the cues the clip table carries:
//   "fov:A[:B]" window  the field of view goes from A to B degrees across it
//   "snap" window       the scene holds its start frame for the first half
//                       and its end frame for the second
//   "flash:N" trigger   a white flash of N milliseconds over the race
// A clip that does not loop releases the cars when it ends, launching them
// forwards when a speed was set.
//
// Owned through boost::shared_ptr. Made on a loader task before first use,
// then used on the game thread only (the menu layer's update or the race
// state's frame update).

#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "general/animation/AnimPlayer3D.h"
#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Node.h"
#include "microedition/m3g/Transformable.h"
#include "qx/QXString.h"
#include "qx/Timestep.h"
#include "vectormath/Vectormath.h"

class AnimData3D;

namespace zarn {
namespace cameras {
class Anim3dCameraController;
}

namespace rendering {

class CutsceneCar;
class CutsceneRace;
class CutsceneTrack;

class CutscenePlayer : public AnimPlayer3D::WindowListener, public AnimPlayer3D::TriggerListener {
public:
    struct AnimatingCar {
        boost::weak_ptr<CutsceneCar> driver;
        // Null when the cutscene has no locator of the name asked for.
        midp::ReferenceCountedPointer<m3g::Transformable> locator;
    };

    // The model file's first object as the root and the animation file's
    // shared clip table. Null, with a log line, when the model file gives no
    // node.
    static boost::shared_ptr<CutscenePlayer> CreateCutscenePlayer(const qx::String& modelFile,
                                                                  const qx::String& animationFile,
                                                                  const qx::String& lookAtName,
                                                                  const qx::String& lookFromName);

    // A look-from or look-at name the tree lacks is logged; the camera then
    // stays where it is.
    CutscenePlayer(const midp::ReferenceCountedPointer<m3g::Node>& root, const boost::shared_ptr<AnimData3D>& animData,
                   const qx::String& lookAtName, const qx::String& lookFromName);
    virtual ~CutscenePlayer();

    CutscenePlayer(const CutscenePlayer&) = delete;
    CutscenePlayer& operator=(const CutscenePlayer&) = delete;

    // The race the cutscene plays in (not owned); unset for the menus.
    void SetRace(const boost::weak_ptr<CutsceneRace>& race);

    // From the clip's beginning even when it is playing; loops only when the
    // clip table says so.
    void StartCutscene(const qx::String& name);
    // Looping; the clip already playing goes on from where it is.
    void StartLoopingCutscene(const qx::String& name);
    // From the beginning straight to the clip's end, every cue firing on the
    // way; the next Update shows the last frame (and ends a clip that does
    // not loop).
    void SnapCutsceneToEnd(const qx::String& name);
    // A clip the table lacks is refused with a log line: what was playing
    // goes on, and the answer is false.
    bool ActualStartCutscene(const qx::String& name, int flags);

    void Update(const qx::Timestep& step);

    // Where the cutscene stands in the world; on the road when a race's
    // track lies under it.
    void SetOrigin(const Vectormath::Aos::Matrix4& origin);
    void SetOrigin(const Vectormath::Aos::Vector3& position, const Vectormath::Aos::Quat& rotation);
    const Vectormath::Aos::Matrix4& GetOrigin() const { return m_Origin; }

    m3g::Transformable* GetLocatorNode(const qx::String& name) const;

    // The car follows the locator of that name until the cars are released.
    void AddAnimatingCar(const boost::shared_ptr<CutsceneCar>& driver, const qx::String& locatorName);
    // Released cars leave at this speed (metres per second) along their
    // facing.
    void SetAnimatingCarsSpeed(float speed);
    // Seconds left of the clip; 0 when idle.
    float GetAnimationTimeRemaining() const;
    // Users call it when they are done with the cutscene.
    void OnFinished();

    void ClearAnimatingCars();
    void ApplyAnimatingCarsSpeed();
    void UpdateAnimatingCar(const qx::Timestep& step, const AnimatingCar& car);

    // Stands the car on the target: with a track and a valid track position
    // on the road surface at its chassis height, keeping the road's slope
    // and camber and taking the target's heading; otherwise at the target.
    static void MoveCar(const boost::shared_ptr<const CutsceneTrack>& track, CutsceneCar& driver,
                        const Vectormath::Aos::Matrix4& target);
    // As above, then gives the car the velocity of the move over the step.
    // A step of 0 ms leaves the velocity as it was.
    static void MoveCar(const qx::Timestep& step, const boost::shared_ptr<const CutsceneTrack>& track,
                        CutsceneCar& driver, const Vectormath::Aos::Matrix4& target);
    // The number after the last ":" of a cue name (the whole name without
    // one), in degrees.
    static float GetEndFOV(const qx::String& name);

    void OnAnimWindowStart(const qx::String& name, int start, int end, AnimPlayer3D* player) override;
    void OnAnimWindowUpdate(const qx::String& name, int start, int end, AnimPlayer3D* player,
                            float fraction) override;
    void OnAnimWindowEnd(const qx::String& name, int start, int end, AnimPlayer3D* player) override;
    void OnAnimTrigger(const qx::String& name, AnimPlayer3D* player) override;

    const boost::shared_ptr<cameras::Anim3dCameraController>& GetCameraController() const
    {
        return m_CameraController;
    }
    const boost::shared_ptr<AnimPlayer3D>& GetAnimPlayer() const { return m_AnimPlayer; }
    const std::vector<AnimatingCar>& GetAnimatingCars() const { return m_AnimatingCars; }
    bool IsSnapped() const { return m_Snap; }
    int GetSnapTime() const { return m_SnapTime; }

private:
    void InternalStandOnTrack(Vectormath::Aos::Matrix4& origin) const;

    midp::ReferenceCountedPointer<m3g::Node> m_Root;
    midp::ReferenceCountedPointer<m3g::Transformable> m_LookFrom;
    midp::ReferenceCountedPointer<m3g::Transformable> m_LookAt;
    boost::shared_ptr<AnimPlayer3D> m_AnimPlayer;
    Vectormath::Aos::Matrix4 m_Origin;
    bool m_Snap;
    // Milliseconds on the clip timeline.
    int m_SnapTime;
    boost::shared_ptr<cameras::Anim3dCameraController> m_CameraController;
    boost::shared_ptr<const CutsceneTrack> m_Track;
    std::vector<AnimatingCar> m_AnimatingCars;
    bool m_ApplyCarsSpeed;
    // Metres per second.
    float m_CarsSpeed;
    boost::weak_ptr<CutsceneRace> m_Race;
};

}  // namespace rendering
}  // namespace zarn
