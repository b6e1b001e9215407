/*
 * Gives a bot's connection its name and ship colour from its profile, sends its chat lines through
 * the server game's scoreboard, and picks kill or death taunts at random. The connection owns the
 * profile. Destruction first detaches the profile from the controlled bot ship, then releases the
 * profile's name from the profile manager, then deletes the profile.
 */
#include "ai/ai_connection.h"

#include "ai/ai_profile.h"
#include "ai/ai_services.h"
#include "ai/ai_ship.h"
#include "core/core_assert.h"
#include "core/random_generator.h"
#include "game/client_ref.h"
#include "game/game.h"
#include "game/game_services.h"
#include "game/intern.h"
#include "game/scoreboard.h"

namespace orvane
{

const AIConnection::Taunt AIConnection::kill_taunts[5] = {
    {"No Problemo.", 7}, {"Come get some!", 46}, {"How'd that feel?", 42}, {"You got served!", 48}, {"I've had worse.", 43},
};
const AIConnection::Taunt AIConnection::death_taunts[4] = {
    {"Shazbot!", 1}, {"Dammit!", 2}, {"Ah crap!", 3}, {"Duh", 4},
};

AIConnection::AIConnection(AIProfile* profile) : GameConnection(false), mBotProfile(profile)
{
    core_assert(profile != nullptr && "a bot connection is made with its profile");
    setTeamAffinity(-1);
    setIsBotAI();
    setClientShipColor(profile->mColorIndex);
    setClientName(profile->mName.c_str());
}

AIConnection::~AIConnection()
{
    // The controlled ship is told to forget the profile, because the profile is deleted at the end
    // of this destructor.
    if(AIShip* const ship = dynamic_cast<AIShip*>(getControlObject()))
        ship->forgetProfile();
    if(AIProfileManager* const profiles = aiServices().profiles)
        profiles->removePlayerID(mBotProfile->mName);
    delete mBotProfile;
}

void AIConnection::quickChat(bool global, const char* text, uint32_t voiceLine)
{
    Game* const game = gameServices().serverGame;
    ClientRef* const record = getClientRef();
    // Without a server game or a client record, the line is dropped without notice.
    if(!game || !record)
        return;
    // The message is prepared once as a call and then posted either to every client or only to the
    // record's team.
    ref_ptr<functor> call = GameConnection::call_prepare(
        &GameConnection::rpc_s2cDisplayChatMessageSTE, global, VoiceSetValue(mBotProfile->mVoicePack),
        VoiceCommandValue(int32_t(voiceLine)), getClientName(), intern(text));
    if(global)
        game->getScoreboard().postRPCToAll(call);
    else
        game->getScoreboard().postRPCToTeam(call, record->team);
}

void AIConnection::quickChatKilledSomeone()
{
    taunt(kill_taunts, 5);
}

void AIConnection::quickChatDied()
{
    taunt(death_taunts, 4);
}

void AIConnection::taunt(const Taunt* lines, uint32_t count)
{
    random_generator* const random = gameServices().random;
    core_assert(random != nullptr && "taunts are drawn from the program's generator");
    const uint32_t chance = random->random_in_range(1, 10);
    const uint32_t line = random->random_in_range(0, count - 1);
    // Worked example: a chat chance of 0.3 gives a bound of 3, so draws of 1 to 3 send the line,
    // three times in ten. A chance of 1 or more always sends, and 0 never does.
    if(float(chance) <= 10.0f * mBotProfile->mChatChance)
        quickChat(true, lines[line].text, lines[line].voiceLine);
}

} // namespace orvane
