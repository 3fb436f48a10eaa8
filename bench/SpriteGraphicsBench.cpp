// One frame of 2D drawing through the sprite renderer on the headless GL
// context: 2,000 textured quads of one atlas texture and 200 characters of
// text, merged into batches (up to 511 quads a draw call) against one draw
// call per quad (a Flush after every quad, text drawn one character at a
// time). Each frame ends by reading a pixel back, so the driver's work on
// it is inside the frame's time. Counters: GL draw calls and quads a frame.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "platform/linux/qx/gles/EGLHeadlessContext.h"
#include "platform/opengles/microedition/m3g/renderer/OpenGLES11Renderer.h"
#include "platform/opengles/qx/gles/GLES.h"
#include "platform/opengles/qx/m3g/IFrameBuffer.h"
#include "platform/posix/qx/PosixFileSystem.h"
#include "qx/IFont.h"
#include "qx/IInputStream.h"
#include "qx/IRunLoop.h"
#include "qx/SpriteGraphics.h"
#include "qx/SpriteGraphicsLayer.h"
#include "qx/TextAlignment.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kQuads = 2000;
constexpr int kTextLines = 4;
constexpr int kCharactersPerLine = 50;  // 200 characters a frame
constexpr float kQuadSide = 16.0f;
// Far more than a frame draws: what is left of it counts the draw calls.
constexpr int32_t kDrawBudget = 1000000;

class CurrentContextBinder : public qx::gles::ContextBinder {
public:
    void Bind() override {}
};

// The headless context, a renderer bound to a frame buffer of its own, the
// sprite camera, an atlas texture and a real font.
struct Frame {
    std::unique_ptr<qx::EGLHeadlessContext> context;
    CurrentContextBinder binder;
    boost::intrusive_ptr<m3g::OpenGLES11Renderer> renderer;
    boost::shared_ptr<qx::m3g::IFrameBuffer> target;
    boost::intrusive_ptr<m3g::Camera> camera;
    boost::intrusive_ptr<m3g::Background> background;
    boost::intrusive_ptr<m3g::Texture2D> atlas;
    boost::shared_ptr<qx::IFont> font;
    qx::String line;

    bool Open()
    {
        context = qx::EGLHeadlessContext::Create();
        if (!context || !context->MakeCurrent())
            return false;
        renderer.reset(new m3g::OpenGLES11Renderer(&binder));
        target = renderer->CreateFrameBuffer();
        target->SetColorBuffer(renderer->CreateColorRenderBuffer(kWidth, kHeight, 0));
        target->SetDepthBuffer(renderer->CreateDepthRenderBuffer(kWidth, kHeight, 16, 0));
        if (!target->IsValid())
            return false;
        qx::allowRender = true;
        renderer->Bind(target);
        camera.reset(new m3g::Camera());
        camera->SetGeneric(qx::SpriteGraphicsLayer::GetProjection(kWidth, kHeight));
        background.reset(new m3g::Background());
        background->SetColor(static_cast<int>(0xFF000000u));

        std::vector<unsigned char> texels(64 * 64 * 4);
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = static_cast<unsigned char>(i * 7);
        m3g::Image2D* image = new m3g::Image2D(m3g::Image2D::RGBA, 64, 64);
        image->Commit(texels.data(), false);
        atlas.reset(new m3g::Texture2D(image));

        qx::PosixFileSystem fs;
        qx::InputStreamPtr file = fs.OpenInputStream(qx::String(L"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        if (!file)
            return false;
        font = qx::IFont::CreateFontFromStream(*file, 16.0f);
        const wchar_t* sample = L"The quick brown fox jumps over the lazy dog 0123";
        while (line.size() < static_cast<size_t>(kCharactersPerLine))
            line.push_back(sample[line.size() % 48]);
        return static_cast<bool>(font);
    }

    // The renderer goes first: it detaches the images it uploaded, so the
    // textures that die after it (the atlas, the glyph pages) do not call
    // back into its per-unit cache, which may still name a texture gone.
    ~Frame()
    {
        if (renderer)
            renderer->Release();
        qx::allowRender = false;
        target.reset();
        renderer.reset();
        atlas.reset();
    }
};

void DrawFrame(Frame& f, qx::SpriteGraphics& sprites, bool merged)
{
    f.renderer->Clear(f.background.get());
    f.renderer->SetCamera(f.camera.get(), nullptr);
    sprites.Bind(f.renderer);
    for (int i = 0; i < kQuads; ++i) {
        const float x = static_cast<float>((i * 37) % (kWidth - 16));
        const float y = static_cast<float>((i * 53) % (kHeight - 16));
        // Each quad a different cell of the atlas, as images of a pack are.
        const float s = static_cast<float>(i % 4) * 0.25f;
        const float t = static_cast<float>((i / 4) % 4) * 0.25f;
        sprites.DrawTextureRegion(x, y, x + kQuadSide, y + kQuadSide, f.atlas.get(), s, t, s + 0.25f, t + 0.25f);
        if (!merged)
            sprites.Flush();
    }
    const qx::TextAlignment alignment(qx::TextAlignment::LEFT, qx::TextAlignment::BASELINE);
    for (int l = 0; l < kTextLines; ++l) {
        const float y = 40.0f + 24.0f * static_cast<float>(l);
        if (merged) {
            sprites.DrawString(f.line, 20.0f, y, alignment);
            continue;
        }
        float x = 20.0f;
        for (wchar_t c : f.line) {
            const qx::String one(1, c);
            sprites.DrawString(one, x, y, alignment);
            sprites.Flush();
            x += f.font->MeasureCharAdvance(c);
        }
    }
    sprites.Unbind();
    // Waits for the driver to finish the frame.
    uint8_t pixel[4];
    qx::gles::ReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    benchmark::DoNotOptimize(pixel[0]);
}

void BM_SpriteFrame(benchmark::State& state)
{
    const bool merged = state.range(0) != 0;
    Frame frame;
    if (!frame.Open()) {
        state.SkipWithError("no headless GL context or no DejaVuSans.ttf");
        return;
    }
    qx::SpriteGraphics sprites;
    sprites.SetFont(frame.font);
    // The first frame renders the glyphs into the cache and uploads pages.
    DrawFrame(frame, sprites, merged);
    int64_t drawCalls = 0;
    for (auto _ : state) {
        frame.renderer->SetDrawBudget(kDrawBudget);
        DrawFrame(frame, sprites, merged);
        drawCalls += kDrawBudget - frame.renderer->GetDrawBudget();
    }
    frame.renderer->SetDrawBudget(-1);
    const double frames = static_cast<double>(state.iterations());
    state.counters["draw_calls"] = benchmark::Counter(static_cast<double>(drawCalls) / frames);
    state.counters["quads"] = benchmark::Counter(kQuads + kTextLines * kCharactersPerLine);
    state.SetLabel(merged ? "merged batches" : "one draw call per quad");
}
BENCHMARK(BM_SpriteFrame)->Arg(1)->Arg(0)->ArgName("merged")->Unit(benchmark::kMillisecond);

}  // namespace
