#pragma once
// The race layer as the race rules reach it: the race's events (the driver
// actions, the race component and the layers hear them), the full-screen
// flashes, the HUD, the simulation speed, the race clock and the driving
// input's listeners. Declared with the rules and implemented by the
// presentation's race layer (layers::RaceLayer), so that the modes and
// states play a flash or post to the HUD without knowing the layer.
//
// Game thread only.

#include <cstdint>

#include <boost/shared_ptr.hpp>

namespace qx {
class Event;
class IEventListener;
class Layer;
}  // namespace qx

namespace zarn {
namespace layers {
class IDriverActions;
class IRaceComponent;
class ZARNScene;
}  // namespace layers

namespace event {

class IRaceHUD;

class IRaceView {
public:
    virtual ~IRaceView() = default;

    // The driver actions see the event first; true when the race component
    // consumed it.
    virtual bool OnEvent(const qx::Event& event) = 0;
    // Seconds; colour channels and alpha 0 to 255.
    virtual void PlayWhiteFlash(float duration) = 0;
    virtual void PlayColouredFlash(float duration, float red, float green, float blue, float alpha) = 0;
    // Scales the race's frame step and the physics sub-steps.
    virtual void SetSimulationSpeed(float speed) = 0;
    // Milliseconds the race has run.
    virtual int32_t GetRaceTime() const = 0;
    // Sets that clock (two devices agree on it when their clocks are
    // synchronised); the fixed steps go on counting from it.
    virtual void SetRaceTime(int32_t milliseconds) = 0;

    // The mode's HUD as a layer (shown or hidden) and as the rules post to
    // it; null for a race without one.
    virtual const boost::shared_ptr<qx::Layer>& GetHUD() const = 0;
    virtual IRaceHUD* GetRaceHUD() const = 0;
    // The driving input layer's listeners; nothing without an input layer.
    virtual void AddInputEventListener(qx::IEventListener* listener) = 0;

    virtual const boost::shared_ptr<layers::ZARNScene>& GetRaceScene() const = 0;
    virtual const boost::shared_ptr<layers::IRaceComponent>& GetRaceComponent() const = 0;
    virtual const boost::shared_ptr<layers::IDriverActions>& GetDriverActions() const = 0;
};

}  // namespace event
}  // namespace zarn
