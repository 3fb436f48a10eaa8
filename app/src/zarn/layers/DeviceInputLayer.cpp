#include "zarn/layers/DeviceInputLayer.h"

#include <boost/make_shared.hpp>

#include "general/ui/SloppyButton.h"
#include "qx/BaseRectangle.h"
#include "qx/ui/Widget.h"
#include "zarn/car/control/DrivingInputEvent.h"
#include "zarn/car/control/GameAccelerometer.h"
#include "zarn/debug/Tweaks.h"

namespace zarn {
namespace layers {

DeviceInputLayer::DeviceInputLayer(const debug::Tweaks* tweaks)
    : DrivingPointerInputLayer(tweaks),
      m_AccelerateRegion(boost::make_shared<general::ui::SloppyButton>(L"Accelerate")),
      m_BrakeRegion(boost::make_shared<general::ui::SloppyButton>(L"Brake")),
      m_HandBrakeRegion(boost::make_shared<general::ui::SloppyButton>(L"HandBrake"))
{
    const boost::shared_ptr<qx::ui::Widget> root = GetRootWidget();
    root->AppendChild(m_AccelerateRegion);
    root->AppendChild(m_BrakeRegion);
    root->AppendChild(m_HandBrakeRegion);
    // The regions live no longer than the layer, which owns them.
    m_AccelerateRegion->onPress = [this] { StartAccelerating(); };
    m_AccelerateRegion->onRelease = [this] { StopAccelerating(); };
    m_BrakeRegion->onPress = [this] { StartBraking(); };
    m_BrakeRegion->onRelease = [this] { StopBraking(); };
    m_HandBrakeRegion->onPress = [this] { StartHandBraking(); };
    m_HandBrakeRegion->onRelease = [this] { StopHandBraking(); };
}

DeviceInputLayer::~DeviceInputLayer()
{
    // The tree may outlive the layer in someone else's hands: its callbacks
    // must not reach a layer that is gone.
    for (general::ui::SloppyButton* region : {m_AccelerateRegion.get(), m_BrakeRegion.get(), m_HandBrakeRegion.get()}) {
        region->onPress.clear();
        region->onRelease.clear();
    }
}

bool DeviceInputLayer::OnUpdate(const qx::Timestep&)
{
    car::GameAccelerometer* accelerometer = car::GameAccelerometer::GetGameAccelerometer();
    // None only once the engine has shut down; there is no angle to post.
    if (!accelerometer)
        return false;
    accelerometer->Update();
    PostEvent(car::SteeringEvent(accelerometer->GetDrivingAngleDegrees()));
    return false;
}

void DeviceInputLayer::SetOrientation(const boost::shared_ptr<qx::Orientation>& orientation)
{
    qx::ui::UILayer::SetOrientation(orientation);
    const int width = GetWidth();
    const int height = GetHeight();
    const int left = width / 2;
    const int top = height / 3;
    m_HandBrakeRegion->SetBounds(qx::BaseRectangle<int>(0, 0, left, top));
    m_BrakeRegion->SetBounds(qx::BaseRectangle<int>(0, top, left, height - top));
    m_AccelerateRegion->SetBounds(qx::BaseRectangle<int>(left, top, left, height - top));
}

void DeviceInputLayer::OnDraw(qx::SpriteGraphics&) {}

bool DeviceInputLayer::InternalHandBrakeBySwipe() const
{
    return GetTweaks().m_ControlsSwipeTriggersHandbrake;
}

bool DeviceInputLayer::InternalHeldByValidPointer(const general::ui::SloppyButton& region) const
{
    return region.trackedPointer != -1 && region.trackedPointer != GetInvalidPointerId();
}

void DeviceInputLayer::StartAccelerating()
{
    if (m_AccelerateRegion->trackedPointer != GetInvalidPointerId())
        PostEvent(car::StartAcceleratingEvent());
}

void DeviceInputLayer::StopAccelerating()
{
    PostEvent(car::StopAcceleratingEvent());
}

void DeviceInputLayer::StartBraking()
{
    if (m_BrakeRegion->trackedPointer != GetInvalidPointerId())
        PostEvent(car::StartBrakingEvent());
}

void DeviceInputLayer::StopBraking()
{
    PostEvent(car::StopBrakingEvent());
}

void DeviceInputLayer::StartHandBraking()
{
    if (m_HandBrakeRegion->trackedPointer != GetInvalidPointerId() && !InternalHandBrakeBySwipe())
        PostEvent(car::StartHandBrakingEvent());
}

void DeviceInputLayer::StopHandBraking()
{
    if (!InternalHandBrakeBySwipe())
        PostEvent(car::StopHandBrakingEvent());
}

void DeviceInputLayer::ManualControlSet()
{
    const general::ui::SloppyButton& region = *m_AccelerateRegion;
    if (region.trackedPointer != -1 && region.trackedPointer == GetInvalidPointerId())
        return;
    // A finger dragged off the region has already stopped the car and will
    // post nothing when it lifts there: starting now would leave the
    // throttle held after the finger is gone.
    if (InternalHeldByValidPointer(region) && region.state == general::ui::SloppyButton::Pressed)
        PostEvent(car::StartAcceleratingEvent());
    else
        PostEvent(car::StopAcceleratingEvent());
}

void DeviceInputLayer::InternalIdle(general::ui::SloppyButton& region)
{
    if (region.trackedPointer == -1)
        return;
    // Posts the region's stop event when it was pressed.
    region.SetState(general::ui::SloppyButton::Idle);
    region.trackedPointer = -1;
}

void DeviceInputLayer::OnReset()
{
    InternalIdle(*m_AccelerateRegion);
    InternalIdle(*m_BrakeRegion);
    // The swipe layer's own reset ends a swiped handbrake.
    if (!InternalHandBrakeBySwipe())
        InternalIdle(*m_HandBrakeRegion);
}

void DeviceInputLayer::OnInvalidPointer(int pointer)
{
    // -1 is no touch: a region nobody holds is not held by it.
    if (pointer == -1)
        return;
    if (m_AccelerateRegion->trackedPointer == pointer)
        PostEvent(car::StopAcceleratingEvent());
    if (m_BrakeRegion->trackedPointer == pointer)
        PostEvent(car::StopBrakingEvent());
    if (m_HandBrakeRegion->trackedPointer == pointer && !InternalHandBrakeBySwipe())
        PostEvent(car::StopHandBrakingEvent());
}

}  // namespace layers
}  // namespace zarn
