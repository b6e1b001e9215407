// The in-game screen's frame: the world, then the heads-up layers over it
// in a fixed order, each checked to leave both matrix stacks as it found
// them.
#include "ui/game_user_interface.h"

#include "client/client_game.h"
#include "core/core_assert.h"
#include "game/game_connection.h"
#include "game/client_screens.h"
#include "game/game_services.h"
#include "game/game_type.h"
#include "game/ship.h"
#include "lumarc/canvas.h"
#include "lumarc/global_resources.h"
#include "lumarc/vector_model.h"
#include "vantel/text_wrap.h"
#include "vantel/ui_globals.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace orvane
{

namespace
{

constexpr int32_t chat_line_offset = 95;
constexpr int32_t chat_glyph_height = 20;
constexpr int32_t fps_glyph_height = 30;
// The aim vector's share of the view left at full commander zoom.
constexpr float reticle_zoom_shrink = 0.8f;
constexpr float reticle_cross_half = 10;
constexpr uint8_t reticle_circle_alpha = 64;
constexpr uint8_t reticle_glow_alpha = 100;

void setStrokeAlpha(VectorModel* part, uint8_t alpha)
{
    if(part)
        part->strokeColor.a = alpha;
}

// A layer that leaves a matrix pushed is a programming error.
struct StackDepths
{
    explicit StackDepths(const canvas& C) : C(C), mvs(C.modelView.size()), ps(C.projection.size()) {}
    void check() const
    {
        core_assert(C.modelView.size() == mvs);
        core_assert(C.projection.size() == ps);
    }
    const canvas& C;
    const uint32_t mvs;
    const uint32_t ps;
};

} // namespace

void GameUserInterface::render()
{
    canvas& C = UIGlobals::get().C;
    const StackDepths depths(C);
    ClientGame* const game = clientGame();
    renderConnecting(game);
    depths.check();
    if(game)
        game->render();
    depths.check();
    setModelView();
    depths.check();
    renderReticle(game);
    depths.check();
    renderChatLine(mMessages.render());
    depths.check();
    mVoiceRecorder.render();
    renderFrameRate();
    renderHelpers();
    renderOverlay(game);
}

void GameUserInterface::renderConnecting(ClientGame* game)
{
    if(game && game->isConnectedToServer())
        return;
    UIGlobals::get().C.colorf(1, 1, 1, 1);
    drawCenteredString(290, 30, "Connecting to server...");
    if(GameConnection* const connection = game ? game->getConnectionToServer() : nullptr)
        drawCenteredString(330, 16, connection->get_connection_state_c_str());
    drawCenteredString(370, 20, "Press <ESC> to abort");
}

// At the ship (or the canvas centre without a connection) plus the aim
// vector, which shrinks with the commander map's zoom; not while a pad aims.
void GameUserInterface::renderReticle(ClientGame* game)
{
    UIGlobals& ui = UIGlobals::get();
    if(ui.gamepadEnabled())
        return;
    vec2 centre(float(ui.canvasWidth / 2), float(ui.canvasHeight / 2));
    float zoom = 0;
    if(GameConnection* const connection = game ? game->getConnectionToServer() : nullptr)
    {
        GameObject* const control = connection->getControlObject();
        if(!control)
            return;
        centre = game->worldToScreenPoint(control->getRenderPos());
        zoom = game->getCommanderZoomFraction();
        if(Ship* const ship = dynamic_cast<Ship*>(control); ship && ship->isDestroyed())
            return;
    }
    const float k = 1 - reticle_zoom_shrink * zoom;
    const vec2 p = centre + mRelativeMouse * k;

    canvas& C = ui.C;
    if(GlobalResources* const art = gameServices().art; art && art->reticleInstance)
    {
        setStrokeAlpha(art->reticleCircle, reticle_circle_alpha);
        setStrokeAlpha(art->reticlePointGlow, reticle_glow_alpha);
        C.modelView.push();
        C.modelView.translate(p.x, p.y, 0);
        C.modelView.scale(k, k, 1);
        art->reticleInstance->render(C);
        C.modelView.pop();
    }
    C.set_blend_mode(blend_mode_alpha);
    C.colorf(0, 1, 0, 0.19f);
    C.draw_line(p - vec2(reticle_cross_half, 0), p + vec2(reticle_cross_half, 0));
    C.draw_line(p - vec2(0, reticle_cross_half), p + vec2(0, reticle_cross_half));
    C.colorf(0, 1, 0, 0.4f);
    C.draw_line(p, centre);
    C.set_blend_mode(blend_mode_off);
}

// The prompt, the typed text after it and, while it blinks on, the cursor;
// below the message area's rows when they reach past their usual four. A
// line too wide for the canvas wraps under its start.
void GameUserInterface::renderChatLine(uint32_t messageRows)
{
    if(mCurrentMode != ChatMode)
        return;
    UIGlobals& ui = UIGlobals::get();
    const char* const prompt = mTeamChat ? "(Team): " : "(Global): ";
    ui.C.color(mTeamChat ? teamChatColor() : globalChatColor(), 1);
    const int32_t x = ui.horizontalMargin;
    int32_t y = ui.verticalMargin + chat_line_offset;
    if(messageRows > GameMessageArea::line_count)
        y = ui.verticalMargin + int32_t(messageRows) * GameMessageArea::line_spacing;
    drawString(x, y, chat_glyph_height, prompt);
    const int32_t textX = x + int32_t(getStringWidth(chat_glyph_height, prompt));
    // Room for the cursor at the end of every row.
    const float width = float(ui.canvasWidth - ui.horizontalMargin - textX) - drawnTextWidth(chat_glyph_height, "_", 1);
    array<TextRow> rows;
    wrapText(chat_glyph_height, width, mChatBuffer, rows);
    const char* last = "";
    uint32_t lastLength = 0;
    for(uint32_t r = 0; r < rows.size(); r++)
    {
        if(r > 0)
            y += GameMessageArea::line_spacing;
        char row[chat_buffer_size];
        memcpy(row, mChatBuffer + rows[r].start, rows[r].length);
        row[rows[r].length] = 0;
        drawString(textX, y, chat_glyph_height, row);
        last = mChatBuffer + rows[r].start;
        lastLength = rows[r].length;
    }
    // The cursor goes where the drawn row ends: the summed whole-unit widths
    // fall short of it by up to a unit for every six characters.
    if(mChatBlink)
        drawString(textX + int32_t(std::ceil(drawnTextWidth(chat_glyph_height, last, lastLength))), y,
                   chat_glyph_height, "_");
}

void GameUserInterface::renderFrameRate()
{
    if(!mShowFPS)
        return;
    const UIGlobals& ui = UIGlobals::get();
    char line[64];
    snprintf(line, sizeof line, "%0.2g %0.2g %4.2f fps", double(float(mInputMove.right) - float(mInputMove.left)),
             double(float(mInputMove.down) - float(mInputMove.up)), double(getFrameRate()));
    // Ends at the right margin, however wide the numbers make it.
    const int32_t width = int32_t(getStringWidth(fps_glyph_height, line));
    drawString(int32_t(ui.canvasWidth - ui.horizontalMargin) - width, ui.verticalMargin, fps_glyph_height, line);
}

void GameUserInterface::renderHelpers()
{
    if(mCurrentMode == VChatMode)
        mChatHelper.render();
    else if(mCurrentMode == LoadoutMode)
        mLoadoutHelper.render();
}

void GameUserInterface::renderOverlay(ClientGame* game)
{
    if(GameType* const gameType = game ? game->getGameType() : nullptr)
        gameType->renderInterfaceOverlay(mShowScoreboard);
}

} // namespace orvane
