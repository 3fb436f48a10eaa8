/*
 * Forwards each wrapper call to OpenGL ES 1.1 in the same order of steps: Record reports it to an
 * installed recorder, then the driver is called. Core calls go straight to the gl function, while
 * frame-buffer and extension calls go through an ExtensionEntry that finds its function on first
 * use and turns the call into a no-op if there is none. Clear, DrawArrays and DrawElements also
 * ask IsDropped, which compares the current context and its bound frame buffer with the pair
 * stored by SetDroppedFramebuffer. A context must be current before the first call that reaches an
 * ExtensionEntry.
 */
#include "platform/opengles/qx/gles/GLES.h"

#include <EGL/egl.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <sstream>
#include <type_traits>

#include "qx/log/LogBuffer.h"

namespace qx {
namespace gles {

namespace {

// Holds a usable value from the start, so GetVersion answers GLES_1_1 even before Init.
GLESVersion g_Version = GLES_1_1;
// Installed by tests on the GL thread; read only on the GL thread.
ICallRecorder* g_Recorder = nullptr;

// The frame buffer whose clears and draws are dropped, and the context it
// belongs to (names are the context's own). Set by the thread that presents
// (the game thread, or the main thread in safe mode), read by the one that
// draws: the flag spares the lock while nothing is dropped.
std::atomic<bool> g_Dropping{false};
// Guards the name and context below as one pair, so a reader can't see the name from one
// SetDroppedFramebuffer call with the context from another.
std::mutex g_DroppedLock;
// 0 means that nothing is dropped, so GL's default frame buffer, whose name is 0, can't be chosen
// for dropping.
GLuint g_DroppedFramebuffer = 0;
EGLContext g_DroppedContext = EGL_NO_CONTEXT;

// Decides for one clear or draw whether to skip the driver. The tests run from cheapest to
// dearest: the atomic flag, then the locked pair, then the current context, and last a query to
// GL. With frame buffer 1 of one context dropped, a draw into frame buffer 2 there, or into frame
// buffer 1 of another context, still goes through.
bool IsDropped()
{
    // Acquire pairs with the release store in SetDroppedFramebuffer. A true flag is only a hint to
    // look further, since the pair is read afterwards under the lock.
    if (!g_Dropping.load(std::memory_order_acquire))
        return false;
    GLuint framebuffer = 0;
    EGLContext context = EGL_NO_CONTEXT;
    {
        // The lock covers just the copying of the pair, so no EGL or GL call is made while it is
        // held.
        std::lock_guard<std::mutex> guard(g_DroppedLock);
        framebuffer = g_DroppedFramebuffer;
        context = g_DroppedContext;
    }
    // The pair may have been cleared between reading the flag and taking the lock, so the empty
    // values are tested again here. The context is compared before the binding because equal names
    // in two contexts are different frame buffers.
    if (framebuffer == 0 || context == EGL_NO_CONTEXT || eglGetCurrentContext() != context)
        return false;
    // Starts at 0, which can't equal the non-zero name, so a query that writes nothing leads to
    // drawing rather than dropping.
    GLint bound = 0;
    // Calls GL directly instead of the GetIntegerv wrapper, so this query doesn't turn up in
    // recorded call sequences.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
    // The sign is tested before the cast, as a negative value would otherwise become a large
    // unsigned name.
    return bound >= 0 && static_cast<GLuint>(bound) == framebuffer;
}

// Pointers are shown only as present or absent, so recordings repeat.
template <class T>
void FormatOne(std::ostringstream& os, const T& v)
{
    // GLboolean is an unsigned char, which a stream would write as a raw character; the cast makes
    // GL_TRUE come out as "1". Enums are plain integers here, so GL_TEXTURE_2D is written in
    // decimal as 3553.
    if constexpr (std::is_pointer<T>::value)
        os << (v ? "ptr" : "null");
    else if constexpr (std::is_same<T, unsigned char>::value)
        os << static_cast<unsigned>(v);
    else
        os << v;
}

// Ends the recursion below and serves calls without arguments, which give an empty string. It has
// to be declared before the template, because the lookup of FormatAll there would not find it
// later.
void FormatAll(std::ostringstream&) {}
// Writes the first argument and recurses on the rest, adding a separator only while something
// follows: the arguments 3553 and 7 become "3553, 7" with no trailing comma.
template <class T, class... Rest>
void FormatAll(std::ostringstream& os, const T& first, const Rest&... rest)
{
    FormatOne(os, first);
    if (sizeof...(rest) > 0)
        os << ", ";
    FormatAll(os, rest...);
}

// Runs before the driver call in each wrapper, so a call is reported even if its extension is
// absent or its draw is dropped. Values that GL writes through a pointer are therefore not known
// yet.
template <class... Args>
void Record(const char* name, const Args&... args)
{
    // Without a recorder the cost is this one test; no stream is built and nothing is formatted.
    if (!g_Recorder)
        return;
    std::ostringstream os;
    FormatAll(os, args...);
    g_Recorder->OnCall(name, os.str());
}

// An entry point looked up from the driver, usable only when the driver's
// extension string names its extension.
template <class Fn>
class ExtensionEntry {
public:
    // Only stores the two strings. The entries below are built during static initialisation, when
    // no context can be counted on, so the lookup waits for Get. The pointers are kept, not
    // copied, and must outlive the entry, as string literals do.
    ExtensionEntry(const char* extension, const char* entry) : m_Extension(extension), m_Entry(entry) {}

    // Returns the driver's function, or null if it can't be used, so callers must test the result.
    // The first call needs a current context, because its answer is kept for the rest of the
    // process. The members have no lock, so calls to Get on one entry must not overlap.
    Fn Get()
    {
        if (!m_Resolved) {
            // Set before the lookup so that a failure is remembered too: later calls return null
            // at once and the warning is logged a single time per entry.
            m_Resolved = true;
            // The extension string is checked first because a non-null address from
            // eglGetProcAddress does not prove that the function is supported.
            if (DriverHasExtension(m_Extension))
                m_Fn = reinterpret_cast<Fn>(eglGetProcAddress(m_Entry));
            // Covers both ways to end up without a function: the extension is not named, or the
            // lookup gave null.
            if (!m_Fn)
                QX_LOG(qx::log::warn) << "qx::gles: " << m_Extension << " is not offered by this driver; "
                                      << m_Entry << " does nothing\n";
        }
        return m_Fn;
    }

private:
    const char* m_Extension;
    const char* m_Entry;
    bool m_Resolved = false;
    Fn m_Fn = nullptr;
};

// Each entry resolves and warns by itself, so on a driver without the extension every one of these
// that gets used logs its own line. The type must match the named function, since Get casts the
// address without a check.
ExtensionEntry<PFNGLBINDFRAMEBUFFEROESPROC> s_BindFramebuffer("GL_OES_framebuffer_object", "glBindFramebufferOES");
ExtensionEntry<PFNGLBINDRENDERBUFFEROESPROC> s_BindRenderbuffer("GL_OES_framebuffer_object", "glBindRenderbufferOES");
ExtensionEntry<PFNGLCHECKFRAMEBUFFERSTATUSOESPROC> s_CheckFramebufferStatus("GL_OES_framebuffer_object",
                                                                             "glCheckFramebufferStatusOES");
ExtensionEntry<PFNGLDELETEFRAMEBUFFERSOESPROC> s_DeleteFramebuffers("GL_OES_framebuffer_object",
                                                                   "glDeleteFramebuffersOES");
ExtensionEntry<PFNGLDELETERENDERBUFFERSOESPROC> s_DeleteRenderbuffers("GL_OES_framebuffer_object",
                                                                     "glDeleteRenderbuffersOES");
ExtensionEntry<PFNGLFRAMEBUFFERRENDERBUFFEROESPROC> s_FramebufferRenderbuffer("GL_OES_framebuffer_object",
                                                                             "glFramebufferRenderbufferOES");
ExtensionEntry<PFNGLFRAMEBUFFERTEXTURE2DOESPROC> s_FramebufferTexture2D("GL_OES_framebuffer_object",
                                                                       "glFramebufferTexture2DOES");
ExtensionEntry<PFNGLGENFRAMEBUFFERSOESPROC> s_GenFramebuffers("GL_OES_framebuffer_object", "glGenFramebuffersOES");
ExtensionEntry<PFNGLGENRENDERBUFFERSOESPROC> s_GenRenderbuffers("GL_OES_framebuffer_object",
                                                               "glGenRenderbuffersOES");
ExtensionEntry<PFNGLGETRENDERBUFFERPARAMETERIVOESPROC> s_GetRenderbufferParameteriv(
    "GL_OES_framebuffer_object", "glGetRenderbufferParameterivOES");
ExtensionEntry<PFNGLRENDERBUFFERSTORAGEOESPROC> s_RenderbufferStorage("GL_OES_framebuffer_object",
                                                                     "glRenderbufferStorageOES");
ExtensionEntry<PFNGLDISCARDFRAMEBUFFEREXTPROC> s_DiscardFramebuffer("GL_EXT_discard_framebuffer",
                                                                   "glDiscardFramebufferEXT");
ExtensionEntry<PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC> s_ResolveMultisample(
    "GL_APPLE_framebuffer_multisample", "glResolveMultisampleFramebufferAPPLE");
ExtensionEntry<PFNGLRENDERBUFFERSTORAGEMULTISAMPLEAPPLEPROC> s_RenderbufferStorageMultisample(
    "GL_APPLE_framebuffer_multisample", "glRenderbufferStorageMultisampleAPPLE");

}  // namespace

// Just stores the value for GetVersion; it makes no GL call and needs no context.
void Init(GLESVersion version) { g_Version = version; }
GLESVersion GetVersion() { return g_Version; }

// Ignores the driver altogether; DriverHasExtension is the one that reads the real extension
// string.
bool HasExtension(const char* /*name*/) { return false; }

// Looks for the name as a whole word in the space-separated list. Searching
// "GL_EXT_texture_env_add GL_EXT_texture" for "GL_EXT_texture" first matches at 0, where the next
// character is '_', and is rejected; the second match at 23 follows a space and ends the string,
// so the answer is true.
bool DriverHasExtension(const char* name)
{
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // glGetString gives null without a current context. An empty name is refused as well, because
    // strstr would match it everywhere and a step of n = 0 would never advance the loop.
    if (!all || !name || !*name)
        return false;
    const size_t n = std::strlen(name);
    // Stepping over the whole rejected match misses nothing: an extension name has no spaces, so
    // no other word can begin inside it.
    for (const char* p = all; (p = std::strstr(p, name)) != nullptr; p += n) {
        const bool startsWord = p == all || p[-1] == ' ';
        const bool endsWord = p[n] == ' ' || p[n] == '\0';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

// Null removes the recorder. The pointer is borrowed and never deleted here, so the recorder must
// stay alive until it is replaced or removed.
void SetCallRecorder(ICallRecorder* recorder) { g_Recorder = recorder; }
ICallRecorder* GetCallRecorder() { return g_Recorder; }

// Publishes a new pair, or clears it when given 0 or called with no current context. A later call
// replaces the earlier pair, so one frame buffer at most is dropped at a time.
void SetDroppedFramebuffer(GLuint framebuffer)
{
    const EGLContext context = framebuffer != 0 ? eglGetCurrentContext() : EGL_NO_CONTEXT;
    std::lock_guard<std::mutex> guard(g_DroppedLock);
    // Without a context the name would have no meaning, so it is stored as 0 and the flag below
    // becomes false.
    g_DroppedFramebuffer = context != EGL_NO_CONTEXT ? framebuffer : 0;
    g_DroppedContext = context;
    // Stored last and still under the lock, so that with two callers the flag ends up agreeing
    // with the pair that was written last.
    g_Dropping.store(g_DroppedFramebuffer != 0, std::memory_order_release);
}

// Gives 0 while nothing is dropped, including after a non-zero name was set with no context
// current. It does not tell which context the name belongs to.
GLuint GetDroppedFramebuffer()
{
    std::lock_guard<std::mutex> guard(g_DroppedLock);
    return g_DroppedFramebuffer;
}

// Shares its driver entry with CheckFramebufferStatus; the two differ only in the name the
// recorder sees.
GLenum CheckFramebufferStatusOES(GLenum target)
{
    Record("CheckFramebufferStatusOES", target);
    auto fn = s_CheckFramebufferStatus.Get();
    // 0 is not GL_FRAMEBUFFER_COMPLETE_OES, so a caller that compares with that value treats a
    // missing extension as an unusable frame buffer.
    return fn ? fn(target) : 0;
}

void DiscardFramebufferEXT(GLenum target, GLsizei count, const GLenum* attachments)
{
    // The list itself is not recorded: one attachment of GL_FRAMEBUFFER_OES reads "36160, 1, ptr",
    // whichever attachment it is.
    Record("DiscardFramebufferEXT", target, count, attachments);
    if (auto fn = s_DiscardFramebuffer.Get())
        fn(target, count, attachments);
}

void ResolveMultisampleFramebufferAPPLE()
{
    Record("ResolveMultisampleFramebufferAPPLE");
    if (auto fn = s_ResolveMultisample.Get())
        fn();
}

void RenderbufferStorageMultisampleAPPLE(GLenum target, GLsizei samples, GLenum format, GLsizei width, GLsizei height)
{
    Record("RenderbufferStorageMultisampleAPPLE", target, samples, format, width, height);
    // There is no fall-back to RenderbufferStorage: without the extension this call allocates
    // nothing for the bound render buffer.
    if (auto fn = s_RenderbufferStorageMultisample.Get())
        fn(target, samples, format, width, height);
}

// Frame-buffer objects come from the OES extension on OpenGL ES 1.1.
void BindFramebuffer(GLenum target, GLuint framebuffer)
{
    Record("BindFramebuffer", target, framebuffer);
    // The binding isn't remembered on this side; IsDropped asks GL for it, so bindings made
    // outside this wrapper count too.
    if (auto fn = s_BindFramebuffer.Get())
        fn(target, framebuffer);
}
void BindRenderbuffer(GLenum target, GLuint renderbuffer)
{
    Record("BindRenderbuffer", target, renderbuffer);
    if (auto fn = s_BindRenderbuffer.Get())
        fn(target, renderbuffer);
}
GLenum CheckFramebufferStatus(GLenum target)
{
    Record("CheckFramebufferStatus", target);
    auto fn = s_CheckFramebufferStatus.Get();
    return fn ? fn(target) : 0;
}
void DeleteFramebuffers(GLsizei n, const GLuint* framebuffers)
{
    Record("DeleteFramebuffers", n, framebuffers);
    if (auto fn = s_DeleteFramebuffers.Get())
        fn(n, framebuffers);
}
void DeleteRenderbuffers(GLsizei n, const GLuint* renderbuffers)
{
    Record("DeleteRenderbuffers", n, renderbuffers);
    if (auto fn = s_DeleteRenderbuffers.Get())
        fn(n, renderbuffers);
}
void FramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer)
{
    Record("FramebufferRenderbuffer", target, attachment, renderbuffertarget, renderbuffer);
    if (auto fn = s_FramebufferRenderbuffer.Get())
        fn(target, attachment, renderbuffertarget, renderbuffer);
}
void FramebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level)
{
    Record("FramebufferTexture2D", target, attachment, textarget, texture, level);
    if (auto fn = s_FramebufferTexture2D.Get())
        fn(target, attachment, textarget, texture, level);
}
void GenFramebuffers(GLsizei n, GLuint* framebuffers)
{
    // Records only the count, as the array is for output and holds no names yet.
    Record("GenFramebuffers", n);
    // Without the extension the array is left as it was, so a caller that may meet such a driver
    // should fill it with 0 beforehand.
    if (auto fn = s_GenFramebuffers.Get())
        fn(n, framebuffers);
}
void GenRenderbuffers(GLsizei n, GLuint* renderbuffers)
{
    Record("GenRenderbuffers", n);
    if (auto fn = s_GenRenderbuffers.Get())
        fn(n, renderbuffers);
}
void GetRenderbufferParameteriv(GLenum target, GLenum pname, GLint* params)
{
    Record("GetRenderbufferParameteriv", target, pname);
    // As with GenFramebuffers, params keeps its old value when the function is absent.
    if (auto fn = s_GetRenderbufferParameteriv.Get())
        fn(target, pname, params);
}
void RenderbufferStorage(GLenum target, GLenum internalformat, GLsizei width, GLsizei height)
{
    Record("RenderbufferStorage", target, internalformat, width, height);
    if (auto fn = s_RenderbufferStorage.Get())
        fn(target, internalformat, width, height);
}

// Core OpenGL ES 1.1 entry points.
#define QX_GLES_VOID(Name, Params, ...) \
    void Name Params                     \
    {                                    \
        Record(#Name, ##__VA_ARGS__);    \
        gl##Name(__VA_ARGS__);           \
    }

// Expands to a function that records "ActiveTexture" with the value of texture and then calls
// glActiveTexture(texture). The trailing macro arguments serve both calls, so they must repeat the
// parameter names in GL's order.
QX_GLES_VOID(ActiveTexture, (GLenum texture), texture)
QX_GLES_VOID(AlphaFunc, (GLenum func, GLclampf ref), func, ref)
QX_GLES_VOID(BindTexture, (GLenum target, GLuint texture), target, texture)
QX_GLES_VOID(BlendFunc, (GLenum sfactor, GLenum dfactor), sfactor, dfactor)
// The calls that put pixels in the frame buffer: dropped as SetDroppedFramebuffer says.
#define QX_GLES_DRAW(Name, Params, ...) \
    void Name Params                     \
    {                                    \
        Record(#Name, ##__VA_ARGS__);    \
        if (!IsDropped())                \
            gl##Name(__VA_ARGS__);       \
    }

QX_GLES_DRAW(Clear, (GLbitfield mask), mask)
QX_GLES_VOID(ClearColorx, (GLfixed red, GLfixed green, GLfixed blue, GLfixed alpha), red, green, blue, alpha)
QX_GLES_VOID(ClientActiveTexture, (GLenum texture), texture)
QX_GLES_VOID(Color4f, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha), red, green, blue, alpha)
QX_GLES_VOID(ColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha), red, green, blue, alpha)
QX_GLES_VOID(ColorPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer), size, type, stride,
             pointer)
QX_GLES_VOID(CompressedTexImage2D,
             (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height, GLint border,
              GLsizei imageSize, const GLvoid* data),
             target, level, internalformat, width, height, border, imageSize, data)
QX_GLES_VOID(CompressedTexSubImage2D,
             (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,
              GLenum format, GLsizei imageSize, const GLvoid* data),
             target, level, xoffset, yoffset, width, height, format, imageSize, data)
QX_GLES_VOID(CullFace, (GLenum mode), mode)
QX_GLES_VOID(DeleteTextures, (GLsizei n, const GLuint* textures), n, textures)
QX_GLES_VOID(DepthMask, (GLboolean flag), flag)
QX_GLES_VOID(Disable, (GLenum cap), cap)
QX_GLES_VOID(DisableClientState, (GLenum array), array)
QX_GLES_DRAW(DrawArrays, (GLenum mode, GLint first, GLsizei count), mode, first, count)
QX_GLES_DRAW(DrawElements, (GLenum mode, GLsizei count, GLenum type, const GLvoid* indices), mode, count, type,
             indices)
QX_GLES_VOID(Enable, (GLenum cap), cap)
QX_GLES_VOID(EnableClientState, (GLenum array), array)
QX_GLES_VOID(Fogf, (GLenum pname, GLfloat param), pname, param)
QX_GLES_VOID(Fogfv, (GLenum pname, const GLfloat* params), pname, params)
QX_GLES_VOID(Fogx, (GLenum pname, GLfixed param), pname, param)
QX_GLES_VOID(FrontFace, (GLenum mode), mode)
QX_GLES_VOID(GenTextures, (GLsizei n, GLuint* textures), n, textures)
QX_GLES_VOID(GetIntegerv, (GLenum pname, GLint* params), pname, params)
QX_GLES_VOID(LightModelfv, (GLenum pname, const GLfloat* params), pname, params)
QX_GLES_VOID(LoadMatrixf, (const GLfloat* m), m)
QX_GLES_VOID(MatrixMode, (GLenum mode), mode)
QX_GLES_VOID(MultMatrixf, (const GLfloat* m), m)
QX_GLES_VOID(NormalPointer, (GLenum type, GLsizei stride, const GLvoid* pointer), type, stride, pointer)
QX_GLES_VOID(PixelStorei, (GLenum pname, GLint param), pname, param)
QX_GLES_VOID(PolygonOffset, (GLfloat factor, GLfloat units), factor, units)
QX_GLES_VOID(ReadPixels,
             (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid* pixels), x, y,
             width, height, format, type, pixels)
QX_GLES_VOID(Rotatef, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z), angle, x, y, z)
QX_GLES_VOID(ShadeModel, (GLenum mode), mode)
QX_GLES_VOID(TexCoordPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer), size, type,
             stride, pointer)
QX_GLES_VOID(TexEnvf, (GLenum target, GLenum pname, GLfloat param), target, pname, param)
QX_GLES_VOID(TexEnvfv, (GLenum target, GLenum pname, const GLfloat* params), target, pname, params)
QX_GLES_VOID(TexEnvi, (GLenum target, GLenum pname, GLint param), target, pname, param)
QX_GLES_VOID(TexEnvx, (GLenum target, GLenum pname, GLfixed param), target, pname, param)
QX_GLES_VOID(TexImage2D,
             (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,
              GLenum format, GLenum type, const GLvoid* pixels),
             target, level, internalformat, width, height, border, format, type, pixels)
QX_GLES_VOID(TexParameteri, (GLenum target, GLenum pname, GLint param), target, pname, param)
QX_GLES_VOID(TexParameterx, (GLenum target, GLenum pname, GLfixed param), target, pname, param)
QX_GLES_VOID(TexSubImage2D,
             (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,
              GLenum format, GLenum type, const GLvoid* pixels),
             target, level, xoffset, yoffset, width, height, format, type, pixels)
QX_GLES_VOID(VertexPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid* pointer), size, type, stride,
             pointer)
QX_GLES_VOID(Viewport, (GLint x, GLint y, GLsizei width, GLsizei height), x, y, width, height)

#undef QX_GLES_VOID
#undef QX_GLES_DRAW

void LoadIdentity()
{
    // There are no arguments, so the recorder receives the name with an empty string.
    Record("LoadIdentity");
    glLoadIdentity();
}

}  // namespace gles
}  // namespace qx
