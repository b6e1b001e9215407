// The texts of the credits and the backstory, in the formatter's markup:
// <fN> glyph height (0 to 4: 18, 24, 32, 64, 80), <jN> justification
// (0 left, 1 right, 2 centred), newlines end lines.
#include "ui/text_scroller_user_interface.h"

namespace orvane
{

// The credits stay centred (<j2>) throughout: the title at the largest glyph height (80), the
// production line at 32, then every heading and name at 24, since no later <f> tag changes it.
// Each bare "\n" leaves a blank line between entries.
const char* const credits_text =
    "<j2><f4>ORVANE CORE\n"
    "<f2>An Orvane Core Project production\n"
    "\n"
    "<f1>GAME DESIGN\n"
    "The Orvane Core team\n"
    "\n"
    "PROGRAMMING\n"
    "The Orvane Core developers\n"
    "\n"
    "NETWORKING\n"
    "The Orvane Core network crew\n"
    "\n"
    "VECTOR ART AND MODELS\n"
    "The Orvane Core art generators\n"
    "\n"
    "SOUND AND VOICE\n"
    "The Orvane Core sound scripts\n"
    "\n"
    "BOTS\n"
    "The Orvane Core pilots' school\n"
    "\n"
    "LEVELS\n"
    "The Orvane Core level makers\n"
    "\n"
    "TESTING\n"
    "Everyone who flew the test builds\n"
    "\n"
    "THANK YOU FOR PLAYING\n";

// The title and subtitle are centred as in the credits; then <j0><f0> switches to left-justified
// text of height 18 for the story. Each paragraph is a single long line that the formatter wraps
// at the width setText gives it (the canvas width less 100), and the bare "\n" between paragraphs
// leaves a blank line.
const char* const backstory_text =
    "<j2><f4>ORVANE CORE\n"
    "<f2>The Lattice Wars\n"
    "\n"
    "<j0><f0>"
    "Long after the old colonies went quiet, the Orvane Reach was held together by the Core: a lattice of relay "
    "stations strung between dead moons, each one humming with the last working jump engines anyone knew how to "
    "build. Whoever held a relay held the lanes around it, and whoever held the lanes decided who ate.\n"
    "\n"
    "The relays were never meant to be fought over. Their builders left them hollow and clean, great empty halls "
    "of light where nothing solid could be made to stay. So the pilots of the Reach learned to fly ships of light "
    "instead: hulls drawn in bright lines, shields spun from the same glow, guns that fired what the engines "
    "could spare.\n"
    "\n"
    "The houses of the Reach do not send armies into the Core. They send teams of a few pilots each, and they "
    "settle their quarrels by rules older than any of them: hold the flag, take the zone, bring the prize home. "
    "A lost ship is rebuilt at the relay's spawning pads within seconds. A lost match can cost a house its lanes "
    "for a generation.\n"
    "\n"
    "You fly for whichever house will have you. Learn the halls, learn your modules, and learn the voices of the "
    "pilots beside you. The Core remembers every winner, and forgets everyone else.\n";

} // namespace orvane
