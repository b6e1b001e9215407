/*
 * Draws text centred on a point and the glyph that stands for a pad button. renderGamepadButton
 * asks the UI globals whether a pad is enabled. With none, it prints the key's character.
 * Otherwise glyphRow picks a row: from the enabled pad's own labels for buttons below
 * face_button_count, or from the fixed button_rows table for the rest. drawGlyph then paints that
 * row's shape, outline and text on the UI globals' canvas.
 */
#include "vantel/screen_text.h"

#include "lumarc/canvas.h"
#include "vantel/gamepad.h"
#include "vantel/ui_globals.h"
#include "vantel/user_interface.h"

#include <cstdint>

namespace orvane
{

namespace
{

// The shape drawGlyph paints; any value other than GlyphDisc takes the rectangle branch.
enum GlyphShape : uint32_t
{
    GlyphDisc = 1,
    GlyphRectangle = 2,
};

// One glyph: its shape, a base colour that is drawn at half strength, the text's glyph height and
// the text.
struct GlyphRow
{
    GlyphShape shape;
    float r, g, b;
    int size;
    const char* text;
};

// By SDL_GamepadButtonLabel, 0 (unknown) to 8.
constexpr GlyphRow label_rows[] = {
    {GlyphDisc, 0, 1, 0, 12, "?"}, {GlyphDisc, 1, 0, 0, 12, "A"}, {GlyphDisc, 0, 0, 1, 12, "B"},
    {GlyphDisc, 1, 1, 0, 12, "X"}, {GlyphDisc, 0, 1, 0, 12, "Y"}, {GlyphDisc, 1, 0, 0, 12, "+"},
    {GlyphDisc, 0, 0, 1, 12, "O"}, {GlyphDisc, 1, 1, 0, 12, "["}, {GlyphDisc, 1, 1, 0, 12, "T"},
};

// A GamepadButton number paired with the glyph drawn for it when the pad's labels are not used.
struct ButtonRow
{
    uint32_t button;
    GlyphRow glyph;
};

// The grey component of the non-face rows; it is halved when drawn, so their disc fill is 0.125.
constexpr float grey = 0.25f;
constexpr ButtonRow button_rows[] = {
    {GamepadButtonSouth, {GlyphDisc, 0, 1, 0, 12, "A"}},
    {GamepadButtonEast, {GlyphDisc, 1, 0, 0, 12, "B"}},
    {GamepadButtonWest, {GlyphDisc, 0, 0, 1, 12, "X"}},
    {GamepadButtonNorth, {GlyphDisc, 1, 1, 0, 12, "Y"}},
    {GamepadButtonBack, {GlyphDisc, grey, grey, grey, 9, "BK"}},
    {GamepadButtonStart, {GlyphDisc, grey, grey, grey, 9, "ST"}},
    {GamepadButtonLeftShoulder, {GlyphRectangle, grey, grey, grey, 9, "LS"}},
    {GamepadButtonRightShoulder, {GlyphRectangle, grey, grey, grey, 9, "RS"}},
    {GamepadButtonDPadUp, {GlyphDisc, grey, grey, grey, 12, "U"}},
    {GamepadButtonDPadDown, {GlyphDisc, grey, grey, grey, 12, "D"}},
    {GamepadButtonDPadLeft, {GlyphDisc, grey, grey, grey, 12, "L"}},
    {GamepadButtonDPadRight, {GlyphDisc, grey, grey, grey, 12, "R"}},
};

// Buttons below this number take their glyph from the pad's labels instead of from button_rows.
constexpr uint32_t face_button_count = 4;

// The row of a button of the enabled pad (pad may be null); null for none.
const GlyphRow* glyphRow(const Gamepad* pad, unsigned button)
{
    // Without a pad, face buttons fall through to button_rows. A label of 9 or more is past the
    // end of label_rows and yields null, so nothing is drawn.
    if(pad && button < face_button_count)
    {
        const uint32_t label = pad->labels[button];
        return label < sizeof label_rows / sizeof label_rows[0] ? &label_rows[label] : nullptr;
    }
    // The first row whose button matches wins; a button absent from the table gets null.
    for(const ButtonRow& row : button_rows)
        if(row.button == button)
            return &row.glyph;
    return nullptr;
}

// Both branches end with the colour set to white, so the text below is always white.
void drawGlyph(canvas& C, float x, float y, const GlyphRow& row)
{
    C.colorf(row.r * 0.5f, row.g * 0.5f, row.b * 0.5f, 1);
    if(row.shape == GlyphDisc)
    {
        // Centred 8 in from the corner, the disc covers (x, y) to (x + 16, y + 16).
        C.fill_circle(vec2(x + 8, y + 8), 8);
        C.colorf(1, 1, 1, 1);
        C.draw_circle(vec2(x + 8, y + 8), 8);
    }
    else
    {
        // A rectangle gets no fill: the half-strength colour set above is replaced before anything
        // is drawn.
        C.colorf(1, 1, 1, 1);
        C.draw_rect(vec2(x, y), vec2(20, 16));
    }
    UserInterface::drawStringf(int(x + 4), int(y + 2), row.size, "%s", row.text);
}

} // namespace

void renderCenteredString(vec2 centre, unsigned size, const char* text)
{
    // Example: size 16, a text 40 wide, centre (400, 300): x = 400 - 20 = 380 and y = 300 - 8 =
    // 292.
    const unsigned width = UserInterface::getStringWidth(int(size), text);
    // int() truncates toward zero, so an offset such as 380.5 lands at 380.
    const int x = int(double(centre.x) - double(width) * 0.5);
    const int y = int(double(centre.y) - double(size) * 0.5);
    UserInterface::drawString(x, y, int(size), text);
}

void renderGamepadButton(float x, float y, unsigned button, unsigned key)
{
    UIGlobals& ui = UIGlobals::get();
    // Without an enabled pad, only the low byte of key is printed, at glyph height 15.
    if(!ui.gamepadEnabled())
    {
        UserInterface::drawStringf(int(x), int(y), 15, "%c", int(key & 0xFF));
        return;
    }
    // A button with no row draws nothing and leaves the canvas colour as it was.
    if(const GlyphRow* const row = glyphRow(ui.getEnabledGamepad(), button))
        drawGlyph(ui.C, x, y, *row);
}

} // namespace orvane
