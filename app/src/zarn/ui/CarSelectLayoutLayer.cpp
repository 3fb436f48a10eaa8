/*
 * Steps through the cars of one career, shows the name, bars and lock of the current one, and
 * edits its colour as hue, saturation and value. A car change goes out as a posted event, and
 * m_CarLoadState holds back accept, back and leaving until a loaded event answers or the wait
 * times out. PlayerCarChanged compares against m_CurrentCarIndex, so callers move that index only
 * after the call. Back does not leave at once: the handlers set m_LeavePending and
 * UpdateCurrentScreen changes the screen. The sliders are read back after each event, and the
 * edited colour is stored on accept.
 */
#include "zarn/ui/CarSelectLayoutLayer.h"

#include <algorithm>
#include <cmath>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "qx/EngineClock.h"
#include "qx/Platform.h"
#include "qx/PointerEvent.h"
#include "qx/SpriteGraphics.h"
#include "qx/Timestep.h"
#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/Format.h"
#include "qx/layout/text/TextManager.h"
#include "qx/log/Guard.h"
#include "qx/pelio/PELIO.h"
#include "vectormath/Vector3.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/debug/Cheats.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/ProgressionType.h"
#include "zarn/gamedata/RankDescriptionComponent.h"
#include "zarn/sound/Sound.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/DiscAngle.h"
#include "zarn/ui/InterfaceEvents.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/LocaleUtilities.h"
#include "zarn/ui/ScreenIds.h"
#include "zarn/ui/Slider.h"
#include "zarn/ui/SwipeEvent.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

using qx::layout::Entity;
using qx::layout::Layout;
using qx::layout::SubLayout;

namespace {

const wchar_t kCarSelectionSound[] = L"ui/unique/car_selection";
const wchar_t kBackSound[] = L"ui/generic/back";
const wchar_t kSelectSound[] = L"ui/generic/select";
const wchar_t kCameraSound[] = L"ui/generic/camera";
const wchar_t kPopupSound[] = L"ui/generic/popup";
const wchar_t kToggleSound[] = L"ui/generic/toggle";

// The range is inclusive, so the hue slider has 361 positions; 360 gives the same colour as 0.
constexpr int kHueRange = 360;
constexpr int kPercentRange = 100;

// The analytics events of the screens.
constexpr int kColourAcceptedEvent = 1090;
// LogUsage compares against this code to choose the longer record, so the two must stay in step.
constexpr int kScreenOpenedEvent = 50014;

// Both ends are allowed values: Held(120, 0, 100) is 100 and Held(-3, 0, 100) is 0.
int Held(int value, int low, int high)
{
    return std::max(low, std::min(high, value));
}

// Without a factory the event is dropped silently.
void Post(const qx::Event& event)
{
    if (LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance())
        factory->PostEvent(event);
}

// The first placeholder of the index replaced by the text; absent, skipped.
void ReplaceFirst(qx::String& text, int index, const qx::String& with)
{
    const qx::internal::ReplacePosition at = qx::internal::GetReplacePosition(text, index);
    if (at.position >= 0)
        text.replace(static_cast<size_t>(at.position), static_cast<size_t>(at.length), with);
}

// The x of an entity's first vertex in a view of that width: offset plus
// relative x times the width, without the anchor offset.
float FirstVertexX(const boost::shared_ptr<Entity>& entity, float width)
{
    if (!entity || entity->GetVertices().empty())
        return 0.0f;
    const qx::layout::Vertex& vertex = entity->GetVertices()[0];
    // With an offset of 20, a relative x of 0.5 and a width of 960 this gives 20 + 480 = 500.
    return vertex.x + vertex.anchorX * width;
}

}  // namespace

// The colour model -------------------------------------------------------------

qx::Color CarSelectHSVToColour(int hue, int saturation, int value)
{
    // The clamping also bounds the integer products below: the largest is 25500 * 6000 =
    // 153000000, which fits an int.
    hue = Held(hue, 0, kHueRange);
    saturation = Held(saturation, 0, kPercentRange);
    value = Held(value, 0, kPercentRange);
    // Multiplying by 255 first and dividing last keeps the rounding loss to one truncation per
    // channel. Hue 30, saturation 50, value 80 gives v255 = 20400, v = 204, p = 102 and t = 20400
    // * 4500 / 600000 = 153, so the colour is (204, 153, 102).
    const int v255 = value * 255;
    int red = v255 / 100, green = red, blue = red;
    if (saturation != 0) {
        // Hue 360 is folded onto 0. Divided as it stands it would give sector 6, fall into the
        // default case and come out as magenta instead of red.
        const int sector = hue < kHueRange ? hue / 60 : 0;
        const int f = hue < kHueRange ? hue % 60 : 0;
        const int v = v255 / 100;
        const int p = v255 * (100 - saturation) / 10000;
        const int q = v255 * (6000 - saturation * f) / 600000;
        const int t = v255 * (6000 - saturation * (60 - f)) / 600000;
        // In each sixth of the circle one channel stays at the top (v), one at the bottom (p) and
        // the third moves: t rises with f and q falls. Sector 0 therefore runs from red to yellow
        // as green climbs.
        switch (sector) {
        case 0: red = v, green = t, blue = p; break;
        case 1: red = q, green = v, blue = p; break;
        case 2: red = p, green = v, blue = t; break;
        case 3: red = p, green = q, blue = v; break;
        case 4: red = t, green = p, blue = v; break;
        default: red = v, green = p, blue = q; break;
        }
    }
    return qx::Color(static_cast<unsigned char>(red), static_cast<unsigned char>(green),
                     static_cast<unsigned char>(blue), static_cast<unsigned char>(255));
}

std::vector<GradientRect> HueBandRects(float x, float y, float width, float height, int type)
{
    static const qx::Color kEdges[7] = {qx::Color::RED,  qx::Color::YELLOW,  qx::Color::GREEN, qx::Color::CYAN,
                                        qx::Color::BLUE, qx::Color::MAGENTA, qx::Color::RED};
    // Positions and sizes are cut to whole pixels before the division into bands, so the bands
    // share exact edges.
    const int left = static_cast<int>(x), top = static_cast<int>(y);
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    const bool vertical = type == Slider::Vertical;
    const int length = vertical ? h : w;
    // Rounded up so that six bands always reach the end of the track: a length of 100 gives a step
    // of 17 and covers 102. The last band can therefore pass the end by up to 5 pixels. A length
    // of zero or less gives six empty bands.
    const int step = length <= 0 ? 0 : (length + 5) / 6;
    std::vector<GradientRect> rects;
    for (int k = 0; k < 6; ++k) {
        GradientRect band;
        if (vertical) {
            band.rect = qx::BaseRectangle<int>(left, top + k * step, w, step);
            // The four colours belong to the corners in the order top left, bottom left, bottom
            // right, top right. Here the first and last share the upper edge, so the blend runs
            // downwards.
            band.colours = {kEdges[k], kEdges[k + 1], kEdges[k + 1], kEdges[k]};
        } else {
            band.rect = qx::BaseRectangle<int>(left + k * step, top, step, h);
            // The first two corners form the left edge and the last two the right one, so the
            // blend runs sideways.
            band.colours = {kEdges[k], kEdges[k], kEdges[k + 1], kEdges[k + 1]};
        }
        rects.push_back(band);
    }
    return rects;
}

namespace {

// A two-colour band: near at the left (or top), far at the right (bottom).
GradientRect TwoColourBand(float x, float y, float width, float height, int type, qx::Color near, qx::Color far)
{
    GradientRect band;
    band.rect = qx::BaseRectangle<int>(static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
                                       static_cast<int>(height));
    // Uses the same corner order as HueBandRects: near takes the top pair when vertical, the left
    // pair otherwise.
    if (type == Slider::Vertical)
        band.colours = {near, far, far, near};
    else
        band.colours = {near, near, far, far};
    return band;
}

// The push and pop confine the colour array to this band, so later drawing does not inherit it.
void Paint(qx::SpriteGraphics& graphics, const GradientRect& band)
{
    graphics.PushAppearance();
    graphics.SetColorArray(band.colours);
    graphics.FillRect(band.rect);
    graphics.PopAppearance();
}

}  // namespace

// The far end is the hue at full saturation and full value, so the band changes with the hue
// slider but not with the value slider.
GradientRect SaturationBandRect(float x, float y, float width, float height, int type, int hue)
{
    return TwoColourBand(x, y, width, height, type, qx::Color::WHITE, CarSelectHSVToColour(hue, 100, 100));
}

GradientRect ValueBandRect(float x, float y, float width, float height, int type)
{
    return TwoColourBand(x, y, width, height, type, qx::Color::BLACK, qx::Color::WHITE);
}

const wchar_t* CarSelectLayoutLayer::SpeedLabelFont(float width, bool tablet)
{
    // A label exactly as wide as the limit still keeps the ordinary font; only a wider one gets
    // the other.
    const float limit = tablet ? kTabletSpeedLabelWidth : kPhoneSpeedLabelWidth;
    return width > limit ? L"FONT_LOCALIZATION_XSMALL_WHITE" : L"FONT_XSMALL_WHITE";
}

// Sliders ----------------------------------------------------------------------

void CarSelectLayoutLayer::SetSliderInteger(Slider& slider, SliderInteger& kept, int value, int range)
{
    value = Held(value, 0, range);
    kept.value = value;
    // The exact float handed to the slider is kept, because ReadSliderInteger recognises an
    // untouched slider by comparing it. The range must not be zero; the callers pass 360 or 100.
    kept.position = static_cast<float>(value) / static_cast<float>(range);
    slider.SetNormalisedPosition(kept.position);
}

int CarSelectLayoutLayer::ReadSliderInteger(const Slider& slider, const SliderInteger& kept, int range)
{
    const float position = slider.GetNormalisedPosition();
    // An unmoved slider returns the kept integer instead of converting its position back. Without
    // this, 53 of 100 would be lost: 53 / 100 as a float times 100 lies just under 53 and would be
    // cut to 52, which would look like a change made by the player.
    if (position == kept.position)
        return kept.value;
    // NaN or infinity cannot be converted to an int with a defined result, so the kept value
    // stands in.
    if (!std::isfinite(position))
        return kept.value;
    // Truncates, so the top value needs the slider at its very end: 0.999 of 100 reads as 99. A
    // position outside 0 to 1 is held at the nearer end.
    return Held(static_cast<int>(position * static_cast<float>(range)), 0, range);
}

// Construction -----------------------------------------------------------------

namespace {

int64_t EngineNow()
{
    return qx::EngineClock::GetTime();
}

void LogUsage(int code)
{
    // The colour picker's record is the code alone.
    if (code == kScreenOpenedEvent)
        qx::pelio::PELIO::GetPELIO().LogOrvoServer(code, 15, L"Car Select Menu", 15, L"Freelook");
    else
        qx::pelio::PELIO::GetPELIO().LogOrvoServer(code);
}

}  // namespace

// Sets just the clock, the analytics and the tablet flag. A progression and a game description
// have to be added before the constructor can list any cars.
CarSelectServices CarSelectLayoutLayer::GetDefaultServices()
{
    CarSelectServices services;
    services.clock = &EngineNow;
    services.analytics = &LogUsage;
    services.tablet = qx::Platform::GetPlatform().IsDeviceiPad();
    return services;
}

CarSelectLayoutLayer::CarSelectLayoutLayer(int screenId, const CarSelectServices& services)
    : LayoutLayer(screenId),
      m_Services(services),
      m_HueSlider(boost::make_shared<Slider>()),
      m_SaturationSlider(boost::make_shared<Slider>()),
      m_ValueSlider(boost::make_shared<Slider>()),
      m_SavedCarColour(qx::Color::WHITE),
      m_CarColour(qx::Color::WHITE),
      m_AccelerationBar(0.0f),
      m_HandlingBar(0.0f),
      m_SpeedBar(0.0f),
      m_DiscAngle(0.0f)
{
    // Later code calls the clock without a check, and the seeding just below already needs it, so
    // the fallback comes first.
    if (!m_Services.clock)
        m_Services.clock = &EngineNow;
    // The low 31 bits of the time plus one give a seed of at least 1.
    m_Random.seed(static_cast<std::minstd_rand::result_type>(m_Services.clock() & 0x7fffffff) + 1u);
    gamedata::ProgressionManager* progression = m_Services.progression;
    // Everything below dereferences both pointers, so this check has to stay ahead of it.
    QX_FAIL_COND(!progression || !m_Services.game, g_UIWarn,
                 "car select: no progression or game description; the screen shows no car");
    // A car select screen shows its own career's cars (the one of the
    // selected career, as the career screens open it); free look and the
    // colour picker the selected career's.
    const gamedata::CareerType::CareerType career = progression->GetSelectedCareer();
    // The two car select screens fix the career by their id, whatever the selected career is; the
    // other screens follow the selection.
    m_IsCopCareer = screenId == kCarSelectCopScreen     ? true
                    : screenId == kCarSelectRacerScreen ? false
                                                        : career == gamedata::CareerType::Cop;
    const gamedata::CareerType::CareerType own = m_IsCopCareer ? gamedata::CareerType::Cop : gamedata::CareerType::Racer;
    const gamedata::GameDescriptionComponent::CarList& cars = m_Services.game->GetCarDescriptions(own);
    // The layer keeps its own list of the car pointers. The indices below, and those in the rest
    // of the class, refer to positions in this list.
    m_CarDescriptions.assign(cars.begin(), cars.end());
    m_CarCount = static_cast<int>(m_CarDescriptions.size());
    const int selected = m_Services.game->GetCarDescriptionIndex(progression->GetSelectedCar(own), own);
    // Three indices start equal and then part: the current one is the car shown, the loading one
    // is the car last announced to the scene, and the saved one is what back returns to. A
    // selected car that is not in the list (negative index) becomes car 0.
    m_SavedCarIndex = m_LoadingCarIndex = m_CurrentCarIndex = selected < 0 ? 0 : selected;
    if (progression->HasNewUnlocks(gamedata::ProgressionType::Cars) && m_CarCount > 0) {
        // The last unlocked car of the list wins: with cars 0, 1 and 4 unlocked the saved index
        // becomes 4. If none is unlocked it stays at the selected car.
        for (int k = 0; k < m_CarCount; ++k)
            if (m_CarDescriptions[k] && progression->IsCarUnlocked(m_CarDescriptions[k]->m_ID))
                m_SavedCarIndex = k;
    }
    // Only noted here; OnTransitionIn shows and selects that car the first time a car select
    // screen comes in.
    m_ShowNewestCar = m_SavedCarIndex != m_CurrentCarIndex;
    // Has to follow the HasNewUnlocks test above, which would otherwise find nothing new.
    progression->ResetNewUnlocks(kAllUnlockKinds);
}

CarSelectLayoutLayer::~CarSelectLayoutLayer()
{
    m_AcceptIcon.reset();
    m_CarDescriptions.clear();
    m_HueSlider.reset();
    m_SaturationSlider.reset();
    m_ValueSlider.reset();
}

// Helpers ----------------------------------------------------------------------

bool CarSelectLayoutLayer::InternalIsCarSelectScreen() const
{
    return GetCurrentScreen() == kCarSelectCopScreen || GetCurrentScreen() == kCarSelectRacerScreen;
}

// The debug cheat lifts the refusal but not the look: m_IsCarLocked stays true, so the locked text
// and overlay still show.
bool CarSelectLayoutLayer::InternalCarRefused() const
{
    return m_IsCarLocked && !debug::Cheats::GetInstance()->IgnoreLocked;
}

bool CarSelectLayoutLayer::InternalCarLocked(int index) const
{
    // An index outside the list, an empty entry or a missing progression counts as not locked.
    if (index < 0 || index >= m_CarCount || !m_CarDescriptions[index] || !m_Services.progression)
        return false;
    return !m_Services.progression->IsCarUnlocked(m_CarDescriptions[index]->m_ID);
}

qx::String CarSelectLayoutLayer::InternalText(const qx::String& id) const
{
    // A text service, when given, replaces the text manager entirely, even where it returns an
    // empty text. With neither, the result is empty.
    if (m_Services.text)
        return m_Services.text(id);
    const qx::TextManager* texts = qx::TextManager::GetInstance();
    return texts ? texts->GetString(id) : qx::String();
}

// A failed write is only logged. The callers have already started to leave the screen by then, so
// the chosen car or colour stays in the progression for this session.
void CarSelectLayoutLayer::InternalSave()
{
    if (m_Services.save && !m_Services.save())
        QX_LOG(g_UIWarn) << "car select: the save file could not be written\n";
}

// Showing a car ----------------------------------------------------------------

void CarSelectLayoutLayer::PlayerCarChanged(int index, bool force)
{
    if (index < 0 || index >= m_CarCount)
        return;
    // Load states: 0 is idle, 1 waits for the scene, 2 waits while a further change was asked for,
    // 3 means the scene answered for a car that is no longer the current one. Stepping from car 2
    // to 3 announces 3; a quick step on to 4 just marks state 2. When car 3 has loaded, 3 differs
    // from 4, so the state becomes 3 and OnLayoutUpdate announces 4.
    if (m_CarLoadState == 1 || m_CarLoadState == 2)
        m_CarLoadState = 2;
    else if (m_CarLoadState == 0 && (index != m_CurrentCarIndex || force))
        InternalAnnounce(index);
    // The former lock state must be saved before the new one is worked out, because
    // UpdateLockedState fades the overlay only when the two differ. Lock, name and bars follow at
    // once, even while the scene is still loading.
    m_WasCarLocked = m_IsCarLocked;
    m_IsCarLocked = InternalCarLocked(index);
    UpdateLockedState(index);
    UpdateCarStats(index);
}

void CarSelectLayoutLayer::InternalAnnounce(int index)
{
    // An empty list entry is announced with an empty id. The index is not checked here;
    // PlayerCarChanged has done that.
    const CarPtr& car = m_CarDescriptions[index];
    const qx::String id = car ? car->m_ID : qx::String();
    if (m_IsCopCareer)
        Post(PlayerCopCarChangedEvent(id, m_MovedToPreviousCar));
    else
        Post(PlayerRacerCarChangedEvent(id, m_MovedToPreviousCar));
    // From here until a loaded event or the timeout, further changes are only noted. The index is
    // kept so that the answer can be compared with the car shown by then.
    m_CarLoadState = 1;
    m_LoadingCarIndex = index;
    m_LoadStartedAt = m_Services.clock();
}

void CarSelectLayoutLayer::InternalStep(bool previous)
{
    // No car: nothing to step to (and nothing to divide by).
    if (m_CarCount <= 0)
        return;
    // Set before the change, because InternalAnnounce sends it with the event. An announcement
    // delayed by a running load carries the direction of the latest step.
    m_MovedToPreviousCar = previous;
    // Wraps at both ends: with five cars, previous from 0 gives 4 and next from 4 gives 0.
    const int next = previous ? (m_CurrentCarIndex - 1 < 0 ? m_CarCount - 1 : m_CurrentCarIndex - 1)
                              : (m_CurrentCarIndex + 1) % m_CarCount;
    // The current index must still be the old one during this call. If it were moved first,
    // PlayerCarChanged would see no difference and announce nothing.
    PlayerCarChanged(next, false);
    m_CurrentCarIndex = next;
}

bool CarSelectLayoutLayer::OnPreviousCarPressed()
{
    InternalStep(true);
    return true;
}

bool CarSelectLayoutLayer::OnNextCarPressed()
{
    InternalStep(false);
    return true;
}

// Lock, name and bars ----------------------------------------------------------

void CarSelectLayoutLayer::UpdateLockedState(int index)
{
    if (index < 0 || index >= m_CarCount)
        return;
    // Stays empty for an unlocked car, which clears the requirement left by a locked one.
    qx::String text;
    const CarPtr& car = m_CarDescriptions[index];
    if (m_IsCarLocked && car) {
        const int points = m_Services.progression ? static_cast<int>(m_Services.progression->GetCareerPoints(
                                                        m_IsCopCareer ? gamedata::CareerType::Cop
                                                                      : gamedata::CareerType::Racer))
                                                  : 0;
        const gamedata::GameDescriptionComponent::RankPtr rank =
            m_Services.game ? m_Services.game->GetRankDescription(car->m_RequiredRankPrefabFilename)
                            : gamedata::GameDescriptionComponent::RankPtr();
        const qx::String requirement = InternalText(L"UI_LOCKED_CAR_REQUIREMENT");
        if (!rank) {
            // Without the rank there is no title or shortfall to show.
            QX_LOG(g_UIWarn) << "car select: car " << car->m_ID << " needs rank \""
                             << car->m_RequiredRankPrefabFilename << "\", which the game does not have\n";
            text = requirement;
        } else {
            text = InternalText(L"UI_LOCKED_CAR_REQUIREMENT_FORMAT");
            // With 5000 points required and 3200 earned, the amount shown is that for 1800.
            const int shortfall = std::abs(rank->m_CareerPointsRequired - points);
            const qx::String amount =
                m_Services.bounty ? m_Services.bounty(shortfall) : LocaleUtilities::GetBountyString(shortfall);
            // Placeholder 0 takes the requirement text, 1 the rank's title and 2 the formatted
            // amount. The template decides where they stand, so a translation may reorder them or
            // leave one out.
            ReplaceFirst(text, 0, requirement);
            ReplaceFirst(text, 1, InternalText(rank->m_RankTitle));
            ReplaceFirst(text, 2, amount);
        }
    }
    if (m_AcceptButton)
        m_AcceptButton->SetIcon(m_AcceptIcon);
    // Follows the refusal rather than the lock, so the button agrees with what OnCarColourPressed
    // will accept when the cheat is on.
    if (m_CarColourButton)
        m_CarColourButton->SetDisabled(InternalCarRefused());
    const boost::shared_ptr<Layout> layout = GetCurrentLayout();
    if (layout && layout->GetEntity(L"TEXT_LOCKED"))
        layout->SetMutableText(L"TEXT_LOCKED", text);
    // Stepping from one locked car to another leaves the overlay alone; a fade on every step would
    // make it flicker.
    if (m_IsCarLocked != m_WasCarLocked)
        InternalAnimateLockOverlay(m_IsCarLocked ? kTransitionFadeIn : kTransitionFadeOut);
}

void CarSelectLayoutLayer::InternalAnimateLockOverlay(TransitionFlags flags)
{
    const boost::shared_ptr<Layout> layout = GetCurrentLayout();
    if (!layout)
        return;
    // The three pieces fade in place, all starting at once. A piece the layout lacks is skipped.
    for (const wchar_t* name : {L"LOCKED", L"LOCKED_BG", L"TEXT_LOCKED"})
        if (const boost::shared_ptr<Entity> entity = layout->GetEntity(name))
            AnimateEntity(entity, kNoSlide, flags, 0.0f, 0.0f);
}

void CarSelectLayoutLayer::UpdateCarStats(int index)
{
    if (index < 0 || index >= m_CarCount || !m_CarDescriptions[index])
        return;
    const CarPtr& car = m_CarDescriptions[index];
    const boost::shared_ptr<Layout> layout = GetCurrentLayout();
    if (layout && layout->GetEntity(L"UI_CAR_TXT_BRANDS_MODEL"))
        layout->SetMutableText(L"UI_CAR_TXT_BRANDS_MODEL",
                               InternalText(car->m_Manufacturer) + L" " + InternalText(car->m_Model));
    // The ratings are scaled by a tenth for the bars, so a handling of 7 aims at 0.7. Only the
    // targets are set here; UpdateCurrentScreen moves the bars towards them over the following
    // frames.
    m_HandlingBar.SetTargetValue(car->m_Handling * 0.1f, kBarMilliseconds, kSmoothstep);
    m_AccelerationBar.SetTargetValue(car->m_Acceleration * 0.1f, kBarMilliseconds, kSmoothstep);
    m_SpeedBar.SetTargetValue(car->m_Speed * 0.1f, kBarMilliseconds, kSmoothstep);
}

void CarSelectLayoutLayer::UpdateCarStatBars()
{
    const boost::shared_ptr<Layout> layout = GetCurrentLayout();
    if (!layout)
        return;
    // Holds pointers to the interpolators, so the values read below are those of this frame.
    const std::pair<const wchar_t*, const Interpolator<float>*> bars[] = {
        {L"BAR_HDL", &m_HandlingBar}, {L"BAR_ACC", &m_AccelerationBar}, {L"BAR_SPD", &m_SpeedBar}};
    for (const auto& bar : bars)
        if (const boost::shared_ptr<SubLayout> sub = layout->GetSubLayout(bar.first))
            UpdateSubLayoutBar(sub, bar.second->GetValue());
}

// Per frame --------------------------------------------------------------------

void CarSelectLayoutLayer::UpdateCurrentScreen(const qx::Timestep& step)
{
    // A negative step is treated as zero, so the bars cannot run backwards.
    const int dt = std::max(0, static_cast<int>(step.GetMilliseconds()));
    for (Interpolator<float>* bar : {&m_AccelerationBar, &m_HandlingBar, &m_SpeedBar}) {
        // Time is added here and not in the interpolator. A one-way curve stops at its duration
        // and then rests on its target; a repeating pulse has to keep counting to go on.
        bar->elapsed += dt;
        if (bar->type != kRepeatingCosinePulse)
            bar->elapsed = std::min(bar->elapsed, bar->duration);
    }
    // Comes after the interpolators have advanced; otherwise the bars would be drawn one frame
    // behind.
    if (InternalIsCarSelectScreen())
        UpdateCarStatBars();
    const int32_t state = GetCurrentScreenState();
    if (state == kScreenTransitioningIn) {
        if (!IsTransitioning())
            TransitionToScreenState(kScreenActive);
    } else if (state == kScreenActive) {
        // The deferred leave: back sets the flag, and the screen changes here once no car load is
        // running. A car put back by OnCarBackConfirm therefore reaches the scene before the
        // screen goes.
        if (m_CarLoadState == 0 && m_LeavePending) {
            TransitionToScreen(GetPreviousScreen());
            m_LeavePending = false;
        }
    } else if (state == kScreenTransitioningOut) {
        // The way out also waits for a running load, not just for the animations, before the next
        // screen takes over.
        if (m_CarLoadState == 0 && !IsTransitioning())
            ScreenTransition();
    }
    UpdateFade();
}

bool CarSelectLayoutLayer::OnLayoutUpdate(const qx::Timestep& step)
{
    // All discs share this one angle. The stars and the numbers turn by a multiple of it, so they
    // drift against their background.
    const float angle = AdvanceDiscAngle(m_DiscAngle, step.GetMilliseconds());
    // Calls for the disc that the current screen does not have find no sub-layout and do nothing,
    // so there is no test of the screen here.
    InternalTurnDisc(L"DISC_COP", L"DISC_STARS", angle * m_DiscStarsSpeed);
    InternalTurnDisc(L"DISC_COP", L"DISC_BG", angle);
    InternalTurnDisc(L"DISC_RACER", L"DISC_NUMBERS", angle * m_DiscNumbersSpeed);
    InternalTurnDisc(L"DISC_RACER", L"DISC_BG", angle);
    // The scene that never answers: give the load up rather than wait for
    // ever, and announce the car shown now.
    if ((m_CarLoadState == 1 || m_CarLoadState == 2) &&
        m_Services.clock() - m_LoadStartedAt >= kCarLoadTimeoutMilliseconds) {
        QX_LOG(g_UIWarn) << "car select: the menu scene did not answer the car change within "
                         << kCarLoadTimeoutMilliseconds << " ms; carrying on without it\n";
        m_CarLoadState = 0;
    }
    // The state must return to 0 first, as PlayerCarChanged announces only from idle. The force
    // flag is needed because the index passed is already the current one and would count as no
    // change.
    if (m_CarLoadState == 3) {
        m_CarLoadState = 0;
        PlayerCarChanged(m_CurrentCarIndex, true);
    }
    return false;
}

void CarSelectLayoutLayer::InternalTurnDisc(const wchar_t* disc, const wchar_t* turned, float angle)
{
    const boost::shared_ptr<Layout> layout = GetCurrentLayout();
    const boost::shared_ptr<LayoutContainer> container = GetCurrentContainer();
    const boost::shared_ptr<SubLayout> sub = layout ? layout->GetSubLayout(disc) : boost::shared_ptr<SubLayout>();
    if (!sub || !sub->referencedLayout() || !container)
        return;
    // The turned entity lives in the disc's own referenced layout, but its animation belongs to
    // the screen's container, where CreateAnimations registered it.
    if (const boost::shared_ptr<AnimatedEntity> animated =
            container->GetAnimatedEntity(sub->referencedLayout()->GetEntity(turned)))
        animated->SetAngle(angle);
}

// Events -----------------------------------------------------------------------

bool CarSelectLayoutLayer::OnLayoutEvent(const qx::Event& event)
{
    if (!IsEnabled())
        return false;
    const int32_t id = event.GetEventId();
    bool taken = false;
    // The layer posts the colour change itself, so that event is kept away from the sliders; it is
    // a result of them and not an input.
    if (GetCurrentScreen() == kCarColourScreen && id != kRacerCarColourChangedEventId) {
        m_HueSlider->OnEvent(event);
        m_ValueSlider->OnEvent(event);
        m_SaturationSlider->OnEvent(event);
        // All three are read after every event. Reading through the kept value means an untouched
        // slider reports exactly its old number, so moving one slider does not disturb the other
        // two.
        const int hue = ReadSliderInteger(*m_HueSlider, m_HueKept, kHueRange);
        const int saturation = ReadSliderInteger(*m_SaturationSlider, m_SaturationKept, kPercentRange);
        const int value = ReadSliderInteger(*m_ValueSlider, m_ValueKept, kPercentRange);
        // A drag that stays within the same whole step posts nothing. A slider that did not take
        // the event leaves its number as it was.
        if (hue != m_Hue || saturation != m_Saturation || value != m_Value) {
            m_Hue = hue;
            m_Saturation = saturation;
            m_Value = value;
            InternalSetColourFromHSV();
            InternalPostColour(m_CarColour);
        }
        if (id == qx::kPointerPressEventId) {
            const auto* press = dynamic_cast<const qx::PointerPressEvent*>(&event);
            const boost::shared_ptr<Layout> layout = GetCurrentLayout();
            const boost::shared_ptr<SubLayout> panel =
                layout ? layout->GetSubLayout(L"UI_COLOUR_SLIDER") : boost::shared_ptr<SubLayout>();
            if (press && panel && panel->referencedLayout()) {
                const qx::BaseRectangle<float> view = GetFullViewRect();
                // The rectangles are nested: the panel is placed in the full view first, then the
                // hue track is placed inside the panel's rectangle.
                const qx::BaseRectangle<float> frame =
                    layout->GetEntityRect(L"UI_COLOUR_SLIDER", view.x, view.y, view.width, view.height);
                const qx::BaseRectangle<float> track = panel->referencedLayout()->GetEntityRect(
                    L"HLP_H", frame.x, frame.y, frame.width, frame.height);
                // Any press level with or below the top of the hue track is reported as taken,
                // whatever its x. A press above it passes on.
                taken = static_cast<float>(press->GetY()) >= track.y;
            }
        }
    }
    if (taken)
        return true;
    if (id == kPlayerCopCarLoadedEventId || id == kPlayerRacerCarLoadedEventId) {
        // State 2 means the player stepped on during the load. If the car just announced is the
        // current one again, for example after one step forward and one back, nothing more is to
        // be loaded.
        if (m_CarLoadState == 2)
            m_CarLoadState = m_LoadingCarIndex != m_CurrentCarIndex ? 3 : 0;
        else
            m_CarLoadState = 0;
    } else if ((id == kSwipeRightStartedEventId || id == kSwipeLeftStartedEventId) && InternalIsCarSelectScreen() &&
               GetCurrentScreenState() == kScreenActive) {
        // A swipe to the right goes to the previous car and one to the left to the next. Swipes
        // count only while the screen is fully active, not during its transitions.
        InternalStep(id == kSwipeRightStartedEventId);
        // Fire and forget: the sound frees itself when it ends.
        new sound::Sound(kCarSelectionSound, Vectormath::Aos::Vector3(0.0f, 0.0f, 0.0f), true);
    }
    return false;
}

// Transitions ------------------------------------------------------------------

void CarSelectLayoutLayer::InternalSetLockAlpha(float alpha)
{
    const boost::shared_ptr<Layout> layout = GetCurrentLayout();
    if (!layout)
        return;
    // An absent entity gives a null pointer, which dynamic_cast passes through as null, so it
    // needs no test of its own.
    for (const wchar_t* name : {L"LOCKED", L"TEXT_LOCKED"})
        if (auto* coloured = dynamic_cast<qx::layout::AbstractColoredEntity*>(layout->GetEntity(name).get()))
            coloured->SetAlphaFactor(alpha);
    // The background is a sub-layout and has no alpha factor of its own here, so the factor goes
    // to each coloured entity inside it.
    if (const boost::shared_ptr<SubLayout> sub = layout->GetSubLayout(L"LOCKED_BG"))
        if (sub->referencedLayout())
            for (const boost::shared_ptr<Entity>& entity : sub->referencedLayout()->GetEntities())
                if (auto* coloured = dynamic_cast<qx::layout::AbstractColoredEntity*>(entity.get()))
                    coloured->SetAlphaFactor(alpha);
}

void CarSelectLayoutLayer::OnTransitionIn()
{
    // When a prompt closes and a leave is already pending, the screen is about to go, so neither
    // its animations nor its layout are played again. Any other way in plays them.
    m_PlayTransition = IsDialogTransition() ? !m_LeavePending : true;
    const int32_t screen = GetCurrentScreen();
    if (screen == kCarSelectCopScreen || screen == kCarSelectRacerScreen) {
        if (m_ShowNewestCar) {
            // Called before the current index moves, or the new car would not be announced. The
            // car becomes the selected one at once, without accept, but no save is requested here.
            PlayerCarChanged(m_SavedCarIndex, false);
            m_CurrentCarIndex = m_SavedCarIndex;
            if (m_SavedCarIndex >= 0 && m_SavedCarIndex < m_CarCount && m_CarDescriptions[m_SavedCarIndex] &&
                m_Services.progression)
                m_Services.progression->SetSelectedCar(m_CarDescriptions[m_SavedCarIndex]->m_ID);
            m_ShowNewestCar = false;
        } else {
            // The index equals the current one and the force flag is off, so nothing is announced;
            // the call only refreshes the lock, the name and the bars.
            PlayerCarChanged(m_CurrentCarIndex, false);
        }
        // Hides the lock pieces before the transition starts. For an unlocked car they stay that
        // way, since InitializeAnimations fades them in only for a locked one.
        InternalSetLockAlpha(0.0f);
        LayoutLayer::OnTransitionIn();
        UpdateCarStats(m_CurrentCarIndex);
        UpdateTitle(L"UI_TITLE_SELECT_CAR");
        const boost::shared_ptr<Layout> layout = GetCurrentLayout();
        if (const boost::shared_ptr<qx::layout::AbstractText> speed =
                layout ? layout->GetTextEntity(L"TXT_SPD") : boost::shared_ptr<qx::layout::AbstractText>()) {
            // The label is first put in this font so that the width measured on the next line is
            // comparable with the limits. Measured in the font left by an earlier visit, the
            // choice could differ from visit to visit.
            speed->SetFontDescriptionId(L"FONT_SMALL_ITALIC_WHITE");
            speed->SetFontDescriptionId(SpeedLabelFont(speed->GetTextBoundingBox().width, m_Services.tablet));
        }
        Post(TransitionToCarSelectEvent(0));
    } else if (screen == kFreelookScreen) {
        LayoutLayer::OnTransitionIn();
        UpdateColourForCareer(m_IsCopCareer);
        Post(TransitionToFreelookEvent(0));
    } else if (screen == kCarColourScreen) {
        LayoutLayer::OnTransitionIn();
        // Back from a prompt over the picker: the colour being edited stays.
        if (!IsDialogTransition())
            InternalSetUpColourScreen();
        UpdateTitle(L"UI_TITLE_CAR_COLOUR");
        Post(TransitionToFreelookEvent(0));
    } else {
        LayoutLayer::OnTransitionIn();
    }
}

void CarSelectLayoutLayer::InternalSetUpColourScreen()
{
    if (m_CurrentCarIndex >= 0 && m_CurrentCarIndex < m_CarCount && m_CarDescriptions[m_CurrentCarIndex] &&
        m_Services.progression) {
        const qx::String& id = m_CarDescriptions[m_CurrentCarIndex]->m_ID;
        // This is the colour that back compares with and restores. Without a car or a progression
        // the earlier colours and numbers stay as they are.
        m_SavedCarColour = m_Services.progression->GetCarColor(id);
        int hsv[3] = {0, 0, 0};
        m_Services.progression->GetCarColorHSV(id, hsv);
        // The stored numbers are held to the slider ranges, so a damaged or foreign value still
        // gives a position between 0 and 1.
        m_Hue = Held(hsv[0], 0, kHueRange);
        m_Saturation = Held(hsv[1], 0, kPercentRange);
        m_Value = Held(hsv[2], 0, kPercentRange);
        m_CarColour = m_SavedCarColour;
    }
    const boost::shared_ptr<Layout> layout = GetCurrentLayout();
    const boost::shared_ptr<SubLayout> panel =
        layout ? layout->GetSubLayout(L"UI_COLOUR_SLIDER") : boost::shared_ptr<SubLayout>();
    const boost::shared_ptr<Layout> sliders = panel ? panel->referencedLayout() : boost::shared_ptr<Layout>();
    const float width = GetFullViewRect().width;
    // One row ties a slider to its kept value, the names of its track, handle and end marker, and
    // its number and range, so all three go through the same steps.
    struct Row {
        Slider* slider;
        SliderInteger* kept;
        const wchar_t* track;
        const wchar_t* handle;
        const wchar_t* maximum;
        int value;
        int range;
    };
    const Row rows[] = {
        {m_HueSlider.get(), &m_HueKept, L"HLP_H", L"COLOUR_SLIDER_H", L"COLOUR_H_MAX", m_Hue, kHueRange},
        {m_SaturationSlider.get(), &m_SaturationKept, L"HLP_S", L"COLOUR_SLIDER_S", L"COLOUR_S_MAX", m_Saturation,
         kPercentRange},
        {m_ValueSlider.get(), &m_ValueKept, L"HLP_B", L"COLOUR_SLIDER_B", L"COLOUR_B_MAX", m_Value, kPercentRange},
    };
    for (const Row& row : rows) {
        if (sliders) {
            row.slider->SetHelperRectEntity(sliders->GetEntity(row.track));
            row.slider->SetSliderButtonEntity(sliders->GetEntity(row.handle));
            row.slider->SetSliderType(Slider::Horizontal);
            // The slider runs from the x of its handle's first vertex to that of the end marker,
            // both worked out for the width of the full view.
            row.slider->SetExtents(FirstVertexX(sliders->GetEntity(row.handle), width),
                                   FirstVertexX(sliders->GetEntity(row.maximum), width));
        }
        // Done even when the panel is missing. Otherwise the next event would read positions that
        // do not match the car's numbers and take them for a change of colour.
        SetSliderInteger(*row.slider, *row.kept, row.value, row.range);
    }
}

// Tips wait until the screen has finished coming in. The racer screen queues two, in the order
// they are to be given.
void CarSelectLayoutLayer::OnFinishedTransitionIn()
{
    if (!m_Services.queueTip)
        return;
    if (GetCurrentScreen() == kCarSelectCopScreen) {
        m_Services.queueTip(L"TUTORIAL_CAR SELECT_COP");
    } else if (GetCurrentScreen() == kCarSelectRacerScreen) {
        m_Services.queueTip(L"TUTORIAL_CAR SELECT_COP");
        m_Services.queueTip(L"TUTORIAL_CAR CUSTOMIZE_RACER");
    }
}

void CarSelectLayoutLayer::OnTransitionOut()
{
    LayoutLayer::OnTransitionOut();
    // Only free look reports this here. The colour picker posts the same event from its accept and
    // back handlers, so posting it here as well would send it twice.
    if (GetCurrentScreen() == kFreelookScreen)
        Post(TransitionFromFreelookEvent(0));
}

void CarSelectLayoutLayer::ReturnFromDialog()
{
    LayoutLayer::ReturnFromDialog();
    // A confirmed prompt has set the pending leave, so the screen beneath is not animated in again
    // just to go out.
    if (m_LeavePending)
        m_PlayTransition = false;
}

// Accept and back --------------------------------------------------------------

bool CarSelectLayoutLayer::OnAcceptPressed()
{
    // Refused during a load, so that the choice cannot be accepted while the scene still shows
    // another car.
    if (m_CarLoadState != 0)
        return false;
    // A locked car is never accepted, nor its colour, unless the debug
    // cheat lifts the locks.
    if (InternalCarRefused())
        return false;
    const bool inList = m_CurrentCarIndex >= 0 && m_CurrentCarIndex < m_CarCount && m_CarDescriptions[m_CurrentCarIndex];
    if (InternalIsCarSelectScreen()) {
        // The selection has to be stored before InternalSave below, or the save would hold the
        // former car. If the index is not in the list, the screen still closes and nothing is
        // selected.
        if (inList && m_Services.progression)
            m_Services.progression->SetSelectedCar(m_CarDescriptions[m_CurrentCarIndex]->m_ID);
        Post(TransitionFromCarSelectEvent(0));
        TransitionToScreen(GetPreviousScreen());
        InternalSave();
        return true;
    }
    if (GetCurrentScreen() == kCarColourScreen) {
        if (inList && m_Services.progression) {
            const qx::String& id = m_CarDescriptions[m_CurrentCarIndex]->m_ID;
            // The comparison needs the old stored colour, so it stands before SetCarColor.
            // Accepting an unchanged colour records no event.
            if (m_Services.progression->GetCarColor(id).GetARGB() != m_CarColour.GetARGB() && m_Services.analytics)
                m_Services.analytics(kColourAcceptedEvent);
            m_Services.progression->SetCarColor(id, m_CarColour);
            // Hue, saturation and value are kept beside the colour because they cannot be
            // recovered from it: at value 0 each hue gives the same black, and the sliders would
            // lose their places.
            m_Services.progression->SetCarColorHSV(id, m_Hue, m_Saturation, m_Value);
        }
        Post(TransitionFromFreelookEvent(0));
        TransitionToScreen(GetPreviousScreen());
        InternalSave();
        return true;
    }
    return false;
}

bool CarSelectLayoutLayer::OnBackPressed()
{
    // A second tap on back while the first is still waiting is refused, so no second event or
    // prompt is raised.
    if (m_CarLoadState != 0 || m_LeavePending)
        return false;
    const int32_t screen = GetCurrentScreen();
    if (screen == kCarSelectCopScreen || screen == kCarSelectRacerScreen) {
        // An unchanged car leaves without a question; a different one asks first. Accept does not
        // pass here, so its choice needs no prompt.
        if (m_SavedCarIndex == m_CurrentCarIndex) {
            m_LeavePending = true;
            Post(TransitionFromCarSelectEvent(0));
        } else {
            InternalPrompt(L"UI_UNSAVED_CAR_PROMPT", &CarSelectLayoutLayer::OnCarBackConfirm);
        }
        return true;
    }
    if (screen == kCarColourScreen) {
        // Compares the packed colours and not the slider numbers, so settings that give the same
        // colour do not ask.
        if (m_CarColour.GetARGB() == m_SavedCarColour.GetARGB()) {
            Post(TransitionFromFreelookEvent(0));
            m_LeavePending = true;
        } else {
            InternalPrompt(L"UI_UNSAVED_COLOR_PROMPT", &CarSelectLayoutLayer::OnCarColorBackConfirm);
        }
        return true;
    }
    if (screen == kFreelookScreen) {
        // Nothing is posted here, since OnTransitionOut reports the end of free look when the
        // screen really goes.
        m_LeavePending = true;
        return true;
    }
    return false;
}

void CarSelectLayoutLayer::InternalPrompt(const wchar_t* key, void (CarSelectLayoutLayer::*confirm)())
{
    const boost::shared_ptr<DialogOptions> options = boost::make_shared<DialogOptions>(InternalText(key), false);
    // The dialog may outlive the layer: its actions hold it weakly.
    const boost::weak_ptr<LayoutLayer> weak = weak_from_this();
    // The member function pointer lets one method serve both prompts. The cast down is valid
    // because the weak pointer was taken from this very layer.
    options->confirmCallback = [weak, confirm] {
        if (const boost::shared_ptr<LayoutLayer> self = weak.lock())
            (static_cast<CarSelectLayoutLayer*>(self.get())->*confirm)();
    };
    options->declineCallback = [weak] {
        if (const boost::shared_ptr<LayoutLayer> self = weak.lock())
            static_cast<CarSelectLayoutLayer*>(self.get())->OnBackDecline();
    };
    TransitionToDialog(options);
}

void CarSelectLayoutLayer::OnCarBackConfirm()
{
    // Called while the current index is still that of the rejected car, so the saved one is
    // announced. That starts a load, and the pending leave set below then waits for it.
    PlayerCarChanged(m_SavedCarIndex, false);
    m_LeavePending = true;
    m_CurrentCarIndex = m_SavedCarIndex;
}

void CarSelectLayoutLayer::OnCarColorBackConfirm()
{
    // Puts the colour of before the edit into the progression and back on the car in the scene.
    // Hue, saturation and value need no restoring, because this layer writes them only on accept.
    if (m_CurrentCarIndex >= 0 && m_CurrentCarIndex < m_CarCount && m_CarDescriptions[m_CurrentCarIndex] &&
        m_Services.progression)
        m_Services.progression->SetCarColor(m_CarDescriptions[m_CurrentCarIndex]->m_ID, m_SavedCarColour);
    InternalPostColour(m_SavedCarColour);
    Post(TransitionFromFreelookEvent(0));
    m_LeavePending = true;
}

bool CarSelectLayoutLayer::OnFreelookPressed()
{
    // A locked car may be looked at, so only a running load refuses here, unlike in
    // OnCarColourPressed.
    if (m_CarLoadState != 0)
        return false;
    if (m_Services.analytics)
        m_Services.analytics(kScreenOpenedEvent);
    TransitionToScreen(kFreelookScreen);
    return true;
}

bool CarSelectLayoutLayer::OnCarColourPressed()
{
    if (m_CarLoadState != 0 || InternalCarRefused())
        return false;
    TransitionToScreen(kCarColourScreen);
    return true;
}

// Colour -----------------------------------------------------------------------

void CarSelectLayoutLayer::InternalSetColourFromHSV()
{
    // The colour is made from the three integers each time, so equal slider settings always give
    // the same colour.
    m_CarColour = CarSelectHSVToColour(m_Hue, m_Saturation, m_Value);
    unsigned char alpha = 0, red = 0, green = 0, blue = 0;
    m_CarColour.GetARGB(alpha, red, green, blue);
    m_Red = red;
    m_Green = green;
    m_Blue = blue;
}

void CarSelectLayoutLayer::InternalPostColour(const qx::Color& colour)
{
    Post(RacerCarColourChangedEvent(colour));
}

bool CarSelectLayoutLayer::OnRandomColourPressed()
{
    // Both ends of each range can come up, so the hue may be 360, which looks like 0.
    m_Hue = std::uniform_int_distribution<int>(0, kHueRange)(m_Random);
    m_Saturation = std::uniform_int_distribution<int>(0, kPercentRange)(m_Random);
    m_Value = std::uniform_int_distribution<int>(0, kPercentRange)(m_Random);
    // The sliders must take the new numbers before the next event arrives. Otherwise OnLayoutEvent
    // would read their old positions, see a difference and undo the random colour.
    SetSliderInteger(*m_HueSlider, m_HueKept, m_Hue, kHueRange);
    SetSliderInteger(*m_SaturationSlider, m_SaturationKept, m_Saturation, kPercentRange);
    SetSliderInteger(*m_ValueSlider, m_ValueKept, m_Value, kPercentRange);
    InternalSetColourFromHSV();
    InternalPostColour(m_CarColour);
    return true;
}

void CarSelectLayoutLayer::DrawHueSlider(qx::SpriteGraphics& graphics, float x, float y, float width, float height,
                                         int type)
{
    for (const GradientRect& band : HueBandRects(x, y, width, height, type))
        Paint(graphics, band);
}

void CarSelectLayoutLayer::DrawSatSlider(qx::SpriteGraphics& graphics, float x, float y, float width, float height,
                                         int type)
{
    // Uses the present hue, so this band changes colour while the hue slider is dragged.
    Paint(graphics, SaturationBandRect(x, y, width, height, type, m_Hue));
}

void CarSelectLayoutLayer::DrawValueSlider(qx::SpriteGraphics& graphics, float x, float y, float width, float height,
                                           int type)
{
    Paint(graphics, ValueBandRect(x, y, width, height, type));
}

void CarSelectLayoutLayer::OnDraw(qx::SpriteGraphics& graphics)
{
    const boost::shared_ptr<Layout> layout = GetCurrentLayout();
    // The bands are drawn before the layout, so the handles and frames of the panel lie on top of
    // them.
    if (GetCurrentScreen() == kCarColourScreen && layout && IsEnabled() &&
        GetCurrentScreenState() != kScreenOff && GetCurrentScreenState() != kScreenClosed) {
        const qx::BaseRectangle<float> view = GetFullViewRect();
        const qx::BaseRectangle<float> frame =
            layout->GetEntityRect(L"UI_COLOUR_SLIDER", view.x, view.y, view.width, view.height);
        const boost::shared_ptr<SubLayout> panel = layout->GetSubLayout(L"UI_COLOUR_SLIDER");
        const boost::shared_ptr<Layout> sliders = panel ? panel->referencedLayout() : boost::shared_ptr<Layout>();
        const wchar_t* fills[] = {L"COLOUR_FILL_H", L"COLOUR_FILL_S", L"COLOUR_FILL_B"};
        // Without the panel the loop does not run at all; a single missing fill only leaves out
        // its own band.
        for (int k = 0; sliders && k < 3; ++k) {
            const boost::shared_ptr<Entity> fill = sliders->GetEntity(fills[k]);
            if (!fill)
                continue;
            float left = 0.0f, top = 0.0f;
            if (!fill->GetVertexPosition(0, frame.x, frame.y, frame.width, frame.height, left, top))
                continue;
            // Cut to whole pixels so that the bands start exactly where the integer rectangles in
            // HueBandRects and TwoColourBand do.
            const float x = std::trunc(left), y = std::trunc(top);
            const float w = fill->GetWidth(frame.x, frame.width), h = fill->GetHeight(frame.y, frame.height);
            if (k == 0)
                DrawHueSlider(graphics, x, y, w, h, m_HueSlider->GetSliderType());
            else if (k == 1)
                DrawSatSlider(graphics, x, y, w, h, m_SaturationSlider->GetSliderType());
            else
                DrawValueSlider(graphics, x, y, w, h, m_ValueSlider->GetSliderType());
        }
    }
    // Skipped when a confirmed prompt is closing the screen, so the layout does not appear again
    // for a moment.
    if (m_PlayTransition)
        LayoutLayer::OnDraw(graphics);
}

// Buttons and animations -------------------------------------------------------

void CarSelectLayoutLayer::InternalBindButton(const boost::shared_ptr<Layout>& layout, const wchar_t* entity,
                                              bool (CarSelectLayoutLayer::*handler)(), const wchar_t* sound,
                                              LayoutButton** stored)
{
    if (!layout)
        return;
    CarSelectLayoutLayer* self = this;
    // The handler holds the layer by plain pointer, so the button must not be pressed after the
    // layer is gone.
    LayoutButton* button = new LayoutButton(layout, entity, [self, handler] { return (self->*handler)(); }, sound, true);
    // The pointer given back is for later changes of the icon or the disabled look; the button
    // itself is passed on to AddButton.
    if (stored)
        *stored = button;
    AddButton(button);
}

void CarSelectLayoutLayer::InitializeInputCallbacksOnLayouts()
{
    // A sub-layout's buttons are built on its own copy of the layout it
    // references; without the sub-layout they are skipped.
    const auto sub = [this](int screen, const wchar_t* name) {
        const boost::shared_ptr<Layout> layout = GetLayout(screen);
        const boost::shared_ptr<SubLayout> found = layout ? layout->GetSubLayout(name) : boost::shared_ptr<SubLayout>();
        if (!found || !found->referencedLayout())
            return boost::shared_ptr<Layout>();
        // The copy replaces the referenced layout, so it must be made before any button or icon is
        // looked up. Entities found earlier would belong to the shared layout and changes to them
        // would not show.
        found->CloneReferencedLayout();
        return found->referencedLayout();
    };
    typedef CarSelectLayoutLayer L;
    const auto accept = [this](const boost::shared_ptr<Layout>& buttons, bool own) {
        if (!buttons)
            return;
        // There is one stored accept button and icon for two car select screens, so only the
        // screen of the layer's own career fills them. UpdateLockedState then works on the button
        // that can be seen.
        if (own) {
            const boost::shared_ptr<SubLayout> ok = buttons->GetSubLayout(L"BTN_OK");
            m_AcceptIcon = ok && ok->referencedLayout() ? ok->referencedLayout()->GetEntity(L"ICON_OK")
                                                        : boost::shared_ptr<Entity>();
        }
        InternalBindButton(buttons, L"BTN_OK", &L::OnAcceptPressed, kSelectSound, own ? &m_AcceptButton : nullptr);
    };

    InternalBindButton(sub(kCarSelectRacerScreen, L"UI_BUTTON_BACK"), L"BTN_BACK", &L::OnBackPressed, kBackSound,
                       nullptr);
    // The result is kept and used for all buttons of this panel. A second call would make another
    // copy and leave the earlier buttons on a layout no longer shown.
    const boost::shared_ptr<Layout> racer = sub(kCarSelectRacerScreen, L"UI_BUTTON_CAR_SELECT_RACER");
    accept(racer, !m_IsCopCareer);
    InternalBindButton(racer, L"BTN_CAR_COLOUR", &L::OnCarColourPressed, kSelectSound, &m_CarColourButton);
    InternalBindButton(racer, L"BTN_FREELOOK", &L::OnFreelookPressed, kCameraSound, nullptr);
    // The arrow areas lie directly on the screen's layout, so no sub-layout is copied for them.
    InternalBindButton(GetLayout(kCarSelectRacerScreen), L"HLP_LEFT", &L::OnPreviousCarPressed, kCarSelectionSound,
                       nullptr);
    InternalBindButton(GetLayout(kCarSelectRacerScreen), L"HLP_RIGHT", &L::OnNextCarPressed, kCarSelectionSound,
                       nullptr);

    InternalBindButton(sub(kCarSelectCopScreen, L"UI_BUTTON_BACK"), L"BTN_BACK", &L::OnBackPressed, kBackSound,
                       nullptr);
    const boost::shared_ptr<Layout> cop = sub(kCarSelectCopScreen, L"UI_BUTTON_CAR_SELECT_COP");
    // The cop panel binds no colour button, so for a cop career m_CarColourButton is still the one
    // of the racer screen.
    accept(cop, m_IsCopCareer);
    InternalBindButton(cop, L"BTN_FREELOOK", &L::OnFreelookPressed, kCameraSound, nullptr);
    InternalBindButton(GetLayout(kCarSelectCopScreen), L"HLP_LEFT", &L::OnPreviousCarPressed, kCarSelectionSound,
                       nullptr);
    InternalBindButton(GetLayout(kCarSelectCopScreen), L"HLP_RIGHT", &L::OnNextCarPressed, kCarSelectionSound,
                       nullptr);

    InternalBindButton(sub(kCarColourScreen, L"UI_BUTTON_BACK"), L"BTN_BACK", &L::OnBackPressed, kPopupSound, nullptr);
    const boost::shared_ptr<Layout> colour = sub(kCarColourScreen, L"UI_BUTTON_CAR_COLOUR");
    InternalBindButton(colour, L"BTN_RANDOM", &L::OnRandomColourPressed, kToggleSound, nullptr);
    InternalBindButton(colour, L"BTN_OK", &L::OnAcceptPressed, kSelectSound, nullptr);

    InternalBindButton(sub(kFreelookScreen, L"UI_BUTTON_BACK"), L"BTN_BACK", &L::OnBackPressed, kBackSound, nullptr);
}

void CarSelectLayoutLayer::CreateAnimations()
{
    LayoutLayer::CreateAnimations();
    const qx::BaseRectangle<float> rect = GetFullViewRect();
    // Registers one entity for animation on a screen. The later calls in InitializeAnimations and
    // InternalTurnDisc rely on this having been done for the names they use.
    const auto add = [this, &rect](const boost::shared_ptr<Layout>& layout, const wchar_t* name, int screen) {
        if (layout)
            CreateAnimatedEntity(layout->GetEntity(name), rect, screen);
    };
    // Registers the disc and also the pieces inside it: the disc slides as a whole while single
    // pieces turn within it.
    const auto disc = [&](const boost::shared_ptr<Layout>& layout, const wchar_t* name,
                          std::initializer_list<const wchar_t*> inner, int screen) {
        add(layout, name, screen);
        const boost::shared_ptr<SubLayout> sub = layout ? layout->GetSubLayout(name) : boost::shared_ptr<SubLayout>();
        if (sub && sub->referencedLayout())
            for (const wchar_t* entity : inner)
                add(sub->referencedLayout(), entity, screen);
    };
    const auto carSelectBlock = [&](const boost::shared_ptr<Layout>& layout, int screen) {
        if (!layout)
            return;
        // Which panel the layout holds decides which page buttons are added, so the same block
        // serves both car select screens.
        if (layout->GetSubLayout(L"UI_BUTTON_CAR_SELECT_COP")) {
            AddBottomRightPageButton(L"UI_BUTTON_CAR_SELECT_COP", L"BTN_FREELOOK", rect, screen);
            AddBottomRightPageButton(L"UI_BUTTON_CAR_SELECT_COP", L"BTN_OK", rect, screen);
        }
        if (layout->GetSubLayout(L"UI_BUTTON_CAR_SELECT_RACER")) {
            AddBottomRightPageButton(L"UI_BUTTON_CAR_SELECT_RACER", L"BTN_CAR_COLOUR", rect, screen);
            AddBottomRightPageButton(L"UI_BUTTON_CAR_SELECT_RACER", L"BTN_FREELOOK", rect, screen);
            AddBottomRightPageButton(L"UI_BUTTON_CAR_SELECT_RACER", L"BTN_OK", rect, screen);
        }
        for (const wchar_t* name :
             {L"BAR_ACC", L"BAR_HDL", L"BAR_SPD", L"UI_CAR_STATS_BAR_BG_1", L"UI_CAR_STATS_BAR_BG_2",
              L"UI_CAR_STATS_BAR_BG_3", L"UI_CAR_SELECT_STATS_BG", L"TXT_SPD", L"TXT_HDL", L"TXT_ACC",
              L"UI_CAR_TXT_BRANDS_MODEL", L"LOCKED", L"LOCKED_BG", L"TEXT_LOCKED"})
            add(layout, name, screen);
    };
    const boost::shared_ptr<Layout> cop = GetLayout(kCarSelectCopScreen);
    disc(cop, L"DISC_COP", {L"DISC_STARS", L"DISC_LOGO", L"DISC_BG", L"UI_DISC_BG"}, kCarSelectCopScreen);
    carSelectBlock(cop, kCarSelectCopScreen);
    const boost::shared_ptr<Layout> racer = GetLayout(kCarSelectRacerScreen);
    carSelectBlock(racer, kCarSelectRacerScreen);
    disc(racer, L"DISC_RACER", {L"DISC_NUMBERS", L"DISC_LOGO", L"DISC_BG", L"UI_DISC_BG"}, kCarSelectRacerScreen);
    const boost::shared_ptr<Layout> colour = GetLayout(kCarColourScreen);
    if (colour && colour->GetSubLayout(L"UI_BUTTON_CAR_COLOUR")) {
        AddBottomRightPageButton(L"UI_BUTTON_CAR_COLOUR", L"BTN_RANDOM", rect, kCarColourScreen);
        AddBottomRightPageButton(L"UI_BUTTON_CAR_COLOUR", L"BTN_OK", rect, kCarColourScreen);
    }
    add(colour, L"UI_COLOUR_SLIDER", kCarColourScreen);
    disc(colour, L"DISC_RACER", {L"DISC_NUMBERS", L"DISC_LOGO", L"DISC_BG", L"UI_DISC_BG"}, kCarColourScreen);
}

void CarSelectLayoutLayer::InitializeAnimations()
{
    LayoutLayer::InitializeAnimations();
    // With the transition suppressed, just the base class's set-up runs.
    if (!m_PlayTransition)
        return;
    const int32_t state = GetCurrentScreenState();
    InitializeCommonAnimations(true, static_cast<ScreenState>(state), 0.4f);
    // Every state other than the way out gets the incoming variants.
    const bool out = state == kScreenTransitioningOut;
    const TransitionType slide = out ? kSlideOutDownwards : kSlideInFromBelow;
    const TransitionType side = out ? kSlideOutToLeft : kSlideInFromLeft;
    const TransitionFlags fade = out ? kTransitionFadeOut : kTransitionFadeIn;
    const boost::shared_ptr<Layout> layout = GetCurrentLayout();
    if (!layout)
        return;
    const auto animate = [&](const wchar_t* name, TransitionType type, float delay) {
        if (const boost::shared_ptr<Entity> entity = layout->GetEntity(name))
            AnimateEntity(entity, type, fade, delay, 0.0f);
    };
    // The discs slide only during a real way in or out; in any other state they are left where
    // they are.
    const bool discs = state == kScreenTransitioningIn || out;
    const int32_t screen = GetCurrentScreen();
    if (screen == kCarSelectCopScreen && discs)
        animate(L"DISC_COP", side, 0.0f);
    if (screen == kCarSelectCopScreen || screen == kCarSelectRacerScreen) {
        for (const wchar_t* name :
             {L"BAR_ACC", L"BAR_HDL", L"BAR_SPD", L"UI_CAR_STATS_BAR_BG_1", L"UI_CAR_STATS_BAR_BG_2",
              L"UI_CAR_STATS_BAR_BG_3", L"UI_CAR_SELECT_STATS_BG", L"TXT_SPD", L"TXT_HDL", L"TXT_ACC"})
            animate(name, slide, 0.0f);
        // For an unlocked car the overlay is left out, so it keeps the zero alpha given in
        // OnTransitionIn.
        if (m_IsCarLocked)
            for (const wchar_t* name : {L"LOCKED", L"LOCKED_BG", L"TEXT_LOCKED"})
                animate(name, kNoSlide, 0.0f);
        // On the way out the bars run down to zero, so they grow from empty when UpdateCarStats
        // sets new targets at the next visit.
        if (out)
            for (Interpolator<float>* bar : {&m_AccelerationBar, &m_HandlingBar, &m_SpeedBar})
                bar->SetTargetValue(0.0f, kBarMilliseconds, kSmoothstep);
        animate(L"UI_CAR_TXT_BRANDS_MODEL", side, 0.0f);
    }
    if (screen == kCarSelectRacerScreen && discs)
        animate(L"DISC_RACER", side, 0.0f);
    if (screen == kCarColourScreen) {
        // The colour panel leaves later than the disc but comes in together with it.
        animate(L"UI_COLOUR_SLIDER", slide, out ? 0.4f : 0.0f);
        if (discs)
            animate(L"DISC_RACER", side, 0.0f);
    }
}

}  // namespace ui
}  // namespace zarn
