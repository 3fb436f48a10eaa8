#include "zarn/layers/DrivingPointerInputLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <boost/make_shared.hpp>

#include "qx/EngineEvents.h"
#include "qx/IEventListener.h"
#include "qx/LayerStack.h"
#include "qx/log/Guard.h"
#include "zarn/car/control/DrivingInputEvent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/layers/InputListenerList.h"
#include "zarn/layers/InputLog.h"
#include "zarn/layers/SwipeInputLayer.h"

namespace zarn {
namespace layers {

namespace {

// Registers one swipe kind from tuning values in screen points. The table's
// values are floats an edit can make anything; a distance that is not a
// finite, non-negative number of points leaves the kind switched off.
void InternalRegisterSwipe(SwipeInputLayer& swipes, SwipeInputLayer::SwipeType type, int registerType,
                           float minimumDistance, float tolerance)
{
    // Just below 2^31, where the conversion to int is still defined.
    constexpr float kMostPoints = 2147483520.0f;
    QX_FAIL_NOT_FINITE(g_InputWarn, minimumDistance, tolerance);
    QX_FAIL_COND(minimumDistance < 0.0f || tolerance < 0.0f || minimumDistance > kMostPoints ||
                     tolerance > kMostPoints,
                 g_InputWarn, "swipe kind " << static_cast<int>(type));
    swipes.SetRegisterSwipe(type, registerType, static_cast<int>(minimumDistance), static_cast<int>(tolerance));
}

}  // namespace

DrivingPointerInputLayer::DrivingPointerInputLayer(const debug::Tweaks* tweaks)
    : qx::ui::UILayer("UILayer"),
      m_Tweaks(tweaks ? tweaks : debug::Tweaks::GetInstance()),
      m_SwipeLayer(boost::make_shared<SwipeInputLayer>()),
      m_InvalidPointerId(-1)
{
}

DrivingPointerInputLayer::~DrivingPointerInputLayer() {}

void DrivingPointerInputLayer::AddEventListener(qx::IEventListener* listener)
{
    QX_FAIL_COND(listener == nullptr, g_InputWarn);
    m_Listeners.push_back(listener);
    if (m_SwipeLayer)
        m_SwipeLayer->AddEventListener(listener);
}

void DrivingPointerInputLayer::RemoveEventListener(qx::IEventListener* listener)
{
    RemoveInputEventListener(m_Listeners, listener, m_Posting);
    if (listener && m_SwipeLayer)
        m_SwipeLayer->RemoveEventListener(listener);
}

void DrivingPointerInputLayer::PostEvent(const qx::Event& event)
{
    // By index, so a listener that registers another while it hears the
    // event leaves the walk valid; nothing is allocated per post (steering
    // posts every frame).
    if (m_Muted)
        return;
    ++m_Posting;
    for (size_t i = 0; i < m_Listeners.size(); ++i) {
        if (m_Listeners[i])
            m_Listeners[i]->OnEvent(event);
    }
    if (--m_Posting == 0)
        m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), nullptr), m_Listeners.end());
}

void DrivingPointerInputLayer::ToggleNitro()
{
    PostEvent(car::ToggleNitroEvent());
}

void DrivingPointerInputLayer::StartPowerUp(powerups::PowerUpID powerUp)
{
    switch (powerUp) {
    case powerups::Overdrive:
        return PostEvent(car::StartOverdriveEvent());
    case powerups::OilSlick:
        return PostEvent(car::StartOilSlickEvent());
    case powerups::Jammer:
        return PostEvent(car::StartJammerEvent());
    case powerups::Roadblock:
        return PostEvent(car::StartRoadblockEvent());
    case powerups::SpikeStrip:
        return PostEvent(car::StartSpikeStripEvent());
    case powerups::EMP:
        return PostEvent(car::StartEMPEvent());
    default:
        return;
    }
}

void DrivingPointerInputLayer::SetInvalidPointerId(int pointer)
{
    m_InvalidPointerId = pointer;
    OnInvalidPointer(pointer);
}

void DrivingPointerInputLayer::ClearInvalidPointerId(int pointer)
{
    if (m_InvalidPointerId == pointer)
        m_InvalidPointerId = -1;
}

void DrivingPointerInputLayer::Reset()
{
    m_InvalidPointerId = -1;
    OnReset();
    if (m_SwipeLayer)
        m_SwipeLayer->Reset();
}

bool DrivingPointerInputLayer::OnEvent(const qx::Event& event)
{
    if (event.GetEventId() == qx::kLayerInsertEventId && dynamic_cast<const qx::LayerInsertEvent*>(&event))
        OnLayerInserted();
    else if (event.GetEventId() == qx::kLayerRemoveEventId && dynamic_cast<const qx::LayerRemoveEvent*>(&event))
        OnLayerRemoved();
    return qx::ui::UILayer::OnEvent(event);
}

void DrivingPointerInputLayer::OnLayerInserted()
{
    qx::LayerStack* stack = GetLayerStack();
    // A layer is inserted once: after its removal the swipe layer is gone.
    QX_FAIL_COND(!m_SwipeLayer, g_InputWarn, "inserted again after its removal");
    QX_FAIL_COND(stack == nullptr, g_InputWarn);
    const debug::Tweaks& tweaks = GetTweaks();
    m_SwipeLayer->SetGameTimeout(tweaks.m_SwipeGameTimeout);
    const int onlyRecognise = SwipeInputLayer::SwipeTypeParameters::Recognise;
    const int postStarted = SwipeInputLayer::SwipeTypeParameters::PostStarted;
    const int postBoth = postStarted | SwipeInputLayer::SwipeTypeParameters::PostFinished;
    // Up is the nitro; down holds the handbrake from start to finish; left
    // and right only catch sideways strokes before up and down are tested.
    InternalRegisterSwipe(*m_SwipeLayer, SwipeInputLayer::Up, postStarted, tweaks.m_SwipeNitroMinDist,
                          tweaks.m_SwipeNitroTolerance);
    InternalRegisterSwipe(*m_SwipeLayer, SwipeInputLayer::Down, postBoth, tweaks.m_SwipeHandbrakeMinDist,
                          tweaks.m_SwipeHandbrakeTolerance);
    InternalRegisterSwipe(*m_SwipeLayer, SwipeInputLayer::Left, onlyRecognise, tweaks.m_SwipeNitroMinDist,
                          tweaks.m_SwipeNitroTolerance);
    InternalRegisterSwipe(*m_SwipeLayer, SwipeInputLayer::Right, onlyRecognise, tweaks.m_SwipeNitroMinDist,
                          tweaks.m_SwipeNitroTolerance);
    stack->InsertBelow(*this, m_SwipeLayer);
}

void DrivingPointerInputLayer::OnLayerRemoved()
{
    qx::LayerStack* stack = GetLayerStack();
    if (stack && m_SwipeLayer)
        stack->Remove(m_SwipeLayer);
    m_SwipeLayer.reset();
}

}  // namespace layers
}  // namespace zarn
