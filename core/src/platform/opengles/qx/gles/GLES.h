#pragma once
// The engine's only door to OpenGL ES 1.1: one thin function per GL entry
// point, named without the "gl" prefix, passing its arguments unchanged. No
// wrapper checks errors, caches state or changes a value.
//
// Frame-buffer object calls and the extension entry points are looked up
// from the driver once a context is current; an extension the driver does
// not name in its extension string is never called (some drivers hand out
// stub entry points for extensions they do not have).
//
// Tests may install a call recorder to check call sequences.
//
// One exception to "unchanged": a host that knows no one will look at a
// frame may have its clears and draws dropped (SetDroppedFramebuffer).

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <string>

namespace qx {
namespace gles {

enum GLESVersion {
    GLES_1_1 = 1,
};

void Init(GLESVersion version);
GLESVersion GetVersion();

// Answers false for every name: the renderer never asks for multisampling.
bool HasExtension(const char* name);
// Whether the current context's extension string names `name` exactly.
bool DriverHasExtension(const char* name);

// Receives every wrapper call while installed: the GL name without its
// prefix and the arguments as text, separated by ", ".
class ICallRecorder {
public:
    virtual ~ICallRecorder() {}
    virtual void OnCall(const char* name, const std::string& arguments) = 0;
};
void SetCallRecorder(ICallRecorder* recorder);
ICallRecorder* GetCallRecorder();

// Frames that no one will look at need not be rasterised. While set, Clear,
// DrawArrays and DrawElements made in the current context with this frame
// buffer bound are recorded but not passed to the driver; every other call
// still is, so the context's state is what it would have been, and draws
// into other frame buffers (pictures rendered to a texture) still happen.
// The frame buffer's contents are then undefined until it is next cleared.
// 0 ends the dropping. The context is the one current on the calling thread.
void SetDroppedFramebuffer(GLuint framebuffer);
GLuint GetDroppedFramebuffer();

// Extension entry points.
GLenum CheckFramebufferStatusOES(GLenum target);
void DiscardFramebufferEXT(GLenum target, GLsizei count, const GLenum* attachments);
void ResolveMultisampleFramebufferAPPLE();
void RenderbufferStorageMultisampleAPPLE(GLenum target, GLsizei samples, GLenum format, GLsizei width, GLsizei height);

void ActiveTexture(GLenum texture);
void AlphaFunc(GLenum func, GLclampf ref);
void BindFramebuffer(GLenum target, GLuint framebuffer);
void BindRenderbuffer(GLenum target, GLuint renderbuffer);
void BindTexture(GLenum target, GLuint texture);
void BlendFunc(GLenum sfactor, GLenum dfactor);
GLenum CheckFramebufferStatus(GLenum target);
void Clear(GLbitfield mask);
void ClearColorx(GLfixed red, GLfixed green, GLfixed blue, GLfixed alpha);
void ClientActiveTexture(GLenum texture);
void Color4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
void ColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha);
void ColorPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer);
void CompressedTexImage2D(GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height,
                          GLint border, GLsizei imageSize, const GLvoid* data);
void CompressedTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width,
                             GLsizei height, GLenum format, GLsizei imageSize, const GLvoid* data);
void CullFace(GLenum mode);
void DeleteFramebuffers(GLsizei n, const GLuint* framebuffers);
void DeleteRenderbuffers(GLsizei n, const GLuint* renderbuffers);
void DeleteTextures(GLsizei n, const GLuint* textures);
void DepthMask(GLboolean flag);
void Disable(GLenum cap);
void DisableClientState(GLenum array);
void DrawArrays(GLenum mode, GLint first, GLsizei count);
void DrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices);
void Enable(GLenum cap);
void EnableClientState(GLenum array);
void Fogf(GLenum pname, GLfloat param);
void Fogfv(GLenum pname, const GLfloat* params);
void Fogx(GLenum pname, GLfixed param);
void FramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer);
void FramebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level);
void FrontFace(GLenum mode);
void GenFramebuffers(GLsizei n, GLuint* framebuffers);
void GenRenderbuffers(GLsizei n, GLuint* renderbuffers);
void GenTextures(GLsizei n, GLuint* textures);
void GetIntegerv(GLenum pname, GLint* params);
void GetRenderbufferParameteriv(GLenum target, GLenum pname, GLint* params);
void LightModelfv(GLenum pname, const GLfloat* params);
void LoadIdentity();
void LoadMatrixf(const GLfloat* m);
void MatrixMode(GLenum mode);
void MultMatrixf(const GLfloat* m);
void NormalPointer(GLenum type, GLsizei stride, const GLvoid* pointer);
void PixelStorei(GLenum pname, GLint param);
void PolygonOffset(GLfloat factor, GLfloat units);
void ReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid* pixels);
void RenderbufferStorage(GLenum target, GLenum internalformat, GLsizei width, GLsizei height);
void Rotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
void ShadeModel(GLenum mode);
void TexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer);
void TexEnvf(GLenum target, GLenum pname, GLfloat param);
void TexEnvfv(GLenum target, GLenum pname, const GLfloat* params);
void TexEnvi(GLenum target, GLenum pname, GLint param);
void TexEnvx(GLenum target, GLenum pname, GLfixed param);
void TexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,
                GLenum format, GLenum type, const GLvoid* pixels);
void TexParameteri(GLenum target, GLenum pname, GLint param);
void TexParameterx(GLenum target, GLenum pname, GLfixed param);
void TexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,
                   GLenum format, GLenum type, const GLvoid* pixels);
void VertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer);
void Viewport(GLint x, GLint y, GLsizei width, GLsizei height);

}  // namespace gles
}  // namespace qx
