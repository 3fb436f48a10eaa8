/*
 * Builds the catalogue's tips and plays the raised ones one at a time. A raise looks a tip up by
 * key and instance, and the tip pushes itself and its chain onto m_queue; if nothing is current,
 * InternalAdvance takes the front tip and DisplayTip asks m_openScreen for a screen.
 * OnCurrentTipDismissed then follows the chain's next pointers, records the whole chain after its
 * last tip and returns to the queue. m_currentTip, m_chainRoot and m_tipShowing carry this state
 * and have to change together. Displayed keys are kept by the progression manager that
 * m_progression returns.
 */
#include "zarn/tips/PopUpTipManager.h"

#include "qx/SystemShutdown.h"
#include "qx/log/LogBuffer.h"
#include "zarn/tips/PopUpTip.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace tips {

namespace {

// One row of the catalogue: the text id is the key unless given, there is
// no second text unless given, chained rows lead to the row after them, and
// a display time of 0 is the tuning's default.
struct CatalogueRow {
    const wchar_t* key;
    const wchar_t* textId;
    const wchar_t* secondTextId;
    // Rows 16 to 20 are chained and row 21 is not, so raising row 16 queues six tips.
    bool chained;
    float displayTime;
};

// Row order is part of the contract: chaining leads to the following row, GetTip counts rows from
// 1, and FindTip counts equal keys from the top. Keys may repeat, as in rows 66 and 102 or 68 and
// 103; such twins share one displayed state. A row beyond kTipCount fails to compile, while a
// missing row leaves a null key.
const CatalogueRow kCatalogue[PopUpTipManager::kTipCount] = {
    {L"COP_TUTORIAL_EMP_01", nullptr, nullptr, true, 0.0f},  // 1
    {L"COP_TUTORIAL_EMP_02", nullptr, nullptr, false, 0.0f},  // 2
    {L"COP_TUTORIAL_EMP_03", nullptr, nullptr, false, 0.0f},  // 3
    {L"COP_TUTORIAL_JAMMER_01", nullptr, nullptr, false, 0.0f},  // 4
    {L"COP_TUTORIAL_JAMMER_02", nullptr, nullptr, false, 0.0f},  // 5
    {L"COP_TUTORIAL_JAMMER_03", nullptr, nullptr, false, 0.0f},  // 6
    {L"COP_TUTORIAL_JAMMER_04", nullptr, nullptr, false, 0.0f},  // 7
    {L"COP_TUTORIAL_OILSLICK_01", nullptr, nullptr, true, 0.0f},  // 8
    {L"COP_TUTORIAL_OILSLICK_02", nullptr, nullptr, false, 0.0f},  // 9
    {L"COP_TUTORIAL_OVERDRIVE_01", nullptr, nullptr, false, 0.0f},  // 10
    {L"COP_TUTORIAL_ROADBLOCK_01", nullptr, nullptr, false, 0.0f},  // 11
    {L"COP_TUTORIAL_SPIKESTRIP_01", nullptr, nullptr, true, 0.0f},  // 12
    {L"COP_TUTORIAL_SPIKESTRIP_02", nullptr, nullptr, false, 0.0f},  // 13
    {L"COP_TUTORIAL_SPIKESTRIP_03", nullptr, nullptr, false, 0.0f},  // 14
    {L"COP_TUTORIAL_SPIKESTRIP_04", nullptr, nullptr, false, 0.0f},  // 15
    {L"COP_TUTORIAL_STEP_01", nullptr, nullptr, true, 0.0f},  // 16
    {L"COP_TUTORIAL_STEP_02", nullptr, nullptr, true, 0.0f},  // 17
    {L"COP_TUTORIAL_STEP_03", nullptr, nullptr, true, 0.0f},  // 18
    {L"COP_TUTORIAL_STEP_04", nullptr, nullptr, true, 0.0f},  // 19
    {L"COP_TUTORIAL_STEP_05", nullptr, nullptr, true, 0.0f},  // 20
    {L"COP_TUTORIAL_STEP_06", nullptr, nullptr, false, 0.0f},  // 21
    {L"COP_TUTORIAL_STEP_ESCAPE", nullptr, nullptr, false, 0.0f},  // 22
    {L"RACER_TUTORIAL_EMP_01", nullptr, nullptr, false, 0.0f},  // 23
    {L"RACER_TUTORIAL_EMP_02", nullptr, nullptr, false, 0.0f},  // 24
    {L"RACER_TUTORIAL_EMP_03", nullptr, nullptr, false, 0.0f},  // 25
    {L"RACER_TUTORIAL_EMP_04", nullptr, nullptr, false, 0.0f},  // 26
    {L"RACER_TUTORIAL_EMP_05", nullptr, nullptr, false, 0.0f},  // 27
    {L"RACER_TUTORIAL_JAMMER_01", nullptr, nullptr, true, 0.0f},  // 28
    {L"RACER_TUTORIAL_JAMMER_02", nullptr, nullptr, false, 0.0f},  // 29
    {L"RACER_TUTORIAL_JAMMER_03", nullptr, nullptr, false, 0.0f},  // 30
    {L"RACER_TUTORIAL_OILSLICK_01", nullptr, nullptr, false, 0.0f},  // 31
    {L"RACER_TUTORIAL_OILSLICK_02", nullptr, nullptr, false, 0.0f},  // 32
    {L"RACER_TUTORIAL_OILSLICK_03", nullptr, nullptr, false, 0.0f},  // 33
    {L"RACER_TUTORIAL_ROADBLOCK_01 ", nullptr, nullptr, false, 0.0f},  // 34
    {L"RACER_TUTORIAL_ROADBLOCK_02", nullptr, nullptr, false, 0.0f},  // 35
    {L"RACER_TUTORIAL_OVERDRIVE_01", nullptr, nullptr, false, 0.0f},  // 36
    {L"RACER_TUTORIAL_SPIKESTRIP_01", nullptr, nullptr, false, 0.0f},  // 37
    {L"RACER_TUTORIAL_STEP_01", nullptr, nullptr, true, 0.0f},  // 38
    {L"RACER_TUTORIAL_STEP_02", nullptr, nullptr, true, 0.0f},  // 39
    {L"RACER_TUTORIAL_STEP_03", nullptr, nullptr, false, 0.0f},  // 40
    {L"RACER_TUTORIAL_STEP_04", nullptr, nullptr, true, 0.0f},  // 41
    {L"RACER_TUTORIAL_STEP_05", nullptr, nullptr, false, 0.0f},  // 42
    {L"TUTORIAL_CHOOSECAREER_03", nullptr, nullptr, false, 0.0f},  // 43
    {L"TUTORIAL_ACHIEVEMENTS", nullptr, nullptr, false, 0.0f},  // 44
    {L"TUTORIAL_CAR SELECT_COP", nullptr, L"TUTORIAL_CAR SELECT_FREEVIEW_ALT", false, 0.0f},  // 45
    {L"TUTORIAL_CAR SELECT_FREEVIEW_ALT", nullptr, nullptr, false, 0.0f},  // 46
    {L"TUTORIAL_CAR CUSTOMIZE_RACER", nullptr, nullptr, false, 0.0f},  // 47
    {L"TUTORIAL_QUICKRACE", nullptr, nullptr, false, 0.0f},  // 48
    {L"TUTORIAL_STATS", nullptr, nullptr, false, 0.0f},  // 49
    {L"TUTORIAL_TIER_SELECT_01", nullptr, L"TUTORIAL_TIER_SELECT_02", false, 0.0f},  // 50
    {L"TUTORIAL_TIER_SELECT_02", nullptr, nullptr, false, 0.0f},  // 51
    {L"TUTORIAL_TIER_LOCKED", nullptr, nullptr, false, 0.0f},  // 52
    {L"TUTORIAL_EVENT_LOCKED", nullptr, nullptr, false, 0.0f},  // 53
    {L"TUTORIAL_EVENT_SELECT_01_02_COMBINED", nullptr, nullptr, false, 5.5f},  // 54
    {L"TUTORIAL_MULTIPLAYER_01", nullptr, L"TUTORIAL_MULTIPLAYER_02", false, 0.0f},  // 55
    {L"TUTORIAL_MULTIPLAYER_02", nullptr, nullptr, false, 0.0f},  // 56
    {L"TUTORIAL_EVENTRESULTS", nullptr, nullptr, false, 0.0f},  // 57
    {L"TUTORIAL_FIRSTCAR_UNLOCKED", nullptr, nullptr, false, 0.0f},  // 58
    {L"TUTORIAL_FIRSTRANK_UNLOCKED", nullptr, nullptr, false, 0.0f},  // 59
    {L"TUTORIAL_TIER2_UNLOCKED_COP", L"TUTORIAL_TIER2_UNLOCKED", nullptr, false, 0.0f},  // 60
    {L"TUTORIAL_TIER3_UNLOCKED_COP", L"TUTORIAL_TIER3_UNLOCKED", nullptr, false, 0.0f},  // 61
    {L"TUTORIAL_TIER4_UNLOCKED_COP", L"TUTORIAL_TIER4_UNLOCKED", nullptr, false, 0.0f},  // 62
    {L"TUTORIAL_TIER2_UNLOCKED_RACER", nullptr, nullptr, false, 0.0f},  // 63
    {L"TUTORIAL_TIER3_UNLOCKED_RACER", nullptr, nullptr, false, 0.0f},  // 64
    {L"TUTORIAL_TIER4_UNLOCKED_RACER", nullptr, nullptr, false, 0.0f},  // 65
    {L"TUTORIAL_RACER_RANK15_ACHIEVED_01", nullptr, nullptr, true, 0.0f},  // 66
    {L"TUTORIAL_RACER_RANK15_ACHIEVED_02", nullptr, nullptr, false, 0.0f},  // 67
    {L"TUTORIAL_COP_RANK15_ACHIEVED_01", nullptr, nullptr, true, 0.0f},  // 68
    {L"TUTORIAL_COP_RANK15_ACHIEVED_02", nullptr, nullptr, false, 0.0f},  // 69
    {L"TUTORIAL_POWERUP_EMPTY", nullptr, nullptr, true, 0.0f},  // 70
    {L"TUTORIAL_POWERUPS_RECHARGE_01", nullptr, nullptr, true, 0.0f},  // 71
    {L"TUTORIAL_POWERUPS_RECHARGE_02", nullptr, nullptr, true, 0.0f},  // 72
    {L"TUTORIAL_POWERUPS_RECHARGE_03", nullptr, nullptr, true, 0.0f},  // 73
    {L"TUTORIAL_POWERUPS_RECHARGE_04", nullptr, nullptr, false, 0.0f},  // 74
    {L"TUTORIAL_RANKPROGRESS_ALT_01", nullptr, nullptr, true, 0.0f},  // 75
    {L"TUTORIAL_RANKPROGRESS_ALT_02", nullptr, nullptr, false, 0.0f},  // 76
    {L"TUTORIAL_CRAQUEDOWN_01", nullptr, nullptr, true, 0.0f},  // 77
    {L"TUTORIAL_CRAQUEDOWN_02", nullptr, nullptr, true, 0.0f},  // 78
    {L"TUTORIAL_CRAQUEDOWN_03", nullptr, nullptr, false, 0.0f},  // 79
    {L"TUTORIAL_APB_01", nullptr, nullptr, true, 0.0f},  // 80
    {L"TUTORIAL_APB_02", nullptr, nullptr, false, 0.0f},  // 81
    {L"TUTORIAL_COPTIMEATTACK_01", nullptr, nullptr, true, 0.0f},  // 82
    {L"TUTORIAL_COPTIMEATTACK_02", nullptr, nullptr, false, 0.0f},  // 83
    {L"TUTORIAL_ROADRACE_01", nullptr, nullptr, true, 0.0f},  // 84
    {L"TUTORIAL_ROADRACE_02", nullptr, nullptr, false, 0.0f},  // 85
    {L"TUTORIAL_SPEEDTRAP_01", nullptr, nullptr, true, 0.0f},  // 86
    {L"TUTORIAL_SPEEDTRAP_02", nullptr, nullptr, true, 0.0f},  // 87
    {L"TUTORIAL_SPEEDTRAP_03", nullptr, nullptr, false, 0.0f},  // 88
    {L"TUTORIAL_ELIMINATOR_01", nullptr, nullptr, true, 0.0f},  // 89
    {L"TUTORIAL_ELIMINATOR_02", nullptr, nullptr, false, 0.0f},  // 90
    {L"UI_ACHIEVEMENTS_UNLOCKED_COP_01", nullptr, nullptr, true, 0.0f},  // 91
    {L"UI_ACHIEVEMENTS_UNLOCKED_COP_02", nullptr, nullptr, false, 0.0f},  // 92
    {L"UI_ACHIEVEMENTS_UNLOCKED_RACER_01", nullptr, nullptr, true, 0.0f},  // 93
    {L"UI_ACHIEVEMENTS_UNLOCKED_RACER_02", nullptr, nullptr, false, 0.0f},  // 94
    {L"UI_ACHIEVEMENTS_UNLOCKED_ALL", nullptr, nullptr, false, 0.0f},  // 95
    {L"GEN_LOADING_TIP_12", nullptr, nullptr, false, 0.0f},  // 96
    {L"GEN_LOADING_TIP_47", nullptr, nullptr, false, 0.0f},  // 97
    {L"UI_COP_INTRO", nullptr, nullptr, false, 6.0f},  // 98
    {L"UI_RACER_INTRO", nullptr, nullptr, false, 6.0f},  // 99
    {L"UI_RACER_COMPLETE", nullptr, nullptr, false, 0.0f},  // 100
    {L"UI_COP_COMPLETE", nullptr, nullptr, false, 0.0f},  // 101
    {L"TUTORIAL_RACER_RANK15_ACHIEVED_01", nullptr, nullptr, false, 0.0f},  // 102
    {L"TUTORIAL_COP_RANK15_ACHIEVED_01", nullptr, nullptr, false, 0.0f},  // 103
    {L"UI_DUELNET_WELCOME_1", nullptr, nullptr, true, 10.0f},  // 104
    {L"UI_DUELNET_WELCOME_2", nullptr, nullptr, false, 10.0f},  // 105
    {L"UI_DUELNET_REWARD", nullptr, nullptr, false, 10.0f},  // 106
};

// Holds no manager pointer but asks for the instance on each call, so a call made when there is
// none is dropped.
class InstanceTips : public gamedata::ProgressTips {
public:
    void Queue(const qx::String& key, int instance) override
    {
        if (PopUpTipManager* manager = PopUpTipManager::GetInstance())
            manager->Queue(key, instance);
    }
    void Reset() override
    {
        if (PopUpTipManager* manager = PopUpTipManager::GetInstance())
            manager->Reset();
    }
};

}  // namespace

gamedata::ProgressTips& PopUpTipManager::GetProgressTips()
{
    // Never deleted, so a reference handed out earlier stays valid even during static destruction.
    static InstanceTips* const tips = new InstanceTips;
    return *tips;
}

PopUpTipManager* PopUpTipManager::GetInstance()
{
    // Built on the first call. The constructor runs inside this initialisation, so it must not
    // call GetInstance itself; the tips are handed the manager's address instead.
    static qx::SystemShutdownPointer<PopUpTipManager>* const holder =
        new qx::SystemShutdownPointer<PopUpTipManager>(new PopUpTipManager);
    return holder->Get();
}

PopUpTipManager::PopUpTipManager()
{
    // With the room reserved, adding a tip never reallocates, so m_tips takes ownership without a
    // growth that could fail in between.
    m_tips.reserve(kTipCount);
    for (const CatalogueRow& row : kCatalogue) {
        const qx::String key(row.key);
        const qx::String textId(row.textId ? row.textId : row.key);
        if (row.secondTextId)
            m_tips.emplace_back(new PopUpTip(this, key, textId, qx::String(row.secondTextId), nullptr, row.displayTime));
        else
            m_tips.emplace_back(new PopUpTip(this, key, textId, nullptr, row.displayTime));
    }
    // Linked in a second pass, because a row's successor does not exist yet when the row is built.
    // Index k is the same row in both containers, and stopping one short keeps k + 1 in range.
    for (int k = 0; k + 1 < kTipCount; ++k) {
        if (kCatalogue[k].chained)
            m_tips[k]->m_next = m_tips[k + 1].get();
    }
}

PopUpTipManager::~PopUpTipManager()
{
    // The queue and the current pointers refer to tips without owning them, so they are emptied
    // before the tips are destroyed.
    m_queue.clear();
    m_currentTip = m_chainRoot = nullptr;
    while (!m_tips.empty())
        m_tips.pop_back();
}

// Called from the tip's own constructor, before m_tips owns it, so the tip must only be stored
// here, not used.
void PopUpTipManager::RegisterTip(PopUpTip* tip)
{
    if (tip)
        m_registry.push_back(tip);
}

void PopUpTipManager::Enqueue(PopUpTip* tip)
{
    if (!tip)
        return;
    m_queue.push_back(tip);
    // A tip is already up: the new one waits until OnCurrentTipDismissed comes to it.
    if (m_currentTip)
        return;
    InternalAdvance();
}

// Makes the first undisplayed tip in the queue current and tries to show it, dropping displayed
// ones on the way. Afterwards m_currentTip is null if the queue ran dry or no screen opened.
void PopUpTipManager::InternalAdvance()
{
    while (!m_queue.empty()) {
        // Only looked at, not popped: the tip stays in front until it is dismissed, so a failed
        // opening loses nothing.
        m_currentTip = m_queue.front();
        if (!m_currentTip->HasBeenDisplayed()) {
            m_chainRoot = m_currentTip;
            DisplayTip(m_currentTip);
            return;
        }
        // Shown meanwhile (its twin record, or a chain it belongs to): it
        // may be raised again once the save forgets it.
        m_currentTip->m_queued = false;
        m_queue.pop_front();
    }
    m_currentTip = nullptr;
}

// Opens a screen for m_currentTip unless one is already up. When a dismissal leads here the flag
// is still set, so the next tip becomes current without a second screen being asked for.
void PopUpTipManager::DisplayTip(PopUpTip*)
{
    if (m_tipShowing)
        return;
    m_tipShowing = true;
    if (!m_openScreen || !m_openScreen()) {
        // Kept at the queue's front: the next raise tries again.
        QX_LOG(ui::g_UIWarn) << "tips: no tip screen to show "
                             << (m_currentTip ? m_currentTip->GetKey() : qx::String()) << "; it waits\n";
        m_tipShowing = false;
        // With a current tip left set, later raises would only queue up behind it. Cleared, even
        // the chain's own successor retries: if row 1 finds no screen, queueing row 2 tries row 1
        // again.
        m_currentTip = nullptr;
        m_chainRoot = nullptr;
    }
}

// Steps to the chain's next tip, or closes the chain and takes up the queue. For rows 1 and 2, the
// first dismissal makes row 2 current and records nothing; the second marks both keys and
// advances.
void PopUpTipManager::OnCurrentTipDismissed()
{
    PopUpTip* const current = m_currentTip;
    if (!current)
        return;
    // The chain goes on by next pointers, not by the queue, so another tip may stand in front. The
    // entry then stays, and InternalAdvance drops it later if its key is displayed by then.
    if (!m_queue.empty() && m_queue.front() == current)
        m_queue.pop_front();
    m_currentTip = current->GetNext();
    if (m_currentTip) {
        m_tipShowing = true;
        return;
    }
    // Recorded only now, so a chain broken off halfway starts again from its root. It has to
    // precede InternalAdvance, which can then skip a queued twin with the same key.
    for (PopUpTip* tip = m_chainRoot; tip; tip = tip->GetNext())
        tip->MarkAsDisplayed();
    InternalAdvance();
    // The flag falls only when nothing follows; left set, it would keep DisplayTip from opening a
    // screen for the next raise.
    m_tipShowing = m_currentTip != nullptr;
}

void PopUpTipManager::Reset() {}

void PopUpTipManager::Queue(const qx::String& key, int instance)
{
    PopUpTip* tip = FindTip(key, instance);
    if (!tip) {
        QX_LOG(ui::g_UIWarn) << "tips: no tip " << key << " (" << instance << ")\n";
        return;
    }
    // Keeps a repeated call from queueing a tip twice while it waits or is up.
    if (tip->ShouldCheck())
        tip->Enqueue();
}

// Takes the row numbers noted in the catalogue: row 1 is m_tips[0], and a row out of range gives
// null.
PopUpTip* PopUpTipManager::GetTip(int row) const
{
    return row >= 1 && row <= static_cast<int>(m_tips.size()) ? m_tips[static_cast<size_t>(row - 1)].get() : nullptr;
}

// Instance counts from 0 among rows with the same key, since seen rises only on a key match. For
// TUTORIAL_COP_RANK15_ACHIEVED_01, instance 0 is row 68 and instance 1 is row 103; a negative or
// too large instance gives null.
PopUpTip* PopUpTipManager::FindTip(const qx::String& key, int instance) const
{
    int seen = 0;
    for (const std::unique_ptr<PopUpTip>& tip : m_tips) {
        if (tip->GetKey() == key && seen++ == instance)
            return tip.get();
    }
    return nullptr;
}

// Without a progression manager no key counts as displayed, so tips can still be raised.
bool PopUpTipManager::IsKeyDisplayed(const qx::String& key) const
{
    gamedata::ProgressionManager* progression = m_progression ? m_progression() : nullptr;
    return progression && progression->HasTipBeenDisplayed(key);
}

// Without a progression manager the mark is lost, though the tip's queued flag still ends, so the
// tip can be raised again.
void PopUpTipManager::MarkKeyDisplayed(const qx::String& key)
{
    if (gamedata::ProgressionManager* progression = m_progression ? m_progression() : nullptr)
        progression->MarkTipAsDisplayed(key);
}

}  // namespace tips
}  // namespace zarn
