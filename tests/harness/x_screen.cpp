/*
 * Keeps one Xlib connection to the private X server, opened by get() only after that server has
 * started. It finds top-level windows by title and process, reads their geometry, copies screen
 * pixels into RGBA images and sets the keyboard's auto-repeat. X errors from any connection in the
 * process go to one counting handler, and geometry() compares the count across an XSync so that an
 * error from a vanished window becomes a false return. key_repeat saves the server's rate when
 * constructed and puts it back when destroyed.
 */
#include "tests/harness/x_screen.h"

#include "tests/lumarc/private_xvfb.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>

namespace orvane::test
{

namespace
{

// Errors counted so far by count_x_error; geometry() reads it before and after its requests.
int failed_requests = 0;

std::string& error_text()
{
    // Lives across calls so start_error() can report why get() returned null.
    static std::string error;
    return error;
}

// The program's own connections (SDL's) share this handler; an error is
// counted instead of ending the process, as Xlib's default handler would.
int count_x_error(Display*, XErrorEvent*)
{
    failed_requests++;
    return 0;
}

Display* as_display(void* display)
{
    return static_cast<Display*>(display);
}

// A property's bytes as text; empty when the window has none (or is gone).
std::string text_property(Display* display, Window window, Atom property)
{
    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* data = nullptr;
    std::string text;
    // The length is in 32-bit units, so at most 4096 bytes are read and longer text is cut; only
    // 8-bit data is taken as text.
    if(XGetWindowProperty(display, window, property, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                          &remaining, &data) == Success &&
       data && format == 8)
        text.assign(reinterpret_cast<const char*>(data), count);
    if(data)
        XFree(data);
    return text;
}

// _NET_WM_PID, or 0.
int window_pid(Display* display, Window window)
{
    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* data = nullptr;
    int pid = 0;
    const Atom property = XInternAtom(display, "_NET_WM_PID", False);
    // Xlib hands back format-32 data as an array of long, hence the read as unsigned long.
    if(XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining,
                          &data) == Success &&
       data && format == 32 && count == 1)
        pid = int(*reinterpret_cast<const unsigned long*>(data));
    if(data)
        XFree(data);
    return pid;
}

bool has_title(Display* display, Window window, const std::string& title)
{
    // Either the _NET_WM_NAME or the WM_NAME property may match.
    return text_property(display, window, XInternAtom(display, "_NET_WM_NAME", False)) == title ||
           text_property(display, window, XA_WM_NAME) == title;
}

// Position of the lowest set bit of a colour mask, and its width.
void mask_shift(unsigned long mask, int& shift, int& bits)
{
    // For 0xF800 the low zeros give shift 11 and the run of ones gives bits 5; a zero mask leaves
    // both at 0.
    shift = 0;
    bits = 0;
    while(mask && !(mask & 1))
    {
        mask >>= 1;
        shift++;
    }
    while(mask & 1)
    {
        mask >>= 1;
        bits++;
    }
}

uint8_t channel(unsigned long pixel, int shift, int bits)
{
    if(bits == 0)
        return 0;
    const unsigned long value = (pixel >> shift) & ((1ul << bits) - 1);
    // Channels of 8 bits or more keep their top 8 bits, and narrower ones scale to 0..255: a 5-bit
    // 16 gives 16*255/31 = 131, and 31 gives 255.
    return uint8_t(bits >= 8 ? value >> (bits - 8) : value * 255 / ((1ul << bits) - 1));
}

rgba_image to_rgba(XImage* image)
{
    rgba_image out;
    out.width = image->width;
    out.height = image->height;
    out.pixels.resize(size_t(out.width) * out.height * 4);
    int shifts[3], bits[3];
    mask_shift(image->red_mask, shifts[0], bits[0]);
    mask_shift(image->green_mask, shifts[1], bits[1]);
    mask_shift(image->blue_mask, shifts[2], bits[2]);
    for(int y = 0; y < out.height; y++)
        for(int x = 0; x < out.width; x++)
        {
            const unsigned long pixel = XGetPixel(image, x, y);
            uint8_t* p = &out.pixels[(size_t(y) * out.width + x) * 4];
            for(int c = 0; c < 3; c++)
                p[c] = channel(pixel, shifts[c], bits[c]);
            p[3] = 255;
        }
    return out;
}

} // namespace

x_screen* x_screen::get()
{
    // tried keeps a failed start from being retried, so later calls return null and start_error()
    // keeps the first reason.
    static x_screen* the_screen = nullptr;
    static bool tried = false;
    if(tried)
        return the_screen;
    tried = true;
    static x_screen screen;
    // The server must be running before the connection is opened; on failure the_screen stays
    // null.
    if(!start_private_xvfb(error_text()) || !screen.open(error_text()))
        return nullptr;
    the_screen = &screen;
    return the_screen;
}

const std::string& x_screen::start_error()
{
    return error_text();
}

bool x_screen::open(std::string& error)
{
    display = XOpenDisplay(nullptr);
    if(!display)
    {
        error = "cannot connect to the private X server";
        return false;
    }
    // Xlib keeps one handler per process, not per connection, so this one also catches errors on
    // SDL's connections.
    XSetErrorHandler(count_x_error);
    return true;
}

unsigned long x_screen::find_window(const std::string& title, int pid)
{
    Display* const d = as_display(display);
    Window root, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    // Only direct children of the root are checked; they come in stacking order, bottom first, and
    // the first match wins.
    if(!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for(unsigned int i = 0; i < count && !found; i++)
        if(has_title(d, children[i], title) && (pid == 0 || window_pid(d, children[i]) == pid))
            found = children[i];
    if(children)
        XFree(children);
    return found;
}

bool x_screen::geometry(unsigned long window, window_geometry& out)
{
    Display* const d = as_display(display);
    XWindowAttributes attributes;
    const int errors_before = failed_requests;
    if(!XGetWindowAttributes(d, window, &attributes))
        return false;
    Window child;
    // Translating the window's origin gives its top-left corner in screen coordinates.
    XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &out.x, &out.y, &child);
    // Waits until the server has answered, so an error from either request has reached
    // count_x_error before the count is compared.
    XSync(d, False);
    out.width = attributes.width;
    out.height = attributes.height;
    out.viewable = attributes.map_state == IsViewable;
    return failed_requests == errors_before;
}

bool x_screen::set_key_repeat(unsigned delay_ms, unsigned interval_ms)
{
    Display* const d = as_display(display);
    const bool sent = XkbSetAutoRepeatRate(d, XkbUseCoreKbd, delay_ms, interval_ms);
    XSync(d, False);
    unsigned delay = 0, interval = 0;
    // Reads the rate back and returns true only when the server holds exactly the requested
    // values.
    return sent && get_key_repeat(delay, interval) && delay == delay_ms && interval == interval_ms;
}

bool x_screen::get_key_repeat(unsigned& delay_ms, unsigned& interval_ms)
{
    return XkbGetAutoRepeatRate(as_display(display), XkbUseCoreKbd, &delay_ms, &interval_ms);
}

key_repeat::key_repeat(x_screen& screen, unsigned delay_ms, unsigned interval_ms) : screen(screen)
{
    // The old rate is read first; if that fails nothing is changed and the destructor restores
    // nothing.
    set = screen.get_key_repeat(old_delay_ms, old_interval_ms) && screen.set_key_repeat(delay_ms, interval_ms);
}

key_repeat::~key_repeat()
{
    if(set)
        screen.set_key_repeat(old_delay_ms, old_interval_ms);
}

rgba_image x_screen::capture(int x, int y, int width, int height)
{
    Display* const d = as_display(display);
    const int screen_width = DisplayWidth(d, DefaultScreen(d)), screen_height = DisplayHeight(d, DefaultScreen(d));
    const int left = std::max(x, 0), top = std::max(y, 0);
    // Clipping example: x -10 and width 100 on a 640-wide screen give left 0 and right 90.
    const int right = std::min(x + width, screen_width), bottom = std::min(y + height, screen_height);
    // Nothing left after clipping, including zero or negative sizes, gives an empty image.
    if(right <= left || bottom <= top)
        return rgba_image();
    // Reading the root window returns what the screen shows there, including anything that
    // overlaps the window.
    XImage* image = XGetImage(d, DefaultRootWindow(d), left, top, unsigned(right - left), unsigned(bottom - top),
                              AllPlanes, ZPixmap);
    if(!image)
        return rgba_image();
    rgba_image out = to_rgba(image);
    XDestroyImage(image);
    return out;
}

rgba_image x_screen::capture_screen()
{
    Display* const d = as_display(display);
    return capture(0, 0, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d)));
}

rgba_image x_screen::capture_window(unsigned long window)
{
    window_geometry where;
    if(!geometry(window, where) || !where.viewable)
        return rgba_image();
    return capture(where.x, where.y, where.width, where.height);
}

} // namespace orvane::test
