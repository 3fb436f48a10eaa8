#include "microedition/m3g/Node.h"

#include "microedition/m3g/KeyframeSequence.h"
#include "qx/log/Guard.h"

namespace m3g {

orvostl::vector<const Node*> Node::s_NodeList;
qx::ThreadLock Node::s_NodeListLock;

namespace {

// Half a step of the int-array visibility value: above it the node shows.
constexpr int kVisibilityThresholdFixed = 32767;

}  // namespace

Node::Node()
    : m_Parent(nullptr), m_RenderingEnabled(true), m_AlphaFactor(kAlphaOne), m_Scope(-1),
      m_AnimationGroup(nullptr)
{
}

Node::~Node()
{
    m_Parent = nullptr;
    delete m_AnimationGroup;
}

void Node::SetAlphaFactor(float alpha)
{
    QX_FAIL_NOT_FINITE(qx::log::warn, alpha);
    // Saturate instead of overflowing the 16.16 range.
    const double fixed = 0.5 + static_cast<double>(alpha) * kAlphaOne;
    if (fixed >= 2147483647.0) {
        m_AlphaFactor = 2147483647;
    } else if (fixed <= -2147483648.0) {
        m_AlphaFactor = -2147483647 - 1;
    } else {
        m_AlphaFactor = static_cast<int32_t>(fixed);
    }
}

float Node::GetAlphaFactor() const
{
    return static_cast<float>(m_AlphaFactor) * (1.0f / kAlphaOne);
}

bool Node::GetTransformTo(const Node* target, Transform* out) const
{
    if (!target || !out) {
        QX_LOG(qx::log::warn) << "Node: GetTransformTo needs a target and an output\n";
        return false;
    }
    // One thread touches a scene at a time, so the two nodes' counts and
    // cached composites need no lock. The scratch list does: it is one for
    // the whole process, and two threads can be here at once, each in a
    // scene of its own (a loader task's worker binding a skinned mesh's
    // bones while the game thread places the camera of the scene it draws).
    // The whole call runs under the lock, as the list is filled and walked
    // from start to end.
    qx::ThreadLockGuard guard(s_NodeListLock);
    _incRef();
    target->_incRef();

    s_NodeList.clear();
    const Node* node = this;
    while (node && node != target) {
        s_NodeList.push_back(node);
        node = node->m_Parent;
    }
    const bool targetIsAncestor = node == target;
    bool found = targetIsAncestor;
    if (!targetIsAncestor) {
        s_NodeList.clear();
        node = target;
        while (node && node != this) {
            s_NodeList.push_back(node);
            node = node->m_Parent;
        }
        found = node == this;
    }

    if (found) {
        Transform result;
        for (auto it = s_NodeList.rbegin(); it != s_NodeList.rend(); ++it) {
            (*it)->GetCompositeTransformCumulative(&result);
        }
        if (!targetIsAncestor && !result.Invert()) {
            found = false;
        }
        if (found) {
            out->Set(&result);
        }
    }

    s_NodeList.clear();
    // Never deletes: the caller holds both nodes (or they were never held).
    target->_decRef();
    _decRef();
    return found;
}

void Node::CreateAnimationGroup()
{
    if (!m_AnimationGroup) {
        m_AnimationGroup = new AnimationGroup();
    }
}

void Node::SetAnimationMap(const boost::shared_ptr<AnimationGroup::AnimationMap>& map)
{
    CreateAnimationGroup();
    m_AnimationGroup->SetAnimationMap(map);
}

void Node::ReserveAnimationTargets(int n)
{
    CreateAnimationGroup();
    m_AnimationGroup->Reserve(n);
}

void Node::AddAnimationTarget(Object3D* target, int property, KeyframeSequence* sequence)
{
    CreateAnimationGroup();
    m_AnimationGroup->AddTarget(AnimationGroup::Target(target, property, sequence));
}

void Node::PreRender(const Transform*, const Transform*) {}

void Node::PreRender(const Transform*, const Transform*, const Vectormath::Aos::Matrix4&) {}

void Node::UpdateAnimationProperty(int property, const float* values)
{
    Transformable::UpdateAnimationProperty(property, values);
    switch (property) {
    case ALPHA:
        SetAlphaFactor(values[0]);
        break;
    case VISIBILITY:
        m_RenderingEnabled = values[0] > 0.5f;
        break;
    default:
        break;
    }
}

void Node::UpdateAnimationProperty(int property, const midp::array<int>& values)
{
    Transformable::UpdateAnimationProperty(property, values);
    if (values.length() < 1) {
        return;
    }
    switch (property) {
    case ALPHA:
        m_AlphaFactor = values[0];
        break;
    case VISIBILITY:
        m_RenderingEnabled = values[0] > kVisibilityThresholdFixed;
        break;
    default:
        break;
    }
}

void Node::DuplicateTo(Object3D* copy, DuplicateContext* context) const
{
    Transformable::DuplicateTo(copy, context);
    Node* target = static_cast<Node*>(copy);
    target->m_AlphaFactor = m_AlphaFactor;
    target->m_RenderingEnabled = m_RenderingEnabled;
    if (m_AnimationGroup) {
        delete target->m_AnimationGroup;
        target->m_AnimationGroup = new AnimationGroup();
        m_AnimationGroup->DuplicateTo(target->m_AnimationGroup, context);
    }
}

}  // namespace m3g
