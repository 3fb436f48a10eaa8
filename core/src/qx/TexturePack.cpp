#include "qx/TexturePack.h"

#include <cstddef>
#include <cstdint>

#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/qx/m3g/Loader.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/MemoryBuffer.h"
#include "qx/MemoryBufferStream.h"
#include "qx/OrvoSTL.h"
#include "qx/ThreadLock.h"
#include "qx/TexturePackLog.h"
#include "qx/serialization/BoundStructLayout.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/StructLayout.h"

namespace qx {

log::LogBuffer g_TexturePackWarn("TexturePack/warn", &log::warn, true, false);

namespace {

namespace sb = serialization;

using PageList = orvostl::vector<boost::intrusive_ptr<::m3g::Texture2D>>;

// Names asked for with WARN_MISSING that no pack held, each written to the
// log once. GetImage runs on loader workers and the game thread at once.
struct ReportedNames {
    ThreadLock lock;
    orvostl::hash_set<String, StringHash> names;
};

ReportedNames& GetReportedNames()
{
    // Made on first use, destroyed at exit.
    static ReportedNames reported;
    return reported;
}

// The handles of one user-data buffer form a ring that is not locked. Two
// threads loading the same cached file would join and leave the ring of
// the same stored buffer at once, so every pack load takes its handle
// under this lock.
ThreadLock& GetUserDataLock()
{
    static ThreadLock lock;
    return lock;
}

PageList MakePages(const std::vector<boost::intrusive_ptr<::m3g::Object3D>>& objects)
{
    PageList pages;
    for (const auto& object : objects) {
        ::m3g::Image2D* image = dynamic_cast<::m3g::Image2D*>(object.get());
        if (!image)
            continue;
        boost::intrusive_ptr<::m3g::Texture2D> texture(new ::m3g::Texture2D(image));
        // Atlas pages are drawn at their own size: no mip-maps, linear
        // sampling, and no wrapping into the neighbouring images.
        texture->SetFiltering(::m3g::Texture2D::FILTER_BASE_LEVEL, ::m3g::Texture2D::FILTER_LINEAR);
        texture->SetWrapping(::m3g::Texture2D::WRAP_CLAMP, ::m3g::Texture2D::WRAP_CLAMP);
        pages.push_back(texture);
    }
    return pages;
}

// The database's "Rectangle" bound to BaseRectangle<int>'s four members.
sb::StructLayout RectangleLayout()
{
    sb::StructLayout layout;
    layout.AddField(L"x", sb::FieldType::Int32, 0, static_cast<int>(offsetof(BaseRectangle<int>, x)));
    layout.AddField(L"y", sb::FieldType::Int32, 0, static_cast<int>(offsetof(BaseRectangle<int>, y)));
    layout.AddField(L"width", sb::FieldType::Int32, 0, static_cast<int>(offsetof(BaseRectangle<int>, width)));
    layout.AddField(L"height", sb::FieldType::Int32, 0, static_cast<int>(offsetof(BaseRectangle<int>, height)));
    return layout;
}

// All zero when the field is absent or is not a "Rectangle".
BaseRectangle<int> ReadRectangle(const sb::Object& box, const String& field, const sb::BoundStructLayout& layout)
{
    BaseRectangle<int> rect;
    const sb::Object stored = box.Get<sb::Object>(field);
    if (!stored.IsNull() && !layout.Deserialize(stored, &rect))
        rect = BaseRectangle<int>();
    return rect;
}

// True when the rectangle has no negative size and lies on the page.
bool LiesOnPage(const BaseRectangle<int>& rect, const ::m3g::Image2D& page)
{
    if (rect.x < 0 || rect.y < 0 || rect.width < 0 || rect.height < 0)
        return false;
    return static_cast<int64_t>(rect.x) + rect.width <= page.GetWidth() &&
           static_cast<int64_t>(rect.y) + rect.height <= page.GetHeight();
}

}  // namespace

TexturePack::TexturePack() {}

TexturePack::~TexturePack() {}

boost::shared_ptr<TexturePack> TexturePack::Load(const String& path, m3g::ObjectCache& cache)
{
    return Load(cache.GetObjects(path));
}

boost::shared_ptr<TexturePack> TexturePack::Load(const std::vector<boost::intrusive_ptr<::m3g::Object3D>>& objects)
{
    const PageList pages = MakePages(objects);
    boost::shared_ptr<TexturePack> pack(new TexturePack());
    if (objects.empty() || !objects.front())
        return pack;

    sb::Database database;
    {
        ThreadLockGuard guard(GetUserDataLock());
        const MemoryBuffer description = objects.front()->GetUserData(m3g::Loader::kParamTexturePack);
        if (description.GetSize() == 0)
            return pack;
        MemoryBufferStream stream(description);
        database.Load(stream);
    }
    QX_FAIL_COND_V(!database.IsValid(), g_TexturePackWarn, pack,
                   "the description of " << objects.front()->GetName() << " is not a database");

    const sb::BoundStructLayout rectangle(RectangleLayout(), database.GetStruct(L"Rectangle"));
    const sb::Array boxes = database.GetRoot().Get<sb::Array>(L"boxes");
    const int count = boxes.Size();
    for (int i = 0; i < count; ++i) {
        const sb::Object box = boxes.Get<sb::Object>(i);
        const String name = box.Get<String>(L"name");
        const int page = box.Get<int>(L"texture", 0);
        if (page < 0 || page >= static_cast<int>(pages.size())) {
            QX_LOG(g_TexturePackWarn) << "TexturePack: image " << name << " names page " << page << " of "
                                      << pages.size() << ", skipped\n";
            continue;
        }
        const BaseRectangle<int> sourceRect = ReadRectangle(box, L"source_rect", rectangle);
        const BaseRectangle<int> destRect = ReadRectangle(box, L"dest_rect", rectangle);
        const ::m3g::Image2D& pageImage = *pages[static_cast<size_t>(page)]->GetImage();
        if (!LiesOnPage(destRect, pageImage)) {
            QX_LOG(g_TexturePackWarn) << "TexturePack: image " << name << " at {" << destRect.x << ", " << destRect.y
                                      << ", " << destRect.width << ", " << destRect.height << "} leaves its "
                                      << pageImage.GetWidth() << " x " << pageImage.GetHeight()
                                      << " page, skipped\n";
            continue;
        }
        if (pack->m_Images.count(name))
            continue;  // the first image of a name is the one drawn
        pack->m_Images.emplace(name, boost::shared_ptr<TextureImage>(new TextureImage(
                                         pages[static_cast<size_t>(page)], box.Get<int>(L"source_width", 0),
                                         box.Get<int>(L"source_height", 0), sourceRect, destRect,
                                         box.Get<int>(L"content_scale", 1))));
    }
    return pack;
}

boost::shared_ptr<TextureImage> TexturePack::GetImage(const String& name, GetImageWarnings warnings) const
{
    const auto found = m_Images.find(name);
    if (found != m_Images.end())
        return found->second;
    if (warnings == WARN_MISSING) {
        ReportedNames& reported = GetReportedNames();
        ThreadLockGuard guard(reported.lock);
        if (reported.names.insert(name).second)
            QX_LOG(g_TexturePackWarn) << "TexturePack: no image named " << name << "\n";
    }
    return boost::shared_ptr<TextureImage>();
}

}  // namespace qx
