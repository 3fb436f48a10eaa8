#pragma once
// The race HUD as the race modes see it: the timed event messages, the
// warning message, the speed units and the tutorial overlay. It draws
// nothing yet; it keeps every request in order (messages, warning changes)
// so that the race's trace and the modes' tests read what a player would
// have been shown.
//
// Game thread only.

#include <cstdint>

#include "qx/Layer.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "zarn/event/race/HUDMessageOptions.h"
#include "zarn/event/race/IRaceHUD.h"
#include "zarn/layers/TutorialHUD.h"

namespace zarn {
namespace layers {

class HUDLayer : public qx::Layer, public event::IRaceHUD {
public:
    static constexpr float kKilometresPerMile = event::IRaceHUD::kKilometresPerMile;
    static constexpr float kMilesPerHourPerMetrePerSecond = event::IRaceHUD::kMilesPerHourPerMetrePerSecond;
    // The string ids of the unit texts.
    static const wchar_t* const kKphStringID;  // "UI_KPH"
    static const wchar_t* const kMphStringID;  // "UI_MPH"

    // Metric units when the user's units option says so.
    explicit HUDLayer(bool metric = true);
    ~HUDLayer() override;

    // Appends a timed message to the event-message queue.
    void PostEventMessage(const HUDMessageOptions& options) override;
    // Sets the warning text and marks it as a text of its own.
    void SetWarningMessageString(const qx::String& text) override;
    // The warning text from the string table (the id itself when there is
    // no table or no such id).
    void SetWarningMessageStringID(const qx::String& stringID) override;
    // Hiding clears the own-text mark; hiding a shown warning starts its
    // fade.
    void SetWarningMessageVisible(bool visible) override;
    bool IsWarningMessageVisible() const override { return m_WarningVisible; }
    bool IsWarningMessageOwnText() const override { return m_WarningOwnText; }
    const qx::String& GetWarningMessage() const { return m_WarningText; }
    // Seconds since the warning was last hidden.
    float GetWarningFadeSeconds() const { return m_WarningFadeSeconds; }

    // The speed times 1.609344 in metric units, else unchanged, cut toward
    // zero to a whole number.
    int32_t MphToCurrentUnit(float milesPerHour) const override;
    int32_t MetersPerSecToCurrentUnit(float metresPerSecond) const override;
    // The unit text of the string table ("UI_KPH" or "UI_MPH"; the id when
    // there is none).
    qx::String GetCurrentUnitsString() const override;
    bool IsMetric() const override { return m_Metric; }
    void SetMetric(bool metric) { m_Metric = metric; }

    TutorialHUD& GetTutorialHUD() override { return m_Tutorial; }
    const TutorialHUD& GetTutorialHUD() const override { return m_Tutorial; }

    // Every message posted since the last clear, in order.
    const orvostl::vector<HUDMessageOptions>& GetPostedMessages() const { return m_Messages; }
    // Every warning text set (own text or from an id), in order.
    const orvostl::vector<qx::String>& GetWarningHistory() const { return m_WarningHistory; }
    void ClearRecords();

    // The queue and the warning cleared, the overlay's parts shown (a
    // restart).
    virtual void Reset();

    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer) override;
    // Advances the warning's fade and the overlay's animations; false, so
    // the layers below update too.
    bool OnUpdate(const qx::Timestep& step) override;

    // The HUD of the application's running race layer, or null.
    static HUDLayer* GetRaceHUD();

private:
    bool m_Metric;
    orvostl::vector<HUDMessageOptions> m_Messages;
    qx::String m_WarningText;
    bool m_WarningVisible;
    bool m_WarningOwnText;
    float m_WarningFadeSeconds;
    orvostl::vector<qx::String> m_WarningHistory;
    TutorialHUD m_Tutorial;
};

}  // namespace layers
}  // namespace zarn
