#pragma once
// The drawing layer's one door to OpenGL: a table of function pointers.
//
// Every GL call of the drawing code goes through gl(), the table in force.
// By default that is the real libGL table: the OpenGL 1.x/compatibility entry
// points are bound at link time, and the framebuffer-object ones are null
// until loadGLExtensions (lumarc/gl_extensions.h) fetches them by name once a
// context is current. A test or benchmark installs a table of its own (a
// recorder) with gl_install and puts the previous one back when done; no
// context is needed then.
//
// The list of entry points is written once, as the X-macros below; the table,
// the real bindings and any recorder are generated from it. An entry is
// X(return type, name, (parameter list), (argument names)).
//
// Main thread only, like all drawing: the table in force is a plain global.

#include <GL/gl.h>
#include <GL/glext.h>

// Entry points every compatibility-profile libGL exports.
#define LUMARC_GL_LINKED(X)                                                                          \
    /* immediate mode */                                                                             \
    X(void, glBegin, (GLenum mode), (mode))                                                          \
    X(void, glEnd, (), ())                                                                           \
    X(void, glVertex2f, (GLfloat x, GLfloat y), (x, y))                                              \
    X(void, glColor4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                   \
    X(void, glColor4ub, (GLubyte r, GLubyte g, GLubyte b, GLubyte a), (r, g, b, a))                  \
    X(void, glTexCoord2f, (GLfloat s, GLfloat t), (s, t))                                            \
    X(void, glMultiTexCoord2f, (GLenum unit, GLfloat s, GLfloat t), (unit, s, t))                    \
    /* state */                                                                                      \
    X(void, glEnable, (GLenum cap), (cap))                                                           \
    X(void, glDisable, (GLenum cap), (cap))                                                          \
    X(void, glBlendFunc, (GLenum source, GLenum destination), (source, destination))                 \
    X(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))    \
    X(void, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))     \
    X(void, glClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                \
    X(void, glClear, (GLbitfield mask), (mask))                                                      \
    X(void, glMatrixMode, (GLenum mode), (mode))                                                     \
    X(void, glLoadIdentity, (), ())                                                                  \
    X(void, glDepthFunc, (GLenum func), (func))                                                      \
    X(void, glDepthMask, (GLboolean flag), (flag))                                                   \
    X(void, glCullFace, (GLenum mode), (mode))                                                       \
    X(void, glLineWidth, (GLfloat width), (width))                                                   \
    X(void, glFlush, (), ())                                                                         \
    X(void, glFinish, (), ())                                                                        \
    X(GLenum, glGetError, (), ())                                                                    \
    X(void, glReadPixels,                                                                            \
      (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels),   \
      (x, y, width, height, format, type, pixels))                                                   \
    /* client-side vertex arrays */                                                                  \
    X(void, glEnableClientState, (GLenum array), (array))                                            \
    X(void, glDisableClientState, (GLenum array), (array))                                           \
    X(void, glVertexPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer),         \
      (size, type, stride, pointer))                                                                 \
    X(void, glColorPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer),          \
      (size, type, stride, pointer))                                                                 \
    X(void, glTexCoordPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer),       \
      (size, type, stride, pointer))                                                                 \
    X(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))           \
    X(void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices),          \
      (mode, count, type, indices))                                                                  \
    /* textures */                                                                                   \
    X(void, glGenTextures, (GLsizei n, GLuint* names), (n, names))                                   \
    X(void, glDeleteTextures, (GLsizei n, const GLuint* names), (n, names))                          \
    X(void, glBindTexture, (GLenum target, GLuint name), (target, name))                             \
    X(void, glTexImage2D,                                                                            \
      (GLenum target, GLint level, GLint internal_format, GLsizei width, GLsizei height,             \
       GLint border, GLenum format, GLenum type, const void* pixels),                                \
      (target, level, internal_format, width, height, border, format, type, pixels))                 \
    X(void, glTexParameteri, (GLenum target, GLenum name, GLint value), (target, name, value))       \
    X(void, glTexEnvi, (GLenum target, GLenum name, GLint value), (target, name, value))             \
    X(void, glActiveTexture, (GLenum unit), (unit))                                                  \
    X(void, glPixelStorei, (GLenum name, GLint value), (name, value))                                \
    X(void, glGetTexImage, (GLenum target, GLint level, GLenum format, GLenum type, void* pixels),   \
      (target, level, format, type, pixels))

// Framebuffer-object entry points (OpenGL 3.0 / ARB_framebuffer_object),
// fetched by name by loadGLExtensions in exactly this order.
#define LUMARC_GL_FETCHED(X)                                                                         \
    X(void, glBindRenderbuffer, (GLenum target, GLuint name), (target, name))                        \
    X(void, glDeleteRenderbuffers, (GLsizei n, const GLuint* names), (n, names))                     \
    X(void, glGenRenderbuffers, (GLsizei n, GLuint* names), (n, names))                              \
    X(void, glRenderbufferStorage, (GLenum target, GLenum format, GLsizei width, GLsizei height),    \
      (target, format, width, height))                                                               \
    X(void, glBindFramebuffer, (GLenum target, GLuint name), (target, name))                         \
    X(void, glDeleteFramebuffers, (GLsizei n, const GLuint* names), (n, names))                      \
    X(void, glGenFramebuffers, (GLsizei n, GLuint* names), (n, names))                               \
    X(GLenum, glCheckFramebufferStatus, (GLenum target), (target))                                   \
    X(void, glFramebufferTexture2D,                                                                  \
      (GLenum target, GLenum attachment, GLenum texture_target, GLuint texture, GLint level),        \
      (target, attachment, texture_target, texture, level))                                          \
    X(void, glFramebufferRenderbuffer,                                                               \
      (GLenum target, GLenum attachment, GLenum renderbuffer_target, GLuint renderbuffer),           \
      (target, attachment, renderbuffer_target, renderbuffer))

#define LUMARC_GL_ALL(X) LUMARC_GL_LINKED(X) LUMARC_GL_FETCHED(X)

namespace orvane
{

// One pointer per entry point, named like the GL function it reaches.
struct gl_api
{
#define LUMARC_GL_MEMBER(ret, name, params, args) ret(*name) params = nullptr;
    LUMARC_GL_ALL(LUMARC_GL_MEMBER)
#undef LUMARC_GL_MEMBER
};

namespace detail
{
extern const gl_api* gl_in_force;
}

// The table every GL call of the drawing layer goes through.
inline const gl_api& gl()
{
    return *detail::gl_in_force;
}

// The real libGL table. Its fetched entries are null until loadGLExtensions
// fills them.
gl_api& gl_libgl();

// Makes table the one in force and returns the previous one; table must live
// until it is replaced. Null puts the real libGL table back.
const gl_api* gl_install(const gl_api* table);

} // namespace orvane
