/*
 * Shows a loading layout while a LayerLoaderTask builds the next layer, then hands over to that
 * layer or, if the task failed, to the menu. The constructor gathers tips for a race load or
 * starts music for a front-end load, but the task starts only when the layer-insert event arrives.
 * After that OnUpdate polls the task's progress, the renderer's OnDraw runs its render jobs, and
 * LoadFinished follows a tap in a race load or comes at once in a front-end load. m_State guards
 * these steps, going from built to task started and then to hand-over, by way of failed when the
 * task fails. The application is reached through the callbacks in Services, which are tested
 * before use.
 */
#include "zarn/layers/LoadingScreenLayer.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <cstdio>

#include "qx/EngineEvents.h"
#include "qx/Event.h"
#include "qx/LayerStack.h"
#include "qx/Timestep.h"
#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/Layout.h"
#include "qx/log/Guard.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/gamedata/Options.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/layers/LayersLog.h"
#include "zarn/layers/scene/LayerLoaderTask.h"
#include "zarn/ui/TapToContinue.h"

namespace zarn {
namespace layers {

// These two are not text ids but markers in the tip list: UpdateLoadingTip and OnDraw compare a
// tip with them to show a whole page instead of a line, so no ordinary tip may use the same
// string.
const wchar_t* const LoadingScreenLayer::COP_POWERUP_TUTORIAL_ID = L"CopPowerupTutorialID";
const wchar_t* const LoadingScreenLayer::RACER_POWERUP_TUTORIAL_ID = L"RacerPowerupTutorialID";
const wchar_t* const LoadingScreenLayer::kTexturePackPath = L"/published/texturepacks_ui/loading.m3g";
const wchar_t* const LoadingScreenLayer::kMenuMusic = L"music/music/main_menu";
const wchar_t* const LoadingScreenLayer::kLoadingLayout = L"UI_LOADING";
const wchar_t* const LoadingScreenLayer::kRacerPageLayout = L"UI_LOADING_PU_RACER";
const wchar_t* const LoadingScreenLayer::kCopPageLayout = L"UI_LOADING_PU_COP";
const wchar_t* const LoadingScreenLayer::kIntroLayout = L"UI_LOADING_INTRO";
const wchar_t* const LoadingScreenLayer::kFailedLayout = L"UI_LOADING_FAILED";
const wchar_t* const LoadingScreenLayer::kFailedText = L"STRING_EVENT_LOAD_FAILED";

namespace {

const wchar_t* const kTipText = L"LOADING";
const wchar_t* const kSpinner = L"LOADING_CARS";
const wchar_t* const kDot = L"DOT";
const wchar_t* const kTapPrompt = L"STRING_TAP_TO_CONTINUE";
const wchar_t* const kFailedMessage = L"LOAD_FAILED";
const wchar_t* const kSpecificTip = L"SPEC_LOADING_TIP_";
const wchar_t* const kGeneralTip = L"GEN_LOADING_TIP_";

// The general tips run 1 to 44; 34 and 37 are not shown any more.
constexpr int kGeneralTipCount = 44;

// Gadget numbers of the power-up table, the keys of the progression's
// "played" records.
constexpr int kPowerUpOverdrive = 0;
constexpr int kPowerUpOilSlick = 1;
constexpr int kPowerUpJammer = 2;
constexpr int kPowerUpRoadBlock = 4;
constexpr int kPowerUpSpikeStrip = 5;
constexpr int kPowerUpEMP = 6;

constexpr int kCareerCop = 1;
constexpr int kCareerRacer = 2;

}  // namespace

int LoadingScreenLayer::GetEventType(const qx::String& raceType, int career)
{
    static const struct {
        const wchar_t* word;
        int type;
    } kTypes[] = {{L"apb", kEventAPB},           {L"crackdown", kEventCrackdown}, {L"eliminator", kEventEliminator},
                  {L"roadrace", kEventRoadRace}, {L"speedtrap", kEventSpeedTrap}, {L"timeattack", kEventTimeAttack},
                  {L"sirenrun", kEventSirenRun}};
    // Only this race type depends on the career: the cop career gives the cop event and any other
    // value the racer one.
    if (raceType == L"interceptor")
        return career == kCareerCop ? kEventInterceptorCop : kEventInterceptorRacer;
    for (const auto& entry : kTypes) {
        if (raceType == entry.word)
            return entry.type;
    }
    // The words are matched exactly, so an unknown or differently written type ends up here and
    // gets no event tips.
    return kEventOther;
}

LoadingScreenLayer::LoadingScreenLayer(const boost::shared_ptr<LayerLoaderTask>& task, bool frontEnd)
    : LoadingScreenLayer(task, frontEnd, Services::FromApplication())
{
}

LoadingScreenLayer::LoadingScreenLayer(const boost::shared_ptr<LayerLoaderTask>& task, bool frontEnd,
                                       const Services& services)
    : qx::SpriteGraphicsLayer("SpriteGraphicsLayer"), m_Services(services), m_Task(task), m_FrontEnd(frontEnd)
{
    if (!m_Task)
        QX_LOG(g_LayersWarn) << "a loading screen was made without a loader task: it will never hand over\n";
    if (m_Services.m_GetTexturePack)
        m_TexturePack = m_Services.m_GetTexturePack(kTexturePackPath);
    // A front-end load stops here with no tips and no tap prompt, which is why OnUpdate has to end
    // it without a tap.
    if (m_FrontEnd) {
        if (m_Services.m_StartMusic)
            m_Services.m_StartMusic(kMenuMusic);
        return;
    }
    InternalBuildRaceLoad();
}

LoadingScreenLayer::~LoadingScreenLayer()
{
    // Destroyed with its task still at work (the run ends while it loads),
    // the screen asks the task to stop and waits for it: the task reads the
    // application and the caches the tear-down releases next. A worker
    // waiting for a turn this screen will not give goes on first.
    if (!m_Task)
        return;
    m_Task->GetLockstep().SetEnabled(false);
    if (m_Task->StopAndWait()) {
        m_Task->Join();
        return;
    }
    QX_LOG(g_LayersWarn) << "LoadingScreenLayer: its loader task still runs as the screen goes; it is kept\n";
    // Never deleted on purpose: the extra reference keeps the task object alive for the thread
    // that is still using it after this screen is gone.
    new boost::shared_ptr<LayerLoaderTask>(m_Task);
}

void LoadingScreenLayer::InternalBuildRaceLoad()
{
    const boost::shared_ptr<qx::layout::Layout> layout = InternalLayout(kLoadingLayout);
    if (layout) {
        // OnUpdate fades these two out after a load, so a layout used by an earlier screen could
        // otherwise start out invisible.
        layout->SetColoredEntityAlpha(kSpinner, 255);
        layout->SetColoredEntityAlpha(kDot, 255);
    }
    m_TapPrompt.reset(new ui::TapToContinue(
        layout ? layout->GetColoredEntity(kTapPrompt) : boost::shared_ptr<qx::layout::AbstractColoredEntity>(), false));

    // Without a finder the source keeps its defaults, and the load goes on with event type
    // kEventOther.
    RaceSource source;
    if (m_Services.m_FindRace)
        source = m_Services.m_FindRace();
    int eventType = kEventOther;
    if (source.m_Race)
        eventType = GetEventType(source.m_Race->GetRaceType(), source.m_Career);
    else
        QX_LOG(g_LayersWarn) << "no race description for the race being loaded: general tips only\n";
    if (source.m_TwoPlayer) {
        m_Tips.push_back(L"LOADING_TIP_MP_01");
        m_Tips.push_back(L"LOADING_TIP_MP_02");
        if (eventType == kEventInterceptorRacer)
            InternalAddTip(kSpecificTip, 5);
    }
    InitializeLoadingTips(eventType, source.m_Race);

    const bool autoAccelerate = m_Services.m_Options && m_Services.m_Options->m_AutoAccelerate.GetValue();
    InternalAddTip(kSpecificTip, autoAccelerate ? 1 : 2);

    // Has to come after the tips are gathered, since it may clear the whole list to leave a single
    // page.
    if (source.m_Race)
        InternalApplyPowerUpRule(source.m_Race, source.m_Career);
    InternalChooseTip();
}

void LoadingScreenLayer::InternalAddTip(const wchar_t* prefix, int number)
{
    char digits[16];
    // The precision pads to two digits, so 5 becomes "05" and the id SPEC_LOADING_TIP_05, while 14
    // stays "14".
    std::snprintf(digits, sizeof(digits), "%.2d", number);
    qx::String id(prefix);
    for (const char* c = digits; *c; ++c)
        id.push_back(static_cast<wchar_t>(*c));
    m_Tips.push_back(id);
}

void LoadingScreenLayer::InitializeLoadingTips(int eventType, const RacePointer& race)
{
    // In a tutorial run this tip stands in for the general and event tips; the caller still adds
    // the acceleration tip afterwards.
    if (m_Services.m_Options && m_Services.m_Options->m_RunTutorial) {
        m_Tips.push_back(L"FIRST_PLAY_LOADING_TIP");
        return;
    }
    // Leaves 42 of the 44 numbers, so the list has 43 general tips with the nitro one below.
    for (int number = 1; number <= kGeneralTipCount; ++number) {
        if (number != 34 && number != 37)
            InternalAddTip(kGeneralTip, number);
    }
    m_Tips.push_back(L"GEN_LOADING_TIP_NITRO");

    // A copy, so that the switch below has gadgets to read even when there is no race.
    const event::description::RaceDescriptionComponent::Gadgets gadgets =
        race ? race->GetGadgets() : event::description::RaceDescriptionComponent::Gadgets();
    const auto addAll = [this](std::initializer_list<int> numbers) {
        for (int number : numbers)
            InternalAddTip(kSpecificTip, number);
    };
    // A tip may get into the list twice: an APB lists 27 here, and a cop event with spike strips
    // adds it again below. That gives it two places in the draw made by InternalChooseTip.
    switch (eventType) {
    case kEventAPB:
        addAll({8, 25, 26, 27, 28});
        break;
    case kEventCrackdown:
        addAll({10, 25, 26, 27, 28, 39});
        break;
    case kEventEliminator:
        addAll({14});
        break;
    case kEventInterceptorCop:
        addAll({4, 25, 26, 27, 28, 39});
        if (gadgets.m_Jammer)
            addAll({33});
        break;
    case kEventInterceptorRacer:
    // Shares the branch because the two gadget-pair tips below apply to both events; only the
    // first group differs.
    case kEventSirenRun:
        if (eventType == kEventInterceptorRacer)
            addAll({29, 30, 31, 32});
        else
            addAll({12});
        if (gadgets.m_Jammer && gadgets.m_EMP)
            addAll({34});
        if (gadgets.m_Overdrive && gadgets.m_RoadBlock)
            addAll({40});
        break;
    case kEventRoadRace:
        addAll({15, 29, 30, 31, 32});
        break;
    case kEventSpeedTrap:
        addAll({16});
        break;
    case kEventTimeAttack:
        addAll({6});
        break;
    default:
        break;
    }

    // Without a race there are no gadgets to speak of.
    if (!race)
        return;
    if (race->IsCopEvent()) {
        if (gadgets.m_EMP)
            addAll({26, 37, 38});
        if (gadgets.m_SpikeStrip)
            addAll({27});
        if (gadgets.m_RoadBlock)
            addAll({28});
        if (gadgets.m_EMP && gadgets.m_SpikeStrip && gadgets.m_RoadBlock)
            addAll({25});
    } else {
        if (gadgets.m_Jammer && gadgets.m_OilSlick && gadgets.m_Overdrive)
            addAll({29});
        if (gadgets.m_OilSlick)
            addAll({30});
        if (gadgets.m_Jammer)
            addAll({31});
        if (gadgets.m_Overdrive)
            addAll({32});
    }
}

// Decides whether the power-up page is one tip among many or the only one. If an enabled gadget of
// the player's side has no "played" record yet, the list is cleared and the page stands alone;
// otherwise the page is just added. For a cop with EMP already played and a new road block, the
// road block is recorded and only CopPowerupTutorialID remains. The records are written here,
// while loading, not when the gadget is used.
void LoadingScreenLayer::InternalApplyPowerUpRule(const RacePointer& race, int career)
{
    // Leaves the first-play tip in place, which the clearing below could remove, and records no
    // gadget as played.
    if (m_Services.m_Options && m_Services.m_Options->m_RunTutorial)
        return;
    if (career != kCareerCop && career != kCareerRacer)
        return;
    const event::description::RaceDescriptionComponent::Gadgets& gadgets = race->GetGadgets();
    struct Gadget {
        int powerUp;
        bool enabled;
    };
    const Gadget copGadgets[] = {
        {kPowerUpEMP, gadgets.m_EMP}, {kPowerUpRoadBlock, gadgets.m_RoadBlock}, {kPowerUpSpikeStrip, gadgets.m_SpikeStrip}};
    const Gadget racerGadgets[] = {
        {kPowerUpJammer, gadgets.m_Jammer}, {kPowerUpOverdrive, gadgets.m_Overdrive}, {kPowerUpOilSlick, gadgets.m_OilSlick}};
    const Gadget* side = career == kCareerCop ? copGadgets : racerGadgets;

    bool anyEnabled = false;
    bool metNew = false;
    // Does not stop at the first new gadget, so that the enabled ones are recorded together and do
    // not clear the list again at the next race.
    for (int i = 0; i < 3; ++i) {
        if (!side[i].enabled)
            continue;
        anyEnabled = true;
        // Without a progression manager no gadget counts as new, and the page is only added to the
        // list.
        gamedata::ProgressionManager* progression = m_Services.m_Progression;
        if (progression && !progression->GetPowerupEventPlayed(side[i].powerUp)) {
            progression->SetPowerupEventPlayed(side[i].powerUp, true);
            metNew = true;
        }
    }
    if (!anyEnabled)
        return;
    if (metNew)
        m_Tips.clear();
    m_Tips.push_back(career == kCareerCop ? COP_POWERUP_TUTORIAL_ID : RACER_POWERUP_TUTORIAL_ID);
}

// Draws a tip at random and puts its text into the layout; the constructor calls it once and
// OnUpdate again each time the tip's time is up. The draw does not exclude the current tip, so the
// same one may come twice in a row.
void LoadingScreenLayer::InternalChooseTip()
{
    // An empty list (a front-end load) has nothing to draw from: index 0,
    // which shows nothing.
    if (m_Tips.empty() || !m_Services.m_RandomInt)
        m_TipIndex = 0;
    else
        m_TipIndex = m_Services.m_RandomInt(0, static_cast<int32_t>(m_Tips.size()) - 1);
    UpdateLoadingTip();
}

void LoadingScreenLayer::UpdateLoadingTip()
{
    // This test is what makes index 0 harmless for an empty list.
    if (m_TipIndex < 0 || m_TipIndex >= static_cast<int>(m_Tips.size()))
        return;
    const boost::shared_ptr<qx::layout::Layout> layout = InternalLayout(kLoadingLayout);
    if (!layout)
        return;
    const qx::String& tip = m_Tips[m_TipIndex];
    // The tutorial pages are layouts of their own, drawn in OnDraw, so the text is emptied to keep
    // the previous tip from showing along with them.
    if (tip == COP_POWERUP_TUTORIAL_ID || tip == RACER_POWERUP_TUTORIAL_ID)
        layout->SetMutableText(kTipText, qx::String());
    else
        layout->SetMutableText(kTipText, m_Services.m_GetText ? m_Services.m_GetText(tip) : qx::String());
}

// Without a task this stays at 0, so such a screen never counts as loaded.
float LoadingScreenLayer::InternalProgress() const
{
    return m_Task ? m_Task->GetProgress() : 0.0f;
}

boost::shared_ptr<qx::layout::Layout> LoadingScreenLayer::InternalLayout(const wchar_t* id) const
{
    if (!m_Services.m_GetLayout)
        return boost::shared_ptr<qx::layout::Layout>();
    return m_Services.m_GetLayout(id);
}

bool LoadingScreenLayer::OnEvent(const qx::Event& event)
{
    const float progress = InternalProgress();
    if (progress < 1.0f) {
        // The state leaves kStateBuilt only if the thread starts, so a running task is not started
        // twice.
        if (m_State == kStateBuilt && m_Task && event.GetEventId() == qx::kLayerInsertEventId) {
            // The clearing comes before Start, so that it cannot take away what the worker has
            // begun to load.
            if (m_FrontEnd && m_Services.m_ClearGameLayers)
                m_Services.m_ClearGameLayers();
            if (m_Services.m_ClearM3GCache)
                m_Services.m_ClearM3GCache();
            // Switched on before the thread starts, so that the first stage already runs in step
            // with the frames.
            if (m_Task->LoadsInSteps() && m_Services.m_Lockstep && m_Services.m_Lockstep())
                m_Task->GetLockstep().SetEnabled(true);
            // A thread that cannot be made leaves the screen waiting, never
            // handing over a layer that was not built.
            if (m_Task->Start())
                m_State = kStateTaskStarted;
            else
                QX_LOG(g_LayersWarn) << "the loader task's thread could not start\n";
        }
        return true;
    }
    // m_PromptShown is set by OnUpdate, so a tap that comes after the load ends but before the
    // next update is not taken as an answer to a prompt the player has not seen.
    if (m_TapPrompt && m_PromptShown && m_TapPrompt->OnEvent(event)) {
        // Once the hand-over has begun, further taps play no sound and start nothing.
        if (m_State == kStateTaskStarted || m_State == kStateFailed) {
            if (m_Services.m_PlayTapSound)
                m_Services.m_PlayTapSound();
            if (m_State == kStateFailed)
                ReturnToMenu();
            else
                LoadFinished();
        }
    }
    return false;
}

bool LoadingScreenLayer::OnUpdate(const qx::Timestep& step)
{
    const float seconds = static_cast<float>(step.GetMilliseconds()) * 0.001f;
    const float progress = InternalProgress();
    const bool loaded = progress >= 1.0f;
    // Has to come before the front-end test further down: a failed task also reports full
    // progress, and the changed state keeps LoadFinished from running for it.
    if (loaded && m_State == kStateTaskStarted && m_Task && m_Task->HasFailed())
        InternalShowFailure();
    m_TipSeconds += seconds;
    if (!loaded)
        m_TextAlpha = 1.0f;
    else
        m_TextAlpha = std::max(0.0f, m_TextAlpha - seconds);

    if (const boost::shared_ptr<qx::layout::Layout> layout = InternalLayout(kLoadingLayout)) {
        const uint8_t alpha = static_cast<uint8_t>(m_TextAlpha * 255.0f);
        layout->SetColoredEntityAlpha(kDot, alpha);
        layout->SetColoredEntityAlpha(kSpinner, alpha);
    }
    // Tips stop changing once the load is over, so the last one stays readable while the prompt
    // waits.
    if (m_TipSeconds >= kTipSeconds && !loaded) {
        m_TipSeconds = 0.0f;
        InternalChooseTip();
    }
    if (m_TapPrompt) {
        m_TapPrompt->Update(step);
        m_TapPrompt->SetVisible(loaded);
        // m_PromptShown still holds the value of the previous update here, so the line is logged
        // once, when the prompt first appears.
        if (loaded && !m_PromptShown && m_State == kStateTaskStarted)
            QX_LOG(qx::log::info) << "loading screen: loaded; a tap continues\n";
        m_PromptShown = loaded;
    }
    m_SpinnerAngle -= seconds * kSpinnerRadiansPerSecond;
    if (m_FrontEnd && m_State == kStateTaskStarted && loaded)
        LoadFinished();
    // A front-end load has no tap prompt to wait for: it goes back at once.
    if (m_FrontEnd && m_State == kStateFailed)
        ReturnToMenu();
    return false;
}

void LoadingScreenLayer::InternalShowFailure()
{
    // Set at once, so that the next update does not report the same failure again.
    m_State = kStateFailed;
    QX_LOG(g_LayersWarn) << "the loader task failed; the screen returns to the menu\n";
    const boost::shared_ptr<qx::layout::Layout> dialog = InternalLayout(kFailedLayout);
    if (dialog && m_Services.m_GetText)
        dialog->SetMutableText(kFailedMessage, m_Services.m_GetText(kFailedText));
}

void LoadingScreenLayer::ReturnToMenu()
{
    qx::LayerStack* stack = GetLayerStack();
    if (!stack || m_State != kStateFailed)
        return;
    // Changed before the menu is asked for, so that a second call stops at the test above. While
    // the screen has no stack the state stays failed, and a later call can still succeed.
    m_State = kStateHandOver;
    if (m_Services.m_LoadMainMenu)
        m_Services.m_LoadMainMenu(kMenuStartingScreen);
    // The stack keeps the screen alive until its walk ends.
    stack->Remove(*this);
}

// Draws the sprites first and then gives the task its turn on the game thread, as its render jobs
// need this renderer. Depending on RunStep's result, the turn is either the lockstep one or the
// plain UpdateRender at the end.
void LoadingScreenLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    qx::SpriteGraphicsLayer::OnDraw(renderer);
    if (!m_Task)
        return;
    // In lockstep the frame waits for the next stage, running its graphics
    // jobs, and is not slept once the load is over. A task asked to stop
    // (the run ends) asks for no further turn: the frame ends at once.
    LayerLoaderTask* task = m_Task.get();
    const auto over = [task] { return task->GetProgress() >= 1.0f || task->IsCancelRequested(); };
    // When this returns true the frame's turn has been given, and going on would call UpdateRender
    // a second time.
    if (m_State == kStateTaskStarted &&
        task->GetLockstep().RunStep([task, &renderer] { task->UpdateRender(renderer); }, over))
        return;
    // A load that is over has no job left to run (the worker waits for each
    // of its jobs before it goes on): a call would only sleep the idle time,
    // holding the prompt and the hand-over's fade to that pace.
    if (over())
        return;
    m_Task->UpdateRender(renderer);
}

void LoadingScreenLayer::InternalDrawLayout(qx::SpriteGraphics& graphics,
                                            const boost::shared_ptr<qx::layout::Layout>& layout)
{
    if (layout)
        layout->Draw(graphics, m_TexturePack, 0.0f, 0.0f, static_cast<float>(GetWidth()),
                     static_cast<float>(GetHeight()), 255);
}

void LoadingScreenLayer::OnDraw(qx::SpriteGraphics& graphics)
{
    // The front-end screen has its own layout and shows neither tips nor the failure dialog.
    if (m_FrontEnd) {
        const boost::shared_ptr<qx::layout::Layout> intro = InternalLayout(kIntroLayout);
        if (intro)
            intro->SetImageRotation(kSpinner, m_SpinnerAngle);
        InternalDrawLayout(graphics, intro);
        return;
    }
    const boost::shared_ptr<qx::layout::Layout> layout = InternalLayout(kLoadingLayout);
    if (layout)
        layout->SetImageRotation(kSpinner, m_SpinnerAngle);
    InternalDrawLayout(graphics, layout);
    // The dialog goes over the loading layout, and the return keeps a tutorial page from being
    // drawn on top of it.
    if (m_State == kStateFailed) {
        InternalDrawLayout(graphics, InternalLayout(kFailedLayout));
        return;
    }
    if (m_TipIndex < 0 || m_TipIndex >= static_cast<int>(m_Tips.size()))
        return;
    const qx::String& tip = m_Tips[m_TipIndex];
    // Drawn last, so that the page lies over the loading layout, whose tip text is empty for these
    // two tips.
    if (tip == RACER_POWERUP_TUTORIAL_ID)
        InternalDrawLayout(graphics, InternalLayout(kRacerPageLayout));
    else if (tip == COP_POWERUP_TUTORIAL_ID)
        InternalDrawLayout(graphics, InternalLayout(kCopPageLayout));
}

// Starts the change to the layer the task built. Both callers come here only with the progress at
// 1, so the worker is no longer ahead of this call when it asks for the layer. The state test lets
// the hand-over begin once, however many taps or updates follow.
void LoadingScreenLayer::LoadFinished()
{
    qx::LayerStack* stack = GetLayerStack();
    if (!stack || m_State != kStateTaskStarted || !m_Task)
        return;
    // Replace needs the shared pointer that the stack holds, not a raw this, so the screen looks
    // itself up among the layers.
    LayerPointer self;
    for (const LayerPointer& layer : stack->GetLayers()) {
        if (layer.get() == this)
            self = layer;
    }
    QX_FAIL_COND(!self, g_LayersWarn, "the loading screen is not held by its layer stack");
    const LayerPointer fade = m_Services.m_MakeFade ? m_Services.m_MakeFade() : LayerPointer();
    const LayerPointer next = m_Task->GetGameLayer();
    // Set before the stack is changed, so that an event or update arriving during the change
    // cannot begin a second hand-over.
    m_State = kStateHandOver;
    // A load that built nothing is reported; the fade still runs, so that
    // the screen does not wait for a tap that can lead nowhere.
    if (!next)
        QX_LOG(g_LayersWarn) << "the loader task finished without a game layer\n";
    if (fade && m_Services.m_StartFade) {
        stack->Push(fade);
        // The screen stays on the stack here; the fade is given both it and the next layer, which
        // may be empty.
        m_Services.m_StartFade(fade, this, next);
    } else if (next) {
        // Without a fade the game layer takes the screen's place at once.
        stack->Replace(self, next);
    }
}

}  // namespace layers
}  // namespace zarn
