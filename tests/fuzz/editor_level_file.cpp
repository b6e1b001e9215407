// The level editor over outside level text: every line goes to the editor's
// reader (items, teams, the game type, lines set aside), and what it would
// save, read again, must save to the very same text and the same items,
// teams and lines: nothing read is lost or changed by a second save. Text
// the saver refuses (a line the level reader would cut) is only read.
#include "lumarc/canvas.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/vantel/screen_rig.h"
#include "ui/screens.h"

using namespace orvane;

namespace
{

class NoQuit : public ScreensHost
{
public:
    void requestQuit() override {}
};

context* engine;
Screens* screens;

std::vector<fuzz::bytes> make_seeds()
{
    const char* const levels[] = {
        ("CTFGameType 8 5\nTeam \"Red Team\" 1 0.5 0\nGridSize 128\nBarrierMaker 40 0 0 10 0\n"
         "Spawn 1 2.5 -4\nTurret $t1 0 3 4\nFlagHomePoint 1 2\nLevelName \"a \\\"b\\\" c\\\\d\"\n"),
        ("# comment\nspawn 0 1 1\nTeam Red 1 0\nSpawn 0 1234567 -0.1 # x\nBarrierMaker $a $b\n"
         "GoalZone 0 0 0 1 0 1 1 0 1\nTeleporter 1 1 2\nGameType\nHuntersGameType nan inf -0\n"),
        "Spawn 0 1e-45 3.4e38\nVoid 0 0 1 0 1 1\nSpaceAnomaly 9 1 1\n\"\"\n\t\"x#y\" z\n",
        // "$" words before an item's other words, with an odd count of
        // coordinates, before and after other items.
        "Spawn 0 1 1\nFlagHomePoint $x 0 3 4\nTurret $a $b 0 1 2 3\nBarrierMaker $w 40 0 0 1 1 7\nVoid 1 1\n",
    };
    std::vector<fuzz::bytes> seeds;
    for(const char* level : levels)
        seeds.emplace_back(level, level + strlen(level));
    return seeds;
}

// The editor as a new level, before reading.
void clearEditor(EditorUserInterface& editor)
{
    editor.gameTypeName = "";
    editor.gameTypeArgs.clear();
    editor.items.clear();
    editor.teams.clear();
    editor.extraLines.clear();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::start_with_context(engine, *argc, *argv, make_seeds);
    ORVANE_LOG_ENABLE("orvane_game");
    static canvas C;
    static vantel_test::FakeWindow window;
    static UIGlobals ui(C, window);
    static NoQuit host;
    screens = new Screens(host);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if(size > LevelLoader::max_file_size)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    EditorUserInterface& editor = screens->editor;
    clearEditor(editor);
    editor.parseArgs(text.c_str());
    string first, second, why;
    if(!editor.buildLevelText(first, why))
        return 0;
    const uint32_t items = editor.items.size(), lines = editor.extraLines.size(), teams = editor.teams.size();
    clearEditor(editor);
    editor.parseArgs(first.c_str());
    if(editor.levelWasCut() || !editor.buildLevelText(second, why) || strcmp(first.c_str(), second.c_str()) != 0)
        abort(); // a saved level does not read back as it was saved
    if(editor.items.size() != items || editor.extraLines.size() != lines || editor.teams.size() != teams)
        abort(); // an item, a line or a team read back as something else
    return 0;
}
