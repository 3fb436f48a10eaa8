/*
 * Gives the widgets their common helpers: reading pointer events into a plain struct, the
 * rectangle to hit-test against, sounds that are started and forgotten, and the keyframes of the
 * press animation. The free functions keep no state between calls; WidgetMissingPieces does,
 * holding the names already reported.
 */
#include "zarn/ui/WidgetSupport.h"

#include <algorithm>

#include <boost/shared_ptr.hpp>

#include "general/animation/KeyframeTrack.h"
#include "qx/Orientation.h"
#include "qx/Platform.h"
#include "qx/PointerEvent.h"
#include "vectormath/Vector3.h"
#include "zarn/sound/Sound.h"
#include "zarn/sound/SoundLoader.h"
#include "zarn/sound/SoundManager.h"

namespace zarn {
namespace ui {

namespace {

constexpr float kWidgetFallbackWidth = 1024.0f;
constexpr float kWidgetFallbackHeight = 768.0f;

template <class PointerEventType>
bool ReadWidgetPointer(const qx::Event& event, WidgetPointer& out)
{
    // The id picks which type to try, but the cast decides: an event that carries a pointer id
    // without being of that type gives false and leaves the output untouched.
    const PointerEventType* pointer = dynamic_cast<const PointerEventType*>(&event);
    if (!pointer)
        return false;
    out.id = pointer->GetEventId();
    out.x = pointer->GetX();
    out.y = pointer->GetY();
    out.pointer = pointer->GetPointer();
    return true;
}

}  // namespace

bool GetWidgetPointer(const qx::Event& event, WidgetPointer& out)
{
    switch (event.GetEventId()) {
    case qx::kPointerPressEventId:
        return ReadWidgetPointer<qx::PointerPressEvent>(event, out);
    case qx::kPointerMoveEventId:
        return ReadWidgetPointer<qx::PointerMoveEvent>(event, out);
    case qx::kPointerReleaseEventId:
        return ReadWidgetPointer<qx::PointerReleaseEvent>(event, out);
    case qx::kPointerCancelEventId:
        return ReadWidgetPointer<qx::PointerCancelEvent>(event, out);
    default:
        return false;
    }
}

qx::BaseRectangle<float> GetWidgetScreenRect()
{
    // The platform's view stack holds the game's view, whose orientation
    // the layers are turned to.
    const boost::shared_ptr<qx::Orientation> orientation = qx::Platform::GetPlatform().GetOrientation();
    // A view with a zero or negative side is treated like no view, so callers do not get an empty
    // rectangle to hit-test against.
    if (!orientation || orientation->GetWidth() <= 0 || orientation->GetHeight() <= 0)
        return qx::BaseRectangle<float>(0.0f, 0.0f, kWidgetFallbackWidth, kWidgetFallbackHeight);
    return qx::BaseRectangle<float>(0.0f, 0.0f, static_cast<float>(orientation->GetWidth()),
                                    static_cast<float>(orientation->GetHeight()));
}

bool WidgetMissingPieces::IsNew(const wchar_t* name)
{
    // The pointer is stored and the text is not looked at, so equal strings at two addresses both
    // count as new.
    if (std::find(m_Names.begin(), m_Names.end(), name) != m_Names.end())
        return false;
    m_Names.push_back(name);
    return true;
}

void PlayWidgetSound(const qx::String& name)
{
    // Without a manager nobody would free a fire-and-forget sound.
    if (name.empty() || !sound::SoundManager::GetSoundManager())
        return;
    new sound::Sound(name, Vectormath::Aos::Vector3(0.0f, 0.0f, 0.0f), true);
}

void PlayWidgetToggleSound()
{
    PlayWidgetSound(sound::SoundLoader::GetUISoundToggle());
}

void BuildWidgetPressTracks(KeyframeTrack& swell, KeyframeTrack& blink, KeyframeTrack& flash,
                            KeyframeTrack& ringGrowth)
{
    // Assigning a new track drops the keys of an earlier call, which would otherwise pile up.
    // Between keys the value is interpolated: at 40 ms the swell is halfway from 1.0 to 1.1, at
    // 1.05.
    swell = KeyframeTrack(1.0f);
    swell.AddKeyframe(0, 1.0f, kLinear);
    swell.AddKeyframe(80, 1.1f, kLinear);
    swell.AddKeyframe(400, 1.1f, kLinear);
    swell.AddKeyframe(kWidgetPressMilliseconds, 1.0f, kLinear);
    blink = KeyframeTrack(1.0f);
    blink.AddKeyframe(0, 1.0f, kLinear);
    blink.AddKeyframe(50, 0.0f, kLinear);
    blink.AddKeyframe(100, 1.0f, kLinear);
    blink.AddKeyframe(150, 0.0f, kLinear);
    blink.AddKeyframe(200, 1.0f, kLinear);
    // Uses the key times of the swell (0, 80, 400 and the full length); a change to one track has
    // to be made in the other to keep them together.
    flash = KeyframeTrack(0.0f);
    flash.AddKeyframe(0, 0.0f, kLinear);
    flash.AddKeyframe(80, 1.0f, kLinear);
    flash.AddKeyframe(400, 1.0f, kLinear);
    flash.AddKeyframe(kWidgetPressMilliseconds, 0.0f, kLinear);
    ringGrowth = KeyframeTrack(1.0f);
    ringGrowth.AddKeyframe(0, 1.0f, kLinear);
    ringGrowth.AddKeyframe(kWidgetPressMilliseconds, 2.0f, kQuadraticOut);
    for (KeyframeTrack* track : {&swell, &blink, &flash, &ringGrowth})
        track->Reset();
}

}  // namespace ui
}  // namespace zarn
