#include "zarn/debug/PhysicsWorldEditor.h"

#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"
#include "zarn/physics/PhysicsWorld.h"

namespace zarn {
namespace debug {

namespace {

// "Debug/PhysicsWorldEditor/warn", on: refused rates.
qx::log::LogBuffer g_WorldEditorWarn("Debug/PhysicsWorldEditor/warn", &qx::log::warn, true, false);

// Relative room for the round trip of a rate through its step.
constexpr float kRateTolerance = 1e-4f;

}  // namespace

int PhysicsWorldEditor::GetPhysicsFPS() const
{
    const float step = m_World.GetFixedTimeStep();
    if (step == 0.0f)
        return 0;
    // Truncated toward zero, with a hair of room for the float round trip:
    // a rate of 60 set as 1/60 s reads 59.99998 back and still shows 60.
    int rate = 0;
    TruncateMenuValue(1.0f / step * (1.0f + kRateTolerance), rate, "physics rate");
    return rate;
}

void PhysicsWorldEditor::SetPhysicsFPS(int rate)
{
    // The world itself refuses a step of 0, so a stopped step is left alone.
    if (m_World.GetFixedTimeStep() == 0.0f)
        return;
    QX_FAIL_COND(rate <= 0, g_WorldEditorWarn, "physics rate " << rate << " would stop the world");
    m_World.SetFixedTimeStep(1.0f / static_cast<float>(rate));
}

void PhysicsWorldEditor::OnAddedToDebugMenu(const qx::String& path)
{
    physics::PhysicsWorld* world = &m_World;
    m_Items.AddNumber(path + L"/Gravity", [world] { return world->GetGravity(); },
                      [world](float y) { world->SetGravity(y); }, -20.0f, 20.0f);
    m_Items.AddNumber(path + L"/Timestep (ms)", [this] { return static_cast<float>(GetPhysicsFPS()); },
                      [this](float value) {
                          int rate = 0;
                          if (TruncateMenuValue(value, rate, "physics rate"))
                              SetPhysicsFPS(rate);
                      },
                      0.0f, 150.0f);
}

void PhysicsWorldEditor::OnRemovedFromDebugMenu(const qx::String&)
{
    m_Items.RemoveAll();
}

}  // namespace debug
}  // namespace zarn
