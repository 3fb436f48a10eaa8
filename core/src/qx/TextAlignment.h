#pragma once
// Where an aligned string or block of lines starts: the pen x of a line and
// the baseline y of the first line.

#include "qx/BaseRectangle.h"

namespace qx {

class IFont;

class TextAlignment {
public:
    enum HorizontalAlignment { LEFT = 0, CENTER = 1, RIGHT = 2 };
    enum VerticalAlignment { TOP = 0, BASELINE = 1, VCENTER = 2, BOTTOM = 3 };

    TextAlignment(HorizontalAlignment horizontal, VerticalAlignment vertical);

    HorizontalAlignment GetHorizontal() const { return m_Horizontal; }
    VerticalAlignment GetVertical() const { return m_Vertical; }

    float GetX(float textWidth, const BaseRectangle<float>& rect) const;
    float GetX(float textWidth, float x) const;
    float GetY(const IFont& font, int lineCount, const BaseRectangle<float>& rect) const;
    float GetY(const IFont& font, float y) const;

private:
    HorizontalAlignment m_Horizontal;
    VerticalAlignment m_Vertical;
};

}  // namespace qx
