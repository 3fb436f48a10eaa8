#include "TexturePackFile.h"

#include "M3GWriter.h"

namespace samplecontent {

namespace {

// The user parameter that carries a pack's description.
constexpr uint32_t kParamTexturePack = 500;

}  // namespace

std::string MakeTexturePackFile(int pageSize, const std::vector<PackPicture>& pictures)
{
    Canvas page(pageSize, pageSize);
    std::vector<PackImage> images;
    for (const PackPicture& p : pictures) {
        page.Copy(p.full, p.image.sourceRect, p.image.destRect.x, p.image.destRect.y);
        images.push_back(p.image);
    }
    const std::string description = WritePackDescription(images);
    if (description.empty())
        return std::string();
    M3GWriter file;
    if (!file.AddImage(page.GetWidth(), page.GetHeight(), page.GetBottomUpPremultipliedRGBA(),
                       {{kParamTexturePack, description}}))
        return std::string();
    return file.Build();
}

}  // namespace samplecontent
