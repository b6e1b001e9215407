#pragma once
// loadGLExtensions: fetches the framebuffer-object entry points by name.

namespace orvane
{

// Looks a GL entry point up by name in the current context; null when the
// driver has none. The platform layer passes SDL_GL_GetProcAddress (the
// drawing layer never includes SDL).
using gl_proc_lookup = void* (*)(const char* name);

// Called once by the platform layer after the OpenGL context is current.
// Looks up glBindRenderbuffer, glDeleteRenderbuffers, glGenRenderbuffers,
// glRenderbufferStorage, glBindFramebuffer, glDeleteFramebuffers,
// glGenFramebuffers, glCheckFramebufferStatus, glFramebufferTexture2D and
// glFramebufferRenderbuffer, in that order, and stores each in the real
// libGL table (gl_libgl()), through which the render surfaces call them.
//
// Returns true only when every one was found. A missing entry point is
// logged by name on "vantel" and stays null, and the result is false: the
// caller must then do without render surfaces (or stop with a message)
// rather than call through a null pointer later.
bool loadGLExtensions(gl_proc_lookup lookup);

} // namespace orvane
