#pragma once
// The pop-up tips: the 106 tips of the catalogue (built by the
// constructor, in row order), a first-in first-out queue of raised tips,
// and the tip screen (58) for the first queued tip not yet displayed.
// Chains are shown tip by tip on the same screen and recorded in the save
// data ("Tips", one true field per key) when their last tip is dismissed;
// a tip raised while another shows waits and follows on the same screen.
//
// Rows 102 and 103 repeat the keys of rows 66 and 68 as single tips: one
// save field stands for both. Row 34's key keeps its trailing blank.
//
// The save data is reached through the progression manager, and the tip
// screen is opened, through what the application installs (without them
// nothing counts as displayed, nothing is recorded and no screen opens). It is the progression manager's ProgressTips: the
// progression's checks raise their tips through Queue.
//
// Made on first use, deleted by the engine's shutdown (GetInstance is null
// after it). Game thread only.

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

#include <boost/function.hpp>

#include "qx/QXString.h"
#include "zarn/gamedata/ProgressionManager.h"

namespace zarn {
namespace tips {

class PopUpTip;

class PopUpTipManager : public gamedata::ProgressTips {
public:
    static constexpr int kTipCount = 106;
    typedef boost::function<gamedata::ProgressionManager*()> ProgressionSource;
    // Builds screen 58 and pushes it on the layer stack; false when it
    // could not.
    typedef boost::function<bool()> ScreenOpener;

    static PopUpTipManager* GetInstance();
    // The progression's way in for a program-long owner: forwards to the
    // instance of the moment, and does nothing once the shutdown has
    // deleted it.
    static gamedata::ProgressTips& GetProgressTips();

    PopUpTipManager();
    ~PopUpTipManager() override;
    PopUpTipManager(const PopUpTipManager&) = delete;
    PopUpTipManager& operator=(const PopUpTipManager&) = delete;

    void RegisterTip(PopUpTip* tip);
    // Appends the tip; with no tip active, shows the first queued tip not
    // yet displayed (dropping the displayed ones before it).
    void Enqueue(PopUpTip* tip);
    // Opens the tip screen for the current tip unless one is open.
    void DisplayTip(PopUpTip* tip);
    // The tip screen's dismissal of the current tip.
    void OnCurrentTipDismissed();
    // The progression's reset erased "Tips": nothing to do here.
    void Reset() override;
    // The progression's raising: the instance-th tip of the key (0 the
    // first row with it, 1 the second), when ShouldCheck.
    void Queue(const qx::String& key, int instance) override;

    // Row 1 to 106; null outside.
    PopUpTip* GetTip(int row) const;
    // The instance-th tip with the key; null when there is none.
    PopUpTip* FindTip(const qx::String& key, int instance = 0) const;
    PopUpTip* GetCurrentTip() const { return m_currentTip; }
    PopUpTip* GetChainRoot() const { return m_chainRoot; }
    bool IsTipShowing() const { return m_tipShowing; }
    size_t GetQueueSize() const { return m_queue.size(); }
    const std::vector<PopUpTip*>& GetRegistry() const { return m_registry; }

    // The save data through the progression manager.
    bool IsKeyDisplayed(const qx::String& key) const;
    void MarkKeyDisplayed(const qx::String& key);

    void SetProgressionSource(const ProgressionSource& source) { m_progression = source; }
    void SetScreenOpener(const ScreenOpener& opener) { m_openScreen = opener; }

private:
    // The scan: drops displayed tips from the front, shows the first one
    // not displayed; current tip null when the queue runs empty.
    void InternalAdvance();

    std::deque<PopUpTip*> m_queue;
    std::vector<PopUpTip*> m_registry;
    bool m_tipShowing = false;
    PopUpTip* m_chainRoot = nullptr;
    PopUpTip* m_currentTip = nullptr;
    std::vector<std::unique_ptr<PopUpTip>> m_tips;
    ProgressionSource m_progression;
    ScreenOpener m_openScreen;
};

}  // namespace tips
}  // namespace zarn
