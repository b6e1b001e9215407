// The world as the player sees it. The normal view draws the scene into the
// screen's render surface: the star field, the grid lit by the glows of
// ships, shots and teleporters, the line-of-sight shadows, the objects and
// effects in their layers, the shadow outline, the trails and last the
// walls; the scene then reaches the screen through the surface deformer,
// and the energy bar goes on top. Without a working render surface the
// scene is drawn straight to the window. The commander map shows the
// objects marked for it and what the team can see.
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
#include "vantel/frame_observer.h"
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
// corners of the texture rectangle t0..t1, in the current colour.
void emitTexturedQuad(canvas& C, const vec2& p0, const vec2& p1, const vec2& t0, const vec2& t1)
{
    const RenderVertex2T quad[4] = {{p0, t0},
                                    {vec2(p1.x, p0.y), vec2(t1.x, t0.y)},
                                    {p1, t1},
                                    {vec2(p0.x, p1.y), vec2(t0.x, t1.y)}};
    C.draw_quad(quad);
}

// The same with a texture rectangle for each of two texture units.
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

// A surface's whole texture, top row first: rectangle textures count in
// texels, 2-D ones from 0 to 1.
void surfaceTextureCorners(const TextureObject& texture, vec2& top_left, vec2& bottom_right)
{
    const bool texels = texture.getTarget() == GL_TEXTURE_RECTANGLE;
    const vec2 size = texels ? vec2(float(texture.getWidth()), float(texture.getHeight())) : vec2(1, 1);
    top_left = vec2(0, size.y);
    bottom_right = vec2(size.x, 0);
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

    // The walls ended the last frame with depth writes off, and a clear
    // leaves the depth alone while they are off.
    gl().glDepthMask(GL_TRUE);
    const bool throughSurface = usable(ui.sceneSurface);
    if(throughSurface)
    {
        C.set_viewport(0, 0, viewportWidth, viewportHeight);
        ui.sceneSurface->activate();
        C.colorf(0, 0, scene_blue, 1);
        C.clear();
    }
    else
    {
        gl().glClear(GL_DEPTH_BUFFER_BIT);
        C.colorf(0, 0, scene_blue, 1);
        fillRect(C, vec2(0, 0), vec2(canvas_width, canvas_height));
    }
    gl().glDepthMask(GL_FALSE);

    C.modelView.push();
    C.modelView.translate(canvas_width / 2, canvas_height / 2, 0);
    C.modelView.scale(canvas_width / 2 / visible.x, canvas_height / 2 / visible.y, 1);
    C.modelView.translate(-centre.x, -centre.y, 0);

    const Rect view(centre - visible, centre + visible);
    array<GameObject*> objects;
    mDatabase->findObjects(AllObjectTypes, objects, view);

    drawStars(centre, visible * 2);
    drawGrid();
    std::stable_sort(objects.begin(), objects.end(), renderSortCompare);

    shadow_volume volume;
    buildShadowVolume(volume, centre, view);
    volume.render_shadows(C, centre, visible.len());

    const GlobalResources* const art = gameServices().art;
    FXManager* const effects = art ? mEffects : nullptr;
    renderObjects(objects, 0);
    if(effects)
        effects->render(C, *art, 0);
    renderObjects(objects, 1);
    if(effects)
    {
        effects->render(C, *art, 1);
        effects->render(C, *art, 2);
    }
    volume.render(C, centre);
    if(effects)
        effects->renderTrails(C, *art, 1);
    mWalls.render_barriers(C, art ? textureName(art->barrierTexture) : 0, art ? textureName(art->goalZoneTexture) : 0);
    C.modelView.pop();

    if(throughSurface)
    {
        ui.sceneSurface->deactivate();
        C.set_viewport(viewportX, viewportY, viewportWidth, viewportHeight);
        const TextureObject& scene = *ui.sceneSurface->getTexture();
        C.set_blend_mode(blend_mode_alpha);
        C.modelView.push();
        C.modelView.scale(canvas_width, canvas_height, 1);
        C.colorf(1, 1, 1, 1);
        bindTexture(scene, GL_CLAMP_TO_EDGE, GL_MODULATE);
        ui.surfaceDeformer.render(C);
        if(FrameObserver* const observer = frameObserver())
            observer->sceneShown();
        gl().glDisable(scene.getTarget());
        C.modelView.pop();
        C.set_blend_mode(blend_mode_off);
    }
    renderEnergyBar(C, control);
}

void ClientGame::drawGrid()
{
    vec2 centre, visible;
    if(!getRenderPosExtent(centre, visible))
        return;
    UIGlobals& ui = UIGlobals::get();
    canvas& C = ui.C;
    const vec2 low = centre - visible, high = centre + visible;
    const float gridSize = float(GlobalResources::grid_texture_size);
    const vec2 gridLow = low / gridSize;
    const vec2 gridHigh = gridLow + visible / (gridSize * 0.5f);
    const GlobalResources* const art = gameServices().art;

    // Without both surfaces the plain grid goes straight into the scene.
    const bool glowPass = usable(ui.sceneSurface) && usable(ui.gridSurface);
    if(glowPass)
    {
        ui.sceneSurface->deactivate();
        ui.gridSurface->activate();
        C.colorf(0, 0, 0, 1);
        C.clear();
        C.set_blend_mode(blend_mode_additive_alpha);
        if(art && art->gridGlowTexture)
            bindTexture2D(*art->gridGlowTexture, GL_CLAMP_TO_EDGE, GL_MODULATE);
        drawGlows(C, Rect(low, high));
    }
    else
        C.set_blend_mode(blend_mode_additive_alpha);
    C.color(plain_grid_colour);
    if(art && art->gridTexture)
        bindTexture2D(*art->gridTexture, GL_REPEAT, GL_MODULATE);
    emitTexturedQuad(C, low, high, gridLow, gridHigh);
    gl().glDisable(GL_TEXTURE_2D);

    if(glowPass)
    {
        ui.gridSurface->deactivate();
        ui.sceneSurface->activate();
        C.set_blend_mode(blend_mode_additive);
        C.colorf(1, 1, 1, 1);
        const TextureObject& glows = *ui.gridSurface->getTexture();
        if(art && art->gridFaintTexture)
        {
            gl().glActiveTexture(GL_TEXTURE1);
            bindTexture2D(*art->gridFaintTexture, GL_REPEAT, GL_MODULATE);
            gl().glActiveTexture(GL_TEXTURE0);
        }
        bindTexture(glows, GL_CLAMP_TO_EDGE, GL_MODULATE);
        vec2 glowTopLeft, glowBottomRight;
        surfaceTextureCorners(glows, glowTopLeft, glowBottomRight);
        emitTexturedQuad(C, low, high, glowTopLeft, glowBottomRight, gridLow, gridHigh);
        gl().glActiveTexture(GL_TEXTURE1);
        gl().glDisable(GL_TEXTURE_2D);
        gl().glActiveTexture(GL_TEXTURE0);
        gl().glDisable(glows.getTarget());
    }
    C.set_blend_mode(blend_mode_off);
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
void ClientGame::drawGlows(canvas& C, const Rect& view)
{
    Rect reach = view;
    reach.expand(vec2(glow_reach, glow_reach));
    array<GameObject*> objects;
    mDatabase->findObjects(ShipType | ProjectileType | BotNavigationType, objects, reach);
    const Color red(1, 0, 0);
    for(uint32_t i = 0; i < objects.size(); i++)
    {
        GameObject* const object = objects[i];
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
        emitTexturedQuad(C, position - vec2(radius, radius), position + vec2(radius, radius), vec2(0, 0),
                         vec2(1, 1));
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
    volume.add_edge(topLeft, topRight, true);
    volume.add_edge(topRight, bottomRight, true);
    volume.add_edge(bottomRight, bottomLeft, true);
    volume.add_edge(bottomLeft, topLeft, true);

    array<GameObject*> walls;
    mDatabase->findObjects(BarrierType, walls, rect);
    array<vec2> polygon;
    for(uint32_t i = 0; i < walls.size(); i++)
    {
        polygon.clear();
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

    array<GameObject*> objects;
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
