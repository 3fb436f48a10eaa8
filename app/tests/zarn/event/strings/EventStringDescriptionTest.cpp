/*
 * Checks how event description strings are chosen, both from a race type word and from a live race
 * component. The first tests probe the type and position lookups alone. The later ones build a
 * race through small factory functions, hand it to GetEventDescription and compare the seven text
 * fields with a table. A PosedRace carries the race together with whatever keeps it alive, so it
 * has to stay in scope while the race is read. Two pieces of shared state sit behind the texts,
 * the TextManager's string table and the static speed trap source, and both are set before a test
 * and emptied after it.
 */
#include "zarn/event/strings/EventStringDescription.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include <boost/make_shared.hpp>

#include "CheckpointRaceRig.h"
#include "InterceptorRig.h"
#include "RoadRaceRig.h"
#include "TestRaceComponent.h"
#include "qx/layout/text/TextManager.h"
#include "support/MemoryFileSystem.h"
#include "support/StringTableBuilder.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/event/checkpoint/CheckpointRaceComponent.h"
#include "zarn/event/crackdown/CrackdownComponent.h"
#include "zarn/event/description/TimeAttackDescriptionComponent.h"
#include "zarn/event/eliminator/EliminatorComponent.h"
#include "zarn/event/freedrive/FreeDriveComponent.h"
#include "zarn/event/interceptor/InterceptorComponent.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/event/race/TimerComponent.h"
#include "zarn/event/roadrace/RoadRaceComponent.h"
#include "zarn/event/timeattack/TimeAttackComponent.h"
#include "../../layers/RecordingHUDLayer.h"
#include "zarn/track/CrossedCheckLineEvent.h"
#include "zarn/track/TrackCarDirection.h"

namespace zarn {
namespace event {
namespace {

namespace cs = qx::componentsold;
typedef EventStringDescription ESD;
// Used here as a handle that doesn't own: the tests build it from raw pointers whose lifetime a
// unique_ptr, a shared_ptr or a rig already manages.
typedef cs::component_ptr<RaceComponent> RacePtr;
using gamedata::CareerType::Cop;
using gamedata::CareerType::Racer;

// Copies the engine string into a standard one, so that gtest can compare it by value with a wide
// literal and print both sides on failure.
std::wstring W(const qx::String& text)
{
    return std::wstring(text.begin(), text.end());
}

// A mode whose multiplayer flag and local driver a test sets.
template <class Mode>
class Posed : public Mode {
public:
    // A driver set by the test wins; with none set the mode's own answer stands, so "no driver"
    // cases still run the real lookup.
    RaceComponent::DriverPtr GetLocalDriver() const override { return local ? local : Mode::GetLocalDriver(); }
    bool IsMultiplayer() const override { return multiplayer; }
    // The career is captured by value, so the callback stays valid after this call returns. It
    // installs a fresh services object in which only the career getter is filled in.
    void Career(gamedata::CareerType::CareerType career)
    {
        RaceEndServices services;
        services.m_GetSelectedCareer = [career]() { return career; };
        this->SetRaceEndServices(services);
    }
    RaceComponent::DriverPtr local;
    bool multiplayer = false;
};

// The speed trap and the Sirenrun chase as the lines know them: by their
// registered type names.
class NamedSpeedTrap : public CheckpointRaceComponent {
public:
    // The type is registered under the name the description code exports, with the checkpoint race
    // as parent. Posed doesn't override GetType, so Posed<NamedSpeedTrap> still reports this type.
    static const cs::ComponentType* Type()
    {
        return cs::DefineComponentType<NamedSpeedTrap>(ESD::kSpeedTrapTypeName, CheckpointRaceComponent::Type(),
                                                       nullptr, nullptr);
    }
    const cs::ComponentType* GetType() const override { return Type(); }
};

// Has a type name of its own, so it can be recognised as a speed trap only by following the parent
// type, not by comparing the name of the most derived class.
class DerivedSpeedTrap : public NamedSpeedTrap {
public:
    static const cs::ComponentType* Type()
    {
        return cs::DefineComponentType<DerivedSpeedTrap>(L"TestDerivedSpeedTrap", NamedSpeedTrap::Type(), nullptr,
                                                         nullptr);
    }
    const cs::ComponentType* GetType() const override { return Type(); }
};

// Built on the generic test race, which on its own gives kNone; the registered name is therefore
// the only thing that can turn it into kSirenrun.
class NamedSirenrun : public racetest::TestRaceComponent {
public:
    static const cs::ComponentType* Type()
    {
        return cs::DefineComponentType<NamedSirenrun>(ESD::kSirenrunTypeName, racetest::TestRaceComponent::Type(),
                                                      nullptr, nullptr);
    }
    const cs::ComponentType* GetType() const override { return Type(); }
};

// The string table of the position texts, loaded for the tests that read
// texts and emptied after them.
class PositionTexts {
public:
    // Includes a text for fifth place on purpose: when position 5 comes out empty, that is the
    // lookup's own limit and not a missing table entry.
    PositionTexts() : m_Folder(L"/eventstrings")
    {
        Load(support::StringTableBuilder()
                 .Pair("UI_1ST", "1st")
                 .Pair("UI_2ND", "2nd")
                 .Pair("UI_3RD", "3rd")
                 .Pair("UI_4TH", "4th")
                 .Pair("UI_5TH", "5th")
                 .Build());
    }
    // The text manager is a singleton, so the texts would otherwise remain for later tests. The
    // destructor body runs before m_Folder is destroyed, which means the folder is still mounted
    // for this last load.
    ~PositionTexts() { Load(support::StringTableBuilder().Build()); }

private:
    template <class Bytes>
    void Load(const Bytes& bytes)
    {
        // The file is added by its path inside the mounted folder, then read back through the full
        // path with the mount name in front.
        m_Folder.Files().AddFile(L"/strings.bin", bytes);
        qx::TextManager::GetInstance()->LoadStringTable(L"/eventstrings/strings.bin");
    }
    qx::testsupport::MountedMemoryFileSystem m_Folder;
};

TEST(EventStringDescriptionTest, TypeWordsGiveTheirTypeByTheFirstWordFound)
{
    // The rows show that a word may sit anywhere in a path, that matching is case sensitive
    // ("RoadRace" gives kNone), and that a text holding two words gives one type:
    // "eliminator_roadrace" is an eliminator. Career matters only for "interceptor" here;
    // "roadrace" stays kRoadRace even for a cop, unlike a road race component, which becomes kAPB
    // under a police career.
    const struct {
        const wchar_t* word;
        gamedata::CareerType::CareerType career;
        ESD::EventType type;
        const wchar_t* name;
    } cases[] = {
        {L"/published/racetypes/kit_roadrace.prefabs.sb", Racer, ESD::kRoadRace, L"UI_ROADRACE"},
        {L"/published/racetypes/kit_roadrace.prefabs.sb", Cop, ESD::kRoadRace, L"UI_ROADRACE"},
        {L"RoadRace", Racer, ESD::kNone, L""},
        {L"eliminator_roadrace", Racer, ESD::kEliminator, L"UI_ELIMINATOR"},
        {L"grapbag", Cop, ESD::kAPB, L"UI_APB"},
        {L"crackdown", Cop, ESD::kCrackdown, L"UI_CRACKDOWN"},
        {L"interceptor", Cop, ESD::kInterceptorCop, L"UI_INTERCEPTOR"},
        {L"interceptor", Racer, ESD::kInterceptorRacer, L"UI_INTERCEPTOR"},
        {L"speedtrap", Cop, ESD::kSpeedTrap, L"UI_SPEEDTRAP"},
        {L"speedtrap", Racer, ESD::kSpeedTrap, L"UI_SPEEDTRAP"},
        {L"timeattack_3", Racer, ESD::kTimeAttack, L"UI_TIMEATTACK"},
        {L"kit_sirenrun", Racer, ESD::kSirenrun, L"UI_SIRENRUN"},
        {L"kit_freedrive", Racer, ESD::kNone, L""},
        {L"", Cop, ESD::kNone, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::wstring(c.word) + (c.career == Cop ? L" (cop)" : L" (racer)"));
        // The type and its name are looked up separately from the same word and career, so
        // checking both keeps the two lookups in step. An unmatched word must give an empty name.
        EXPECT_EQ(c.type, ESD::GetEventType(c.word, c.career));
        EXPECT_EQ(std::wstring(c.name), W(ESD::GetEventTypeName(c.word, c.career)));
    }
    // The names are kept, not made per call.
    EXPECT_EQ(&ESD::GetEventTypeName(L"roadrace", Racer), &ESD::GetEventTypeName(L"my_roadrace", Cop));
}

TEST(EventStringDescriptionTest, RaceComponentsGiveTheTypeOfTheirClassAndCareer)
{
    typedef std::function<std::unique_ptr<RaceComponent>()> Make;
    // Takes ownership of the raw mode passed in and returns it as the base class. The number
    // stands for the local driver: below 0 leaves it unset, 0 makes a racer and 1 a cop, since
    // local == 1 becomes the driver's police flag.
    const auto posed = [](auto* mode, gamedata::CareerType::CareerType career, bool multiplayer, int local) {
        mode->Career(career);
        mode->multiplayer = multiplayer;
        if (local >= 0)
            mode->local = boost::make_shared<car::RaycastDriver>(qx::String(L"player"), local == 1);
        return std::unique_ptr<RaceComponent>(mode);
    };
    enum { kNoDriver = -1, kLocalRacer = 0, kLocalCop = 1 };
    // Makers are stored instead of races, so a race exists only during its own row. The chase rows
    // pin down one rule: a racer career gives the racer side whatever the driver is, while a
    // police career gives the cop side unless the race is multiplayer and the local driver is a
    // racer. One player with a local racer is thus still kInterceptorCop.
    const struct {
        const char* name;
        Make make;
        ESD::EventType type;
    } cases[] = {
        {"road race, racer career",
         [&] { return posed(new Posed<RoadRaceComponent>(), Racer, false, kNoDriver); }, ESD::kRoadRace},
        {"road race, police career", [&] { return posed(new Posed<RoadRaceComponent>(), Cop, false, kNoDriver); },
         ESD::kAPB},
        {"eliminator, racer career",
         [&] { return posed(new Posed<EliminatorComponent>(), Racer, false, kNoDriver); }, ESD::kEliminator},
        {"eliminator, police career", [&] { return posed(new Posed<EliminatorComponent>(), Cop, false, kNoDriver); },
         ESD::kEliminator},
        {"crackdown", [&] { return posed(new Posed<CrackdownComponent>(), Racer, false, kNoDriver); },
         ESD::kCrackdown},
        {"time attack", [&] { return posed(new Posed<TimeAttackComponent>(), Cop, false, kNoDriver); },
         ESD::kTimeAttack},
        {"speed trap by its type name", [&] { return posed(new Posed<NamedSpeedTrap>(), Racer, false, kNoDriver); },
         ESD::kSpeedTrap},
        {"a class derived from the speed trap",
         [&] { return posed(new Posed<DerivedSpeedTrap>(), Racer, false, kNoDriver); }, ESD::kSpeedTrap},
        {"sirenrun by its type name", [&] { return posed(new Posed<NamedSirenrun>(), Cop, false, kNoDriver); },
         ESD::kSirenrun},
        {"chase, police career, two players, local racer",
         [&] { return posed(new Posed<InterceptorComponent>(), Cop, true, kLocalRacer); }, ESD::kInterceptorRacer},
        {"chase, police career, two players, local cop",
         [&] { return posed(new Posed<InterceptorComponent>(), Cop, true, kLocalCop); }, ESD::kInterceptorCop},
        {"chase, police career, one player, local racer",
         [&] { return posed(new Posed<InterceptorComponent>(), Cop, false, kLocalRacer); }, ESD::kInterceptorCop},
        {"chase, police career, two players, no local driver",
         [&] { return posed(new Posed<InterceptorComponent>(), Cop, true, kNoDriver); }, ESD::kInterceptorCop},
        {"chase, racer career, local cop",
         [&] { return posed(new Posed<InterceptorComponent>(), Racer, true, kLocalCop); }, ESD::kInterceptorRacer},
        {"chase, racer career, one player",
         [&] { return posed(new Posed<InterceptorComponent>(), Racer, false, kNoDriver); }, ESD::kInterceptorRacer},
        {"free drive", [&] { return posed(new Posed<FreeDriveComponent>(), Racer, false, kNoDriver); }, ESD::kNone},
        {"plain checkpoint race",
         [&] { return posed(new Posed<CheckpointRaceComponent>(), Racer, false, kNoDriver); }, ESD::kNone},
        {"another mode", [&] { return posed(new Posed<racetest::TestRaceComponent>(), Racer, false, kNoDriver); },
         ESD::kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Owns the race until the end of the iteration; the handle made from it in the next
        // statement is only borrowed.
        std::unique_ptr<RaceComponent> race = c.make();
        EXPECT_EQ(c.type, ESD::GetEventType(RacePtr(race.get())));
    }
    EXPECT_EQ(ESD::kNone, ESD::GetEventType(RacePtr()));
}

TEST(EventStringDescriptionTest, PositionsOneToFourHaveTheirTextsAndOthersNone)
{
    PositionTexts texts;
    // Positions count from 1 here, whereas the rankings set on race records count from 0. Zero,
    // negative and too large positions must give an empty text, not a neighbouring one.
    const struct {
        int position;
        const wchar_t* text;
    } cases[] = {{1, L"1st"}, {2, L"2nd"}, {3, L"3rd"}, {4, L"4th"}, {0, L""}, {5, L""}, {-1, L""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(std::wstring(c.text), W(ESD::GetResultString(c.position)));
    }
}

// One race of a mode, set up through its rig, with what keeps it alive.
struct PosedRace {
    // Outlives the rig, whose race holds it without owning it.
    std::shared_ptr<TimerComponent> timer;
    // The void pointer lets rigs of unrelated types share one struct; shared_ptr remembers the
    // real deleter. Members are destroyed in reverse order, so race and owner go before timer.
    // Moving timer below owner would leave the rig's race with a dangling timer while it is torn
    // down.
    std::shared_ptr<void> owner;
    RacePtr race;
};

typedef roadracetest::ModeRaceRig<roadracetest::TestRoadRace> RoadRig;
typedef roadracetest::ModeRaceRig<roadracetest::Counting<EliminatorComponent>> EliminatorRig;
typedef checkpointtest::CheckpointRaceRig<TimeAttackComponent, description::TimeAttackDescriptionComponent>
    TimeAttackRig;

// 75.5 seconds is one minute and 15.5 seconds, hence "01:15.50". The value is exact in binary
// floating point, so rounding can't disturb the hundredths. Change both constants together.
constexpr float kPlayingSeconds = 75.5f;
const wchar_t* const kPlayingText = L"01:15.50";

// The race's timer stands at the playing time.
PosedRace WithTime(const std::shared_ptr<void>& owner, const RacePtr& race)
{
    // The race gets only a bare pointer to the timer, so the shared_ptr must travel on in the
    // returned PosedRace.
    auto timer = std::make_shared<TimerComponent>();
    timer->SetSeconds(kPlayingSeconds);
    race->SetRaceTimer(RaceComponent::TimerPtr(timer.get()));
    return PosedRace{timer, owner, race};
}

// The ranking counts from 0 and the shown position is one higher: 0 reads "1st", 3 reads "4th",
// and 4 becomes position 5, which has no text.
PosedRace RoadRace(gamedata::CareerType::CareerType career, int32_t ranking)
{
    auto rig = std::make_shared<RoadRig>(roadracetest::Course{100, 100, 1200, true, 2}, 4);
    rig->progress.selected = career;
    rig->Record(0).ranking = ranking;
    return WithTime(rig, RacePtr(rig->race));
}

enum class Result { kNone, kCompleted, kNotCompleted };

// With kNone nothing is stored at all, which leaves the race without a result. That is a different
// case from a stored NotCompleted, and the eliminator and time attack rows rely on the difference.
void SetLocalResult(RaceComponent& race, Result result)
{
    if (result == Result::kNone)
        return;
    race.SetEventResult(race.GetLocalDriver(),
                        boost::make_shared<RatedEventResult>(result == Result::kCompleted
                                                                 ? EventResultType::Completed
                                                                 : EventResultType::NotCompleted));
}

PosedRace Eliminator(Result result)
{
    auto rig = std::make_shared<EliminatorRig>(roadracetest::Course{100, 100, 1200, true, 3}, 3);
    // One completed lap means elimination during the next one, so the failed row expects lap 1 + 1
    // = "2". The "2" in the second value is separate and comes straight from lapsLed.
    rig->Record(0).lapsCompleted = 1;
    rig->Record(0).lapsLed = 2;
    SetLocalResult(*rig->race, result);
    return WithTime(rig, RacePtr(rig->race));
}

// The outcome is read from the racer's health: at zero the title is UI_TAKEDOWN, otherwise
// UI_BUSTED.
PosedRace CopChase(bool wrecked)
{
    auto rig = std::make_shared<pursuittest::InterceptorRig>();
    rig->career = Cop;
    rig->PlayerCar(L"cop_box");
    rig->Load();
    rig->Start();
    if (wrecked)
        rig->chase->GetRacerHealth()->SetHealth(0.0f);
    // The chase's own timer is used, so PosedRace carries none. The value is set last, after
    // Start, so that the expected "42.25" is what the description reads; being under a minute, it
    // shows no minutes part.
    if (rig->chase->GetRaceTimer())
        rig->chase->GetRaceTimer()->SetSeconds(42.25f);
    return PosedRace{nullptr, rig, RacePtr(rig->chase)};
}

PosedRace TimeAttack(Result result)
{
    auto rig = std::make_shared<TimeAttackRig>();
    rig->description->m_InitialTime = 20.0f;
    rig->description->m_TimePerCheckpoint = 10.0f;
    // Nine check lines, of which the loop below crosses the first four, giving "4/9" for a failed
    // run.
    const checkpointtest::Course course{
        false, 100.0f, {150.0f, 200.0f, 250.0f, 300.0f, 350.0f, 400.0f, 450.0f, 500.0f, 550.0f}};
    rig->Build(course);
    rig->StartAndRun();
    rig->Place(course.start + 1.0f);
    // Crossings are sent straight to the race as forward events of the local driver, without
    // driving the car over the lines. The at() call throws if the rig built fewer lines than
    // expected.
    for (size_t line = 0; line < 4; ++line)
        rig->race->Event(
            track::CrossedCheckLineEvent(rig->courseLines.at(line), rig->Local(), track::TrackCarDirection::Forwards));
    SetLocalResult(*rig->race, result);
    return PosedRace{nullptr, rig, RacePtr(rig->race)};
}

// A speed trap whose score the installed source answers, with a HUD in the
// unit asked.
struct SpeedTrap {
    explicit SpeedTrap(bool metric)
    {
        hud.SetMetric(metric);
        RaceComponent::Services services;
        // The callback holds this, so the object must stay at one address; copying or moving it
        // would leave the race asking the old object for its HUD. SpeedTrapRace builds it in place
        // with make_shared for that reason.
        services.m_GetHUD = [this]() { return &hud; };
        race.SetServices(services);
    }
    NamedSpeedTrap race;
    layers::RecordingHUDLayer hud;
};

PosedRace SpeedTrapRace(bool metric)
{
    auto trap = std::make_shared<SpeedTrap>(metric);
    return PosedRace{nullptr, trap, RacePtr(&trap->race)};
}

// Takes ownership of the mode and gives it no rig, timer or player record. It covers the fallback
// values: such a race shows "00.00" as its time, whereas a null race shows an empty text.
PosedRace Bare(RaceComponent* mode)
{
    std::shared_ptr<RaceComponent> owner(mode);
    return PosedRace{nullptr, owner, RacePtr(mode)};
}

class EventLinesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The source is static and outlives a test, so TearDown has to replace it. The fraction
        // tells the order of the steps: 250.7 is cut to 250 and then converted, 250 x 1.609 =
        // 402.3, shown as "402". Converting first would give 403.
        ESD::SetSpeedTrapValueSource([](const RaceComponent&) { return 250.7f; });
    }
    void TearDown() override { ESD::SetSpeedTrapValueSource(ESD::SpeedTrapValueSource()); }

    // Constructed before SetUp and destroyed after TearDown, so the position texts are loaded for
    // the whole test body. Only those keys are in the table; the expected titles and labels are
    // the UI_ keys themselves.
    PositionTexts texts;
};

TEST_F(EventLinesTest, EachTypeHasItsNameTitlesAndLines)
{
    // The type is passed in explicitly and need not match the race's class. The racer-side chase
    // row uses this by borrowing a road race, since its lines need only a timer. In the last row
    // the classes disagree and the position stays empty.
    const struct {
        const char* name;
        ESD::EventType type;
        std::function<PosedRace()> make;
        // An empty literal demands an empty field, while nullptr only demands some text. Time
        // attack uses nullptr for clock values that the rig's run decides and the test doesn't
        // set.
        const wchar_t* expected[7];  // name, success, fail, first label, second label, first value, second value
    } cases[] = {
        {"road race won", ESD::kRoadRace, [] { return RoadRace(Racer, 0); },
         {L"UI_ROADRACE", L"UI_RESULTS", L"UI_FAILED", L"UI_POSITION", L"UI_TIME", L"1st", kPlayingText}},
        {"road race in fourth", ESD::kRoadRace, [] { return RoadRace(Racer, 3); },
         {L"UI_ROADRACE", L"UI_RESULTS", L"UI_FAILED", L"UI_POSITION", L"UI_TIME", L"4th", kPlayingText}},
        {"road race in fifth", ESD::kRoadRace, [] { return RoadRace(Racer, 4); },
         {L"UI_ROADRACE", L"UI_RESULTS", L"UI_FAILED", L"UI_POSITION", L"UI_TIME", L"", kPlayingText}},
        {"police-career road race", ESD::kAPB, [] { return RoadRace(Cop, 0); },
         {L"UI_APB", L"UI_RESULTS", L"UI_FAILED", L"UI_POSITION", L"UI_TIME", L"1st", kPlayingText}},
        {"eliminated on the second lap", ESD::kEliminator, [] { return Eliminator(Result::kNotCompleted); },
         {L"UI_ELIMINATOR", L"UI_RESULTS", L"UI_POSTRACE_ELIMINATOR_FAIL", L"UI_LAPELIMINATED", L"UI_LAPSLEADING",
          L"2", L"2"}},
        {"eliminator finisher", ESD::kEliminator, [] { return Eliminator(Result::kCompleted); },
         {L"UI_ELIMINATOR", L"UI_RESULTS", L"UI_POSTRACE_ELIMINATOR_FAIL", L"UI_TIME", L"UI_LAPSLEADING",
          kPlayingText, L"2"}},
        {"eliminator without a result", ESD::kEliminator, [] { return Eliminator(Result::kNone); },
         {L"UI_ELIMINATOR", L"UI_RESULTS", L"UI_POSTRACE_ELIMINATOR_FAIL", L"UI_TIME", L"UI_LAPSLEADING",
          kPlayingText, L"2"}},
        {"eliminator without the player's record", ESD::kEliminator,
         [] { return Bare(new EliminatorComponent()); },
         {L"UI_ELIMINATOR", L"UI_RESULTS", L"UI_POSTRACE_ELIMINATOR_FAIL", L"UI_TIME", L"UI_LAPSLEADING",
          L"00.00", L""}},
        {"crackdown without takedowns", ESD::kCrackdown, [] { return Bare(new CrackdownComponent()); },
         {L"UI_CRACKDOWN", L"UI_RESULTS", L"UI_FAILED", L"UI_TAKEDOWNS", L"UI_TIME", L"0", L"00.00"}},
        {"police chase that wrecked the racer", ESD::kInterceptorCop, [] { return CopChase(true); },
         {L"UI_INTERCEPTOR", L"UI_TAKEDOWN", L"UI_FAILED", L"", L"UI_TIMEREMAINING", L"", L"42.25"}},
        {"police chase that busted the racer", ESD::kInterceptorCop, [] { return CopChase(false); },
         {L"UI_INTERCEPTOR", L"UI_BUSTED", L"UI_FAILED", L"", L"UI_TIMEREMAINING", L"", L"42.25"}},
        {"racer-side chase", ESD::kInterceptorRacer, [] { return RoadRace(Racer, 0); },
         {L"UI_INTERCEPTOR", L"UI_ESCAPED", L"UI_FAILED", L"", L"UI_TIME", L"", kPlayingText}},
        {"speed trap in metric", ESD::kSpeedTrap, [] { return SpeedTrapRace(true); },
         {L"UI_SPEEDTRAP", L"UI_RESULTS", L"UI_FAILED", L"UI_SPEEDSCORE", L"", L"402", L""}},
        {"speed trap in imperial", ESD::kSpeedTrap, [] { return SpeedTrapRace(false); },
         {L"UI_SPEEDTRAP", L"UI_RESULTS", L"UI_FAILED", L"UI_SPEEDSCORE", L"", L"250", L""}},
        {"time attack out of time", ESD::kTimeAttack, [] { return TimeAttack(Result::kNotCompleted); },
         {L"UI_TIMEATTACK", L"UI_RESULTS", L"UI_POSTRACE_TIMEATTACK_FAIL", L"UI_CHECKPOINTS_HIT", L"UI_TIME", L"4/9",
          nullptr}},
        {"time attack without a result", ESD::kTimeAttack, [] { return TimeAttack(Result::kNone); },
         {L"UI_TIMEATTACK", L"UI_RESULTS", L"UI_POSTRACE_TIMEATTACK_FAIL", L"UI_TIMEREMAINING", L"UI_TIME", nullptr,
          nullptr}},
        {"sirenrun", ESD::kSirenrun, [] { return Bare(new NamedSirenrun()); },
         {L"UI_SIRENRUN", L"UI_ESCAPED", L"UI_FAILED", L"", L"UI_TIME", L"", L"00.00"}},
        {"no kind", ESD::kNone, [] { return RoadRace(Racer, 0); }, {L"", L"", L"", L"", L"UI_TIME", L"", kPlayingText}},
        // A race of another class keeps the values made before the mode's
        // step.
        {"road race lines of a crackdown", ESD::kRoadRace, [] { return Bare(new CrackdownComponent()); },
         {L"UI_ROADRACE", L"UI_RESULTS", L"UI_FAILED", L"UI_POSITION", L"UI_TIME", L"", L"00.00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Kept as a named local so that the rig and timer live until the fields have been
        // compared.
        const PosedRace posed = c.make();
        const ESD::EventDescription record = ESD::GetEventDescription(c.type, posed.race);
        EXPECT_EQ(c.type, record.type);
        // The order must match both the fields array and the columns of expected, because all
        // three are read with the same index.
        const qx::String* got[7] = {&record.eventName,  &record.successTitle, &record.failTitle,
                                    &record.firstLabel, &record.secondLabel,  &record.firstValue,
                                    &record.secondValue};
        const char* fields[7] = {"eventName",   "successTitle", "failTitle",  "firstLabel",
                                 "secondLabel", "firstValue",   "secondValue"};
        for (int i = 0; i < 7; ++i) {
            SCOPED_TRACE(fields[i]);
            if (c.expected[i])
                EXPECT_EQ(std::wstring(c.expected[i]), W(*got[i]));
            else
                EXPECT_FALSE(got[i]->empty());  // a clock of the race's own
        }
    }
}

TEST_F(EventLinesTest, ANullRaceKeepsTheLabelsWithEmptyValues)
{
    // With no race there is no result to consult, so eliminator and time attack fall back to the
    // labels they use without a failure. The value 42 lies outside the enumerators and must behave
    // like kNone.
    const struct {
        ESD::EventType type;
        const wchar_t* firstLabel;
        const wchar_t* secondLabel;
    } cases[] = {
        {ESD::kNone, L"", L"UI_TIME"},
        {ESD::kAPB, L"UI_POSITION", L"UI_TIME"},
        {ESD::kCrackdown, L"UI_TAKEDOWNS", L"UI_TIME"},
        {ESD::kEliminator, L"UI_TIME", L"UI_LAPSLEADING"},
        {ESD::kInterceptorCop, L"", L"UI_TIMEREMAINING"},
        {ESD::kInterceptorRacer, L"", L"UI_TIME"},
        {ESD::kRoadRace, L"UI_POSITION", L"UI_TIME"},
        {ESD::kSpeedTrap, L"UI_SPEEDSCORE", L""},
        {ESD::kTimeAttack, L"UI_TIMEREMAINING", L"UI_TIME"},
        {ESD::kSirenrun, L"", L"UI_TIME"},
        {static_cast<ESD::EventType>(42), L"", L"UI_TIME"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        const ESD::EventDescription record = ESD::GetEventDescription(c.type, RacePtr());
        EXPECT_EQ(std::wstring(c.firstLabel), W(record.firstLabel));
        EXPECT_EQ(std::wstring(c.secondLabel), W(record.secondLabel));
        EXPECT_TRUE(record.firstValue.empty());
        EXPECT_TRUE(record.secondValue.empty());
        // Relies on the enumerators from kAPB to kSirenrun being contiguous, with kNone outside
        // that range. A new type placed beyond kSirenrun would count as unnamed here until the
        // bounds are changed.
        const bool named = c.type >= ESD::kAPB && c.type <= ESD::kSirenrun;
        EXPECT_EQ(named, !record.eventName.empty());
        EXPECT_EQ(named, !record.successTitle.empty());
        EXPECT_EQ(named, !record.failTitle.empty());
    }
}

TEST_F(EventLinesTest, TheRaceOwnTypeChoosesItsRecord)
{
    // A road race under a police career resolves to kAPB, and ranking 1 is position 2, hence
    // "2nd". This goes through the overload that works out the type from the race itself.
    const PosedRace won = RoadRace(Cop, 1);
    const ESD::EventDescription record = ESD::GetEventDescription(won.race);
    EXPECT_EQ(ESD::kAPB, record.type);
    EXPECT_EQ(L"UI_APB", W(record.eventName));
    EXPECT_EQ(L"2nd", W(record.firstValue));
    EXPECT_EQ(ESD::kNone, ESD::GetEventDescription(RacePtr()).type);
}

TEST_F(EventLinesTest, ASpeedTrapWithoutItsScoreSourceShowsZero)
{
    // Clears the source that SetUp installed; an empty function has to be tolerated and read as a
    // score of zero.
    ESD::SetSpeedTrapValueSource(ESD::SpeedTrapValueSource());
    const PosedRace trap = SpeedTrapRace(true);
    EXPECT_EQ(L"0", W(ESD::GetEventDescription(ESD::kSpeedTrap, trap.race).firstValue));
    // A broken score reads as none rather than overflowing.
    ESD::SetSpeedTrapValueSource([](const RaceComponent&) { return std::nanf(""); });
    EXPECT_EQ(L"0", W(ESD::GetEventDescription(ESD::kSpeedTrap, trap.race).firstValue));
    // 1.0e12 is finite but far beyond a 32-bit integer, and converting such a float to an int is
    // undefined in C++. The expected text is "0", so an oversized score is dropped, not clamped to
    // the largest value.
    ESD::SetSpeedTrapValueSource([](const RaceComponent&) { return 1.0e12f; });
    EXPECT_EQ(L"0", W(ESD::GetEventDescription(ESD::kSpeedTrap, trap.race).firstValue));
}

}  // namespace
}  // namespace event
}  // namespace zarn
