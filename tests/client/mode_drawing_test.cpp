// Drawing of the game modes and map objects: the flag's cloth, zones,
// turrets, force fields, speed zones and the teleporter swirl as recorded GL
// calls; the game type's overlay and in-game menu rows; and, under the
// graphics rig, a gallery of every flag, zone and map object.
#include "sim_objects/map_object_drawing.h"

#include "core/context.h"
#include "core/random_generator.h"
#include "game/flag_sin_table.h"
#include "game/game_services.h"
#include "game/game_type.h"
#include "game/object_drawing.h"
#include "game/intern.h"
#include "game/team.h"
#include "lumarc/gl_api.h"
#include "lumarc/global_resources.h"
#include "lumarc/vector_model.h"
#include "tests/client/art_pixel_test.h"
#include "tests/game/game_test_support.h"
#include "tests/lumarc/gl_array_capture.h"
#include "tests/lumarc/gl_recorder.h"
#include "tests/lumarc/gl_test_rig.h"
#include "tests/lumarc/shipped_art.h"
#include "tests/support/log_lines.h"
#include "tests/vantel/screen_rig.h"
#include "vantel/menu_item.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace orvane;
using namespace orvane::test;

namespace
{

using client_test::loadArt;

// Formats a colour as "r g b a" in decimal, so expectations can be plain strings that print
// readably on failure.
std::string bytes(const ColorI& c)
{
    return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + " " + std::to_string(c.a);
}

// The colours glColor4ub was given, in order, as "r g b a".
std::vector<std::string> byteColours(const gl_recorder& gl)
{
    std::vector<std::string> result;
    // Keeps the order of the calls, and narrows each argument to a byte as glColor4ub takes it.
    for(const gl_call& call : gl.of(gl_entry::glColor4ub))
        result.push_back(bytes(ColorI(uint8_t(call.args[0]), uint8_t(call.args[1]), uint8_t(call.args[2]),
                                      uint8_t(call.args[3]))));
    return result;
}

// Keeps the recorded primitives of one GL mode in the order they were drawn.
std::vector<gl_recorder::primitive> primitivesOf(const gl_recorder& gl, GLenum mode)
{
    std::vector<gl_recorder::primitive> result;
    for(const gl_recorder::primitive& p : gl.primitives())
        if(p.mode == mode)
            result.push_back(p);
    return result;
}

// The alpha is expected to be 1 for every colour checked here.
void expectColour(const float (&colour)[4], const Color& expected, const char* what)
{
    EXPECT_NEAR(colour[0], expected.r, 1e-6f) << what;
    EXPECT_NEAR(colour[1], expected.g, 1e-6f) << what;
    EXPECT_NEAR(colour[2], expected.b, 1e-6f) << what;
    EXPECT_NEAR(colour[3], 1, 1e-6f) << what;
}

// ---- Recorded ----------------------------------------------------------------------

class ModeDrawing : public testing::Test
{
protected:
    // Makes this context current on the test thread for the drawing calls.
    ModeDrawing() { engine.set_current_on_thread(); }
    // Loads the art and publishes it through the services, where the drawing functions find it.
    void SetUp() override
    {
        ASSERT_TRUE(loadArt(art));
        gameServices().art = &art;
    }
    void TearDown() override
    {
        // The services are cleared before the art is released, so they never point at released
        // art.
        gameServices() = GameServices();
        art.release();
    }

    context engine;
    gl_recorder gl;
    vantel_test::ScreenRig rig;
    GlobalResources art;
};

TEST_F(ModeDrawing, TheFlagsLastColumnAtClock0ReadsTableEntry297)
{
    gl_array_capture arrays;
    // A shaded flag at scale 1 draws three triangle strips: two edges of 26 columns at two
    // vertices each, and a closing bar of four vertices.
    renderFlag(vec2(0, 0), Color(1, 0, 0), 1, true);
    ASSERT_EQ(arrays.draws.size(), 3u) << "top edge, bottom edge, closing bar";
    EXPECT_EQ(arrays.draws[0].positions.size(), 52u);
    EXPECT_EQ(arrays.draws[1].positions.size(), 52u);
    EXPECT_EQ(arrays.draws[2].positions.size(), 4u);
    for(const gl_array_capture::draw& strip : arrays.draws)
        EXPECT_EQ(strip.mode, GLenum(GL_TRIANGLE_STRIP));

    // Column 26: phase 26 / 5 = 5.2 radians, the entry of 297 degrees.
    const float s = std::sin(297 * 3.1415927f / 180);
    EXPECT_NEAR(FlagSinObject().getSin(5.2f), s, 1e-6f);
    // Index 50 is the first vertex of column 26, the last column.
    const vec2 top = arrays.draws[0].positions[50];
    EXPECT_FLOAT_EQ(top.x, 11);
    EXPECT_NEAR(top.y, s * 3 - 17, 1e-5f) << "the free end is about 2.67 above -17";
    EXPECT_NEAR(arrays.draws[1].positions[50].y, s * 3, 1e-5f);
    // Brightness (0.5 + (s + 1) / 4) x 255 on the red channel, truncated.
    const uint8_t red = uint8_t((0.5f + (s + 1) / 4) * 255);
    EXPECT_EQ(bytes(arrays.draws[0].colours[50]), std::to_string(red) + " 0 0 255");
    EXPECT_EQ(bytes(arrays.draws[2].colours[3]), std::to_string(red) + " 0 0 255") << "the bar takes the last column";

    // The pole in white and the coloured strip at it.
    const std::vector<gl_recorder::primitive> lines = primitivesOf(gl, GL_LINES);
    ASSERT_EQ(lines.size(), 1u);
    expectColour(lines[0].colour, Color(1, 1, 1), "pole");
    // A single triangle fan is drawn, for the coloured strip at the pole.
    ASSERT_EQ(primitivesOf(gl, GL_TRIANGLE_FAN).size(), 1u);

    // Plain: one strip from top to bottom in the flat colour, no pole strip.
    gl.clear();
    arrays.draws.clear();
    // A plain flag at scale 2 about (100, 50), so column x 11 lands at 100 + 22.
    renderFlag(vec2(100, 50), Color(0, 0, 1), 2, false);
    ASSERT_EQ(arrays.draws.size(), 1u);
    ASSERT_EQ(arrays.draws[0].positions.size(), 52u);
    EXPECT_EQ(bytes(arrays.draws[0].colours[0]), "0 0 255 255");
    EXPECT_NEAR(arrays.draws[0].positions[50].x, 100 + 2 * 11, 1e-4f) << "scaled about the position";
    EXPECT_TRUE(primitivesOf(gl, GL_TRIANGLE_FAN).empty());
}

TEST_F(ModeDrawing, ALoadoutZoneTallerThanWideTurnsItsLabel)
{
    struct Case
    {
        Rect extent;
        bool turned;
    };
    // A 200 × 600 zone is taller than wide, so its label turns; the square zone and the wide zone
    // keep the label level.
    const Case cases[] = {{Rect(0, 0, 200, 600), true}, {Rect(0, 0, 300, 300), false}, {Rect(0, 0, 600, 200), false}};
    for(const Case& c : cases)
    {
        gl.clear();
        array<vec2> outline;
        outline.push_back(c.extent.min);
        outline.push_back(vec2(c.extent.max.x, c.extent.min.y));
        outline.push_back(c.extent.max);
        outline.push_back(vec2(c.extent.min.x, c.extent.max.y));
        renderLoadoutZone(Color(0, 1, 0), outline, c.extent);
        const std::vector<gl_recorder::primitive> drawn = gl.primitives();
        ASSERT_GT(drawn.size(), 2u);
        // The fill is half the zone colour and the outline 0.7 of it.
        expectColour(drawn[0].colour, Color(0, 0.5f, 0), "fill");
        expectColour(drawn[1].colour, Color(0, 0.7f, 0), "outline");
        // The label's strokes: everything after the fill and the outline.
        Rect label(drawn[2].vertices[0], drawn[2].vertices[0]);
        for(size_t i = 2; i < drawn.size(); i++)
            for(const vec2& v : drawn[i].vertices)
                label.unionPoint(v);
        const vec2 size = label.getExtents();
        // Turned text is taller than wide, and level text is wider than tall.
        EXPECT_EQ(size.y > size.x, c.turned) << size.x << " x " << size.y;
        EXPECT_NEAR(label.getCenter().x, c.extent.getCenter().x, 20);
        // The label is centred on the zone to within 20 units.
        EXPECT_NEAR(label.getCenter().y, c.extent.getCenter().y, 20);
    }
}

TEST_F(ModeDrawing, TurretHealthBarsAreShadedTowardTheLightColour)
{
    // A turret on a floor (normal up), blue.
    const vec2 normal(0, -1);
    struct Case
    {
        float health;
        float length;
        const char* end;
    };
    // light = (0.7, 0.7, 1): at 0.5 the end is their average (0.35, 0.35, 1).
    const Case cases[] = {{1, 34, "178 178 255 255"}, {0.5f, 17, "89 89 255 255"}};
    for(const Case& c : cases)
    {
        gl.clear();
        renderTurret(Color(0, 0, 1), vec2(0, 0), normal, true, c.health, 0, 15, 1);
        const std::vector<gl_recorder::primitive> quads = primitivesOf(gl, GL_QUADS);
        ASSERT_EQ(quads.size(), 1u);
        const std::vector<vec2>& q = quads[0].vertices;
        ASSERT_EQ(q.size(), 4u);
        // q[3] − q[0] is the bar's length along the wall.
        EXPECT_NEAR((q[3] - q[0]).len(), c.length, 1e-4f) << c.health;
        // Between 4 and 14 units out from the wall: the turret stands 18 out.
        EXPECT_NEAR(q[0].y, -14, 1e-4f);
        EXPECT_NEAR(q[1].y, -4, 1e-4f);
        // The first vertex stays at x = 17 for both healths, so the bar shortens from its other
        // end.
        EXPECT_NEAR(q[0].x, 17, 1e-4f) << "centred across the turret";
        const std::vector<std::string> colours = byteColours(gl);
        ASSERT_GE(colours.size(), 4u);
        // The bar's four colours are the last four glColor4ub calls: two at the start in the team
        // colour and two at the end in the mixed colour.
        const std::vector<std::string> bar(colours.end() - 4, colours.end());
        EXPECT_EQ(bar, (std::vector<std::string>{"0 0 255 255", "0 0 255 255", c.end, c.end})) << c.health;
    }
    // Each render updates the shared art models, setting the rotation from the normal and the
    // stroke colour from the team colour.
    EXPECT_FLOAT_EQ(art.turretLevelModel->rotation, 270) << "the normal (0, -1) is 270 degrees";
    EXPECT_EQ(bytes(art.turretLevelDome->strokeColor), "0 0 255 255");

    // Disabled: the broken model and a jagged line of 16 points that moves
    // every frame.
    gl.clear();
    renderTurret(Color(1, 0, 0), vec2(0, 0), normal, false, 0.1f, 0, 15, 1);
    EXPECT_EQ(bytes(art.turretLevelBrokenDome->strokeColor), "255 0 0 255");
    // The last line strip drawn is the jagged line, and the two renders are compared point by
    // point.
    const std::vector<gl_recorder::primitive> first = primitivesOf(gl, GL_LINE_STRIP);
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.back().vertices.size(), 16u);
    gl.clear();
    renderTurret(Color(1, 0, 0), vec2(0, 0), normal, false, 0.1f, 0, 15, 1);
    const std::vector<gl_recorder::primitive> second = primitivesOf(gl, GL_LINE_STRIP);
    ASSERT_FALSE(second.empty());
    bool moved = false;
    for(uint32_t i = 0; i < 16; i++)
    {
        const vec2 a = first.back().vertices[i];
        const vec2 b = second.back().vertices[i];
        EXPECT_FLOAT_EQ(a.x, b.x) << "only the depth flickers";
        // Each point lies between 5 and 11 units out from the wall.
        EXPECT_GE(-a.y, 5 - 1e-4f);
        EXPECT_LE(-a.y, 11 + 1e-4f);
        moved = moved || a.y != b.y;
    }
    EXPECT_TRUE(moved);
    EXPECT_FLOAT_EQ(first.back().vertices[0].x, first.back().vertices[1].x) << "the first two share k = 14";
}

TEST_F(ModeDrawing, ForceFieldsNeverDrawDarkerThanTheirFloors)
{
    struct Case
    {
        const char* what;
        void (*draw)();
        Color expected;
    };
    // The black projector draws at 0.7 grey, and at 0.6 of that, 0.42, when disabled; the black
    // field draws at 0.5, and at half that, 0.25, when down; the red field keeps red at 1 and
    // lifts green and blue to 0.5.
    const Case cases[] = {
        {"projector", [] { renderForceFieldProjector(vec2(), vec2(1, 0), Color(0, 0, 0), true); },
         Color(0.7f, 0.7f, 0.7f)},
        {"disabled projector", [] { renderForceFieldProjector(vec2(), vec2(1, 0), Color(0, 0, 0), false); },
         Color(0.42f, 0.42f, 0.42f)},
        {"field", [] { renderForceField(vec2(), vec2(100, 0), Color(0, 0, 0), true); }, Color(0.5f, 0.5f, 0.5f)},
        {"down field", [] { renderForceField(vec2(), vec2(100, 0), Color(0, 0, 0), false); },
         Color(0.25f, 0.25f, 0.25f)},
        {"red field", [] { renderForceField(vec2(), vec2(100, 0), Color(1, 0, 0), true); }, Color(1, 0.5f, 0.5f)},
    };
    for(const Case& c : cases)
    {
        gl.clear();
        // Each draw must give exactly one line loop, whose colour is then checked.
        c.draw();
        const std::vector<gl_recorder::primitive> loops = primitivesOf(gl, GL_LINE_LOOP);
        ASSERT_EQ(loops.size(), 1u) << c.what;
        expectColour(loops[0].colour, c.expected, c.what);
    }
    // The field's frame is 5 wide along it.
    gl.clear();
    renderForceField(vec2(0, 0), vec2(100, 0), Color(1, 1, 1), true);
    const std::vector<vec2> frame = primitivesOf(gl, GL_LINE_LOOP)[0].vertices;
    ASSERT_EQ(frame.size(), 4u);
    EXPECT_NEAR(std::fabs(frame[0].y - frame[3].y), 5, 1e-4f);
}

TEST_F(ModeDrawing, TheSwirlIsWhiteAtNothingAndInItsColoursWhenFull)
{
    gl_array_capture arrays;
    // One streak per particle, each starting white, with every position within 3 units of the
    // centre.
    renderTeleporter(vec2(0, 0), 0, true, 1234, 0, 75, 1);
    ASSERT_EQ(arrays.draws.size(), teleporter_particle_count);
    for(const gl_array_capture::draw& streak : arrays.draws)
    {
        ASSERT_FALSE(streak.colours.empty());
        EXPECT_EQ(streak.colours[0].r, 255);
        EXPECT_EQ(streak.colours[0].g, 255);
        EXPECT_EQ(streak.colours[0].b, 255);
        for(const vec2& v : streak.positions)
            EXPECT_LE(v.len(), 3.0f) << "every streak at radius 0, a few units wide";
    }

    arrays.draws.clear();
    renderTeleporter(vec2(0, 0), 1, true, 1234, 1, 75, 1);
    ASSERT_EQ(arrays.draws.size(), teleporter_particle_count);
    // Six colours, matching colourIndex 0..5 in the next test; the third colour of each streak
    // must be one of them.
    const std::vector<std::string> set = {"255 0 127", "255 0 255", "0 0 255", "127 0 255", "0 0 127", "255 0 0"};
    float furthest = 0;
    for(const gl_array_capture::draw& streak : arrays.draws)
    {
        const ColorI c = streak.colours[2];
        const std::string rgb = std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b);
        EXPECT_NE(std::find(set.begin(), set.end(), rgb), set.end()) << rgb;
        // Each streak's positions come in pairs.
        EXPECT_EQ(streak.positions.size() % 2, 0u);
        EXPECT_EQ(streak.colours.back().a, 0) << "the tail fades to nothing";
        for(const vec2& v : streak.positions)
            furthest = std::max(furthest, v.len());
    }
    // A tail can trail outside the head's circle by c / period of it.
    EXPECT_LE(furthest, 75 * 1.2f + 4);
    EXPECT_GT(furthest, 30);
}

// A generator whose bytes count up from a start: two of them with the same
// start give the same stream.
class CountingRandom : public random_generator
{
public:
    // Each byte is the previous one plus 37, wrapping at 256: a start of 7 gives 44, 81, 118 and
    // so on.
    explicit CountingRandom(uint8_t start) : next(start) {}
    // Overrides the byte source; the test's own calls to random_unit_float and random_in_range
    // below expect values taken from these bytes.
    void random_buffer(uint8_t* out, uint32_t size) override
    {
        for(uint32_t i = 0; i < size; i++)
            out[i] = next += 37;
    }
    uint8_t next;
};

TEST(TeleporterParticles, AReplayedSeedGivesTheSameParticlesInTheDrawingsOrder)
{
    // Without the fixture, this test needs its own current context.
    context engine;
    engine.set_current_on_thread();
    CountingRandom first(7);
    CountingRandom second(7);
    TeleporterParticle a[teleporter_particle_count];
    TeleporterParticle b[teleporter_particle_count];
    // Two generators with the same start must give identical particles.
    makeTeleporterParticles(first, a);
    makeTeleporterParticles(second, b);
    for(uint32_t i = 0; i < teleporter_particle_count; i++)
    {
        EXPECT_EQ(a[i].startAngle, b[i].startAngle);
        EXPECT_EQ(a[i].phase, b[i].phase);
        EXPECT_EQ(a[i].colourIndex, b[i].colourIndex);
        EXPECT_LE(a[i].colourIndex, 5u);
        // Each period falls in 2.5..7.5 and each phase within its period, matching the draws
        // replayed below.
        EXPECT_GE(a[i].period, 2.5f);
        EXPECT_LE(a[i].period, 7.5f);
        EXPECT_LE(a[i].phase, a[i].period);
    }
    // The order: start angle, speed, period, phase, colour index.
    CountingRandom script(7);
    // Replaying the same draws in the same order from a third generator that starts at 7 must
    // reproduce particle 0 exactly; changing the order of draws in makeTeleporterParticles would
    // break this.
    const float angle = 6.28318531f * script.random_unit_float();
    const float speed = 0.5f + 2 * script.random_unit_float();
    const float period = 2.5f + 5 * script.random_unit_float();
    const float phase = script.random_unit_float() * period;
    const uint32_t colour = script.random_in_range(0, 5);
    EXPECT_EQ(a[0].startAngle, angle);
    EXPECT_EQ(a[0].angularSpeed, speed);
    EXPECT_EQ(a[0].period, period);
    EXPECT_EQ(a[0].phase, phase);
    EXPECT_EQ(a[0].colourIndex, colour);
}

TEST_F(ModeDrawing, GoalZonesAndSpeedZones)
{
    array<vec2> square;
    for(const vec2& p : {vec2(0, 0), vec2(100, 0), vec2(100, 100), vec2(0, 100)})
        square.push_back(p);
    // Flashing changes only the outline, from 0.7 of the colour to the full colour; the fill stays
    // at half.
    for(const bool flashing : {false, true})
    {
        gl.clear();
        renderGoalZone(square, Color(1, 0, 0), flashing);
        const std::vector<gl_recorder::primitive> drawn = gl.primitives();
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0].mode, GLenum(GL_TRIANGLE_FAN));
        expectColour(drawn[0].colour, Color(0.5f, 0, 0), "fill");
        expectColour(drawn[1].colour, Color(flashing ? 1 : 0.7f, 0, 0), "outline");
    }

    // Pointing up the screen: 270 degrees, placed at the position.
    renderSpeedZone(square, vec2(50, 60), 270);
    EXPECT_FLOAT_EQ(art.speedZoneModel->rotation, 270);
    const Matrix2D& placement = art.speedZoneInstance->getTransform();
    EXPECT_EQ((placement * vec2(0, 0)).x, 50);
    EXPECT_EQ((placement * vec2(0, 0)).y, 60);
}

// ---- The game type's overlay and menu rows ----------------------------------------------

class OverlayGameType : public GameType
{
public:
    // Test-only access to the info timer, setting it to ms left out of info_display_ms.
    void setInfoLeft(uint32_t ms) { mInfoDisplayTimer.reset(ms, info_display_ms); }
};

class GameTypeOverlay : public game_test::GameFixture
{
protected:
    // Registers the fixture's game as the client game and adds a game type to it; the destructor
    // clears the services again.
    GameTypeOverlay()
    {
        gameServices().clientGame = game;
        gameType = new(__FILE__, __LINE__) OverlayGameType();
        gameType->addToGame(game);
    }
    ~GameTypeOverlay() override { gameServices() = GameServices(); }

    // Team 0 is named Red and every later team Blue; count must not exceed the three colours
    // listed.
    void addTeams(uint32_t count)
    {
        const Color colours[] = {Color(1, 0, 0), Color(0, 0, 1), Color(0, 1, 0)};
        for(uint32_t i = 0; i < count; i++)
        {
            Team team;
            team.name = intern(i ? "Blue" : "Red");
            team.color = colours[i];
            game->getScoreboard().addTeam(team);
        }
    }

    gl_recorder gl;
    vantel_test::ScreenRig rig;
    vantel_test::TextSpy spy;
    OverlayGameType* gameType;
};

TEST_F(GameTypeOverlay, TwoTeamsShowTheirFlagsAndSignedScoresAtTheLowerRight)
{
    addTeams(2);
    // 0xFFFFFFFF read as a signed 32-bit score is −1.
    game->getScoreboard().getTeam(1).score = int32_t(uint32_t(0xFFFFFFFF));
    game->getScoreboard().getTeam(0).score = 3;
    // 61000 ms is one minute and one second, drawn as 01:01.
    gameType->setTimeRemaining(61000);
    gameType->renderInterfaceOverlay(false);
    // Scores sit at x 750, with the first team at y 525 and the second 38 units higher, at 487.
    EXPECT_EQ(spy.find("3"), (vantel_test::DrawnText{750, 525, 32, "3"}));
    EXPECT_EQ(spy.find("-1"), (vantel_test::DrawnText{750, 487, 32, "-1"})) << "a retrieve steal below 0";
    EXPECT_EQ(spy.find("01:01"), (vantel_test::DrawnText{720, 565, 20, "01:01"}));
    // A pole per team beside its score, 35 left of it.
    int poles = 0;
    // A line counts as a pole only if it is a two-point vertical line at x = 715.
    for(const gl_recorder::primitive& line : primitivesOf(gl, GL_LINES))
        poles += line.vertices.size() == 2 && line.vertices[0].x == 715 && line.vertices[1].x == 715;
    EXPECT_EQ(poles, 2);

    array<MenuItem> items;
    gameType->addClientGameMenuOptions(items);
    // With two teams, the only menu row is CHANGE TEAMS.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(std::string(items[0].text.c_str()), "CHANGE TEAMS");
    EXPECT_EQ(items[0].index, GameType::change_teams_menu_id);
    gameType->processClientGameMenuOption(GameType::change_teams_menu_id) /* not connected: nothing */;
}

TEST_F(GameTypeOverlay, OneTeamShowsNoScoresAndNoChangeTeamsUnlessTheKeyIsHeld)
{
    addTeams(1);
    ClientRef* const record = game->getScoreboard().addClient();
    record->name = intern("Solo");
    record->team = 0;
    record->score = 5;
    // Before setTimeRemaining is called, nothing is drawn for the clock.
    gameType->renderInterfaceOverlay(false);
    EXPECT_EQ(spy.find("10:00").text, "") << "no clock before the server has said the time";
    // The default game time is drawn as 10:00.
    gameType->setTimeRemaining(GameType::default_game_time_ms);
    spy.drawn.clear();
    gameType->renderInterfaceOverlay(false);
    EXPECT_EQ(spy.find("Solo").text, "");
    EXPECT_EQ(spy.find("5").text, "");
    EXPECT_EQ(spy.find("10:00").text, "10:00") << "the clock is always shown once known";
    array<MenuItem> items;
    gameType->addClientGameMenuOptions(items);
    // With one team there is no CHANGE TEAMS row.
    EXPECT_TRUE(items.is_empty());

    // Holding the key draws the scoreboard, including the client's name.
    gameType->renderInterfaceOverlay(true);
    EXPECT_EQ(spy.find("Solo").text, "Solo") << "the full scoreboard while the key is held";
}

TEST_F(GameTypeOverlay, TheLevelTextsFadeOverTheLastSecond)
{
    addTeams(1);
    // Sets the level and game texts that the overlay shows while the info timer runs.
    game->getScoreboard().reset(intern("Arena"), intern("Round and round"), intern("CTF"), intern("Take flags"), 16,
                                 5);
    // Alpha follows the time left over the last 1000 ms: 6000 ms gives 1, 500 ms gives 0.5, and 0
    // ms draws nothing.
    for(const auto& [left, alpha] : {std::pair<uint32_t, float>{6000, 1}, {500, 0.5f}, {0, 0}})
    {
        gl.clear();
        spy.drawn.clear();
        gameType->setInfoLeft(left);
        gameType->renderInterfaceOverlay(false);
        if(!left)
        {
            EXPECT_EQ(spy.find("Level: Arena").text, "");
            continue;
        }
        // The four texts sit at y 105, 145, 495 and 525.
        EXPECT_EQ(spy.find("Level: Arena").y, 105);
        EXPECT_EQ(spy.find("Game Type: CTF").y, 145);
        EXPECT_EQ(spy.find("Take flags").y, 495);
        EXPECT_EQ(spy.find("Round and round").y, 525);
        const std::vector<gl_call> colours = gl.of(gl_entry::glColor4f);
        ASSERT_FALSE(colours.empty());
        // The first colour set carries the fade in its alpha.
        EXPECT_NEAR(colours[0].args[3], alpha, 1e-6) << left;
    }
}

// Without a ship (no session here) the notice is drawn in the middle; the
// scoreboard, held or at game over, covers it.
TEST_F(GameTypeOverlay, TheNoSpawnPointNoticeGivesWayToTheScoreboard)
{
    addTeams(1);
    gameType->showNoSpawnPointNotice("Team Red has no spawn point on this level");
    // The notice is found, at y = 288, only when the key is not held and the game is not over;
    // text that was not drawn reads as y 0.
    const struct
    {
        bool key;
        bool gameOver;
        bool drawn;
    } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}};
    for(const auto& c : cases)
    {
        spy.drawn.clear();
        gameType->setGameOver(c.gameOver);
        gameType->renderInterfaceOverlay(c.key);
        EXPECT_EQ(spy.find("Team Red has no spawn point on this level").y, c.drawn ? 288 : 0)
            << c.key << c.gameOver;
    }
}

TEST_F(GameTypeOverlay, ATeamOutsideTheListIsGreyAndLoggedOnce)
{
    addTeams(2);
    // Captures the lines on the orvane_game channel, which is enabled on the next line.
    test_support::channel_messages lines("orvane_game");
    ORVANE_LOG_ENABLE("orvane_game");
    const Color grey(0.8f, 0.8f, 0.8f);
    for(int i = 0; i < 3; i++)
    {
        // Team 30 is outside the two teams: each of the three calls gives grey, yet only one line
        // is logged.
        const Color drawn = GameType::drawnTeamColor(game, 30);
        EXPECT_EQ(drawn.r, grey.r);
        EXPECT_EQ(drawn.b, grey.b);
    }
    // −1 is neutral and also comes out grey, with no log line.
    EXPECT_EQ(GameType::drawnTeamColor(game, -1).g, grey.g) << "neutral is grey without a log line";
    // A listed team keeps its own colour, so team 1 is blue.
    EXPECT_EQ(GameType::drawnTeamColor(game, 1).b, 1.0f);
    EXPECT_EQ(lines.lines.size(), 1u);
}

// ---- Pixels ------------------------------------------------------------------------

using ModePixels = client_test::ArtPixelTest;

// Each cell of the gallery: a box of 200 x 200 with the object drawn at its
// centre, and the colour channel its ink leans to most and least.
struct Cell
{
    const char* name;
    void (*draw)();
    int strongest; // 0 red, 1 green, 2 blue; -1 not checked
    // Uses the same coding as strongest, for the channel whose sum must be smallest.
    int weakest;
};

// A rectangle centred on the origin, with its corners in order around it.
array<vec2> box(float halfWidth, float halfHeight)
{
    array<vec2> points;
    for(const vec2& p : {vec2(-halfWidth, -halfHeight), vec2(halfWidth, -halfHeight), vec2(halfWidth, halfHeight),
                         vec2(-halfWidth, halfHeight)})
        points.push_back(p);
    return points;
}

// Twelve cells, which the test lays out four to a row.
const Cell gallery[] = {
    {"shaded flag", [] { renderFlag(vec2(10, 0), Color(1, 0, 0), 3, true); }, 0, -1},
    {"plain flag", [] { renderFlag(vec2(10, 0), Color(0, 0, 1), 3, false); }, 2, -1},
    {"goal zone", [] { renderGoalZone(box(70, 70), Color(1, 0, 0), true); }, 0, -1},
    {"loadout zone",
     []
     {
         // Taller than wide, so its label runs up the zone; at 0.8, as the
         // label is longer than a cell.
         canvas& C = objectCanvas();
         C.modelView.push();
         C.modelView.scale(0.8f, 0.8f, 1);
         renderLoadoutZone(Color(0, 1, 0), box(50, 110), Rect(-50, -110, 50, 110));
         C.modelView.pop();
     },
     1, -1},
    {"turret", [] { renderTurret(Color(0, 0, 1), vec2(0, 40), vec2(0, -1), true, 1, -1.5707964f, 15, 1); }, 2, -1},
    {"broken turret", [] { renderTurret(Color(1, 0, 0), vec2(0, 40), vec2(0, -1), false, 0.1f, 0, 15, 1); }, 0, -1},
    {"force field",
     []
     {
         renderForceFieldProjector(vec2(-70, 0), vec2(1, 0), Color(1, 0, 0), true);
         renderForceField(vec2(-55, 0), vec2(70, 0), Color(1, 0, 0), true);
     },
     0, -1},
    {"teleporter", [] { renderTeleporter(vec2(0, 0), 0, true, 2000, 1, 75, 1); }, 2, 0},
    {"speed zone", [] { renderSpeedZone(array<vec2>(), vec2(0, 0), 270); }, 2, 0},
    {"arrival swirl", [] { renderTeleporter(vec2(0, 0), 1, false, 300, 0.8f, 70, 1); }, -1, 1},
    {"neutral projector", [] { renderForceFieldProjector(vec2(-7.5f, 0), vec2(1, 0), Color(1, 1, 1), false); }, -1, -1},
    {"down field", [] { renderForceField(vec2(-70, 0), vec2(70, 0), Color(0, 0, 1), false); }, 2, -1},
};

// The strict comparison keeps the lower channel on ties: sums {5, 5, 3} give 0 as strongest and 2
// as weakest.
int channelRank(const uint64_t (&sums)[3], bool strongest)
{
    int chosen = 0;
    for(int k = 1; k < 3; k++)
        if(strongest ? sums[k] > sums[chosen] : sums[k] < sums[chosen])
            chosen = k;
    return chosen;
}

TEST_F(ModePixels, TheGalleryDrawsEveryObjectInsideItsCellInItsColours)
{
    constexpr int columns = 4;
    constexpr int cell_size = 200;
    const uint32_t count = std::size(gallery);
    for(uint32_t i = 0; i < count; i++)
    {
        C.modelView.push();
        // Cell i sits at column i % 4 and row i / 4, and the translation moves the origin to the
        // cell's centre, 100 in from its corner; for example, i = 5 is drawn at (300, 300).
        C.modelView.translate(float(int(i) % columns * cell_size + 100), float(int(i) / columns * cell_size + 100), 0);
        gallery[i].draw();
        C.modelView.pop();
    }
    // Every cell is drawn first, then a single frame is read back and checked cell by cell.
    const rgba_image& image = read_frame();
    for(uint32_t i = 0; i < count; i++)
    {
        const Cell& cell = gallery[i];
        const int left = int(i) % columns * cell_size;
        const int top = int(i) / columns * cell_size;
        uint64_t sums[3] = {};
        int ink = 0;
        for(int y = top; y < top + cell_size; y++)
            for(int x = left; x < left + cell_size; x++)
            {
                const uint8_t* const p = image.at(x, y);
                // A pixel counts as ink when r + g + b exceeds 24.
                ink += p[0] + p[1] + p[2] > 24;
                for(int k = 0; k < 3; k++)
                    sums[k] += p[k];
            }
        EXPECT_GT(ink, 100) << cell.name << " leaves ink in its cell";
        // The cell's rim stays dark: nothing spills into the neighbours.
        for(int k = 0; k < cell_size; k += 4)
            for(const auto& [x, y] : {std::pair{left + k, top}, std::pair{left, top + k}})
                EXPECT_FALSE(image.is_ink(x, y, 24)) << cell.name << " at " << x << ", " << y;
        // Cells marked −1 skip this channel check.
        if(cell.strongest >= 0)
            EXPECT_EQ(channelRank(sums, true), cell.strongest) << cell.name << ": " << sums[0] << " " << sums[1] << " "
                                                              << sums[2];
        if(cell.weakest >= 0)
            EXPECT_EQ(channelRank(sums, false), cell.weakest) << cell.name << ": " << sums[0] << " " << sums[1] << " "
                                                             << sums[2];
    }
    // Setting ORVANE_MODE_GALLERY_PNG to a path writes the frame there as a PNG.
    if(const char* keep = std::getenv("ORVANE_MODE_GALLERY_PNG"))
    {
        std::string error;
        EXPECT_TRUE(write_png(image, keep, error)) << error;
    }
}

} // namespace
