#include "lumarc/gl_api.h"

namespace orvane
{

namespace
{
// Constant-initialised, so any code running before main already finds the
// table in force.
constinit gl_api libgl_table = {
#define LUMARC_GL_BIND(ret, name, params, args) .name = &::name,
    LUMARC_GL_LINKED(LUMARC_GL_BIND)
#undef LUMARC_GL_BIND
};
} // namespace

namespace detail
{
constinit const gl_api* gl_in_force = &libgl_table;
}

gl_api& gl_libgl()
{
    return libgl_table;
}

const gl_api* gl_install(const gl_api* table)
{
    const gl_api* previous = detail::gl_in_force;
    detail::gl_in_force = table ? table : &libgl_table;
    return previous;
}

} // namespace orvane
