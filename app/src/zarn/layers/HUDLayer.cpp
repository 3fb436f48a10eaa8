#include "zarn/layers/HUDLayer.h"

#include "qx/layout/text/TextManager.h"
#include "zarn/Application.h"
#include "zarn/layers/RaceLayer.h"

namespace zarn {
namespace layers {

const wchar_t* const HUDLayer::kKphStringID = L"UI_KPH";
const wchar_t* const HUDLayer::kMphStringID = L"UI_MPH";

namespace {

qx::String LookUpString(const qx::String& id)
{
    const qx::TextManager* texts = qx::TextManager::GetInstance();
    if (!texts)
        return id;
    qx::String text = texts->GetString(id);
    return text.empty() ? id : text;
}

// Cut toward zero; speeds beyond what a whole number holds saturate, and
// NaN (a car with no speed reading) shows 0.
int32_t ToWholeNumber(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value < -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace

HUDLayer::HUDLayer(bool metric)
    : qx::Layer("HUDLayer"),
      m_Metric(metric),
      m_WarningVisible(false), m_WarningOwnText(false), m_WarningFadeSeconds(0.0f)
{
}

HUDLayer::~HUDLayer() = default;

void HUDLayer::PostEventMessage(const HUDMessageOptions& options)
{
    m_Messages.push_back(options);
}

void HUDLayer::SetWarningMessageString(const qx::String& text)
{
    m_WarningText = text;
    m_WarningOwnText = true;
    m_WarningHistory.push_back(text);
}

void HUDLayer::SetWarningMessageStringID(const qx::String& stringID)
{
    m_WarningText = LookUpString(stringID);
    m_WarningHistory.push_back(m_WarningText);
}

void HUDLayer::SetWarningMessageVisible(bool visible)
{
    if (!visible) {
        m_WarningOwnText = false;
        // Only hiding a shown warning starts its fade: the modes hide the
        // warning on every step it is not wanted, which must not hold a
        // fade under way at its start.
        if (m_WarningVisible)
            m_WarningFadeSeconds = 0.0f;
    }
    m_WarningVisible = visible;
}

int32_t HUDLayer::MphToCurrentUnit(float milesPerHour) const
{
    return ToWholeNumber(m_Metric ? milesPerHour * kKilometresPerMile : milesPerHour);
}

int32_t HUDLayer::MetersPerSecToCurrentUnit(float metresPerSecond) const
{
    return MphToCurrentUnit(metresPerSecond * kMilesPerHourPerMetrePerSecond);
}

qx::String HUDLayer::GetCurrentUnitsString() const
{
    return LookUpString(m_Metric ? kKphStringID : kMphStringID);
}

void HUDLayer::ClearRecords()
{
    m_Messages.clear();
    m_WarningHistory.clear();
    m_Tutorial.ClearCalls();
}

void HUDLayer::Reset()
{
    m_Messages.clear();
    m_WarningText.clear();
    m_WarningVisible = false;
    m_WarningOwnText = false;
    m_WarningFadeSeconds = 0.0f;
    m_Tutorial.ResetAfterTutorial();
    m_Tutorial.HideAllTutorialAnimations();
}

void HUDLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>&) {}

bool HUDLayer::OnUpdate(const qx::Timestep& step)
{
    if (!m_WarningVisible && step.GetMilliseconds() > 0)
        m_WarningFadeSeconds += step.GetSeconds();
    m_Tutorial.Update(step);
    return false;
}

HUDLayer* HUDLayer::GetRaceHUD()
{
    qx::app::Application* application = qx::app::Application::GetApplication();
    if (!application)
        return nullptr;
    boost::shared_ptr<RaceLayer> race = application->GetRaceLayer();
    return race ? dynamic_cast<HUDLayer*>(race->GetHUD().get()) : nullptr;
}

}  // namespace layers
}  // namespace zarn
