#pragma once
// InstructionsUserInterface: the five pages of help, from the main menu, the
// game menu or F1 in the game: 1 the controls (the keyboard table, or the
// pad's with its button glyphs while a pad is the input), 2 the loadouts
// with a small animated demonstration of each module, 3 to 5 the weapons'
// shots and the map objects, drawn by the game's own drawing functions.
//
// Right or Space turn forward and Left back, wrapping at both ends; Return,
// Escape and F1 leave, to the game while connected, else to the main menu.
// While connected the game goes on and is drawn darkened behind the page.
// The pages animate from the client game's clock.
//
// Member of the screens object, for the whole run; every activation opens
// page 1. Main thread only.

#include "core/vector_math.h"
#include "vantel/user_interface.h"

#include <cstdint>

namespace orvane
{

class Screens;

class InstructionsUserInterface : public UserInterface
{
public:
    static constexpr uint32_t page_count = 5;
    static constexpr float dimming = 0.7f;
    // Objects per page of pages 3 to 5, and in all.
    static constexpr uint32_t objects_per_page = 6;
    static constexpr uint32_t object_count = 14;

    explicit InstructionsUserInterface(Screens& screens) : screens(screens) {}

    void render() override;
    void onActivate() override;
    void onKeyDown(unsigned key) override;
    void onSpecialKeyDown(unsigned key) override;
    // A held arrow turns on through the pages; F1 leaves only when pressed.
    void onSpecialKeyRepeat(unsigned key) override;

    void nextPage();
    void prevPage();
    void exitInstructions();

    // The cloak demonstration's alpha at client game time ms: fading out
    // over 1.024 s, then in again.
    static float cloakAlpha(uint32_t ms);
    // The centre of the k-th object of a page of objects (k from 0): two
    // columns, rows 165 apart.
    static vec2 objectPosition(uint32_t k);

    // 1 to page_count.
    uint32_t mCurPage = 1;

private:
    void renderPage1();
    void renderPage2();
    void renderModuleDemo(uint32_t module, uint32_t time);
    void renderPageObjectDesc(uint32_t index);
    // The picture of object (0 to object_count - 1) at the origin.
    void renderObject(uint32_t object, uint32_t time);

    Screens& screens;
};

} // namespace orvane
