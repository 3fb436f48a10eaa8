/*
 * Computes the layout of the page's navigation and category bars as rectangles; nothing is drawn
 * here. Image sizes come through a BarImages callback, and BundleBarImages makes one that reads
 * them from PNG headers in a folder. The category bar must be set up by initCatBar before touches
 * mean anything; each touch may then change the selected category and lays the buttons out again.
 */
#include "qx/pelio/mgp/MGPBars.h"

#include <cstdint>
#include <fstream>
#include <iterator>

namespace qx {
namespace pelio {

// The row order is the left-to-right order of the buttons, and receiveTouchPoint uses the touched
// cell as an index here. The first row must stay "you", which initCatBar selects at the start.
const MGPCatBar::Category MGPCatBar::kCategories[MGPCatBar::kCategoryCount] = {
    {"you", "CatYouStr", "you_lo.png", "you_hi.png"},
    {"new", "CatNewStr", "mgp_new_lo.png", "mgp_new_hi.png"},
    {"hot", "CatHotstr", "hot_lo.png", "hot_hi.png"},
    {"all", "CatAllStr", "all_lo.png", "all_hi.png"},
    {"soon", "CatSoonStr", "soon_lo.png", "soon_hi.png"},
};

// The first 24 bytes are enough: the signature at 0, the chunk name "IHDR" at 12, the width at 16
// and the height at 20. On false, width and height are left unchanged.
bool ReadPngSize(const std::string& bytes, float& width, float& height)
{
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 24 || bytes.compare(0, 8, std::string(reinterpret_cast<const char*>(kSignature), 8)) != 0 ||
        bytes.compare(12, 4, "IHDR") != 0)
        return false;
    // PNG stores numbers with the high byte first: 00 00 01 40 is 320. The uint8_t casts keep
    // bytes above 0x7F from being sign-extended.
    auto word = [&bytes](size_t at) {
        return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
               (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
    };
    const uint32_t w = word(16);
    const uint32_t h = word(20);
    if (w == 0 || h == 0 || w > 4096 || h > 4096)
        return false;
    width = static_cast<float>(w);
    height = static_cast<float>(h);
    return true;
}

// The callback holds its own copy of the folder, so it can outlive the argument.
BarImages BundleBarImages(const std::string& folder)
{
    return [folder](const std::string& name, float& width, float& height) {
        // A name with a slash is refused, which keeps the lookup directly inside the folder.
        if (name.empty() || name.find('/') != std::string::npos)
            return false;
        std::ifstream in(folder + "/" + name, std::ios::binary);
        char header[24];
        if (!in.read(header, sizeof header))
            return false;
        return ReadPngSize(std::string(header, sizeof header), width, height);
    };
}

void MGPNavBar::initNavBar(float w, const std::string& langCode, const std::string& moreText,
                           const std::string& gamesText, const TitleMeasure& measure)
{
    frame = MgpRect{0.0f, 0.0f, w, kHeight};
    background = MgpRect{0.0f, 0.0f, w, kHeight};
    backButton = MgpRect{5.0f, 6.0f, 32.0f, 32.0f};
    labels.clear();
    texts.clear();
    // The x coordinate 5 to the right of the centred logo. Were the logo 60 wide in a bar of 320,
    // this would be 130 + 60 + 5 = 195.
    const float c = (w - kLogoWidth) / 2.0f + kLogoWidth + 5.0f;
    // These languages get one label centred in the bar with the logo directly after it; the others
    // get a label on each side of a centred logo. Without a measure function the label has width
    // 0.
    if (langCode == "fr" || langCode == "it" || langCode == "es") {
        const std::string title = moreText + " " + gamesText + " ";
        float textWidth = measure ? measure(title) : 0.0f;
        const float limit = w - 5.0f - c;
        if (textWidth > limit)
            textWidth = limit > 0.0f ? limit : 0.0f;
        const float x = (w - textWidth) / 2.0f;
        labels.push_back(MgpRect{x, 14.0f, textWidth, 20.0f});
        texts.push_back(title);
        logo = MgpRect{x + textWidth, 12.0f, kLogoWidth, kLogoHeight};
        return;
    }
    logo = MgpRect{(w - kLogoWidth) / 2.0f, 12.0f, kLogoWidth, kLogoHeight};
    // Starts at 42, which is 5 past the back button's right edge at 37, and ends 5 before the
    // logo.
    labels.push_back(MgpRect{42.0f, 14.0f, (w - kLogoWidth) / 2.0f - 5.0f - 42.0f, 20.0f});
    texts.push_back(moreText);
    const float second = langCode == "de" ? c - 5.0f : c;
    labels.push_back(MgpRect{second, 14.0f, w - 5.0f - c, 20.0f});
    texts.push_back(gamesText);
}

// Centres the image in the button, 2 lower than the exact middle: an image 40 wide in a button 64
// wide starts 12 in. Without an image, the frame is the button less 2 each way.
void MGPCatButton::renderAtPoint(float x, float y, float buttonWidth, float buttonHeight, const BarImages& images)
{
    const std::string& image = m_bButPressed ? m_SelImg : m_RegImg;
    float width = 0.0f;
    float height = 0.0f;
    hasImage = images && images(image, width, height);
    if (hasImage)
        imageFrame = MgpRect{x + (buttonWidth - width) / 2.0f, y + (buttonHeight - height) / 2.0f + 2.0f, width, height};
    else
        imageFrame = MgpRect{x, y, buttonWidth - 2.0f, buttonHeight - 2.0f};
    labelFrame = MgpRect{x, buttonHeight - 25.0f, buttonWidth, 26.0f};
}

void MGPCatBar::initCatBar(const MgpRect& frame, const std::function<std::string(const std::string&)>& text,
                           const BarImages& images)
{
    m_Frame = frame;
    m_Images = images;
    m_ButtonWidth = frame.width / 5.0f;
    m_Background = MgpRect{0.0f, 0.0f, frame.width, kHeight};
    for (int i = 0; i < kCategoryCount; ++i) {
        MGPCatButton& button = m_Buttons[i];
        // A fresh button drops the state of an earlier set-up, so the bar can be initialised
        // again.
        button = MGPCatButton();
        button.m_Title = kCategories[i].name;
        button.displayText = text ? text(kCategories[i].titleId) : std::string();
        button.m_RegImg = kCategories[i].normalImage;
        button.m_SelImg = kCategories[i].selectedImage;
        button.m_bButPressed = i == 0;
    }
    m_CurrCat = "you";
    renderAtPoint();
}

void MGPCatBar::renderAtPoint()
{
    m_Background = MgpRect{0.0f, 0.0f, m_Frame.width, kHeight};
    for (int i = 0; i < kCategoryCount; ++i)
        m_Buttons[i].renderAtPoint(static_cast<float>(i) * m_ButtonWidth, 0.0f, m_ButtonWidth, kButtonHeight, m_Images);
}

// Returns the newly chosen category, or an empty text when the touch is outside the cells or on
// the current one. In a bar 320 wide the cells are 64, so x = 130 gives 2.03, cell 2, "hot".
std::string MGPCatBar::receiveTouchPoint(float x, float y)
{
    (void)y;
    std::string changed;
    // The width is 0 for a bar without any, and dividing by it is avoided. A negative x must be
    // caught here, as the cast would round -0.5 to cell 0.
    if (m_ButtonWidth > 0.0f && x >= 0.0f) {
        const float cell = x / m_ButtonWidth;
        // Compared as a float first, because converting a float too large for int is undefined.
        // Touches past the last cell become kCategoryCount, which the next test rejects.
        const int position = cell < static_cast<float>(kCategoryCount) ? static_cast<int>(cell) : kCategoryCount;
        if (position >= 0 && position < kCategoryCount && m_CurrCat != kCategories[position].name) {
            unselectAll();
            m_CurrCat = kCategories[position].name;
            setCategory(m_CurrCat);
            changed = m_CurrCat;
        }
    }
    // The pressed image may differ in size from the normal one, so the frames are worked out
    // again.
    renderAtPoint();
    return changed;
}

void MGPCatBar::unselectAll()
{
    for (MGPCatButton& button : m_Buttons)
        button.m_bButPressed = false;
}

// Sets the pressed flags alone; m_CurrCat is the caller's to update. A name that matches no title
// leaves no button pressed.
void MGPCatBar::setCategory(const std::string& category)
{
    for (MGPCatButton& button : m_Buttons)
        button.m_bButPressed = button.m_Title == category;
}

// The button takes the size of its image, so without the image there is no button, and `frame` is
// left unchanged.
bool ShowBackButton(const BarImages& images, MgpRect& frame)
{
    float width = 0.0f;
    float height = 0.0f;
    if (!images || !images("back_lo.png", width, height))
        return false;
    frame = MgpRect{5.0f, 30.0f, width, height};
    return true;
}

}  // namespace pelio
}  // namespace qx
