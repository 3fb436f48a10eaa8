// How a text field looks: drawn upright at its own size with the system
// font it was given, then laid over the game's frame turned and placed as
// the positioning rule says (ViewCompositor).

#include <algorithm>
#include <cmath>

#include "platform/linux/qx/FontUIFont.h"
#include "platform/linux/qx/PictureCanvas.h"
#include "platform/linux/qx/TextInput.h"
#include "platform/linux/qx/ViewCompositor.h"
#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

// The underline of a composition, below the baseline, in points.
constexpr float kUnderlineOffsetPoints = 1.0f;
constexpr float kUnderlineHeightPoints = 1.0f;
constexpr float kOneOver255 = 1.0f / 255.0f;

}  // namespace

String TextInput::InternalShownText() const
{
    const String text = StringFromUTF8(m_Text.data(), static_cast<int32_t>(m_Text.size()));
    // A masked field shows one bullet a character, never the characters.
    return m_Secure ? String(text.size(), kMaskCharacter) : text;
}

boost::shared_ptr<ViewPicture> TextInput::Draw(float pixelsPerPoint) const
{
    PictureCanvas canvas(m_Width, m_Height, pixelsPerPoint, "TextInput");
    if (!canvas.IsValid())
        return boost::shared_ptr<ViewPicture>();
    GraphicsContextLinux& context = canvas.GetContext();

    if (!m_DrawingFont) {
        // The field's own font, made from the system font it was given: an
        // engine font is drawn by the game thread and may not be shared.
        m_DrawingFont = FontUIFont::Create(StringFromStdString(m_Font.familyName), m_Font.pointSize);
    }
    if (m_DrawingFont) {
        const bool showPlaceholder = m_Text.empty() && m_MarkedText.empty();
        const String text = showPlaceholder
                                ? StringFromUTF8(m_Placeholder.data(), static_cast<int32_t>(m_Placeholder.size()))
                                : InternalShownText();
        const String marked = StringFromUTF8(m_MarkedText.data(), static_cast<int32_t>(m_MarkedText.size()));
        const float ascent = m_DrawingFont->GetAscent();
        const float descent = m_DrawingFont->GetDescent();
        // One line, centred from top to bottom, starting at the left edge;
        // text wider than the field scrolls so that its end (and the caret)
        // stays in sight.
        const float baseline = (m_Height - (ascent - descent)) * 0.5f + ascent;
        const float textWidth = m_DrawingFont->MeasureStringAdvance(text);
        const float markedWidth = marked.empty() ? 0.0f : m_DrawingFont->MeasureStringAdvance(marked);
        const float caret = m_Editing ? kCaretWidthPoints : 0.0f;
        const float x = std::min(0.0f, m_Width - (textWidth + markedWidth + caret));

        const PlatformColor& c = m_TextColor;
        if (showPlaceholder) {
            const float gray = kPlaceholderGray * kOneOver255;
            context.SetFillColor(gray, gray, gray, c.alpha);
        } else {
            context.SetFillColor(c.red, c.green, c.blue, c.alpha);
        }
        if (!text.empty())
            m_DrawingFont->DrawString(context, text, showPlaceholder ? 0.0f : x, baseline);
        context.SetFillColor(c.red, c.green, c.blue, c.alpha);
        if (!marked.empty()) {
            m_DrawingFont->DrawString(context, marked, x + textWidth, baseline);
            context.FillRect(x + textWidth, baseline + kUnderlineOffsetPoints, markedWidth, kUnderlineHeightPoints);
        }
        if (m_Editing) {
            const float caretX = showPlaceholder ? 0.0f : x + textWidth + markedWidth;
            context.FillRect(caretX, baseline - ascent, caret, ascent - descent);
        }
    }

    boost::shared_ptr<ViewPicture> picture = canvas.TakePicture();
    picture->centerX = m_CenterX;
    picture->centerY = m_CenterY;
    picture->widthPoints = m_Width;
    picture->heightPoints = m_Height;
    picture->degrees = m_TransformDegrees;
    return picture;
}

}  // namespace qx
