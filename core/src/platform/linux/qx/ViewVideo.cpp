#include "platform/linux/qx/ViewVideo.h"

#include <boost/bind/bind.hpp>

#include "platform/linux/qx/HostWindow.h"
#include "platform/linux/qx/MovieDecoder.h"
#include "platform/linux/qx/MovieFrameQueue.h"
#include "platform/linux/qx/ViewCompositor.h"
#include "qx/MovieSound.h"
#include "qx/Orientation.h"
#include "qx/Platform.h"
#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

log::LogBuffer g_Warn("video/ViewVideo/warn", &log::warn, true, false);

// The decoding thread: pictures into the queue until the movie or the
// queue ends. Only this thread touches the decoder while it runs.
void DecodeInto(MovieDecoder* decoder, const boost::shared_ptr<MovieFrameQueue>& queue)
{
    MovieImage image;
    for (;;) {
        const MovieDecoder::Result result = decoder->DecodeNext(image);
        if (result == MovieDecoder::kEnd)
            break;
        if (result == MovieDecoder::kPicture && !queue->Push(image))
            return;
    }
    queue->EndOfStream();
}

}  // namespace

ViewVideo::ViewVideo(MainThreadQueue* mainThread, const PlatformRect& frame)
    : DrawnNativeView(mainThread, "ViewVideo"), m_Frame(frame), m_MainThread(mainThread),
      m_Queue(new MovieFrameQueue)
{
}

ViewVideo::~ViewVideo()
{
    // The owner's Close came first, or this runs where nothing else is
    // left to touch the view.
    InternalStopDecoding();
    if (m_SoundTold)
        NotifyMovieGone();
}

void ViewVideo::Close()
{
    InternalPerformAndWait([this] {
        m_Closed = true;
        Cleanup();
        if (m_Window)
            m_Window->GetCompositor().Hide(static_cast<NativeView*>(this));
        InternalLeave(m_Window);
        m_Window = nullptr;
    });
}

void ViewVideo::BeginSetUp()
{
    m_Preloaded.store(false);
    m_Finished.store(true);
}

bool ViewVideo::ShouldAutorotateToInterfaceOrientation(int orientation)
{
    return orientation == kLandscapeRight || orientation == kLandscapeLeft;
}

void ViewVideo::InitURL(const std::string& path)
{
    m_Finished.store(true);
    Cleanup();
    if (m_Closed)
        return;
    // The game's music stops for the movie, which has the sound to itself.
    m_SoundTold = true;
    NotifyMovieSetUp();
    m_Queue->Reset();
    InternalPlace(m_Angle.load());
    m_PopWhenShown = false;
    m_PopRequested.store(false);
    m_Handled = false;
    m_ControlsEnabled.store(false);
    m_Skipped.store(false);

    const float aspect = m_Frame.height > 0.0f ? m_Frame.width / m_Frame.height : 0.0f;
    m_Decoder.reset(new MovieDecoder);
    if (!m_Decoder->Open(path, aspect)) {
        InternalFail("cannot be opened");
        return;
    }
    // The first picture now: the movie is ready once it is in the queue,
    // and a movie without one ends here instead of keeping its owner
    // waiting.
    MovieImage first;
    MovieDecoder::Result result;
    do {
        result = m_Decoder->DecodeNext(first);
    } while (result == MovieDecoder::kSkipped);
    if (result != MovieDecoder::kPicture || !m_Queue->Push(first)) {
        InternalFail("has no picture that decodes");
        return;
    }
    m_Queue->SetEndHandler(boost::bind(&ViewVideo::InternalEnded, this));
    m_Decoding = std::thread(&DecodeInto, m_Decoder.get(), m_Queue);
    m_SetUp = true;
    m_Preloaded.store(true);
    m_Finished.store(false);
}

void ViewVideo::InternalFail(const char* why)
{
    QX_LOG(g_Warn) << "ViewVideo: the movie " << why << "; it finishes at once\n";
    m_Decoder.reset();
    m_Queue->Close();
    m_Preloaded.store(true);
    m_Finished.store(true);
    m_Handled = true;
    // An owner that shows the view anyway gets it back off the screen.
    if (m_Window)
        m_PopRequested.store(true);
    else
        m_PopWhenShown = true;
}

void ViewVideo::Play()
{
    if (m_SetUp)
        m_Queue->Play(Platform::GetPlatform().GetTime());
}

void ViewVideo::Pause()
{
    if (m_SetUp)
        m_Queue->Pause(Platform::GetPlatform().GetTime());
}

void ViewVideo::Stop()
{
    Pause();
}

bool ViewVideo::IsPlaying() const
{
    return m_Queue->IsPlaying();
}

void ViewVideo::EnableControls()
{
    if (m_SetUp)
        m_ControlsEnabled.store(true);
}

void ViewVideo::DisableControls()
{
    if (m_SetUp)
        m_ControlsEnabled.store(false);
}

void ViewVideo::OnTouchEnded(float, float, bool cancelled)
{
    if (cancelled || !m_SetUp)
        return;
    if (m_ControlsEnabled.load()) {
        if (m_Preloaded.load()) {
            m_Skipped.store(true);
            Stop();
            MovieFinished();
        }
        return;
    }
    // A tap resumes a ready movie that stands still.
    if (m_Preloaded.load() && !IsPlaying())
        Play();
}

void ViewVideo::InternalEnded()
{
    // Compositing thread, under the queue's lock: the flags at once (the
    // owner may take the view off at its next question), the clean-up on
    // the main thread. The handler is taken from the queue before
    // the view goes, so the view is still here.
    m_Finished.store(true);
    m_PopRequested.store(true);
    if (m_MainThread)
        Perform(boost::bind(&ViewVideo::MovieFinished, this));
}

void ViewVideo::MovieFinished()
{
    if (m_Handled)
        return;
    m_Handled = true;
    m_Finished.store(true);
    Cleanup();
    if (m_Window)
        m_PopRequested.store(true);
    else
        m_PopWhenShown = true;
}

void ViewVideo::Cleanup()
{
    m_Queue->SetEndHandler(boost::function<void()>());
    InternalStopDecoding();
    m_SetUp = false;
}

void ViewVideo::InternalStopDecoding()
{
    m_Queue->Close();
    if (m_Decoding.joinable())
        m_Decoding.join();
    m_Decoder.reset();
}

bool ViewVideo::SetQXOrientation(const Orientation* orientation)
{
    if (orientation) {
        m_Angle.store(orientation->GetAngle());
        Perform([this] { InternalPlace(m_Angle.load()); });
    }
    return false;
}

void ViewVideo::InternalPlace(int32_t angle)
{
    // The landscape movie turned onto the upright screen, centred.
    ViewPicture placement;
    placement.widthPoints = m_Frame.width;
    placement.heightPoints = m_Frame.height;
    placement.centerX = m_Window ? m_Window->GetScreenWidthPoints() * 0.5f : m_Frame.height * 0.5f;
    placement.centerY = m_Window ? m_Window->GetScreenHeightPoints() * 0.5f : m_Frame.width * 0.5f;
    placement.degrees = angle == 90 ? 90.0f : -90.0f;
    m_Queue->SetPlacement(placement);
}

void ViewVideo::DidMoveToWindow(HostWindow* window)
{
    const void* key = static_cast<NativeView*>(this);
    if (m_Window && m_Window != window)
        m_Window->GetCompositor().Hide(key);
    m_Window = window;
    if (!window)
        return;
    InternalPlace(m_Angle.load());
    window->GetCompositor().ShowSource(key, boost::bind(&MovieFrameQueue::PictureAt, m_Queue, boost::placeholders::_1));
    if (m_PopWhenShown) {
        m_PopWhenShown = false;
        m_PopRequested.store(true);
    }
}

bool ViewVideo::HitTest(float, float)
{
    return m_Window && !m_Closed;
}

boost::shared_ptr<ViewPicture> ViewVideo::Draw(float) const
{
    return boost::shared_ptr<ViewPicture>();
}

boost::shared_ptr<const ViewPicture> ViewVideo::GetPictureAt(uint64_t timeMilliseconds) const
{
    return m_Queue->PictureAt(timeMilliseconds);
}

}  // namespace qx
