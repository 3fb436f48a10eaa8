#pragma once
// The native views a host's window shows over the game's frames (text
// fields, web pages), as pictures: each view draws itself on the main
// thread whenever its look changes and hands the picture over; whichever
// thread shows a frame (the game thread, or the main thread in safe mode)
// lays the pictures over it, back to front, just before the frame goes to
// the screen or to a file. Pictures are never changed once handed over, so
// the compositing thread only holds the lock to take them.

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

namespace qx {

// A view's look and where it lies on the screen.
struct ViewPicture {
    // Premultiplied RGBA, bottom row first, as the drawing context fills it.
    int pixelWidth = 0;
    int pixelHeight = 0;
    std::vector<uint8_t> rgbaBottomUp;
    // The view's centre on the upright screen, in points (y down), its size
    // in points before it is turned, and the turn about the centre in
    // degrees (positive turns the view's x axis toward the screen's y axis).
    float centerX = 0.0f;
    float centerY = 0.0f;
    float widthPoints = 0.0f;
    float heightPoints = 0.0f;
    float degrees = 0.0f;

    // Whether the screen point lands on the view, and where in its own
    // points (origin top-left, unturned).
    bool ToViewPoint(float screenX, float screenY, float& viewX, float& viewY) const;
};

class ViewCompositor {
public:
    // A view whose look follows the clock (a movie): asked, on the
    // compositing thread and outside the compositor's lock, for its picture
    // at the host time of the frame being composited; null shows nothing.
    typedef boost::function<boost::shared_ptr<const ViewPicture>(uint64_t timeMilliseconds)> PictureSource;
    // Pictures to lay over one frame, back to front.
    typedef std::vector<boost::shared_ptr<const ViewPicture>> PictureList;

    // Main thread. The view's picture, in place of its last one or, for a
    // view without one, in front of the others. An empty picture is refused.
    void Show(const void* view, const boost::shared_ptr<const ViewPicture>& picture);
    // Main thread. The view's picture is shown no more.
    // Main thread. The view's look comes from the source from now on, in
    // place of its last picture or source, or in front of the others.
    void ShowSource(const void* view, const PictureSource& source);
    void Hide(const void* view);
    bool IsEmpty() const;
    boost::shared_ptr<const ViewPicture> GetPicture(const void* view) const;

    // Any thread. Lays every picture over a frame of the upright screen at
    // pixelsPerPoint: RGBA, bottom row first, width * height * 4 bytes (a
    // frame of another size is left alone).
    // Views with a source show their picture for the platform's time now.
    void Composite(int width, int height, float pixelsPerPoint, std::vector<uint8_t>& rgbaBottomUp) const;
    // The same at the given host time (ms).
    void Composite(int width, int height, float pixelsPerPoint, uint64_t timeMilliseconds,
                   std::vector<uint8_t>& rgbaBottomUp) const;
    // Any thread. What Composite lays over a frame at the given host time:
    // the views' usable pictures, back to front. Taking them is the cheap
    // half of compositing; laying them (CompositePictures) can wait until
    // the frame is looked at, since pictures never change once shown.
    PictureList GetPictures(uint64_t timeMilliseconds) const;
    static void CompositePictures(const PictureList& pictures, int width, int height, float pixelsPerPoint,
                                  std::vector<uint8_t>& rgbaBottomUp);
    // One picture over a frame ("over": the picture's premultiplied colour
    // plus what lies below times one minus its alpha), sampled at each
    // frame pixel's centre.
    static void CompositePicture(const ViewPicture& picture, int width, int height, float pixelsPerPoint,
                                 std::vector<uint8_t>& rgbaBottomUp);

private:
    mutable std::mutex m_Lock;
    struct Entry {
        const void* view;
        boost::shared_ptr<const ViewPicture> picture;
        PictureSource source;
    };
    Entry* InternalFind(const void* view);

    std::vector<Entry> m_Pictures;
};

}  // namespace qx
