#include "lumarc/gl_extensions.h"

#include "core/log.h"
#include "lumarc/gl_api.h"

namespace orvane
{

namespace
{
// Stores what lookup finds for name in entry; false (and a log line) when it
// finds nothing.
template <typename function_pointer>
bool fetch(gl_proc_lookup lookup, const char* name, function_pointer& entry)
{
    entry = reinterpret_cast<function_pointer>(lookup(name));
    if(entry)
        return true;
    ORVANE_LOG("vantel", "OpenGL entry point %s is missing: render surfaces are unavailable", name);
    return false;
}
} // namespace

bool loadGLExtensions(gl_proc_lookup lookup)
{
    gl_api& table = gl_libgl();
    bool all_found = true;
#define LUMARC_GL_FETCH(ret, name, params, args) all_found = fetch(lookup, #name, table.name) && all_found;
    LUMARC_GL_FETCHED(LUMARC_GL_FETCH)
#undef LUMARC_GL_FETCH
    return all_found;
}

} // namespace orvane
