#pragma once
// The native frame of the more-games page: on the phone client a navigation
// bar on top (title, logo, back button) and a category bar at the bottom
// with five category buttons; on the large-screen client one back button.
// This build draws none of them: the bars compute the frames of their parts
// in points, and the category bar turns a touch into a category.
//
// Images are looked up by name (BarImages): a missing one leaves its view
// empty, and a button without an image takes its cell's frame.

#include <functional>
#include <string>
#include <vector>

namespace qx {
namespace pelio {

struct MgpRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool operator==(const MgpRect& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

// The size of a bundle image by file name; false when it is missing.
typedef std::function<bool(const std::string& name, float& width, float& height)> BarImages;
// The width of a text in the title's font (bold system font, 16 points).
typedef std::function<float(const std::string& text)> TitleMeasure;

// The size of a PNG image from its header: false unless the bytes are one.
bool ReadPngSize(const std::string& bytes, float& width, float& height);
// Images read from a bundle folder ("<folder>/<name>").
BarImages BundleBarImages(const std::string& folder);

struct MGPNavBar {
    static constexpr float kHeight = 44.0f;
    static constexpr float kLogoWidth = 38.0f;
    static constexpr float kLogoHeight = 20.0f;

    MgpRect frame;
    MgpRect background;   // "topbar.png"
    MgpRect backButton;   // "back_lo.png", "back_hi.png"
    MgpRect logo;         // "orvologo_mgp.png"
    // One label ("%@ %@ " of the two words) for "fr", "it" and "es"; two
    // otherwise (the first word right-aligned, the second left-aligned).
    std::vector<MgpRect> labels;
    std::vector<std::string> texts;

    // The bar for a screen `width` points wide in a language.
    void initNavBar(float width, const std::string& langCode, const std::string& moreText,
                    const std::string& gamesText, const TitleMeasure& measure);
};

struct MGPCatButton {
    std::string m_Title;      // the category
    std::string displayText;
    std::string m_RegImg;     // image names; "" when missing
    std::string m_SelImg;
    bool m_bButPressed = false;
    int m_iBadges = 0;
    MgpRect imageFrame;
    MgpRect labelFrame;
    bool hasImage = false;

    // Places image and label for the cell at (x, y) of the bar.
    void renderAtPoint(float x, float y, float buttonWidth, float buttonHeight, const BarImages& images);
};

class MGPCatBar {
public:
    static constexpr float kHeight = 50.0f;
    static constexpr float kButtonHeight = 47.0f;
    static constexpr int kCategoryCount = 5;

    struct Category {
        const char* name;
        const char* titleId;
        const char* normalImage;
        const char* selectedImage;
    };
    static const Category kCategories[kCategoryCount];

    // `frame` as the page makes it (0, height - 50, width, 50); `text`
    // gives the text of a title id; `onCategory` loads a category.
    void initCatBar(const MgpRect& frame, const std::function<std::string(const std::string&)>& text,
                    const BarImages& images);
    void renderAtPoint();
    // The category under a point of the bar; "" when none changed. Touching
    // the current category changes nothing.
    std::string receiveTouchPoint(float x, float y);
    void unselectAll();
    void setCategory(const std::string& category);

    const std::string& CurrentCategory() const { return m_CurrCat; }
    const MGPCatButton& Button(int position) const { return m_Buttons[position]; }
    float ButtonWidth() const { return m_ButtonWidth; }
    const MgpRect& Frame() const { return m_Frame; }
    const MgpRect& Background() const { return m_Background; }

private:
    MgpRect m_Frame;
    MgpRect m_Background;
    MGPCatButton m_Buttons[kCategoryCount];
    std::string m_CurrCat = "you";
    float m_ButtonWidth = 0.0f;
    BarImages m_Images;
};

// The large-screen client's back button: at (5, 30) with the size of
// "back_lo.png"; false when that image is missing (no button).
bool ShowBackButton(const BarImages& images, MgpRect& frame);

}  // namespace pelio
}  // namespace qx
