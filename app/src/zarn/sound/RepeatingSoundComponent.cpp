/*
 * Counts down the update steps and starts one owned Sound each time the countdown reaches zero,
 * then draws the next interval at random. Activation makes the Sound without starting it, and
 * deactivation releases it; neither touches the countdown. Period and deviation come from scene
 * data or SetPeriod, and both routes keep them finite and not negative.
 */
#include "zarn/sound/RepeatingSoundComponent.h"

#include "qx/EngineClock.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Object.h"
#include "zarn/sound/Sound.h"
#include "zarn/sound/SoundComponentHelpers.h"

namespace zarn {
namespace sound {

namespace cs = qx::componentsold;

namespace {

qx::log::LogBuffer g_Warn("RepeatingSoundComponent/warn", &qx::log::warn, true, false);

// NaN and infinity are refused along with negative values: an infinite period would give a
// countdown that never runs out.
bool IsUsableSeconds(float seconds)
{
    return qx::IsFinite(seconds) && seconds >= 0.0f;
}

}  // namespace

// Clock and seed are mixed so that components need not share one sequence. A mix of 0 is harmless,
// since minstd_rand replaces a zero state with 1.
RepeatingSoundComponent::RepeatingSoundComponent()
    : m_Random(static_cast<std::minstd_rand::result_type>(qx::EngineClock::GetTime() ^ qx::EngineClock::GetSeed()))
{
}

RepeatingSoundComponent::~RepeatingSoundComponent() {}

const cs::ComponentType* RepeatingSoundComponent::Type()
{
    return cs::DefineComponentType<RepeatingSoundComponent>(
        L"RepeatingSoundComponent", general::components::UpdateComponent::Type(), &Create, &Deserialize);
}

const cs::ComponentType* RepeatingSoundComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> RepeatingSoundComponent::Create()
{
    return cs::component_ptr<cs::Component>(new RepeatingSoundComponent());
}

void RepeatingSoundComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                          const qx::serialization::Object& record,
                                          cs::SceneDeserializer& deserializer)
{
    general::components::UpdateComponent::Deserialize(component, record, deserializer);
    RepeatingSoundComponent* self = dynamic_cast<RepeatingSoundComponent*>(component.get());
    if (!self)
        return;
    self->m_EventID = record.Get<qx::String>(L"EventID", qx::String());
    float period = record.Get<float>(L"PeriodSeconds", 0.0f);
    float deviation = record.Get<float>(L"DeviationSeconds", 0.0f);
    if (!IsUsableSeconds(period) || !IsUsableSeconds(deviation)) {
        QX_LOG(g_Warn) << "Deserialize: refused, period " << period << " s, deviation " << deviation
                       << " s for " << self->m_EventID << ": read as 0\n";
        // Each value is judged alone: period 5 with deviation -1 is kept as 5 and 0, whereas
        // SetPeriod would refuse the pair and change nothing.
        period = IsUsableSeconds(period) ? period : 0.0f;
        deviation = IsUsableSeconds(deviation) ? deviation : 0.0f;
    }
    self->m_PeriodSeconds = period;
    self->m_DeviationSeconds = deviation;
}

bool RepeatingSoundComponent::SetPeriod(float periodSeconds, float deviationSeconds)
{
    QX_FAIL_COND_V(!IsUsableSeconds(periodSeconds) || !IsUsableSeconds(deviationSeconds), g_Warn, false,
                   "period " << periodSeconds << " s, deviation " << deviationSeconds << " s");
    // The running countdown is left alone, so new values first count when Update draws the next
    // interval.
    m_PeriodSeconds = periodSeconds;
    m_DeviationSeconds = deviationSeconds;
    return true;
}

void RepeatingSoundComponent::OnActorAddedToScene(cs::Scene* /*scene*/)
{
    m_Transform = GetActorTransform(*this);
}

void RepeatingSoundComponent::OnActivated()
{
    m_Sound.reset(new Sound(m_EventID, Vectormath::Aos::Vector3(0.0f, 0.0f, 0.0f), false));
}

void RepeatingSoundComponent::Update(const qx::Timestep& step)
{
    if (m_Sound)
        PlaceSoundAtTransform(*m_Sound, m_Transform);
    // The countdown starts at 0, so the first step already takes it to zero or below and the sound
    // plays.
    m_TimeToNext -= step.GetSeconds();
    if (m_TimeToNext > 0.0f)
        return;
    // In [0, 1): a float distribution may round up to 1 itself.
    const double span = static_cast<double>(std::minstd_rand::max() - std::minstd_rand::min()) + 1.0;
    const float r = static_cast<float>(static_cast<double>(m_Random() - std::minstd_rand::min()) / span);
    // With period 10 and deviation 2, r = 0 gives 8 s and r = 0.5 gives 10 s. The new interval
    // replaces the countdown, so overshoot is not carried over and one update starts the sound at
    // most once. A result of 0 or less, as with period 0, plays again on the next update.
    m_TimeToNext = m_PeriodSeconds - m_DeviationSeconds + r * 2.0f * m_DeviationSeconds;
    if (m_Sound)
        m_Sound->Start();
}

void RepeatingSoundComponent::OnDeactivated()
{
    StopAndRelease(m_Sound);
}

}  // namespace sound
}  // namespace zarn
