#pragma once
// EditorUserInterface: the level editor. It shows one level file in plan
// view over a grid and lets the user place, select, move, turn, mirror, copy
// and delete the level's items, draw walls, give items a team and walls a
// width, then save the file or try it out by hosting it.
//
// Items are kept as plain records (WorldItem, ui/editor_items.h) in level
// grid units; every other line of the file is set aside and written back by
// the saver. Three coordinate spaces meet here: window pixels (mouse input),
// the 800 x 600 canvas (drawing and hit tests; the window shows it
// letterboxed at 4:3) and level grid units (the items).
//
// The files: editor_view.cpp (conversions, snapping, scrolling and zooming),
// editor_editing.cpp (selection, editing operations, keys), editor_mouse.cpp
// (the mouse), editor_level_load.cpp and editor_level_save.cpp (the file and
// the test run), editor_render.cpp (drawing).
//
// A member of the screens object for the whole run, filled once by the
// start-up's -edit (setEditName) before it first shows. Main thread only.

#include "core/array.h"
#include "core/color.h"
#include "core/string.h"
#include "core/vector_math.h"
#include "game/level_loader.h"
#include "ui/editor_items.h"
#include "vantel/user_interface.h"

#include <cstdint>

namespace orvane
{

class Screens;

class EditorUserInterface : public UserInterface, public LevelLoader
{
public:
    struct Team
    {
        string name;
        Color color{1, 1, 1};
        // Words after the colour, which the server skips: written back.
        array<string> extraArgs;
    };

    // How the level file read at the last setEditName went.
    enum class LoadState
    {
        // Read whole, or absent (a new level): saving may write it.
        Saveable,
        // Longer than the reader takes, or with a line or word it drops:
        // saving would lose what was cut, so it is refused.
        Cut,
        // It exists but could not be read: never replaced.
        Unreadable,
        // The name is too long for a level path: nothing is read or written.
        NameTooLong,
    };

    static constexpr float min_zoom = 10;
    static constexpr float max_zoom = 200;
    static constexpr float default_grid_size = 256;
    static constexpr float new_wall_width = 50;
    // How long a message about saving or testing stays on screen, in ms.
    static constexpr uint32_t message_time = 6000;

    explicit EditorUserInterface(Screens& screens);

    // ---- Screen hooks ----
    void render() override;
    void idle(unsigned ms) override;
    void onActivate() override;
    void onDeactivate() override;
    void onMouseDown(int x, int y) override;
    void onMouseUp(int x, int y) override;
    void onRightMouseDown(int x, int y) override;
    void onMouseMoved(int x, int y, float dx, float dy) override;
    void onMouseDragged(int x, int y, float dx, float dy) override;
    void onKeyDown(unsigned key) override;
    // A held turn or wall-width key steps on with each repeat; no other
    // editor key acts on a repeat.
    void onKeyRepeat(unsigned key) override;
    void onKeyUp(unsigned key) override;
    void onSpecialKeyDown(unsigned key) override;
    void onSpecialKeyUp(unsigned key) override;

    // ---- The level file (editor_level_load.cpp, editor_level_save.cpp) ----
    // Loads "levels/<name>" into the editor and remembers name. A missing
    // file starts a new level; a file that is cut or cannot be read is shown
    // as far as it was read and not saved over.
    void setEditName(const char* name);
    void processLevelLoadLine(int32_t argc, const char** argv) override;
    // Writes "levels/<editName>" safely; false, with the reason on screen,
    // when nothing was written.
    bool saveLevel();
    // The editor menu's QUIT: true when the editor may be left. With changes
    // since the last load or save, the first QUIT only says so on the
    // message line, and a second one with no change between leaves.
    bool mayQuit();
    // Saves the level as "editor.tmp" and hosts it on port 28000 with that
    // file as the only level; the player joins it. The test run lasts until
    // that game ends: every way out of it (Screens::returnToMainMenu and
    // leaveGame) leads back here, to the level as it was left. When the
    // level cannot be saved or hosted, the editor shows and says why.
    void testLevel();
    bool inTestRun() const { return testRunning; }
    // The test run's game has ended: the run is over, and why (when given)
    // goes on the message line.
    void endTestRun(const char* why);
    // The level file's text as saveLevel writes it; false, with the reason
    // in why, when the level reader could not read some line back.
    bool buildLevelText(string& text, string& why) const;

    // ---- Coordinates (editor_view.cpp) ----
    // Through the letterboxed viewport: a pointer over the canvas maps to
    // the canvas point under it in any window shape.
    vec2 convertWindowToCanvasCoord(const vec2& p) const;
    vec2 convertLevelToCanvasCoord(const vec2& p) const { return p * zoom + pan; }
    vec2 convertCanvasToLevelCoord(const vec2& p) const { return (p - pan) * (1 / zoom); }
    // To 0.1 grid units at zoom 100 or more, else to 0.5.
    vec2 snapToLevelGrid(const vec2& p) const;

    // ---- Hit tests, in canvas units; the last item hit first wins ----
    void findHitVertex(const vec2& p, int32_t& item, int32_t& vertex) const;
    void findHitItemAndEdge(const vec2& p, int32_t& item, int32_t& edge) const;

    // ---- Editing (editor_editing.cpp) ----
    void clearSelection();
    void setCurrentTeam(int32_t team);
    void constructItem(int32_t kind);
    void duplicateSelection();
    void flipSelectionHorizontal();
    void flipSelectionVertical();
    void rotateSelection(float degrees);
    void deleteSelection();
    void incBarrierWidth();
    void decBarrierWidth();
    void cycle_barrier_type();
    // Swaps the items with the snapshot: a second undo redoes.
    void undo();
    void saveUndoState() { undoItems = items; }
    void computeSelectionMinMax(vec2& min, vec2& max) const;
    // The colour an item of this team shows in; a number that names no team
    // gets magenta (not white, which the item's white letter would vanish
    // on) and is never used as an index.
    Color teamColor(int32_t team) const;

    // ---- Drawing (editor_render.cpp) ----
    void renderItem(int32_t i);
    void renderPoly(const WorldItem& item);
    void levelToCanvasPoly(const array<vec2>& from, array<vec2>& to) const;
    static void pointToBox(const vec2& p, vec2 box[4], float r);

    // A message about saving or testing, shown for message_time; done:
    // it says that something went as asked, not that it failed.
    void showMessage(const char* text, bool done = false);
    // A message about the level as it was opened: it stays until the
    // designer's next key or click, then for message_time, so that one who
    // looked away still reads it.
    void showMessageUntilInput(const char* text);

    // ---- State ----
    string gameTypeName;
    array<string> gameTypeArgs;
    array<WorldItem> items;
    array<WorldItem> undoItems;
    array<Team> teams;
    array<array<string>> extraLines;
    string editName;
    // "levels/<editName>", built once by setEditName: what was read is what
    // saveLevel writes. Empty for a name too long for a level path.
    string editPath;
    WorldItem newWall;
    float zoom = 100;
    vec2 pan{0, 0};
    vec2 mousePos{0, 0};
    vec2 dragStart{0, 0};
    int32_t currentTeam = 0;
    float gridSize = default_grid_size;
    bool creatingWall = false;
    bool dragSelecting = false;
    bool scrollUp = false;
    bool scrollDown = false;
    bool scrollLeft = false;
    bool scrollRight = false;
    bool zoomIn = false;
    bool zoomOut = false;
    // Set at the first activation, never cleared: leaving a game then
    // returns here.
    bool hasBeenActive = false;
    LoadState loadState = LoadState::Saveable;
    // Lines of the last load kept as text for a number no item may hold
    // (not finite), or a grid size not above 0.
    uint32_t numberLinesKept = 0;
    string message;
    uint32_t messageTimeLeft = 0;
    // The message's time does not run until the designer's next key or click.
    bool messageHeld = false;
    bool messageSaysDone = false;

private:
    void setMouse(int x, int y);
    // The designer pressed a key or a button: a held message starts its time.
    void noteInput() { messageHeld = false; }
    void clearMessage();
    void mirrorSelection(bool horizontal);
    // rotateSelection without the undo snapshot.
    void turnSelection(float degrees);
    // Saves to path; overLoadedFile: path is the file that was loaded,
    // which a cut or unreadable load, or a name too long, protects.
    bool saveLevelAs(const char* path, bool overLoadedFile);
    // initLevelFromFile(path), told as the load state it leaves.
    LoadState readLevelFile(const char* path);
    bool readItemLine(int32_t kind, int32_t argc, const char** argv);
    static bool keptAsText(const GameItemRec& rec, int32_t argc, const char** argv);
    // The level as it is now counts as saved.
    void rememberSavedLevel();
    void selectRectangle();
    void dragSelection();
    void pressWithoutShift(int32_t item, int32_t vertex_item, int32_t vertex);
    void pressWithShift(int32_t item, int32_t vertex_item, int32_t vertex);
    void finishWall();
    bool insertVertexOnEdge();

    Screens& screens;
    array<vec2> canvasPoly;
    // The level text as last loaded or saved, and as it was when QUIT last
    // warned of unsaved changes (empty: no warning stands).
    string savedText;
    string quitWarnedText;
    // The files kept as ".bak" in this run: only the first overwrite keeps one.
    array<string> backedUp;
    // From testLevel until the screens end the test run.
    bool testRunning = false;
};

} // namespace orvane
