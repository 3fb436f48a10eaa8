#include "qx/BoxAllocator.h"

#include "qx/log/Guard.h"

namespace qx {

BoxAllocator::Node::Node(int x, int y, int width, int height)
    : m_Child{nullptr, nullptr}, m_Rectangle(x, y, width, height), m_Occupied(false)
{
}

BoxAllocator::Node::~Node()
{
    delete m_Child[0];
    delete m_Child[1];
}

void BoxAllocator::Node::InternalClear()
{
    delete m_Child[0];
    delete m_Child[1];
    m_Child[0] = nullptr;
    m_Child[1] = nullptr;
    m_Occupied = false;
}

BoxAllocator::Node* BoxAllocator::Node::Insert(int width, int height)
{
    if (m_Child[0]) {
        if (Node* found = m_Child[0]->Insert(width, height))
            return found;
        return m_Child[1]->Insert(width, height);
    }
    const BaseRectangle<int>& r = m_Rectangle;
    if (m_Occupied || r.width < width || r.height < height)
        return nullptr;
    if (r.width == width && r.height == height) {
        m_Occupied = true;
        return this;
    }
    // Split off the free part along the side with more room left, so the
    // first child is a strip exactly as wide (or as high) as the box; that
    // strip splits once more the other way and fits exactly.
    if (r.height - height < r.width - width) {
        m_Child[0] = new Node(r.x, r.y, width, r.height);
        m_Child[1] = new Node(r.x + width, r.y, r.width - width, r.height);
    } else {
        m_Child[0] = new Node(r.x, r.y, r.width, height);
        m_Child[1] = new Node(r.x, r.y + height, r.width, r.height - height);
    }
    return m_Child[0]->Insert(width, height);
}

BoxAllocator::BoxAllocator(int width, int height) : m_Root(0, 0, width, height) {}

bool BoxAllocator::Alloc(int width, int height, BaseRectangle<int>& out)
{
    // A negative side would split the tree into nodes of negative size.
    QX_FAIL_COND_V(width < 0 || height < 0, log::warn, false, width << " x " << height);
    Node* node = m_Root.Insert(width, height);
    if (!node)
        return false;
    out = node->m_Rectangle;
    return true;
}

void BoxAllocator::Clear()
{
    m_Root.InternalClear();
}

}  // namespace qx
