/*
 * Fills and runs the result pages after a race, with bounties that count up and stars that slam
 * in, and the two-player page that leads on to one of them. Race data and sounds come through the
 * m_Services callbacks, and the race is read again whenever its figures are needed. On entry a
 * page sets its texts and marks the stages that have nothing to count; the frame update then runs
 * the three counters in turn and rewrites the amounts. A release during the count completes it,
 * and a later one leaves the page. InitializeAnimations must have listed the star times before
 * InitStarRating trims them.
 */
#include "zarn/ui/PostRaceLayoutLayer.h"

#include <cmath>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "general/animation/Interpolator.h"
#include "qx/Event.h"
#include "qx/PointerEvent.h"
#include "qx/Timestep.h"
#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/Format.h"
#include "qx/layout/text/TextManager.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/sound/Sound.h"
#include "zarn/sound/SoundManager.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/LocaleUtilities.h"
#include "zarn/ui/ScreenIds.h"
#include "zarn/ui/TapToContinue.h"
#include "zarn/ui/WidgetSupport.h"

namespace zarn {
namespace ui {

const wchar_t* const PostRaceLayoutLayer::kCountUpSound = L"ui/unique/count_up";
const wchar_t* const PostRaceLayoutLayer::kStarSound = L"ui/unique/results/star";
const wchar_t* const PostRaceLayoutLayer::kHideSound = L"ui/unique/results/hide";
const char* const PostRaceLayoutLayer::kCountUpParameter = "time";

namespace {

typedef qx::layout::Layout Layout;

constexpr int kStarCount = 3;
// The stage numbers also index the counters array in UpdateCurrentScreen, so the order there and
// the values here must change together.
constexpr int kStarsStage = 0;
constexpr int kActionsStage = 1;
constexpr int kAchievementsStage = 2;
// The stars' slam: the scale they start from, the delay after the content
// and between stars (transition units).
constexpr float kStarSlamScale = 10.0f;
constexpr float kStarSlamDelay = 1.0f;
constexpr float kStarSlamStep = 0.5f;
constexpr float kContentCommonDelay = 0.2f;
constexpr float kContentDelay = 0.2f;
// The common delay and flags that, added, give the title no delay.
constexpr float kTitleFirstSum = 4.0f;

// Entity names.
const wchar_t kTapPrompt[] = L"TAP_TO_CONTINUE";
const wchar_t kBackground[] = L"BG";
const wchar_t* const kBars[] = {L"BAR_TOP_LEFT", L"BAR_TOP_RIGHT", L"BAR_BOTTOM_LEFT", L"BAR_BOTTOM_RIGHT"};
const wchar_t kTitle[] = L"TEXT_TITLE";
const wchar_t kEvent[] = L"TEXT_EVENT";
const wchar_t kFirstLabel[] = L"TEXT_TAKEDOWNS";
const wchar_t kFirstValue[] = L"TAKEDOWNS";
const wchar_t kSecondLabel[] = L"TEXT_TIME";
const wchar_t kSecondValue[] = L"TIME";
const wchar_t kBountyLabel[] = L"TEXT_BOUNTY_EARNED";
const wchar_t kBountyTotal[] = L"BOUNTY_EARNED";
const wchar_t kStarsLabel[] = L"TXT_BOUNTY_STARS";
const wchar_t kStarsBounty[] = L"BOUNTY_STARS";
const wchar_t kActionsBounty[] = L"BOUNTY_ACTIONS";
const wchar_t kAchievementsBounty[] = L"BOUNTY_ACHIEVEMENTS";
const wchar_t kRating[] = L"TEXT_RATING";
const wchar_t* const kStars[kStarCount] = {L"STAR_1", L"STAR_2", L"STAR_3"};
const wchar_t* const kEmptyStars[kStarCount] = {L"STAR_EMPTY_1", L"STAR_EMPTY_2", L"STAR_EMPTY_3"};
const wchar_t kPages[] = L"PAGES";
const wchar_t kPlayer2Panel[] = L"UI_MULTIPLAYER_RESULTS_PLAYER2";

// The entities of screens 46 and 47, in registration order.
const wchar_t* const kResultEntities[] = {
    L"TEXT_TITLE",       L"TITLE_BG_1",         L"TITLE_BG_2",      L"LOGO",
    L"UI_DISC_BG_HUD",   L"LINE_1",             L"TEXT_EVENT",      L"TEXT_TAKEDOWNS",
    L"TAKEDOWNS",        L"TEXT_TIME",          L"TIME",            L"TEXT_BOUNTY_EARNED",
    L"BOUNTY_EARNED",    L"TXT_BOUNTY_STARS",   L"BOUNTY_STARS",    L"TXT_BOUNTY_ACTIONS",
    L"BOUNTY_ACTIONS",   L"TXT_BOUNTY_ACHIEVEMENTS", L"BOUNTY_ACHIEVEMENTS", L"TEXT_RATING",
    L"STAR_1",           L"STAR_EMPTY_1",       L"STAR_2",          L"STAR_EMPTY_2",
    L"STAR_3",           L"STAR_EMPTY_3",
};
// These groups share out the names of kResultEntities by how they move. STAR_1 to STAR_3 are in
// none of them, because InitializeAnimations gives each star its own delay. A name added to a
// group also has to be in kResultEntities, which is what registers it for animation.
const wchar_t* const kTitleEntities[] = {L"TEXT_TITLE", L"TITLE_BG_1", L"TITLE_BG_2"};
const wchar_t* const kLogoEntities[] = {L"LOGO", L"UI_DISC_BG_HUD"};
const wchar_t* const kContentEntities[] = {
    L"LINE_1",           L"TEXT_EVENT",        L"TEXT_TAKEDOWNS",     L"TAKEDOWNS",
    L"TEXT_TIME",        L"TIME",              L"TEXT_BOUNTY_EARNED", L"BOUNTY_EARNED",
    L"TXT_BOUNTY_STARS", L"BOUNTY_STARS",      L"TXT_BOUNTY_ACTIONS", L"BOUNTY_ACTIONS",
    L"TXT_BOUNTY_ACHIEVEMENTS", L"BOUNTY_ACHIEVEMENTS", L"TEXT_RATING", L"STAR_EMPTY_1",
    L"STAR_EMPTY_2",     L"STAR_EMPTY_3",
};

// An empty id gives an empty text without a lookup, so callers can pass on a field that the race
// or a player left blank.
qx::String ResultText(const qx::String& id)
{
    const qx::TextManager* texts = qx::TextManager::GetInstance();
    return texts && !id.empty() ? texts->GetString(id) : qx::String();
}

// The test is written as a negated "less than" because a comparison with a NaN is false, and the
// negation sends it to 0 too. The limit is 2^31 - 128, the largest float an int can still hold.
// 1999.9 gives 1999 and -1.5 gives -1.
int Truncated(float amount)
{
    // Toward zero; an amount out of the int range (or not a number) reads 0.
    if (!(std::fabs(amount) < 2147483520.0f))
        return 0;
    return static_cast<int>(amount);
}

qx::String Count(int value)
{
    qx::String text = L"{0}";
    qx::internal::Replace(qx::FormatOptions::Default, text, 0, value);
    return text;
}

// Accepts a null layout and does nothing then, which lets the fill methods run unchecked for a
// page or a second panel that is not there.
void SetEntityText(const boost::shared_ptr<Layout>& layout, const wchar_t* name, const qx::String& text)
{
    if (layout)
        layout->SetMutableText(name, text);
}

void ShowEntity(const boost::shared_ptr<Layout>& layout, const wchar_t* name, bool visible)
{
    if (layout)
        layout->SetEntityVisible(name, visible);
}

// The count-up sounds the sound manager plays, by handle: a sound is
// listed from its start until it has ended (it frees itself then), so a
// handle never reaches a freed sound.
struct CountUpSounds {
    // The map borrows its pointers: erasing an entry deletes no sound.
    orvostl::map<int, sound::Sound*> sounds;
    // Counts from 1, since 0 is the answer for a sound that was not started.
    int next = 1;
};

CountUpSounds& GetCountUpSounds()
{
    // One list for the whole program, not one per screen. An entry can therefore outlive the
    // screen that started its sound, and the end callback still finds it.
    static CountUpSounds sounds;
    return sounds;
}

int StartManagedCountUp(const boost::function<void(int)>& ended)
{
    if (!sound::SoundManager::GetSoundManager())
        return 0;
    CountUpSounds& all = GetCountUpSounds();
    // Drawn before the sound is made, because the end callback captures the handle by value.
    const int handle = all.next++;
    sound::Sound* made = new sound::Sound(PostRaceLayoutLayer::kCountUpSound,
                                          Vectormath::Aos::Vector3(0.0f, 0.0f, 0.0f), true,
                                          [handle, ended](const qx::String&) {
                                              // The entry goes before the outer callback runs, so
                                              // a key-off or stop made from there finds nothing
                                              // and does no harm to a sound that is ending.
                                              GetCountUpSounds().sounds.erase(handle);
                                              if (ended)
                                                  ended(handle);
                                          });
    all.sounds[handle] = made;
    return handle;
}

// An unknown handle is ignored. UpdateCurrentScreen relies on that, as it repeats the key-off for
// as long as the handle is tracked.
void KeyOffManagedCountUp(int handle)
{
    CountUpSounds& all = GetCountUpSounds();
    const auto found = all.sounds.find(handle);
    if (found != all.sounds.end())
        found->second->KeyoffUserProperty(PostRaceLayoutLayer::kCountUpParameter);
}

void StopManagedCountUp(int handle)
{
    CountUpSounds& all = GetCountUpSounds();
    const auto found = all.sounds.find(handle);
    // Neither the iterator nor the sound is used after Stop, since the end callback may run inside
    // it and erase this very entry.
    if (found != all.sounds.end())
        found->second->Stop();
}

void PlayManagedSound(const qx::String& id)
{
    PlayWidgetSound(id);
}

}  // namespace

// Counters --------------------------------------------------------------------

float PostRaceLayoutLayer::Counter::GetValue() const
{
    // A duration of 0 means the counter stands at its target. Testing it here also keeps the
    // division below from dividing by zero.
    if (elapsed == duration || duration == 0)
        return target;
    float p = static_cast<float>(elapsed) / static_cast<float>(duration);
    p = p < 0.0f ? 0.0f : p > 1.0f ? 1.0f : p;
    // Smoothstep starts and ends slowly. A quarter of the way, p = 0.25, gives 0.0625 * 2.5 =
    // 0.15625, and halfway gives exactly 0.5.
    const float eased = type == kSmoothstep ? p * p * (3.0f - 2.0f * p) : p;
    return start + (target - start) * eased;
}

void PostRaceLayoutLayer::Counter::Advance(int32_t milliseconds)
{
    if (milliseconds <= 0)
        return;
    // Stops exactly at the duration, because GetValue tests for equality: 1990 of 2000 plus a step
    // of 16 ends at 2000. Steps of 0 or less are dropped above, so a counter does not run
    // backwards.
    elapsed = elapsed + milliseconds > duration ? duration : elapsed + milliseconds;
}

void PostRaceLayoutLayer::Counter::Start(int32_t milliseconds)
{
    // A counter that is at 1 or on its way there is left alone. A Start that comes after Finish
    // therefore cannot make a skipped amount count up again.
    if (target == 1.0f)
        return;
    // Taken first, since GetValue works from the target, elapsed time and duration that the next
    // lines overwrite.
    start = GetValue();
    target = 1.0f;
    elapsed = 0;
    type = kSmoothstep;
    // A negative time becomes 0, and GetValue then answers 1 at once: the amount appears without a
    // count.
    duration = milliseconds < 0 ? 0 : milliseconds;
}

// Jumps to the end from whatever point the counter is at, including one that was not started.
void PostRaceLayoutLayer::Counter::Finish()
{
    start = 1.0f;
    target = 1.0f;
    elapsed = 0;
    duration = 0;
}

// Construction ----------------------------------------------------------------

PostRaceLayoutLayer::Services PostRaceLayoutLayer::GetSoundServices()
{
    // Fills in the sound calls only. The readers m_ReadRace and m_ReadSession are for the caller
    // to set; without m_ReadRace the pages still slide, but their race texts and amounts are not
    // written.
    Services services;
    services.m_PlaySound = &PlayManagedSound;
    services.m_StartCountUp = &StartManagedCountUp;
    services.m_KeyOffCountUp = &KeyOffManagedCountUp;
    services.m_StopCountUp = &StopManagedCountUp;
    return services;
}

void PostRaceLayoutLayer::RegisterScreen(LayoutLayerFactory& factory, const Services& services)
{
    // One class serves all three pages and tells them apart at run time by GetCurrentScreen. The
    // lambda copies the services, so the caller's object need not outlive this call.
    for (const int id : {kTwoPlayerResultsScreen, kBustedResultsScreen, kEscapedResultsScreen})
        factory.RegisterLayoutLayerCreator(id, [services](int screenId) -> boost::shared_ptr<LayoutLayer> {
            return boost::make_shared<PostRaceLayoutLayer>(screenId, services);
        });
}

PostRaceLayoutLayer::RaceFigures PostRaceLayoutLayer::ReadRaceFigures(const event::RaceComponent& race)
{
    RaceFigures figures;
    const boost::shared_ptr<event::EventResult> result = race.GetEventResult(race.GetLocalDriver());
    // A local driver without a result leaves the result type and the rating at their defaults,
    // while the rest is still read.
    if (result) {
        figures.resultType = static_cast<int32_t>(result->GetResultType());
        // Just the rated kind of result carries a rating; for other kinds the cast gives null and
        // the default rating stays.
        if (const event::RatedEventResult* rated = dynamic_cast<const event::RatedEventResult*>(result.get()))
            figures.rating = rated->GetRating();
    }
    // The description call wants a pointer to a non-const component, hence the const_cast on a
    // race that this method otherwise only reads.
    figures.texts = event::EventStringDescription::GetEventDescription(
        qx::componentsold::component_ptr<event::RaceComponent>(const_cast<event::RaceComponent*>(&race)));
    figures.tutorial = race.HasTutorialState();
    figures.quickRace = race.IsQuickRace();
    figures.twoPlayer = race.IsMultiplayer();
    figures.localCop = race.IsLocalDriverCop();
    // All three candidates for the first bounty line are read here, and InternalStarsAmount later
    // picks the one that applies. They are floats because the counters scale them by a fraction
    // between 0 and 1.
    figures.twoPlayerWinBounty = static_cast<float>(race.GetMultiplayerWinBonus());
    figures.quickRaceBounty = static_cast<float>(race.GetQuickRaceRatingBonus());
    figures.ratingBounty = static_cast<float>(race.GetEventReward());
    figures.actionBounty = static_cast<float>(race.GetBountyEarned());
    figures.achievementBounty = static_cast<float>(race.GetOtherCareerPoints());
    figures.playingTime = race.GetRacePlayingTime();
    return figures;
}

// The number inside the token is not used. What matters is how long the token lives: sound
// callbacks hold it weakly and take its end as the end of this screen.
PostRaceLayoutLayer::PostRaceLayoutLayer(int screenId, const Services& services)
    : LayoutLayer(screenId), m_Services(services), m_Token(boost::make_shared<int>(0))
{
}

PostRaceLayoutLayer::~PostRaceLayoutLayer()
{
    // No end of a sound reaches this screen from here on, and none of its
    // sounds plays on.
    m_Token.reset();
    // Must follow the reset of the token. A stop can end a sound at once, and its callback would
    // otherwise reach into an object that is being destroyed.
    InternalStopCountUpSounds();
    m_StarTimes.clear();
    m_TapPrompt.reset();
}

// False when no reader is set as well as when the reader itself reports failure, so callers have a
// single case to handle.
bool PostRaceLayoutLayer::InternalReadRace(RaceFigures& race) const
{
    return m_Services.m_ReadRace && m_Services.m_ReadRace(race);
}

bool PostRaceLayoutLayer::IsFinished() const
{
    // The tap flag alone would not do: the page still has to slide out after the tap. When the
    // two-player page hands on to its follow-up it clears the flag, so that step does not read as
    // finished.
    return m_TapPrompt && m_TapRecorded && !IsTransitioning();
}

// Input -------------------------------------------------------------------

void PostRaceLayoutLayer::InitializeInputCallbacksOnLayouts()
{
    const boost::shared_ptr<Layout> layout = GetCurrentLayout();
    // Made anew even when the layout has no prompt entity, because OnLayoutEvent accepts no prompt
    // tap without this object.
    m_TapPrompt = boost::make_shared<TapToContinue>(
        layout ? layout->GetColoredEntity(kTapPrompt) : boost::shared_ptr<qx::layout::AbstractColoredEntity>(), true);
    m_TapRecorded = false;
    if (GetCurrentScreen() == kTwoPlayerResultsScreen) {
        RaceFigures race;
        // A local cop goes on to the busted page. Other drivers, and a race that cannot be read,
        // go on to the escaped page. CreateAnimations registers that page's entities only if the
        // id is set by then.
        m_FollowUpScreen = InternalReadRace(race) && race.localCop ? kBustedResultsScreen : kEscapedResultsScreen;
    }
}

// Tries three things in order: handing on from the two-player page, leaving once the count is
// over, and cutting a running count short. A release in mid-count falls through to the last, so
// leaving a page that is still counting takes two taps.
bool PostRaceLayoutLayer::OnLayoutEvent(const qx::Event& event)
{
    const int32_t state = GetCurrentScreenState();
    const bool twoPlayerPage = GetCurrentScreen() == kTwoPlayerResultsScreen;
    // The prompt takes every pointer release as the player's tap.
    const auto promptTap = [this, &event]() {
        if (!m_TapPrompt || !m_TapPrompt->OnEvent(event))
            return false;
        m_TapRecorded = true;
        return true;
    };
    // promptTap stands last because it has a side effect: it records the tap. The cheaper
    // conditions must hold before it may run.
    if (twoPlayerPage && state == kScreenActive && m_FollowUpScreen != 0 && promptTap()) {
        TransitionToScreen(m_FollowUpScreen);
        m_TapRecorded = false;
        return true;
    }
    const bool counting = !m_StarsCounter.IsComplete() || !m_ActionsCounter.IsComplete() ||
                          !m_AchievementsCounter.IsComplete();
    if (!counting && promptTap() && state == kScreenActive) {
        if (m_Services.m_PlaySound)
            m_Services.m_PlaySound(kHideSound);
        TransitionToScreenState(kScreenTransitioningOut);
        return true;
    }
    if (!twoPlayerPage && event.GetEventId() == qx::kPointerReleaseEventId) {
        // Finish also completes stages that have not begun, and the done flags keep
        // UpdateCurrentScreen from starting them later. Without the flags, a skipped stage would
        // still play its sound.
        m_StarsCounter.Finish();
        m_ActionsCounter.Finish();
        m_AchievementsCounter.Finish();
        m_StarsDone = m_ActionsDone = m_AchievementsDone = true;
        InternalStopCountUpSounds();
        RaceFigures race;
        // Written at once, so the full amounts appear with the tap and do not wait for the next
        // frame update.
        if (InternalReadRace(race))
            UpdateBountyString(race);
        return true;
    }
    return false;
}

// The three pointer hooks are empty because OnLayoutEvent deals with the release itself.
void PostRaceLayoutLayer::OnPointerPress(const qx::Event&) {}

void PostRaceLayoutLayer::OnPointerMove(const qx::Event&) {}

void PostRaceLayoutLayer::OnPointerRelease(const qx::Event&) {}

// Transitions and animations -----------------------------------------------------

void PostRaceLayoutLayer::OnTransitionIn()
{
    LayoutLayer::OnTransitionIn();
    const int32_t screen = GetCurrentScreen();
    if (screen == kBustedResultsScreen || screen == kEscapedResultsScreen)
        InitialiseResultScreen();
    else if (screen == kTwoPlayerResultsScreen)
        InitialiseMultiplayerResultScreen();
}

// The first id picks the layout to search, the second the screen under which its entities are
// registered. Both calls pass the same id twice.
void PostRaceLayoutLayer::InternalRegisterResultEntities(int layoutScreen, int screenId)
{
    const boost::shared_ptr<Layout> layout = GetLayout(layoutScreen);
    if (!layout)
        return;
    const qx::BaseRectangle<float> area = GetFullViewRect();
    for (const wchar_t* name : kResultEntities)
        CreateAnimatedEntity(layout->GetEntity(name), area, screenId);
}

void PostRaceLayoutLayer::CreateAnimations()
{
    LayoutLayer::CreateAnimations();
    const int32_t screen = GetCurrentScreen();
    if (screen == kTwoPlayerResultsScreen) {
        if (const boost::shared_ptr<Layout> layout = GetLayout(kTwoPlayerResultsScreen))
            CreateAnimatedEntity(layout->GetEntity(kPages), GetFullViewRect(), kTwoPlayerResultsScreen);
        // The same layer moves on to the follow-up page, so that page's entities are registered
        // together with those of the two-player page.
        if (m_FollowUpScreen != 0)
            InternalRegisterResultEntities(m_FollowUpScreen, m_FollowUpScreen);
        return;
    }
    InternalRegisterResultEntities(screen, screen);
}

void PostRaceLayoutLayer::InitializeAnimations()
{
    LayoutLayer::InitializeAnimations();
    const ScreenState state = static_cast<ScreenState>(GetCurrentScreenState());
    InitializeCommonAnimations(true, state, 0.0f);
    TransitionType titleType = kNoSlide;
    TransitionType contentType = kNoSlide;
    TransitionFlags flags = 0;
    if (state == kScreenTransitioningIn) {
        titleType = kSlideInFromLeft;
        contentType = kSlideInFromRight;
        flags = kTransitionFadeIn;
    } else if (state == kScreenTransitioningOut) {
        titleType = kSlideOutToLeft;
        contentType = kSlideOutToRight;
        flags = kTransitionFadeOut;
    }
    // The two-player page moves as one piece through its PAGES entity and returns early, so the
    // star times are neither cleared nor computed for it.
    const boost::shared_ptr<Layout> layout = GetCurrentLayout();
    if (GetCurrentScreen() == kTwoPlayerResultsScreen) {
        InitializeCommonAnimations(true, state, 0.0f);
        const TransitionType pages = state == kScreenTransitioningIn    ? kSlideInFromLeft
                                     : state == kScreenTransitioningOut ? kSlideOutToRight
                                                                        : kNoSlide;
        if (layout)
            AnimateEntity(layout->GetEntity(kPages), pages, flags, GetCommonDelay(), 0.0f);
        return;
    }
    InitializeCommonAnimations(true, state, kContentCommonDelay);
    // The title first when the flags and the common delay add up to 4;
    // else (as with the usual values) the logo first, the rest 0.2 later.
    const bool titleFirst = static_cast<float>(flags) + GetCommonDelay() == kTitleFirstSum;
    const float d1 = titleFirst ? 0.0f : kContentDelay;
    const float d2 = titleFirst ? kContentDelay : 0.0f;
    // Cleared ahead of the layout test, so times from an earlier state cannot linger. Outside the
    // way in, the list stays empty and no star sound can be due.
    m_StarTimes.clear();
    if (!layout)
        return;
    for (const wchar_t* name : kTitleEntities)
        AnimateEntity(layout->GetEntity(name), titleType, flags, d1, 0.0f);
    for (const wchar_t* name : kLogoEntities)
        AnimateEntity(layout->GetEntity(name), titleType, flags, d2, 0.0f);
    for (const wchar_t* name : kContentEntities)
        AnimateEntity(layout->GetEntity(name), contentType, flags, d1, 0.0f);
    const boost::shared_ptr<LayoutContainer> container = GetCurrentContainer();
    const float transitionMs = debug::Tweaks::GetInstance()->m_UITransitionTimeMS;
    for (int i = 0; i < kStarCount; ++i) {
        const boost::shared_ptr<qx::layout::Entity> star = layout->GetEntity(kStars[i]);
        // The slam belongs to the way in. In other states the stars move with the content, with
        // the same slide and delay.
        if (state != kScreenTransitioningIn) {
            AnimateEntity(star, contentType, flags, d1, 0.0f);
            continue;
        }
        // With d1 at 0.2 the three stars start at 1.2, 1.7 and 2.2 transition units.
        const float delay = d1 + kStarSlamDelay + kStarSlamStep * static_cast<float>(i);
        AnimateEntity(star, kNoSlide, flags | kTransitionScale, delay, 0.0f);
        if (const boost::shared_ptr<AnimatedEntity> animated =
                container && star ? container->GetAnimatedEntity(star) : boost::shared_ptr<AnimatedEntity>())
            animated->SetTargetScale(kStarSlamScale, kStarSlamScale, 1.0f, 1.0f, kCubicOut);
        // From transition units to seconds, the unit of m_StarClock: 1.2 units at 500 ms each give
        // 0.6 s. A time is listed for all three stars here, and InitStarRating later drops those
        // not earned.
        m_StarTimes.push_back(delay * transitionMs * 0.001f);
    }
}

// Filling ---------------------------------------------------------------------

void PostRaceLayoutLayer::InitBGColour()
{
    const boost::shared_ptr<Layout> layout = GetCurrentLayout();
    const boost::shared_ptr<qx::layout::SubLayout> background =
        layout ? layout->GetSubLayout(kBackground) : boost::shared_ptr<qx::layout::SubLayout>();
    if (!background)
        return;
    // Its own copy: other screens share the background.
    background->CloneReferencedLayout();
    // Looked at after the clone, because the bars are coloured in the copy and there may be no
    // layout to colour.
    if (!background->referencedLayout())
        return;
    const qx::Color colour = GetCurrentLayoutEntityColour();
    for (const wchar_t* bar : kBars)
        background->referencedLayout()->SetColoredEntityColor(bar, colour);
}

// The order matters when several flags are set: a quick race outranks two players, and the event's
// own reward is the last choice.
float PostRaceLayoutLayer::InternalStarsAmount(const RaceFigures& race)
{
    return race.quickRace ? race.quickRaceBounty : race.twoPlayer ? race.twoPlayerWinBounty : race.ratingBounty;
}

void PostRaceLayoutLayer::InitialiseResultScreen()
{
    RaceFigures race;
    // An unreadable race leaves the page as it was, including the done flags and the stage delay.
    if (!InternalReadRace(race))
        return;
    const boost::shared_ptr<Layout> layout = GetCurrentLayout();
    InitBGColour();
    const event::EventStringDescription::EventDescription& texts = race.texts;
    // The tutorial title comes before the outcome. Otherwise result type 1 takes the fail title
    // and every other type the success title.
    const qx::String title = race.tutorial         ? qx::String(L"UI_RESULTS")
                             : race.resultType == 1 ? texts.failTitle
                                                    : texts.successTitle;
    SetEntityText(layout, kTitle, ResultText(title));
    // Emptied first, so a line this race has no text for shows nothing instead of what the layout
    // held before.
    for (const wchar_t* name : {kEvent, kFirstLabel, kFirstValue, kSecondLabel, kSecondValue})
        SetEntityText(layout, name, qx::String());
    if (!race.tutorial) {
        if (!texts.eventName.empty())
            SetEntityText(layout, kEvent, ResultText(texts.eventName));
        // A value is written only together with its label. The label is a text id and is looked
        // up, while the value is already finished text.
        if (!texts.firstLabel.empty()) {
            SetEntityText(layout, kFirstLabel, ResultText(texts.firstLabel));
            SetEntityText(layout, kFirstValue, texts.firstValue);
        }
        if (!texts.secondLabel.empty()) {
            SetEntityText(layout, kSecondLabel, ResultText(texts.secondLabel));
            SetEntityText(layout, kSecondValue, texts.secondValue);
        }
    }
    SetEntityText(layout, kBountyLabel, ResultText(L"UI_BOUNTY_EARNED"));
    SetEntityText(layout, kStarsLabel, ResultText(race.quickRace || race.twoPlayer ? L"UI_SUCCESS_COLON" : L"UI_STARS_COLON"));
    for (const wchar_t* name : {kBountyTotal, kStarsBounty, kActionsBounty, kAchievementsBounty})
        SetEntityText(layout, name, LocaleUtilities::GetBountyString(0));
    // A stage with nothing to count is marked done from the start, so it costs neither a sound nor
    // a wait. With 500 for the stars, 0 for actions and 200 for achievements, the third stage
    // follows directly on the first.
    m_StarsDone = InternalStarsAmount(race) == 0.0f;
    m_ActionsDone = race.actionBounty == 0.0f;
    m_AchievementsDone = race.achievementBounty == 0.0f;
    m_StageDelay = kFirstStageDelay;
    // Stars are shown just for a normal event. Tutorial, quick race and two-player race hide them,
    // and no star sounds are played there.
    InitStarRating(!(race.tutorial || race.quickRace || race.twoPlayer), race.rating);
    ShowEntity(layout, kStarsBounty, !race.tutorial);
    ShowEntity(layout, kStarsLabel, !race.tutorial);
}

void PostRaceLayoutLayer::InitStarRating(bool show, event::Rating::Rating rating)
{
    const boost::shared_ptr<Layout> layout = GetCurrentLayout();
    if (!show) {
        ShowEntity(layout, kRating, false);
        for (int i = 0; i < kStarCount; ++i) {
            ShowEntity(layout, kStars[i], false);
            ShowEntity(layout, kEmptyStars[i], false);
        }
        // Dropping the times keeps stars that are hidden from being heard.
        m_StarTimes.clear();
        return;
    }
    ShowEntity(layout, kRating, true);
    SetEntityText(layout, kRating, ResultText(L"UI_RATING"));
    // A rating outside these three earns no star.
    const int earned = rating == event::Rating::Gold     ? 3
                       : rating == event::Rating::Silver ? 2
                       : rating == event::Rating::Bronze ? 1
                                                         : 0;
    for (int i = 0; i < kStarCount; ++i) {
        // The empty star is shown at each place, earned or not.
        ShowEntity(layout, kEmptyStars[i], true);
        ShowEntity(layout, kStars[i], i < earned);
    }
    // Cuts the list and does not extend it: Silver turns three times into the first two. When the
    // list is already empty, as outside the way in, it stays empty.
    if (m_StarTimes.size() > static_cast<size_t>(earned))
        m_StarTimes.resize(static_cast<size_t>(earned));
    // The clock starts only if a star is due on the way in, so an unrated result leaves it
    // stopped.
    if (!m_StarTimes.empty() && GetCurrentScreenState() == kScreenTransitioningIn) {
        m_StarClock = 0.0f;
        m_StarsRunning = true;
    }
}

// Each amount is its counter's fraction of the full sum, so a complete counter gives exactly the
// full amount. With 10.6 for stars, 20.6 for actions and nothing for achievements, the parts read
// 10 and 20 while the total reads 31.
void PostRaceLayoutLayer::UpdateBountyString(const RaceFigures& race)
{
    const boost::shared_ptr<Layout> layout = GetCurrentLayout();
    const float stars = m_StarsCounter.GetValue() * InternalStarsAmount(race);
    const float actions = m_ActionsCounter.GetValue() * race.actionBounty;
    const float achievements = m_AchievementsCounter.GetValue() * race.achievementBounty;
    // The total truncates the unrounded sum, not the parts shown.
    SetEntityText(layout, kBountyTotal, LocaleUtilities::GetBountyString(Truncated(achievements + actions + stars)));
    SetEntityText(layout, kStarsBounty, LocaleUtilities::GetBountyString(Truncated(stars)));
    SetEntityText(layout, kActionsBounty, LocaleUtilities::GetBountyString(Truncated(actions)));
    SetEntityText(layout, kAchievementsBounty, LocaleUtilities::GetBountyString(Truncated(achievements)));
}

// Frame -----------------------------------------------------------------------

void PostRaceLayoutLayer::UpdateCurrentScreen(const qx::Timestep& step)
{
    const float seconds = static_cast<float>(step.GetMilliseconds()) * 0.001f;
    // Runs down in whatever state the screen is, so time spent sliding in counts towards the wait
    // before the first stage. It may end slightly below 0, which is why the stages test for 0 or
    // less.
    if (m_StageDelay > 0.0f)
        m_StageDelay -= seconds;
    if (m_StarsRunning) {
        if (m_StarTimes.empty()) {
            m_StarsRunning = false;
        } else {
            m_StarClock += seconds;
            // At most one star sounds per frame. If a long frame passes two times, the second
            // sound comes in the next frame, because the clock keeps running past it.
            if (m_StarClock >= m_StarTimes.front()) {
                if (m_Services.m_PlaySound)
                    m_Services.m_PlaySound(kStarSound);
                m_StarTimes.erase(m_StarTimes.begin());
            }
            if (m_StarTimes.empty()) {
                m_StarsRunning = false;
                m_StarClock = 0.0f;
            }
        }
    }
    const int32_t state = GetCurrentScreenState();
    if (state == kScreenTransitioningIn || state == kScreenTransitioningOut) {
        // The base update runs during the slides only; in the active state the counting below
        // takes its place.
        LayoutLayer::UpdateCurrentScreen(step);
    } else if (state == kScreenActive && GetCurrentScreen() != kTwoPlayerResultsScreen) {
        // The two-player page counts nothing: its bounty is the next
        // screen's.
        const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
        // A done flag means that the stage was started or has nothing to count, not that its count
        // is over; the counter's IsComplete tells that. Setting the flag first makes this block
        // run once.
        if (!m_StarsDone && m_StageDelay <= 0.0f) {
            m_StarsDone = true;
            m_StarsCounter.Start(static_cast<int32_t>(tweaks.m_PostRaceRatingBountyCountSpeed));
            CountUpSoundStart(kStarsStage);
            // The wait covers the count itself and a rest after it: a speed of 2000 gives 2 s plus
            // kStageRest before the next stage may begin.
            m_StageDelay = tweaks.m_PostRaceRatingBountyCountSpeed * 0.001f + kStageRest;
        }
        if (m_StarsCounter.IsComplete() && !m_ActionsDone && m_StageDelay <= 0.0f) {
            m_ActionsDone = true;
            m_ActionsCounter.Start(static_cast<int32_t>(tweaks.m_PostRaceActionBountyCountSpeed));
            CountUpSoundStart(kActionsStage);
            m_StageDelay = tweaks.m_PostRaceActionBountyCountSpeed * 0.001f + kStageRest;
        }
        // Waits for both earlier stages, whether they were counted or skipped. As the last stage
        // it sets no new delay, since nothing waits on it.
        if (m_ActionsCounter.IsComplete() && !m_AchievementsDone && m_StarsDone && m_ActionsDone &&
            m_StarsCounter.IsComplete() && m_StageDelay <= 0.0f) {
            m_AchievementsDone = true;
            m_AchievementsCounter.Start(static_cast<int32_t>(tweaks.m_PostRaceAchievementBountyCountSpeed));
            CountUpSoundStart(kAchievementsStage);
        }
        // Read again in each active frame, so a change in the race's amounts shows up while the
        // page is open.
        RaceFigures race;
        if (InternalReadRace(race))
            UpdateBountyString(race);
    }
    // Each sound is keyed off once its own counter is complete, every frame
    // until it has ended.
    const Counter* counters[] = {&m_StarsCounter, &m_ActionsCounter, &m_AchievementsCounter};
    for (const TrackedSound& tracked : m_CountUpSounds) {
        if (counters[tracked.stage]->IsComplete() && m_Services.m_KeyOffCountUp)
            m_Services.m_KeyOffCountUp(tracked.handle);
    }
    // Advanced after the amounts are written. The frame that starts a stage therefore still shows
    // its old value, and the final amount appears in the frame after the counter arrives.
    m_AchievementsCounter.Advance(step.GetMilliseconds());
    m_ActionsCounter.Advance(step.GetMilliseconds());
    m_StarsCounter.Advance(step.GetMilliseconds());
    if (m_TapPrompt)
        m_TapPrompt->Update(step);
}

// Count-up sounds ---------------------------------------------------------------

void PostRaceLayoutLayer::CountUpSoundStart(int stage)
{
    // The range is checked because the stage is stored and later used as an index into the
    // counters array.
    if (!m_Services.m_StartCountUp || stage < kStarsStage || stage > kAchievementsStage)
        return;
    // A sound can outlast the screen. The callback holds the token weakly, and once the destructor
    // has reset it the lock fails, so the captured this pointer is not used.
    const boost::weak_ptr<int> token = m_Token;
    const int handle = m_Services.m_StartCountUp([this, token](int ended) {
        if (token.lock())
            CountUpSoundEnded(ended);
    });
    // A handle of 0 means that nothing is playing, so there is nothing to key off or stop later.
    if (handle != 0)
        m_CountUpSounds.push_back({handle, stage});
}

void PostRaceLayoutLayer::CountUpSoundEnded(int handle)
{
    for (size_t k = 0; k < m_CountUpSounds.size(); ++k) {
        if (m_CountUpSounds[k].handle == handle) {
            // The loop ends right after the erase, which shifts the later entries. Handles are
            // drawn from a running count, so no second match is expected; an unknown handle
            // changes nothing.
            m_CountUpSounds.erase(m_CountUpSounds.begin() + static_cast<std::ptrdiff_t>(k));
            return;
        }
    }
}

void PostRaceLayoutLayer::InternalStopCountUpSounds()
{
    // A copy: a sound may end inside its stop.
    const orvostl::vector<TrackedSound> tracked = m_CountUpSounds;
    if (m_Services.m_StopCountUp) {
        for (const TrackedSound& each : tracked)
            m_Services.m_StopCountUp(each.handle);
    }
}

// Two-player page ---------------------------------------------------------------

void PostRaceLayoutLayer::InitialiseMultiplayerResultScreen()
{
    // Set ahead of the reads, so the title appears even when there is no race or session to show.
    UpdateTitle(L"UI_RESULTS");
    RaceFigures race;
    multiplayer::ZARNSessionData session;
    // The tests run from left to right: the session reader is called only if the race could be
    // read and a reader is set.
    if (!InternalReadRace(race) || !m_Services.m_ReadSession || !m_Services.m_ReadSession(session))
        return;
    const boost::shared_ptr<Layout> layout = GetCurrentLayout();
    if (!layout)
        return;
    // Label and time share one entity on this page, whereas the result pages have a separate field
    // for the value.
    qx::String time = L"{0} {1}";
    qx::internal::Replace(qx::FormatOptions::Default, time, 0, ResultText(L"UI_TIME"));
    qx::internal::Replace(qx::FormatOptions::Default, time, 1, LocaleUtilities::GetTimeString(race.playingTime));
    layout->SetMutableText(kSecondLabel, time);
    const boost::shared_ptr<qx::layout::SubLayout> player2Sub = layout->GetSubLayout(kPlayer2Panel);
    // Stays null when the layout has no second panel. SetEntityText and InitialiseOpponentPanel
    // both accept that, so the first panel is filled regardless.
    const boost::shared_ptr<Layout> player2 =
        player2Sub ? player2Sub->referencedLayout() : boost::shared_ptr<Layout>();
    // Each mark lives in its own panel's layout.
    layout->SetMutableText(L"PLAYER1_RESULT", ResultText(L"UI_WON"));
    // Both marks receive their text here; InitialiseOpponentPanel then shows one and hides the
    // other.
    layout->SetMutableText(L"PLAYER1_RESULT_LOSE", ResultText(L"UI_LOST"));
    SetEntityText(player2, L"PLAYER2_RESULT", ResultText(L"UI_WON"));
    SetEntityText(player2, L"PLAYER2_RESULT_LOSE", ResultText(L"UI_LOST"));
    const LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
    // Without a factory both sides fall back to white.
    const qx::Color cop = factory ? factory->GetCopUIEntityColour() : qx::Color::WHITE;
    const qx::Color racer = factory ? factory->GetRacerUIEntityColour() : qx::Color::WHITE;
    // The car's model name, empty for a record without a car.
    const auto carText = [](const multiplayer::Opponent& player) {
        return player.m_CarDescription ? ResultText(player.m_CarDescription->m_Model) : qx::String();
    };
    // A missing record leaves its player's panel as the layout has it, and the other player is
    // still filled in.
    if (const multiplayer::Opponent* host = session.GetHostOpponentData()) {
        // Colour and rank follow the side this player was on: a cop shows the cop rank, a racer
        // the racer rank.
        InitialiseOpponentPanel(layout, host->m_IsCop ? cop : racer, L"RANK_PLAYER1",
                                host->m_IsCop ? host->m_CopRank : host->m_RacerRank, L"PLAYER1_RESULT",
                                L"PLAYER1_RESULT_LOSE", host->m_LastResult == multiplayer::Opponent::kWon,
                                L"PLAYER1_WINS", host->m_Wins, L"PLAYER1_LOSSES", host->m_Losses);
        layout->SetMutableText(L"CAR_PLAYER1", carText(*host));
    }
    if (const multiplayer::Opponent* client = session.GetClientOpponentData()) {
        // The second panel names its counts as the first does.
        InitialiseOpponentPanel(player2, client->m_IsCop ? cop : racer, L"RANK_PLAYER2",
                                client->m_IsCop ? client->m_CopRank : client->m_RacerRank, L"PLAYER2_RESULT",
                                L"PLAYER2_RESULT_LOSE", client->m_LastResult == multiplayer::Opponent::kWon,
                                L"PLAYER1_WINS", client->m_Wins, L"PLAYER1_LOSSES", client->m_Losses);
        // The car name goes into the main layout, although this player's other fields are in the
        // second panel.
        layout->SetMutableText(L"CAR_PLAYER2", carText(*client));
    }
}

void PostRaceLayoutLayer::InitialiseOpponentPanel(const boost::shared_ptr<Layout>& panel, const qx::Color& colour,
                                                  const wchar_t* rankEntity, const qx::String& rankId,
                                                  const wchar_t* wonEntity, const wchar_t* lostEntity, bool won,
                                                  const wchar_t* winsEntity, int wins, const wchar_t* lossesEntity,
                                                  int losses)
{
    // A null panel is skipped as a whole, which is how an absent second panel arrives here.
    if (!panel)
        return;
    panel->SetColoredEntityColors(colour, 1);
    panel->SetMutableText(rankEntity, ResultText(rankId));
    // Exactly one of the two marks is visible. The callers pass true for kWon alone, so whatever
    // else the last result may be shows as lost.
    panel->SetEntityVisible(wonEntity, won);
    panel->SetEntityVisible(lostEntity, !won);
    panel->SetMutableText(winsEntity, Count(wins));
    panel->SetMutableText(lossesEntity, Count(losses));
}

}  // namespace ui
}  // namespace zarn
