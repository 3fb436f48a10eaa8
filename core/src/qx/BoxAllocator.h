#pragma once
// Packs rectangles into one area by splitting free space into a binary tree:
// the glyph pages' allocator. Nothing is ever freed singly; Clear empties
// the whole area.

#include "qx/BaseRectangle.h"

namespace qx {

class BoxAllocator {
public:
    class Node {
    public:
        Node(int x, int y, int width, int height);
        virtual ~Node();  // deletes both children
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;

        // The occupied leaf of exactly width x height, or null.
        Node* Insert(int width, int height);
        // Deletes both children and marks the node free.
        void InternalClear();

        Node* m_Child[2];  // both null or both set
        BaseRectangle<int> m_Rectangle;
        bool m_Occupied;
    };

    BoxAllocator(int width, int height);

    // True with the rectangle on success; false when nothing fits.
    bool Alloc(int width, int height, BaseRectangle<int>& out);
    void Clear();

private:
    Node m_Root;
};

}  // namespace qx
