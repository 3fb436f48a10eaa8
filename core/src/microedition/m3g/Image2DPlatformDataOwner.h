#pragma once
// Whoever created the GL texture of an image: a dying image hands its record
// back so that the texture name can be queued for deletion on the thread
// that owns the GL context.

namespace m3g {

class Image2DPlatformData;

class Image2DPlatformDataOwner {
public:
    virtual ~Image2DPlatformDataOwner() {}
    virtual void DeleteImage2DPlatformData(Image2DPlatformData& data) = 0;
};

}  // namespace m3g
