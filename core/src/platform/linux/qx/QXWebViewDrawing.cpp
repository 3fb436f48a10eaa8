// How the web view looks: its contents drawn upright at their own size
// (the page, the black bar with the done button and, while a page loads,
// the activity indicator), then laid over the game's frame turned and
// placed as the contents' transform says (ViewCompositor).

#include <cmath>

#include "platform/linux/qx/FontUIFont.h"
#include "platform/linux/qx/PictureCanvas.h"
#include "platform/linux/qx/QXWebView.h"
#include "platform/linux/qx/ViewCompositor.h"

namespace qx {

namespace {

constexpr float kFontPoints = 14.0f;
constexpr float kMarginPoints = 12.0f;
constexpr float kLineGapPoints = 8.0f;
constexpr float kBorderPoints = 1.0f;
// The indicator: dots on a ring at the bar's right end.
constexpr float kIndicatorRight = 25.0f;
constexpr float kIndicatorRadius = 8.0f;
constexpr float kIndicatorDot = 3.0f;
constexpr int kIndicatorDots = 8;
constexpr double kPi = 3.14159265358979323846;

// Grey levels, 0 to 1.
constexpr float kPageGray = 0.94f;
constexpr float kPageTextGray = 0.2f;
constexpr float kButtonBorderGray = 0.6f;
constexpr float kButtonGray = 0.25f;

const wchar_t* NoteText(QXWebView::PageNote note)
{
    switch (note) {
    case QXWebView::kNoteOpened: return L"Opened in the desktop's browser.";
    case QXWebView::kNoteOff: return L"Not opened: opening web addresses is off.";
    case QXWebView::kNoteRefused: return L"Refused: only http and https addresses are opened.";
    case QXWebView::kNoteFailed: return L"The desktop's browser could not be started.";
    case QXWebView::kNoteNone: break;
    }
    return L"Loading\x2026";
}

}  // namespace

boost::shared_ptr<ViewPicture> QXWebView::Draw(float pixelsPerPoint) const
{
    if (!m_HasContents)
        return boost::shared_ptr<ViewPicture>();
    const float width = m_ContentsFrame.width;
    const float height = m_ContentsFrame.height;
    PictureCanvas canvas(width, height, pixelsPerPoint, "QXWebView");
    if (!canvas.IsValid())
        return boost::shared_ptr<ViewPicture>();
    GraphicsContextLinux& context = canvas.GetContext();
    if (!m_Font)
        m_Font = FontUIFont::Create(L"Helvetica", kFontPoints);

    // The page under the bar.
    context.SetFillColor(kPageGray, kPageGray, kPageGray, 1.0f);
    context.FillRect(0.0f, kBarHeightPoints, width, height - kBarHeightPoints);
    // The bar, black, across the top.
    context.SetFillColor(0.0f, 0.0f, 0.0f, 1.0f);
    context.FillRect(0.0f, 0.0f, width, kBarHeightPoints);
    // The done button: a framed dark key.
    context.SetFillColor(kButtonBorderGray, kButtonBorderGray, kButtonBorderGray, 1.0f);
    context.FillRect(kDoneX, kDoneY, kDoneWidth, kDoneHeight);
    context.SetFillColor(kButtonGray, kButtonGray, kButtonGray, 1.0f);
    context.FillRect(kDoneX + kBorderPoints, kDoneY + kBorderPoints, kDoneWidth - 2 * kBorderPoints,
                     kDoneHeight - 2 * kBorderPoints);
    if (m_IndicatorAnimating) {
        context.SetFillColor(1.0f, 1.0f, 1.0f, 1.0f);
        const float cx = width - kIndicatorRight;
        const float cy = kBarHeightPoints * 0.5f;
        for (int i = 0; i < kIndicatorDots; ++i) {
            const double a = 2.0 * kPi * i / kIndicatorDots;
            context.FillRect(cx + kIndicatorRadius * static_cast<float>(std::cos(a)) - kIndicatorDot * 0.5f,
                             cy + kIndicatorRadius * static_cast<float>(std::sin(a)) - kIndicatorDot * 0.5f,
                             kIndicatorDot, kIndicatorDot);
        }
    }
    if (m_Font) {
        const float ascent = m_Font->GetAscent();
        const float lineHeight = ascent - m_Font->GetDescent();
        const String done = L"Done";
        context.SetFillColor(1.0f, 1.0f, 1.0f, 1.0f);
        m_Font->DrawString(context, done, kDoneX + (kDoneWidth - m_Font->MeasureStringAdvance(done)) * 0.5f,
                           kDoneY + (kDoneHeight - lineHeight) * 0.5f + ascent);
        context.SetFillColor(kPageTextGray, kPageTextGray, kPageTextGray, 1.0f);
        const float first = kBarHeightPoints + kMarginPoints + ascent;
        m_Font->DrawString(context, StringFromStdString(m_PageAddress), kMarginPoints, first);
        m_Font->DrawString(context, NoteText(m_PageNote), kMarginPoints, first + lineHeight + kLineGapPoints);
    }
    boost::shared_ptr<ViewPicture> picture = canvas.TakePicture();
    InternalPlacement(*picture);
    return picture;
}

}  // namespace qx
