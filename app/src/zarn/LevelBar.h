#pragma once
// A vertical gauge of the sample program's interface: a black track filled
// from the bottom up to its level in its colour. It takes no input.

#include "qx/Color.h"
#include "qx/ui/Widget.h"

namespace zarn {

class LevelBar : public qx::ui::Widget {
public:
    LevelBar(const qx::String& name, int widthPoints, int heightPoints);
    ~LevelBar() override;

    // The fixed size given at construction; no stretch.
    void UpdateSizeConstraints() override;
    void OnDraw(qx::SpriteGraphics& graphics) override;

    // The share of the track that is filled, 0 to 1. A value outside that
    // range is clamped; one that is not a number is refused with a log line.
    void SetLevel(float level);
    float GetLevel() const { return m_Level; }
    void SetFillColor(qx::Color color) { m_FillColor = color; }
    qx::Color GetFillColor() const { return m_FillColor; }

private:
    int m_WidthPoints;
    int m_HeightPoints;
    float m_Level = 0.0f;
    qx::Color m_FillColor = qx::Color::GREEN;
};

}  // namespace zarn
