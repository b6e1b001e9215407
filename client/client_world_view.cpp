// The world as the player sees it. The normal view draws the scene: the
// star field, the grid lit by the glows of ships, shots and teleporters, the
// line-of-sight shadows, the objects and effects in their layers, the shadow
// outline, the trails and last the walls; the energy bar goes on top. While
// a deformer effect runs the scene goes into the screen's render surface
// and reaches the screen through the surface deformer; otherwise (and
// without a working render surface) it is drawn straight into the window's
// viewport, which is the same picture for a flat deformer grid at a
// fraction of the cost of a software renderer's full-window passes. The
// commander map shows the objects marked for it and what the team can see.
#include "client/client_game.h"

#include "client/fx_manager.h"
#include "game/game_connection.h"
#include "game/game_services.h"
#include "game/game_type.h"
#include "game/grid_database.h"
#include "game/mine.h"
#include "game/object_type_mask.h"
#include "game/projectile.h"
#include "game/ship.h"
#include "game/weapons.h"
#include "lumarc/canvas.h"
#include "lumarc/gl_api.h"
#include "lumarc/global_resources.h"
#include "lumarc/render_surface.h"
#include "lumarc/shadow_volume.h"
#include "lumarc/surface_deformer.h"
#include "lumarc/texture_binding.h"
#include "lumarc/texture_manager.h"
#include "vantel/ui_globals.h"
#include "vantel/user_interface.h"

#include <algorithm>

namespace orvane
{

namespace
{
constexpr float canvas_width = 800;
constexpr float canvas_height = 600;
constexpr float scene_blue = 0.15f;

// Glows: radii in world units, and how far beyond the view a glow's object
// may stand and still light the grid.
constexpr float ship_glow_radius = 150;
constexpr float shot_glow_radius = 50;
constexpr float teleporter_glow_radius = 250;
constexpr float glow_reach = 300;
constexpr float teleporter_glow_high = 200;
constexpr float teleporter_glow_low = 50;
constexpr float teleporter_glow_step = 30;
const ColorI plain_grid_colour(16, 16, 16, 150);

// The shadow volume's border stands this far outside the view.
constexpr float shadow_border = 10;

// The energy bar: height, the length of a full bar, the mark's overhang.
constexpr float energy_bar_height = 20;
constexpr float energy_bar_length = 200;
constexpr float energy_mark_above = 23;
constexpr float energy_mark_below = 4;

// A quad whose corners p0, (p1.x, p0.y), p1, (p0.x, p1.y) take the matching
// corners of the texture rectangles a0..a1 on unit 0 and b0..b1 on unit 1,
// in the current colour.
void emitTexturedQuad(canvas& C, const vec2& p0, const vec2& p1, const vec2& a0, const vec2& a1, const vec2& b0,
                      const vec2& b1)
{
    const RenderVertex2TT quad[4] = {{p0, a0, b0},
                                     {vec2(p1.x, p0.y), vec2(a1.x, a0.y), vec2(b1.x, b0.y)},
                                     {p1, a1, b1},
                                     {vec2(p0.x, p1.y), vec2(a0.x, a1.y), vec2(b0.x, b1.y)}};
    C.draw_quad(quad);
}

void fillRect(canvas& C, const vec2& p0, const vec2& p1)
{
    const vec2 corners[4] = {p0, vec2(p1.x, p0.y), p1, vec2(p0.x, p1.y)};
    C.draw_poly(corners, 4);
}

bool usable(const ref_ptr<RenderSurface>& surface)
{
    return surface && surface->isValid() && surface->getTexture();
}

GLuint textureName(const ref_ptr<TextureObject>& texture)
{
    return texture ? texture->getTextureName() : 0;
}
} // namespace

bool ClientGame::renderSortCompare(GameObject* a, GameObject* b)
{
    return a->getRenderSortValue() < b->getRenderSortValue();
}

void ClientGame::render()
{
    if(!hasValidControlObject())
        return;
    if(mCommanderZoomDelta)
        renderCommander();
    else
        renderNormal();
}

void ClientGame::renderObjects(const array<GameObject*>& objects, uint32_t layer)
{
    for(uint32_t i = 0; i < objects.size(); i++)
        objects[i]->render(layer);
}

void ClientGame::renderNormal()
{
    vec2 centre, visible;
    if(!getRenderPosExtent(centre, visible))
        return;
    GameObject* const control = mConnectionToServer->getControlObject();
    UIGlobals& ui = UIGlobals::get();
    canvas& C = ui.C;
    float viewportX, viewportY, viewportWidth, viewportHeight;
    UserInterface::getViewport(viewportX, viewportY, viewportWidth, viewportHeight);

    C.modelView.push();
    C.modelView.translate(canvas_width / 2, canvas_height / 2, 0);
    C.modelView.scale(canvas_width / 2 / visible.x, canvas_height / 2 / visible.y, 1);
    C.modelView.translate(-centre.x, -centre.y, 0);
    const Rect view(centre - visible, centre + visible);

    // The glows first: a software renderer finishes a target's pending
    // drawing whenever drawing moves to another one, so each target is
    // drawn in one go.
    const GlobalResources* const art = gameServices().art;
    const bool glowLayer =
        usable(ui.glowSurface) && art && art->gridGlowTexture && art->gridLinesTexture && art->gridTexture;
    if(glowLayer)
        gatherGlows(C, view);

    // Through the scene surface only while an effect displaces the
    // deformer's grid: a flat grid would put every texel back in its place.
    const bool throughSurface = !ui.surfaceDeformer.isFlat() && usable(ui.sceneSurface);
    beginScene(C, throughSurface, viewportWidth, viewportHeight);

    mRenderObjects.resize(0);
    mDatabase->findObjects(AllObjectTypes, mRenderObjects, view);

    drawStars(centre, visible * 2);
    if(glowLayer)
        addGridLines(C, view, *art->gridLinesTexture, *ui.glowSurface->getTexture());
    else
        drawGridStraight(C, view);
    C.set_blend_mode(blend_mode_off);
    std::stable_sort(mRenderObjects.begin(), mRenderObjects.end(), renderSortCompare);

    buildShadowVolume(mShadowVolume, centre, view);
    mShadowVolume.render_shadows(C, centre, visible.len());

    FXManager* const effects = art ? mEffects : nullptr;
    renderObjects(mRenderObjects, 0);
    if(effects)
        effects->render(C, *art, 0);
    renderObjects(mRenderObjects, 1);
    if(effects)
    {
        effects->render(C, *art, 1);
        effects->render(C, *art, 2);
    }
    mShadowVolume.render(C, centre);
    if(effects)
        effects->renderTrails(C, *art, 1);
    mWalls.render_barriers(C, art ? textureName(art->barrierTexture) : 0, art ? textureName(art->goalZoneTexture) : 0);
    C.modelView.pop();

    if(throughSurface)
        showSceneThroughDeformer(C, viewportX, viewportY, viewportWidth, viewportHeight);
    else
        gl().glDisable(GL_SCISSOR_TEST);
    renderEnergyBar(C, control);
}

// The scene's background, blue, with a cleared depth for the walls: in the
// scene surface, or in the letterboxed viewport of the window (the scissor
// keeps the bars black and wide lines inside the viewport; a scissor that
// covers the window leaves the clear a plain one).
void ClientGame::beginScene(canvas& C, bool throughSurface, float viewportWidth, float viewportHeight)
{
    UIGlobals& ui = UIGlobals::get();
    // The walls ended the last frame with depth writes off, and a clear
    // leaves the depth alone while they are off.
    gl().glDepthMask(GL_TRUE);
    if(throughSurface)
    {
        C.set_viewport(0, 0, viewportWidth, viewportHeight);
        ui.sceneSurface->activate();
    }
    else
    {
        const int32_t* const viewport = C.get_viewport();
        gl().glScissor(viewport[0], viewport[1], viewport[2], viewport[3]);
        gl().glEnable(GL_SCISSOR_TEST);
    }
    C.colorf(0, 0, scene_blue, 1);
    C.clear();
    gl().glDepthMask(GL_FALSE);
}

void ClientGame::showSceneThroughDeformer(canvas& C, float x, float y, float width, float height)
{
    UIGlobals& ui = UIGlobals::get();
    ui.sceneSurface->deactivate();
    C.set_viewport(x, y, width, height);
    const TextureObject& scene = *ui.sceneSurface->getTexture();
    C.set_blend_mode(blend_mode_alpha);
    C.modelView.push();
    C.modelView.scale(canvas_width, canvas_height, 1);
    C.colorf(1, 1, 1, 1);
    bindTexture(scene, GL_CLAMP_TO_EDGE, GL_MODULATE);
    ui.surfaceDeformer.render(C);
    gl().glDisable(scene.getTarget());
    C.modelView.pop();
    C.set_blend_mode(blend_mode_off);
}

// The grid shows only where the faint grid has its lines: there it adds
// the plain grid and the glows of ships, shots and teleporters around it,
// times the faint grid, to the scene. The glows are smooth, so they are
// gathered at half size in the glow surface, and one pass over the view
// adds (plain grid + glows) x faint grid at full size. Without a glow
// surface each glow is drawn straight into the scene, times the faint grid.

// The glows into the glow surface, black where none reaches; the viewport
// is the scene's again afterwards, and drawing goes to the window.
void ClientGame::gatherGlows(canvas& C, const Rect& view)
{
    UIGlobals& ui = UIGlobals::get();
    const int32_t* const viewport = C.get_viewport();
    const float scene[4] = {float(viewport[0]), float(viewport[1]), float(viewport[2]), float(viewport[3])};
    ui.glowSurface->activate();
    C.set_viewport(0, 0, float(ui.glowSurface->getWidth()), float(ui.glowSurface->getHeight()));
    C.colorf(0, 0, 0, 1);
    C.clear();
    C.set_blend_mode(blend_mode_additive_alpha);
    bindTexture2D(*gameServices().art->gridGlowTexture, GL_CLAMP_TO_EDGE, GL_MODULATE);
    drawGlows(C, view, float(GlobalResources::grid_texture_size));
    gl().glDisable(GL_TEXTURE_2D);
    C.set_blend_mode(blend_mode_off);
    ui.glowSurface->deactivate();
    C.set_viewport(scene[0], scene[1], scene[2], scene[3]);
}

// One quad over the view, three texture units: unit 0 the grid lines at
// world coordinates, its alpha (the plain grid) times the colour; unit 1
// adds the glow surface; unit 2 multiplies by unit 0's colour (the faint
// grid). Added to the scene as it is.
void ClientGame::addGridLines(canvas& C, const Rect& view, const TextureObject& lines, const TextureObject& glows)
{
    const gl_api& g = gl();
    const float gridSize = float(GlobalResources::grid_texture_size);
    // The plain grid's weight: its colour's grey times its alpha.
    const float plain = float(plain_grid_colour.r) / 255 * float(plain_grid_colour.a) / 255;
    C.set_blend_mode(blend_mode_additive);
    C.colorf(plain, plain, plain, 1);

    bindTexture2D(lines, GL_REPEAT, GL_COMBINE);
    combine(GL_MODULATE, GL_TEXTURE, GL_SRC_ALPHA, GL_PRIMARY_COLOR);
    g.glActiveTexture(GL_TEXTURE1);
    bindTexture(glows, GL_CLAMP_TO_EDGE, GL_COMBINE);
    combine(GL_ADD, GL_PREVIOUS, GL_SRC_COLOR, GL_TEXTURE);
    g.glActiveTexture(GL_TEXTURE2);
    bindTexture2D(lines, GL_REPEAT, GL_COMBINE);
    combine(GL_MODULATE, GL_PREVIOUS, GL_SRC_COLOR, GL_TEXTURE0);

    const bool texels = glows.getTarget() == GL_TEXTURE_RECTANGLE;
    const vec2 glowSize = texels ? vec2(float(glows.getWidth()), float(glows.getHeight())) : vec2(1, 1);
    // The view's top left is the glow surface's top row.
    emitTexturedQuad(C, view.min, view.max, view.min / gridSize, view.max / gridSize, vec2(0, glowSize.y),
                     vec2(glowSize.x, 0));

    g.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    g.glDisable(GL_TEXTURE_2D);
    g.glActiveTexture(GL_TEXTURE1);
    g.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    g.glDisable(glows.getTarget());
    g.glActiveTexture(GL_TEXTURE0);
    g.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
    g.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    g.glDisable(GL_TEXTURE_2D);
}

// The active unit's colour becomes operation(first as firstOperand, second);
// its alpha is the previous unit's.
void ClientGame::combine(int32_t operation, int32_t first, int32_t firstOperand, int32_t second)
{
    const gl_api& g = gl();
    g.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, operation);
    g.glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, first);
    g.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, firstOperand);
    g.glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, second);
    g.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
    g.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
    g.glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PREVIOUS);
}

// Each glow and the plain grid on unit 0, times the faint grid on unit 1
// (colour only: the alpha that weighs each glow stays its own), added
// straight into the scene.
void ClientGame::drawGridStraight(canvas& C, const Rect& view)
{
    const float gridSize = float(GlobalResources::grid_texture_size);
    const GlobalResources* const art = gameServices().art;
    const gl_api& g = gl();
    C.set_blend_mode(blend_mode_additive_alpha);
    const bool faint = art && art->gridFaintTexture;
    if(faint)
    {
        g.glActiveTexture(GL_TEXTURE1);
        bindTexture2D(*art->gridFaintTexture, GL_REPEAT, GL_COMBINE);
        combine(GL_MODULATE, GL_PREVIOUS, GL_SRC_COLOR, GL_TEXTURE);
        g.glActiveTexture(GL_TEXTURE0);
    }
    if(art && art->gridGlowTexture)
        bindTexture2D(*art->gridGlowTexture, GL_CLAMP_TO_EDGE, GL_MODULATE);
    drawGlows(C, view, gridSize);

    C.color(plain_grid_colour);
    if(art && art->gridTexture)
        bindTexture2D(*art->gridTexture, GL_REPEAT, GL_MODULATE);
    emitTexturedQuad(C, view.min, view.max, view.min / gridSize, view.max / gridSize, view.min / gridSize,
                     view.max / gridSize);
    g.glDisable(GL_TEXTURE_2D);
    if(faint)
    {
        g.glActiveTexture(GL_TEXTURE1);
        g.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        g.glDisable(GL_TEXTURE_2D);
        g.glActiveTexture(GL_TEXTURE0);
    }
}

float ClientGame::stepTeleporterGlow()
{
    mTeleporterGlowLevel += teleporter_glow_step * mTeleporterGlowRate;
    if(mTeleporterGlowLevel >= teleporter_glow_high)
    {
        mTeleporterGlowLevel = teleporter_glow_high;
        mTeleporterGlowRate = -mTeleporterGlowRate;
    }
    else if(mTeleporterGlowLevel <= teleporter_glow_low)
    {
        mTeleporterGlowLevel = teleporter_glow_low;
        mTeleporterGlowRate = -mTeleporterGlowRate;
    }
    return mTeleporterGlowLevel;
}

// A ship's glow fades out as it cloaks and back in as it uncloaks; a mine
// glows only where this client can see it, a shot only while it flies.
void ClientGame::drawGlows(canvas& C, const Rect& view, float gridSize)
{
    Rect reach = view;
    reach.expand(vec2(glow_reach, glow_reach));
    mGlowObjects.resize(0);
    mDatabase->findObjects(ShipType | ProjectileType | BotNavigationType, mGlowObjects, reach);
    const Color red(1, 0, 0);
    for(uint32_t i = 0; i < mGlowObjects.size(); i++)
    {
        GameObject* const object = mGlowObjects[i];
        const uint32_t mask = object->getObjectTypeMask();
        float radius;
        if(mask & ShipType)
        {
            Ship* const ship = dynamic_cast<Ship*>(object);
            if(!ship || ship->isDestroyed())
                continue;
            const float elapsed = ship->getCloakFraction();
            const float strength = ship->isCloakActive() ? 1 - elapsed : elapsed;
            C.color(ship->getShipColor() * strength, 1);
            radius = ship_glow_radius;
        }
        else if(mask & MineType)
        {
            Mine* const mine = dynamic_cast<Mine*>(object);
            if(!mine || !mine->isVisible())
                continue;
            C.color(red, 1);
            radius = shot_glow_radius;
        }
        else if(mask & ProjectileType)
        {
            if(Projectile* const shot = dynamic_cast<Projectile*>(object))
            {
                if(!shot->isAlive())
                    continue;
                C.color(gProjInfo()[shot->getType()].projColors[1], 1);
            }
            else
                C.color(red, 1);
            radius = shot_glow_radius;
        }
        else
        {
            const float level = stepTeleporterGlow();
            C.color(ColorI(0, uint8_t(level), 200, 255));
            radius = teleporter_glow_radius;
        }
        const vec2 position = object->getRenderPos();
        const vec2 p0 = position - vec2(radius, radius), p1 = position + vec2(radius, radius);
        emitTexturedQuad(C, p0, p1, vec2(0, 0), vec2(1, 1), p0 / gridSize, p1 / gridSize);
    }
}

// The view's sides go in clockwise as the screen shows them; each wall edge
// runs from a corner to the one before it, so that the sides facing the
// viewer are the ones kept.
void ClientGame::buildShadowVolume(shadow_volume& volume, const vec2& viewer, const Rect& rect)
{
    Rect border = rect;
    border.expand(vec2(shadow_border, shadow_border));
    const vec2 topLeft = border.min - viewer, bottomRight = border.max - viewer;
    const vec2 topRight(bottomRight.x, topLeft.y), bottomLeft(topLeft.x, bottomRight.y);
    volume.clear();
    volume.add_edge(topLeft, topRight, true);
    volume.add_edge(topRight, bottomRight, true);
    volume.add_edge(bottomRight, bottomLeft, true);
    volume.add_edge(bottomLeft, topLeft, true);

    array<GameObject*>& walls = mShadowWalls;
    walls.resize(0);
    mDatabase->findObjects(BarrierType, walls, rect);
    array<vec2>& polygon = mShadowPolygon;
    for(uint32_t i = 0; i < walls.size(); i++)
    {
        polygon.resize(0);
        if(!walls[i]->getCollisionPoly(polygon) || polygon.is_empty())
            continue;
        for(uint32_t k = 0; k < polygon.size(); k++)
        {
            const vec2& before = polygon[k == 0 ? polygon.size() - 1 : k - 1];
            volume.add_edge(polygon[k] - viewer, before - viewer, false);
        }
    }
}

// Blue at empty to cyan at full, 200 units for 100000; white ends at empty
// and full, and a yellow mark where the modules lock.
void ClientGame::renderEnergyBar(canvas& C, GameObject* control)
{
    const Ship* const ship = dynamic_cast<Ship*>(control);
    if(!ship)
        return;
    const UIGlobals& ui = UIGlobals::get();
    const float left = float(ui.horizontalMargin);
    const float bottom = canvas_height - float(ui.verticalMargin);
    const float top = bottom - energy_bar_height;
    const float full = float(Ship::max_energy);
    const float length = energy_bar_length * float(ship->getEnergy()) / full;
    const RenderVertex2C bar[4] = {{vec2(left, top), ColorI(0, 0, 255, 255)},
                                   {vec2(left + length, top), ColorI(0, 255, 255, 255)},
                                   {vec2(left + length, bottom), ColorI(0, 255, 255, 255)},
                                   {vec2(left, bottom), ColorI(0, 0, 255, 255)}};
    C.set_blend_mode(blend_mode_off);
    C.draw_quad(bar);
    C.colorf(1, 1, 1, 1);
    C.draw_line(vec2(left, top), vec2(left, bottom));
    C.draw_line(vec2(left + energy_bar_length, top), vec2(left + energy_bar_length, bottom));
    const float mark = left + float(int32_t(int64_t(energy_mark) * int64_t(energy_bar_length) / Ship::max_energy));
    C.colorf(1, 1, 0, 1);
    C.draw_line(vec2(mark, bottom - energy_mark_above), vec2(mark, bottom + energy_mark_below));
}

void ClientGame::renderCommander()
{
    vec2 centre, visible;
    if(!getRenderPosExtent(centre, visible))
        return;
    GameObject* const control = mConnectionToServer->getControlObject();
    canvas& C = UIGlobals::get().C;
    mWorldExtent = computeWorldObjectExtents();
    vec2 viewCentre, viewSize;
    commanderView(centre, visible, viewCentre, viewSize);
    const float zoom = getCommanderZoomFraction();

    C.modelView.push();
    C.modelView.translate(canvas_width / 2, canvas_height / 2, 0);
    C.modelView.scale(canvas_width / viewSize.x, canvas_height / viewSize.y, 1);
    C.modelView.translate(-viewCentre.x, -viewCentre.y, 0);

    if(zoom < 0.95f)
        drawStars(viewCentre, viewSize);

    array<GameObject*>& objects = mRenderObjects;
    objects.resize(0);
    mDatabase->findObjects(CommandMapVisType, objects, mWorldExtent);

    if(GameType* const gameType = getGameType())
    {
        const int32_t team = control->getTeam();
        C.color(gameType->getTeamColor(team) * (0.35f * zoom), 1);
        for(uint32_t i = 0; i < objects.size(); i++)
        {
            GameObject* const object = objects[i];
            if(!(object->getObjectTypeMask() & ShipType) || object->getTeam() != team)
                continue;
            const vec2 position = object->getRenderPos();
            const vec2 seen = computePlayerVisArea(object);
            fillRect(C, position - seen, position + seen);
        }
    }

    std::stable_sort(objects.begin(), objects.end(), renderSortCompare);
    renderObjects(objects, 0);
    renderObjects(objects, 1);
    C.modelView.pop();
}

} // namespace orvane
