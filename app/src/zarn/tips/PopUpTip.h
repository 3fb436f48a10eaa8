#pragma once
// One pop-up tip: its save key, the string ids of its text (and of an
// optional second text shown after a blank line), the next tip of its
// chain, how long it stays up (0: the tuning's default) and whether it is
// queued. A tip is raised only as
//
//     PopUpTip* tip = PopUpTipManager::GetInstance()->FindTip(L"TUTORIAL_QUICKRACE");
//     if (tip && tip->ShouldCheck())
//         tip->Enqueue();
//
// which queues it with its whole chain; the manager shows the chain tip by
// tip and records all its keys as displayed once its last tip is
// dismissed. Owned by its manager, never copied. Game thread only.

#include "qx/QXString.h"

namespace zarn {
namespace tips {

class PopUpTipManager;

class PopUpTip {
public:
    // Both register the new tip with the manager; next may not be built
    // yet (only its address is kept).
    PopUpTip(PopUpTipManager* manager, const qx::String& key, const qx::String& textId, PopUpTip* next,
             float displayTime);
    PopUpTip(PopUpTipManager* manager, const qx::String& key, const qx::String& textId,
             const qx::String& secondTextId, PopUpTip* next, float displayTime);
    ~PopUpTip();
    PopUpTip(const PopUpTip&) = delete;
    PopUpTip& operator=(const PopUpTip&) = delete;

    // Neither queued nor displayed.
    bool ShouldCheck() const;
    // The save's "Tips" has the key set (the progression manager says).
    bool HasBeenDisplayed() const;
    // Sets the key in the save data and ends the queued state.
    void MarkAsDisplayed();
    // Queues the tip, then its successors, each flagged queued after its
    // successors were queued.
    void Enqueue();

    const qx::String& GetKey() const { return m_key; }
    const qx::String& GetTextId() const { return m_textId; }
    const qx::String& GetSecondTextId() const { return m_secondTextId; }
    PopUpTip* GetNext() const { return m_next; }
    bool IsQueued() const { return m_queued; }
    float GetDisplayTime() const { return m_displayTime; }

private:
    friend class PopUpTipManager;

    PopUpTipManager* m_manager;
    qx::String m_key;
    qx::String m_textId;
    qx::String m_secondTextId;
    PopUpTip* m_next;
    bool m_queued = false;
    float m_displayTime;
};

}  // namespace tips
}  // namespace zarn
