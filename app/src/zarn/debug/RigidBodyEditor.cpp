/*
 * Shows one body's position and velocities as menu numbers. Attaching builds items whose closures
 * each hold the body and call the static helpers, so an item works without the editor. The named
 * accessors go through the same helpers, which read the body afresh on each call and accept a null
 * one. Detaching removes whatever paths attaching recorded.
 */
#include "zarn/debug/RigidBodyEditor.h"

#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"
#include "vectormath/Vectormath.h"
#include "zarn/physics/RigidBodyComponent.h"

namespace zarn {
namespace debug {

namespace {

using Vectormath::Aos::Vector3;

// "Debug/RigidBodyEditor/warn", on: an editor without a body.
qx::log::LogBuffer g_BodyEditorWarn("Debug/RigidBodyEditor/warn", &qx::log::warn, true, false);

}  // namespace

RigidBodyEditor::RigidBodyEditor(const BodyPtr& body) : m_Body(body) {}

// Nothing here takes the items off the menu; that is left to OnRemovedFromDebugMenu.
RigidBodyEditor::~RigidBodyEditor() = default;

// The length of the velocity vector, so direction is lost: (3, 0, 4) reads 5. A null body reads 0.
float RigidBodyEditor::InternalSpeed(physics::RigidBodyComponent* body)
{
    return body ? Vectormath::Aos::length(body->GetLinearVelocity()) : 0.0f;
}

// The axis is 0, 1 or 2 for X, Y or Z and is not checked here, so callers must keep to that range.
float RigidBodyEditor::InternalGet(physics::RigidBodyComponent* body, Quantity quantity, int axis)
{
    if (!body)
        return 0.0f;
    switch (quantity) {
    case kPosition: return body->GetWorldTransform().getTranslation().getElem(axis);
    case kLinearVelocity: return body->GetLinearVelocity().getElem(axis);
    case kAngularVelocity: return body->GetAngularVelocity().getElem(axis);
    }
    // Reached only by a value outside the three quantities.
    return 0.0f;
}

// The setters take a whole vector, so the current one is read, one element replaced and the result
// written back. With a linear velocity of (3, 0, 4), axis 1 and value 2 write (3, 2, 4). A null
// body is ignored.
void RigidBodyEditor::InternalSet(physics::RigidBodyComponent* body, Quantity quantity, int axis, float value)
{
    if (!body)
        return;
    switch (quantity) {
    case kPosition: {
        Vector3 position = body->GetWorldTransform().getTranslation();
        position.setElem(axis, value);
        // Only the translation is handed over; the rotation in the transform is not written here.
        body->SetPosition(position);
        break;
    }
    case kLinearVelocity: {
        Vector3 velocity = body->GetLinearVelocity();
        velocity.setElem(axis, value);
        body->SetLinearVelocity(velocity);
        break;
    }
    case kAngularVelocity: {
        Vector3 velocity = body->GetAngularVelocity();
        velocity.setElem(axis, value);
        body->SetAngularVelocity(velocity);
        break;
    }
    }
}

// Each accessor below fixes a quantity and an axis. The explicit operator-> call yields the raw
// pointer, null included, which the helpers test before use.
float RigidBodyEditor::GetPositionX() const { return InternalGet(m_Body.operator->(), kPosition, 0); }
float RigidBodyEditor::GetPositionY() const { return InternalGet(m_Body.operator->(), kPosition, 1); }
float RigidBodyEditor::GetPositionZ() const { return InternalGet(m_Body.operator->(), kPosition, 2); }
void RigidBodyEditor::SetPositionX(float x) { InternalSet(m_Body.operator->(), kPosition, 0, x); }
void RigidBodyEditor::SetPositionY(float y) { InternalSet(m_Body.operator->(), kPosition, 1, y); }
void RigidBodyEditor::SetPositionZ(float z) { InternalSet(m_Body.operator->(), kPosition, 2, z); }
float RigidBodyEditor::GetLinearVelocityX() const { return InternalGet(m_Body.operator->(), kLinearVelocity, 0); }
float RigidBodyEditor::GetLinearVelocityY() const { return InternalGet(m_Body.operator->(), kLinearVelocity, 1); }
float RigidBodyEditor::GetLinearVelocityZ() const { return InternalGet(m_Body.operator->(), kLinearVelocity, 2); }
void RigidBodyEditor::SetLinearVelocityX(float x) { InternalSet(m_Body.operator->(), kLinearVelocity, 0, x); }
void RigidBodyEditor::SetLinearVelocityY(float y) { InternalSet(m_Body.operator->(), kLinearVelocity, 1, y); }
void RigidBodyEditor::SetLinearVelocityZ(float z) { InternalSet(m_Body.operator->(), kLinearVelocity, 2, z); }
float RigidBodyEditor::GetAngularVelocityX() const { return InternalGet(m_Body.operator->(), kAngularVelocity, 0); }
float RigidBodyEditor::GetAngularVelocityY() const { return InternalGet(m_Body.operator->(), kAngularVelocity, 1); }
float RigidBodyEditor::GetAngularVelocityZ() const { return InternalGet(m_Body.operator->(), kAngularVelocity, 2); }
void RigidBodyEditor::SetAngularVelocityX(float x) { InternalSet(m_Body.operator->(), kAngularVelocity, 0, x); }
void RigidBodyEditor::SetAngularVelocityY(float y) { InternalSet(m_Body.operator->(), kAngularVelocity, 1, y); }
void RigidBodyEditor::SetAngularVelocityZ(float z) { InternalSet(m_Body.operator->(), kAngularVelocity, 2, z); }

float RigidBodyEditor::GetLinearVelocity() const
{
    return InternalSpeed(m_Body.operator->());
}

void RigidBodyEditor::OnAddedToDebugMenu(const qx::String& path)
{
    // The helpers would survive a null body, but the menu would fill with items that read 0 and
    // ignore edits.
    QX_FAIL_COND(!m_Body, g_BodyEditorWarn, "no body to edit under \"" << path << "\"");
    // The position in this array is also the axis number given to the helpers, so the order must
    // stay X, Y, Z.
    static const wchar_t* const kAxes[] = {L"X", L"Y", L"Z"};
    const struct {
        const wchar_t* branch;
        Quantity quantity;
        float limit;
    } groups[] = {
        {L"/Position/", kPosition, 100.0f},
        {L"/Linear Velocity/", kLinearVelocity, 100.0f},
        {L"/Angular Velocity/", kAngularVelocity, 10.0f},
    };
    for (const auto& group : groups) {
        for (int axis = 0; axis < 3; ++axis) {
            const Quantity quantity = group.quantity;
            // A local copy, because naming m_Body inside the lambdas would capture this and tie
            // the items to the editor's lifetime.
            const HeldComponent<physics::RigidBodyComponent> body = m_Body;
            // For a path of "Car", the last group and axis 2 give "Car/Angular Velocity/Z",
            // ranging from -10 to 10.
            m_Items.AddNumber(
                path + group.branch + kAxes[axis],
                [body, quantity, axis] { return InternalGet(body.operator->(), quantity, axis); },
                [body, quantity, axis](float value) { InternalSet(body.operator->(), quantity, axis, value); },
                -group.limit, group.limit);
        }
        // Runs once, after the three linear axes. The empty setter drops any edit, so the next
        // read shows the real speed again.
        if (group.quantity == kLinearVelocity)
            m_Items.AddNumber(
                path + L"/Linear Velocity/Scaler", [body = m_Body] { return InternalSpeed(body.operator->()); },
                [](float) {}, 0.0f, 1.0f);
    }
}

// The path is not needed, since m_Items kept the full path of each item it added.
void RigidBodyEditor::OnRemovedFromDebugMenu(const qx::String&)
{
    m_Items.RemoveAll();
}

}  // namespace debug
}  // namespace zarn
