#pragma once
// A texture atlas: one ".m3g" file whose images are atlas pages, and the
// description of the named images packed into them (an ".sb" database in
// user parameter 500 of the file's first object). Images may have been
// trimmed of transparent borders; they keep their full size in points so
// that the sprite renderer leaves the trimmed space empty.
//
// A pack is immutable once loaded: loader tasks' workers build packs and
// the game thread reads them without locks.

#include <vector>

#include <boost/intrusive_ptr.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/unordered_map.hpp>

#include "qx/BaseRectangle.h"
#include "qx/QXString.h"

namespace m3g {
class Object3D;
class Texture2D;
}  // namespace m3g

namespace qx {

namespace m3g {
class ObjectCache;
}

class TextureImage {
public:
    // Sizes and rectangles in pixels; the image keeps them in points.
    TextureImage(const boost::intrusive_ptr<::m3g::Texture2D>& texture, int sourceWidth, int sourceHeight,
                 const BaseRectangle<int>& sourceRect, const BaseRectangle<int>& destRect, int contentScale);

    ::m3g::Texture2D* GetTexture() const { return m_Texture.get(); }
    const boost::intrusive_ptr<::m3g::Texture2D>& GetTexturePointer() const { return m_Texture; }
    // v runs upwards: top v is the larger.
    float GetLeftU() const { return m_LeftU; }
    float GetTopV() const { return m_TopV; }
    float GetRightU() const { return m_RightU; }
    float GetBottomV() const { return m_BottomV; }
    int GetSourceWidth() const { return m_SourceWidth; }
    int GetSourceHeight() const { return m_SourceHeight; }
    const BaseRectangle<int>& GetSourceRect() const { return m_SourceRect; }
    int GetContentScale() const { return m_ContentScale; }

private:
    boost::intrusive_ptr<::m3g::Texture2D> m_Texture;
    float m_LeftU;
    float m_TopV;
    float m_RightU;
    float m_BottomV;
    int m_SourceWidth;
    int m_SourceHeight;
    BaseRectangle<int> m_SourceRect;
    int m_ContentScale;
};

class TexturePack {
public:
    // 0: a missing name is recorded once in a process-wide set; any other
    // value: nothing is recorded.
    enum GetImageWarnings { WARN_MISSING = 0, QUIET = 1 };

    virtual ~TexturePack();

    static boost::shared_ptr<TexturePack> Load(const String& path, m3g::ObjectCache& cache);
    static boost::shared_ptr<TexturePack> Load(const std::vector<boost::intrusive_ptr<::m3g::Object3D>>& objects);

    boost::shared_ptr<TextureImage> GetImage(const String& name, GetImageWarnings warnings = WARN_MISSING) const;

private:
    TexturePack();

    boost::unordered_map<String, boost::shared_ptr<TextureImage>, StringHash> m_Images;
};

}  // namespace qx
