/*
 * Draws one car's marker per OnDraw call and records what it drew. A new Frame is read from the
 * frame source, the gates are checked, and the car's place relative to the camera picks the front
 * or the behind path. Either path may change the colour and fills m_Drawing, which
 * InternalDrawNumber then reads, so a number follows only a marker drawn in the same call. Images
 * are looked up once, in the constructor. A behind marker can stay in one place over several
 * calls; m_BehindHeld and m_Held carry that state between them.
 */
#include "zarn/carmarkers/CarMarker.h"

#include <algorithm>

#include <boost/make_shared.hpp>

#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Texture2D.h"
#include "qx/SpriteGraphics.h"
#include "qx/TexturePack.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/layout/LayoutData.h"
#include "qx/log/Guard.h"
#include "qx/math/math.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/carmarkers/BehindCarMarkerHook.h"
#include "zarn/debug/DebugOptions.h"
#include "zarn/debug/Tweaks.h"

namespace zarn {
namespace carmarkers {

namespace {

namespace cs = qx::componentsold;
using Vectormath::Aos::Vector3;

qx::log::LogBuffer g_Warn("CarMarkers/warn", &qx::log::warn, true, false);

const wchar_t* const kMarkerColour = L"UI_RED";

qx::Color WithAlpha(const qx::Color& colour, int alpha)
{
    // The colour parts are kept and only the alpha is replaced. It is clamped before the cast,
    // which would otherwise wrap: 300 gives 255 here, not 44.
    unsigned char a, r, g, b;
    colour.GetARGB(a, r, g, b);
    return qx::Color(r, g, b, static_cast<uint8_t>(std::min(255, std::max(0, alpha))));
}

float Clamp01(float value)
{
    // NaN comes out as 0, because std::max keeps its first argument when the comparison fails.
    return std::min(1.0f, std::max(0.0f, value));
}

// An image the marker can size itself by: present and of some height.
bool Usable(const boost::shared_ptr<qx::TextureImage>& image)
{
    return image && image->GetSourceWidth() > 0 && image->GetSourceHeight() > 0;
}

// What stands in for a missing or empty image: one untextured white
// point, so that a marker keeps its size rules (and the HUD its bars over
// it) without dividing by an empty height.
boost::shared_ptr<qx::TextureImage> Fallback()
{
    // Built on first use and then shared by every marker that needs it.
    static const boost::shared_ptr<qx::TextureImage> image = boost::make_shared<qx::TextureImage>(
        boost::intrusive_ptr<::m3g::Texture2D>(), 1, 1, qx::BaseRectangle<int>(0, 0, 1, 1),
        qx::BaseRectangle<int>(0, 0, 1, 1), 1);
    return image;
}

// Never returns null, so the constructor's images can be measured and drawn without further
// checks.
boost::shared_ptr<qx::TextureImage> LookUp(const boost::shared_ptr<qx::TexturePack>& pack, const qx::String& name)
{
    // Without a pack at all its owner has said so already.
    if (!pack)
        return Fallback();
    const boost::shared_ptr<qx::TextureImage> image = pack->GetImage(name);
    if (Usable(image))
        return image;
    QX_LOG(g_Warn) << "CarMarker: the image \"" << name << "\" is missing or empty; a 1 x 1 white point stands in\n";
    return Fallback();
}

}  // namespace

const wchar_t* const CarMarker::kBehindImage = L"hud/hud_car_marker_behind.tif";
// Indexed by ranking index, so index 0 is the image for "1".
const wchar_t* const CarMarker::kNumberImages[4] = {
    L"hud/hud_car_marker_number1.tif", L"hud/hud_car_marker_number2.tif", L"hud/hud_car_marker_number3.tif",
    L"hud/hud_car_marker_number4.tif"};

CarMarker::CarMarker(const FrameSource& race, const qx::String& frontImage, const qx::String& behindImage,
                     const TransformPtr& carTransform, const boost::shared_ptr<qx::TexturePack>& pack)
    : m_Race(race), m_CarTransform(carTransform)
{
    m_FrontImage = LookUp(pack, frontImage);
    // Equal names share one image, which also keeps a missing one from being logged twice.
    m_BehindImage = behindImage == frontImage ? m_FrontImage : LookUp(pack, behindImage);
    for (int i = 0; i < kNumberCount; ++i)
        m_NumberImages[i] = LookUp(pack, kNumberImages[i]);
    // The health component is looked up once. A car without an actor or without that component
    // leaves m_CarHealth null, and OnDraw then skips the health gate.
    if (cs::Actor* actor = m_CarTransform ? m_CarTransform->GetActorPointer() : nullptr)
        m_CarHealth = cs::component_ptr_cast<car::HealthComponent>(actor->GetComponent(car::HealthComponent::Type()));
}

CarMarker::~CarMarker() {}

void CarMarker::OnUpdate(const qx::Timestep&) {}

// Asks less of the frame than OnDraw does: neither the in-race state nor a camera is required,
// only that the source fills it.
float CarMarker::GetHorizonTiltRadians() const
{
    Frame frame;
    // The source is tested before the call because calling an empty boost::function throws.
    if (!m_Race || !m_Race(frame))
        return 0.0f;
    return frame.horizonTiltOption ? frame.cameraTiltRadians : 0.0f;
}

void CarMarker::OnDraw(qx::SpriteGraphics& graphics)
{
    // Gates: nothing drawn and nothing changed when one fails.
    if (!debug::DebugOptions::GetInstance()->ShowCarMarkers)
        return;
    cs::Actor* actor = m_CarTransform ? m_CarTransform->GetActorPointer() : nullptr;
    // A disabled parent hides the marker too, even while the car's own actor is enabled.
    if (!actor || !actor->IsEnabled() || (actor->GetParent() && !actor->GetParent()->IsEnabled()))
        return;
    // Written as a negated comparison so that a NaN health also counts as no health.
    if (m_CarHealth && !(m_CarHealth->GetHealth() > 0.0f))
        return;
    Frame frame;
    if (!m_Race || !m_Race(frame) || !frame.inRace || !frame.hasCamera || frame.width <= 0 || frame.height <= 0)
        return;

    // Cleared here because the drawing paths only ever set these flags to true.
    m_FrontDrawn = false;
    m_Drawing = Drawing();
    const float tilt = frame.horizonTiltOption ? frame.cameraTiltRadians : 0.0f;
    const qx::layout::LayoutData* layout = qx::layout::LayoutData::GetInstance();
    qx::Color colour = layout ? layout->GetColorByID(kMarkerColour) : qx::Color::WHITE;

    graphics.Push();
    graphics.SetBlending(::m3g::CompositingMode::ALPHA);
    // The world-space offset gives the distance; turning it into the camera's frame gives the
    // side. Distances are compared squared, which needs no square root.
    const Vector3 car = m_CarTransform->GetWorldPosition();
    const Vector3 delta = car - frame.cameraPosition;
    const Vector3 local = frame.ToCamera(delta);
    const float distanceSquared = Vectormath::Aos::lengthSqr(delta);
    const float behind = debug::Tweaks::GetInstance()->m_HUDCarMarkerVisibleDistanceBehind;
    m_BehindOpacity = 1.0f;

    bool drawn = false;
    // A held marker goes first, whatever the car's position, since only InternalDrawBehind can end
    // the hold. Otherwise a negative z is in front of the camera, and a z of exactly 0 counts as
    // behind.
    if (m_BehindHeld)
        drawn = InternalDrawBehind(graphics, frame, local, distanceSquared, colour);
    else if (local.getZ() < 0.0f)
        drawn = InternalDrawFront(graphics, frame, car, distanceSquared, tilt, colour);
    else if (distanceSquared <= behind * behind)
        drawn = InternalDrawBehind(graphics, frame, local, distanceSquared, colour);
    // Popped before the number is drawn, so that the marker's turn is not applied to the number a
    // second time.
    graphics.Pop();
    if (drawn)
        InternalDrawNumber(graphics, colour, m_FrontDrawn ? tilt : 0.0f);
}

// Projects two world points, one above the other over the car, and takes the marker's size on
// screen from the gap between them. The base, top and centre points are stored before the
// on-screen test, so they change even when that test rejects the drawing.
bool CarMarker::InternalDrawFront(qx::SpriteGraphics& graphics, const Frame& frame, const Vector3& car,
                                  float distanceSquared, float tilt, qx::Color& colour)
{
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    const float front = tweaks.m_HUDCarMarkerVisibleDistanceFront;
    const float frontSquared = front * front;
    if (distanceSquared > frontSquared)
        return false;
    const Vector3 base = car + Vector3(0.0f, tweaks.m_HUDCarMarkerHeightOffset, 0.0f);
    const Vector3 top = base + Vector3(0.0f, tweaks.m_HUDCarMarkerHeightDimension, 0.0f);
    const Vector3 s1 = qx::math::worldToScreen(base, frame.width, frame.height, frame.viewProjection);
    const Vector3 s2 = qx::math::worldToScreen(top, frame.width, frame.height, frame.viewProjection);
    m_BaseX = s1.getX();
    m_BaseY = s1.getY();
    m_TopX = s2.getX();
    m_TopY = s2.getY();
    m_CentreX = (m_BaseX + m_TopX) * 0.5f;
    m_CentreY = (m_BaseY + m_TopY) * 0.5f;
    // Only the base point is tested (a non-finite one fails every test).
    if (!(m_BaseX >= 0.0f && m_BaseX < static_cast<float>(frame.width) && m_BaseY >= 0.0f &&
          m_BaseY < static_cast<float>(frame.height)))
        return false;
    if (!m_FrontImage)
        return false;

    // A ratio of squared distances: at half the visible distance it is 0.25, not 0.5.
    const float fade = Clamp01(frontSquared > 0.0f ? distanceSquared / frontSquared : 1.0f);
    const float fadeOut = tweaks.m_HUDCarMarkerDistanceFactorFadeOut;
    // Alpha falls to 0 over the next 0.2 of the ratio. With fadeOut at 0.8 and fade at 0.9, (0.8 +
    // 0.2 - 0.9) * 5 is 0.5, an alpha of 127.
    if (fade > fadeOut)
        colour = WithAlpha(colour, static_cast<int>(Clamp01((fadeOut + 0.2f - fade) * 5.0f) * 255.0f));

    const float width = static_cast<float>(m_FrontImage->GetSourceWidth());
    const float height = static_cast<float>(m_FrontImage->GetSourceHeight());
    // Screen y grows downward, so the base has the larger y. A base at 400 and a top at 340 with
    // an image 120 high give 0.5, which is then held between the two tweaks.
    float scale = (m_BaseY - m_TopY) / height;
    if (scale < tweaks.m_HUDCarMarkerMinScale)
        scale = tweaks.m_HUDCarMarkerMinScale;
    else
        scale = std::min(scale, tweaks.m_HUDCarMarkerMaxScale);
    m_FrontDrawn = true;
    m_Scale = scale;

    // The image stands on the base point, centred across it: 80 wide at scale 0.5 reaches 20
    // pixels to each side.
    const float half = width * 0.5f * scale;
    Rect rect;
    rect.left = m_BaseX - half;
    rect.right = m_BaseX + half;
    rect.bottom = m_BaseY;
    rect.top = m_BaseY - scale * height;

    graphics.SetColor(colour);
    // Must come before DrawImage to affect it. Turning about the base point keeps the marker's
    // foot where the car was projected.
    graphics.RotateAlongPoint(-tilt, m_BaseX, m_BaseY, 0.0f);
    graphics.DrawImage(m_FrontImage, rect.left, rect.top, rect.right, rect.bottom);
    m_Drawing.marker = true;
    // The rectangle is recorded as it was before the turn; the angle is kept beside it.
    m_Drawing.rect = rect;
    m_Drawing.colour = colour;
    m_Drawing.angle = -tilt;

    m_TopX = s2.getX();
    // The scale limits can make the drawn marker taller or shorter than the projected gap, so top
    // and centre are moved to the drawn rectangle, still without the tilt.
    m_TopY = rect.top;
    m_CentreX = (m_TopX + m_BaseX) * 0.5f;
    m_CentreY = (rect.top + m_BaseY) * 0.5f;
    return true;
}

// Puts the indicator on the bottom edge, shifted by the car's sideways offset. While a hold lasts,
// the stored rectangle replaces the computed one.
bool CarMarker::InternalDrawBehind(qx::SpriteGraphics& graphics, const Frame& frame, const Vector3& local,
                                   float distanceSquared, qx::Color& colour)
{
    // These values stand when there is no hook: no turn and no hold, so a running hold ends with
    // this drawing.
    float angle = 0.0f;
    bool hold = false;
    if (frame.hook)
        frame.hook->OnBehindCarMarkerDrawn(local, colour, angle, m_BehindOpacity, hold);
    if (!m_BehindImage)
        return false;

    const float layerWidth = static_cast<float>(frame.width);
    const float layerHeight = static_cast<float>(frame.height);
    const float width = static_cast<float>(m_BehindImage->GetSourceWidth());
    const float height = static_cast<float>(m_BehindImage->GetSourceHeight());
    // Ten pixels for each unit sideways: on a layer 960 wide, an x of 3 puts the centre at 510.
    const float centre = local.getX() * 10.0f + layerWidth * 0.5f;
    Rect rect;
    rect.left = centre - width * 0.5f;
    // Left and right are clamped apart but keep the image's width. With a width of 64 on that
    // layer, a centre of 10 gives 0 to 64, and a centre of 950 gives 895 to 959.
    rect.left = rect.left < 0.0f ? 0.0f : std::min(rect.left, layerWidth - width - 1.0f);
    rect.right = centre + width * 0.5f;
    rect.right = width > rect.right ? width : std::min(rect.right, layerWidth - 1.0f);

    // Opacity comes from m_BehindOpacity here, not from distance. When the hold ends, this last
    // drawing still uses the held place.
    if (m_BehindHeld) {
        colour = WithAlpha(colour, static_cast<int>(m_BehindOpacity * 255.0f));
        rect = m_Held;
        if (!hold)
            m_BehindHeld = false;
    } else {
        rect.top = layerHeight - height - 1.0f;
        rect.bottom = layerHeight - 1.0f;
        if (hold) {
            // The first drawing of a hold keeps its rectangle for the later ones and skips the
            // distance fade.
            m_Held = rect;
            m_BehindHeld = true;
        } else {
            const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
            const float behind = tweaks.m_HUDCarMarkerVisibleDistanceBehind;
            const float fadeOut = tweaks.m_HUDCarMarkerDistanceFactorFadeOut;
            const float fade = behind > 0.0f ? distanceSquared / (behind * behind) : 1.0f;
            // Runs from full alpha at fadeOut to 0 at the visible distance: fadeOut 0.6 and fade
            // 0.8 give 0.2 / 0.4, an alpha of 127. The fadeOut test also prevents a division by
            // zero.
            if (fade > fadeOut && fadeOut < 1.0f)
                colour = WithAlpha(colour, static_cast<int>((1.0f - fade) / (1.0f - fadeOut) * 255.0f));
        }
    }

    graphics.SetColor(colour);
    graphics.RotateAlongPoint(angle, (rect.left + rect.right) * 0.5f, (rect.top + rect.bottom) * 0.5f, 0.0f);
    graphics.DrawImage(m_BehindImage, rect.left, rect.top, rect.right, rect.bottom);
    m_Drawing.marker = true;
    m_Drawing.behind = true;
    m_Drawing.rect = rect;
    m_Drawing.colour = colour;
    m_Drawing.angle = angle;
    return true;
}

void CarMarker::InternalDrawNumber(qx::SpriteGraphics& graphics, const qx::Color& colour, float tilt)
{
    // An index outside 0 to 3 is the normal way to show no number, not an error.
    if (m_RankingIndex < 0 || m_RankingIndex >= kNumberCount || !m_NumberImages[m_RankingIndex])
        return;
    const Rect& marker = m_Drawing.rect;
    Rect rect;
    rect.left = marker.left;
    rect.right = marker.right;
    // The number takes the marker's width and height and sits above it. A marker from 340 to 400
    // with scale 0.5 and offset 8 puts the number from 276 to 336.
    rect.bottom = marker.top - m_Scale * debug::Tweaks::GetInstance()->m_HUDCarMarkerRankingOffset;
    rect.top = rect.bottom - (marker.bottom - marker.top);

    graphics.Push();
    graphics.SetColor(colour);
    // Turned about the marker's base point, not its own, so that it stays in line above a tilted
    // marker.
    if (m_FrontDrawn)
        graphics.RotateAlongPoint(-tilt, m_BaseX, m_BaseY, 0.0f);
    graphics.DrawImage(m_NumberImages[m_RankingIndex], rect.left, rect.top, rect.right, rect.bottom);
    graphics.Pop();
    m_Drawing.number = m_RankingIndex;
    m_Drawing.numberRect = rect;
}

}  // namespace carmarkers
}  // namespace zarn
