#include "ai/ai_candidate_order.h"

#include "ai/ai_nav_graph.h"
#include "ai/ai_services.h"
#include "ai/ai_ship.h"
#include "game/client_ref.h"
#include "game/game_connection.h"
#include "game/game.h"
#include "game/game_type.h"
#include "game/scoreboard.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace orvane
{

namespace
{

// Lengths closer than this are a tie when the bots have no graph to ask.
constexpr float default_tie_distance = 48.0f;

enum CandidateGroup : uint32_t
{
    CarriesAFlag = 0,
    HasARoute = 1,
    HasNoRoute = 2,
};

struct CandidateKey
{
    AIShip* bot;
    CandidateGroup group;
    // World units to the reference point: along the route, or straight.
    float distance;
    // The bot's place among its team's players in the scoreboard.
    uint32_t rank;
};

// The place of the bot's player among its team's players, in the order they
// joined; after every player when the bot has none.
uint32_t rosterRank(AIShip* bot)
{
    Game* const game = bot->getGame();
    GameConnection* const connection = bot->getControllingClient();
    if(!game || !connection)
        return std::numeric_limits<uint32_t>::max();
    const Scoreboard& scoreboard = game->getScoreboard();
    uint32_t rank = 0;
    for(uint32_t i = 0; i < scoreboard.getClientCount(); i++)
    {
        ClientRef* const record = scoreboard.getClient(i);
        if(record->clientConnection.get_pointer() == connection)
            return rank;
        if(record->team == bot->getTeam())
            rank++;
    }
    return std::numeric_limits<uint32_t>::max();
}

CandidateKey keyOf(AIShip* bot, const vec2& reference, AINavGraph* graph)
{
    CandidateKey key{bot, HasNoRoute, 0, rosterRank(bot)};
    Game* const game = bot->getGame();
    GameType* const gameType = game ? game->getGameType() : nullptr;
    const vec2 position = bot->getActualPos();
    if(gameType && gameType->shipHasFlag(bot))
        key.group = CarriesAFlag;
    else if(graph && graph->findRouteLength(position, reference, key.distance))
        key.group = HasARoute;
    else
        key.distance = (reference - position).len();
    return key;
}

// Sorted by group and distance, each place goes to the lowest rank among the
// candidates left whose distance ties with the nearest of them.
void breakTies(std::vector<CandidateKey>& keys, float tieDistance)
{
    for(size_t i = 0; i < keys.size(); i++)
    {
        size_t chosen = i;
        for(size_t j = i + 1; j < keys.size() && keys[j].group == keys[i].group &&
                              keys[j].distance - keys[i].distance < tieDistance;
            j++)
            if(keys[j].rank < keys[chosen].rank)
                chosen = j;
        std::rotate(keys.begin() + std::ptrdiff_t(i), keys.begin() + std::ptrdiff_t(chosen),
                    keys.begin() + std::ptrdiff_t(chosen) + 1);
    }
}

} // namespace

void orderFlagTaskCandidates(array<AIShip*>& candidates, const vec2& reference)
{
    AINavGraph* const graph = aiServices().navGraph;
    std::vector<CandidateKey> keys;
    keys.reserve(candidates.size());
    for(AIShip* bot : candidates)
        keys.push_back(keyOf(bot, reference, graph));
    std::stable_sort(keys.begin(), keys.end(), [](const CandidateKey& a, const CandidateKey& b) {
        return a.group != b.group ? a.group < b.group : a.distance < b.distance;
    });
    breakTies(keys, graph ? graph->mFloodSpacing : default_tie_distance);
    for(uint32_t i = 0; i < candidates.size(); i++)
        candidates[i] = keys[i].bot;
}

} // namespace orvane
