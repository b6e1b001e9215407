// Drawing ships, shots, grenades, mines and repair items: what each sets on
// the shared models and sends to GL (recorded), and what lands in pixels
// under the graphics rig: a cloaked enemy ship vanishes, the own ship stays
// faintly visible, and a gallery of every object matches its reviewed
// picture.
#include "game/object_drawing.h"

#include "core/context.h"
#include "game/client_session.h"
#include "game/game_connection.h"
#include "game/game_services.h"
#include "game/intern.h"
#include "game/grenade_projectile.h"
#include "game/pickup_item.h"
#include "game/ship.h"
#include "game/weapons.h"
#include "lumarc/gl_api.h"
#include "lumarc/global_resources.h"
#include "lumarc/vector_model.h"
#include "tests/client/art_pixel_test.h"
#include "tests/lumarc/gl_recorder.h"
#include "tests/lumarc/gl_test_rig.h"
#include "tests/lumarc/shipped_art.h"
#include "tests/vantel/screen_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unistd.h>

using namespace orvane;
using namespace orvane::test;

namespace
{

using client_test::loadArt;

// A ship whose drawn state a test sets directly.
class DrawnShip : public Ship
{
public:
    explicit DrawnShip(const char* name = "Pilot", const vec2& position = vec2())
        : Ship(intern(name), 0, 0, position, 1)
    {
        // Heading and aim straight down the model's axis: no rotation.
        for(MoveState& state : mMoveState)
            state.heading = state.angle = float_pi / 2;
    }

    // Cloak switched on elapsed ms ago.
    void cloakFor(uint32_t elapsed)
    {
        mModuleActive[ModuleCloak] = true;
        mCloakTimer.reset(fade_ms, fade_ms);
        mCloakTimer.update(elapsed);
    }
    void setHealth(float health) { mHealth = health; }
    void setActiveSlot(uint32_t slot) { mActiveWeapon = slot; }
    void setProtected(bool on) { mSpawnFreeBee = on; }
};

// A player connected to a server, flying `own`.
class ConnectedSession : public ClientSession
{
public:
    explicit ConnectedSession(Ship* own)
    {
        connection->set_connection_state(connection_established);
        connection->setControlObject(own);
        gameServices().clientSession = this;
    }
    ~ConnectedSession() override
    {
        connection->setControlObject(nullptr);
        gameServices().clientSession = nullptr;
    }
    GameConnection* getConnectionToServer() override { return connection; }
    void setConnectionToServer(GameConnection*) override {}
    void returnToMainMenu(const char*) override {}
    void setMOTD(const char*) override {}

    ref_ptr<GameConnection> connection = new(__FILE__, __LINE__) GameConnection(false);
};

std::string bytes(const ColorI& c)
{
    return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + " " + std::to_string(c.a);
}

// Where draw_circle starts: the centre plus (radius, 0).
float circleRadius(const gl_recorder::primitive& p, const vec2& centre) { return p.vertices[0].x - centre.x; }

std::vector<gl_recorder::primitive> loops(const gl_recorder& gl, size_t points)
{
    std::vector<gl_recorder::primitive> result;
    for(const gl_recorder::primitive& p : gl.primitives())
        if(p.mode == GL_LINE_LOOP && p.vertices.size() == points)
            result.push_back(p);
    return result;
}

// ---- Recorded ----------------------------------------------------------------------

class ObjectDrawing : public testing::Test
{
protected:
    ObjectDrawing() { engine.set_current_on_thread(); }
    void SetUp() override
    {
        ASSERT_TRUE(loadArt(art));
        gameServices().art = &art;
        gl.clear();
    }
    void TearDown() override
    {
        gameServices().art = nullptr;
        art.release();
    }

    context engine;
    gl_recorder gl;
    vantel_test::ScreenRig rig;
    GlobalResources art;
};

TEST_F(ObjectDrawing, ACloakingShipFadesOutOver300msButItsPilotStillSeesAQuarter)
{
    struct Case
    {
        uint32_t elapsed;
        float others; // the alpha other players see
    };
    const Case cases[] = {{0, 1}, {75, 0.75f}, {150, 0.5f}, {240, 0.2f}, {300, 0}};
    DrawnShip own("Me");
    DrawnShip enemy("Ghost");
    ConnectedSession session(&own);
    vantel_test::TextSpy spy;
    for(const Case& c : cases)
    {
        for(DrawnShip* ship : {&enemy, &own})
        {
            ship->cloakFor(c.elapsed);
            const float alpha = ship->getRenderAlpha();
            EXPECT_NEAR(alpha, c.others, 1e-6f);
            gl.clear();
            ship->render();
            const float seen = ship == &own ? std::max(alpha, 0.25f) : alpha;
            // Byte alphas are truncated.
            EXPECT_EQ(art.shipOutlineGlow->strokeColor.a, uint8_t(255 * seen)) << c.elapsed;
            EXPECT_EQ(art.shipOutline->strokeColor.a, uint8_t(175 * seen)) << c.elapsed;
            // The black triangle under the hull hides what lies beneath a
            // cloaked ship as it fades.
            std::vector<gl_recorder::primitive> fans;
            for(const gl_recorder::primitive& p : gl.primitives())
                if(p.mode == GL_TRIANGLE_FAN)
                    fans.push_back(p);
            ASSERT_EQ(fans.size(), 1u);
            EXPECT_NEAR(fans[0].colour[3], 1 - seen, 1e-6f);
            EXPECT_EQ(fans[0].colour[0], 0);
        }
    }
    // Only the other player's ship is labelled, its name fading with it.
    ASSERT_EQ(spy.drawn.size(), std::size(cases));
    for(const vantel_test::DrawnText& drawn : spy.drawn)
    {
        EXPECT_EQ(drawn.text, "Ghost");
        EXPECT_EQ(drawn.y, 30);
        EXPECT_EQ(drawn.size, 18);
    }
}

TEST_F(ObjectDrawing, TheHullSidesFadeWithHealth)
{
    DrawnShip ship;
    for(const float health : {1.0f, 0.5f, 0.25f, 0.0f})
    {
        ship.setHealth(health);
        ship.render();
        EXPECT_EQ(bytes(art.shipOutlineGlow->strokeColor), "0 0 255 255");
        EXPECT_EQ(bytes(art.shipOutline->strokeColor), "255 255 255 175");
        const std::string side = "0 0 255 " + std::to_string(int(255 * health));
        EXPECT_EQ(bytes(art.shipHealthLeftSide->strokeColor), side) << health;
        EXPECT_EQ(bytes(art.shipHealthRightSide->strokeColor), side) << health;
    }
    // A half-dead ship: the sides at half the glow's alpha, truncated.
    ship.setHealth(0.5f);
    ship.render();
    EXPECT_EQ(art.shipHealthLeftSide->strokeColor.a, 127);
}

TEST_F(ObjectDrawing, TheTurretIsThatOfTheWeaponInTheActiveSlot)
{
    // The default weapons are Phaser, Mine, Burst; a half-cloaked ship
    // draws its turret at alpha 127, which marks the turret drawn.
    const GlobalResources::TurretArt* turrets[5] = {&art.turretPhaser, &art.turretBouncer, &art.turretTriple,
                                                    &art.turretBurst, &art.turretMine};
    const uint32_t expected[3] = {WeaponPhaser, WeaponMine, WeaponBurst};
    DrawnShip ship;
    ship.cloakFor(150);
    for(uint32_t slot = 0; slot < 3; slot++)
    {
        for(const GlobalResources::TurretArt* turret : turrets)
            for(VectorModel* part : turret->parts)
                part->strokeColor.a = 255;
        ship.setActiveSlot(slot);
        ship.render();
        for(uint32_t type = 0; type < 5; type++)
            for(VectorModel* part : turrets[type]->parts)
                EXPECT_EQ(part->strokeColor.a, type == expected[slot] ? 127 : 255)
                    << "slot " << slot << ", turret " << type << " part " << part->getName();
    }
    // The turret-only weapon has no ship turret.
    gl.clear();
    renderShipTurret(WeaponTurret, 1, 1);
    EXPECT_TRUE(gl.calls.empty());
}

TEST_F(ObjectDrawing, SpawnProtectionShowsItsGlow)
{
    DrawnShip ship;
    const float before = art.shipInvulInstance->getCurrentTime();
    ship.render();
    EXPECT_EQ(art.shipInvulInstance->getCurrentTime(), before) << "no glow without protection";

    ship.setProtected(true);
    ship.cloakFor(150);
    ship.render();
    EXPECT_NE(art.shipInvulInstance->getCurrentTime(), before);
    EXPECT_EQ(art.invulRedGlow->strokeColor.a, 127);
    EXPECT_EQ(art.invulWhiteGlow->strokeColor.a, 100);
}

TEST_F(ObjectDrawing, ShotsStreakOnlyAboveSpeed5)
{
    struct Case
    {
        vec2 velocity;
        bool streak;
    };
    const Case cases[] = {{vec2(0, 0), false}, {vec2(3, 4), false}, {vec2(5.01f, 0), true}, {vec2(600, 0), true}};
    const vec2 at(100, 50);
    for(const Case& c : cases)
    {
        gl.clear();
        renderProjectile(at, c.velocity, ProjectilePhaser, 0);
        std::vector<gl_recorder::primitive> lines;
        for(const gl_recorder::primitive& p : gl.primitives())
            if(p.mode == GL_LINES)
                lines.push_back(p);
        ASSERT_EQ(lines.size(), c.streak ? 1u : 0u) << c.velocity.x;
        EXPECT_EQ(loops(gl, 8).size(), 2u) << "the two stars";
        if(!c.streak)
            continue;
        // Two lines from either side of the shot to a point behind it, in
        // the first projectile colour at 0.6, blended.
        const vec2 back = at - c.velocity * 0.0375f;
        const std::vector<vec2>& v = lines[0].vertices;
        ASSERT_EQ(v.size(), 4u);
        EXPECT_NEAR(v[0].y, at.y - 4, 1e-4f);
        EXPECT_NEAR(v[2].y, at.y + 4, 1e-4f);
        EXPECT_NEAR(v[1].x, back.x, 1e-4f);
        EXPECT_NEAR(v[3].x, back.x, 1e-4f);
        EXPECT_FLOAT_EQ(lines[0].colour[3], 0.6f);
        EXPECT_EQ(gl.count(gl_entry::glEnable), 1u);
    }
}

TEST_F(ObjectDrawing, TheStarsTurnWithTheShotsAge)
{
    // At age 180 the inner star has turned 90 degrees, the outer one 0.
    renderProjectile(vec2(), vec2(), ProjectileBounce, 180);
    const std::vector<gl_recorder::primitive> stars = loops(gl, 8);
    ASSERT_EQ(stars.size(), 2u);
    const float scale = gProjInfo()[ProjectileBounce].scaleFactor;
    EXPECT_NEAR(stars[0].vertices[1].x, -6 * scale, 1e-4f) << "(0, 6) turned a quarter";
    EXPECT_NEAR(stars[1].vertices[1].y, 8 * scale, 1e-4f) << "(0, 8) turned half a turn, then back";
    const Color outer = gProjInfo()[ProjectileBounce].projColors[1];
    EXPECT_FLOAT_EQ(stars[1].colour[1], outer.g);
}

TEST_F(ObjectDrawing, AnEnemyMineIsDimAndWithoutItsRing)
{
    const vec2 at(40, 40);
    renderMine(at, true, false);
    std::vector<gl_recorder::primitive> rings = loops(gl, 32);
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_FLOAT_EQ(circleRadius(rings[0], at), 10);
    EXPECT_FLOAT_EQ(rings[0].colour[0], 0.3f);
    EXPECT_FLOAT_EQ(rings[0].colour[1], 0.3f);
    EXPECT_FLOAT_EQ(circleRadius(rings[1], at), 6);
    EXPECT_FLOAT_EQ(rings[1].colour[0], 0.3f);
    EXPECT_FLOAT_EQ(rings[1].colour[1], 0);
    const std::vector<gl_call> widths = gl.of(gl_entry::glLineWidth);
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_EQ(widths[0].args[0], 1);
    EXPECT_EQ(widths[1].args[0], 2);

    // The own team's (or with the sensor on): bright, with the trigger ring.
    gl.clear();
    renderMine(at, false, true);
    rings = loops(gl, 32);
    ASSERT_EQ(rings.size(), 2u) << "ring and body; no core while unarmed";
    EXPECT_FLOAT_EQ(circleRadius(rings[0], at), 50);
    EXPECT_FLOAT_EQ(rings[0].colour[0], 0.5f);
    EXPECT_FLOAT_EQ(circleRadius(rings[1], at), 10);
    EXPECT_FLOAT_EQ(rings[1].colour[0], 1);
}

TEST_F(ObjectDrawing, GrenadesAndRepairItemsDrawUntilTheyAreGone)
{
    GrenadeProjectile grenade(vec2(10, 10), vec2(), 1000, nullptr);
    grenade.render();
    const std::vector<gl_recorder::primitive> rings = loops(gl, 32);
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_FLOAT_EQ(circleRadius(rings[0], vec2(10, 10)), 10);
    EXPECT_FLOAT_EQ(circleRadius(rings[1], vec2(10, 10)), 6);
    EXPECT_FLOAT_EQ(rings[1].colour[1], 0);

    RepairItem kit(vec2(80, 20));
    gl.clear();
    kit.render();
    EXPECT_GT(gl.count(gl_entry::glBegin), 0u);
    EXPECT_EQ(art.healthKitInstance->getTransform().tx, 80);
    EXPECT_EQ(art.healthKitInstance->getTransform().ty, 20);

    // Without the art the shapes still draw and the models are left out.
    gameServices().art = nullptr;
    gl.clear();
    kit.render();
    DrawnShip ship;
    ship.render();
    EXPECT_EQ(gl.count(gl_entry::glBegin), 0u);
}

// ---- Pixels ------------------------------------------------------------------------

class ObjectPixels : public client_test::ArtPixelTest
{
protected:
    void clearToBlack()
    {
        C.colorf(0, 0, 0, 1);
        C.clear();
    }

    // The sum of every pixel's red, green and blue.
    static uint64_t totalInk(const rgba_image& image)
    {
        uint64_t sum = 0;
        for(size_t i = 0; i < image.pixels.size(); i += 4)
            sum += image.pixels[i] + image.pixels[i + 1] + image.pixels[i + 2];
        return sum;
    }

};

TEST_F(ObjectPixels, AShip300msIntoItsCloakIsGoneForOthersAndFaintForItsPilot)
{
    const vec2 centre(400, 300);
    DrawnShip own("Me", centre);
    DrawnShip enemy("Ghost", centre);
    ConnectedSession session(&own);

    // The own ship uncloaked: the ink a full-strength ship leaves.
    own.render();
    const uint64_t full = totalInk(read_frame());
    EXPECT_GT(count_ink(frame, 1), 200);

    clearToBlack();
    enemy.cloakFor(300);
    enemy.render();
    EXPECT_EQ(count_ink(read_frame(), 1), 0) << "the enemy ship leaves no ink";

    clearToBlack();
    own.cloakFor(300);
    own.render();
    EXPECT_GT(count_ink(read_frame(), 8), 100) << "the pilot still sees the own ship";
    // Dimmer, though not to a quarter: a stroke is drawn as the edges of
    // its triangles, and where they overlap the faint lines add up.
    EXPECT_LT(totalInk(frame), full * 8 / 10) << full;
}

// Every object once, as a player sees them: ships of five colours (one
// shielded, one protected, one on half health), the four shots, a grenade,
// a bright and a dim mine, and a repair kit.
TEST_F(ObjectPixels, TheGalleryMatchesItsReviewedPicture)
{
    const float thrusts[4] = {};
    for(uint32_t i = 0; i < 5; i++)
    {
        C.modelView.push();
        C.modelView.translate(100 + 150 * float(i), 120, 0);
        renderShip(Ship::getDefaultShipColor(i), 1, thrusts, i == 4 ? 0.5f : 1, 24, false, i == 2, i == 3);
        renderShipTurret(i, 1, 1);
        C.modelView.pop();
    }
    for(uint32_t type = 0; type < ProjectileTypeCount; type++)
        renderProjectile(vec2(100 + 150 * float(type), 300), vec2(400, -200), type, 100 * type);
    renderGrenade(vec2(100, 460));
    renderMine(vec2(250, 460), true, true);
    renderMine(vec2(400, 460), true, false);
    renderRepairItem(vec2(550, 460));
    const rgba_image& image = read_frame();
    EXPECT_TRUE(matches_golden(image, __FILE__, "object_gallery.png"));
}

} // namespace
