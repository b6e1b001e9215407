// The built-in bot profiles, strongest first. Every row chats with chance
// 0.1 on voice pack 0; its tier value is also its offense, defense and the
// three values nothing reads.
#include "ai/ai_profile.h"

#include "core/core_assert.h"

namespace orvane
{

namespace
{

// Builds one table row as a constant expression, so the whole table is constant-initialised and
// ready before any dynamic initialisation reads it. The arguments end with colour and then extra,
// while the struct holds mExtra before mColorIndex; the braces below follow the struct's order.
constexpr AIProfileData row(const char* name, int32_t reactionTime, float aimSkill, float aggression, float tier,
                            uint8_t colorIndex, uint8_t extra)
{
    // Traced for row 12: reaction 16, aim 0.8, aggression 0.9 and tier 0.9 give mTierValues {0.9,
    // 0.9, 0.9}, mOffense and mDefense 0.9, mChatChance 0.1 and mVoicePack 0, and the colour
    // argument 1 lands in mColorIndex, the last field. Since offense equals defense in every row,
    // the capture-the-flag patrol's test (defense at least offense) holds for every bot.
    return AIProfileData{name, reactionTime, aimSkill, aggression, {tier, tier, tier}, tier, tier, 0.1f, 0,
                         extra,  colorIndex};
}

//      name, reaction ms, aim, aggression, tier, colour, extra
const AIProfileData gProfileData[AIProfileManager::profile_count] = {
    row("[BOT]God", 0, 1.0f, 1.0f, 1.0f, 0, 159),
    row("[BOT]Brindle", 0, 1.0f, 1.0f, 1.0f, 0, 159),
    row("[BOT]CornBoy!", 0, 0.9f, 1.0f, 1.0f, 0, 159),
    row("[BOT]UberBob", 0, 0.9f, 1.0f, 1.0f, 0, 159),
    row("[BOT]Got Milk?", 0, 0.9f, 1.0f, 1.0f, 0, 4),
    row("[BOT]Sneaker", 0, 0.9f, 1.0f, 1.0f, 0, 159),
    row("[BOT]SofaKingDope", 0, 0.9f, 1.0f, 1.0f, 0, 2),
    row("[BOT]SofaKingWasted", 0, 0.9f, 1.0f, 1.0f, 0, 2),
    row("[BOT]SofaKingMoney", 0, 0.9f, 1.0f, 1.0f, 0, 16),
    row("[BOT]SofaKingBaked", 0, 0.9f, 1.0f, 1.0f, 0, 16),
    row("[BOT]SuchAMorwick", 0, 0.9f, 0.9f, 1.0f, 1, 159),
    row("[BOT]Plonkus", 0, 0.9f, 0.9f, 1.0f, 1, 159),
    row("[BOT]Shazbot", 16, 0.8f, 0.9f, 0.9f, 1, 159),
    row("[BOT]killer", 16, 0.9f, 0.9f, 0.9f, 1, 159),
    row("[BOT]meany", 16, 0.9f, 0.9f, 0.9f, 1, 159),
    row("[BOT]MeatPancake", 16, 0.9f, 0.8f, 0.9f, 1, 159),
    row("[BOT]blinkAndDie", 16, 0.8f, 0.8f, 0.9f, 1, 159),
    row("[BOT]unreal", 32, 0.9f, 0.8f, 0.9f, 1, 159),
    row("[BOT]Quell", 32, 0.9f, 0.7f, 0.9f, 1, 159),
    row("[BOT]dood", 32, 0.9f, 0.7f, 0.9f, 1, 159),
    row("[BOT]buddyBot", 32, 0.8f, 0.7f, 0.9f, 1, 159),
    row("[BOT]imposter", 32, 0.8f, 0.7f, 0.9f, 2, 159),
    row("[BOT]dorsa", 32, 0.8f, 0.6f, 0.9f, 2, 159),
    row("[BOT]babuBot", 64, 0.7f, 0.6f, 0.9f, 2, 159),
    row("[BOT]grapenutz", 64, 0.7f, 0.5f, 0.9f, 2, 159),
    row("[BOT]notSoGood", 64, 0.6f, 0.4f, 0.9f, 2, 159),
    row("[BOT]Slacker", 64, 0.7f, 0.6f, 0.9f, 2, 159),
    row("[BOT]bundyBot", 64, 0.5f, 0.5f, 0.9f, 2, 159),
    row("[BOT]kramerBot", 64, 0.7f, 0.6f, 0.7f, 2, 159),
    row("[BOT]notSoMoney", 64, 0.7f, 0.5f, 0.7f, 2, 159),
    row("[BOT]liferBot", 64, 0.6f, 0.4f, 0.7f, 2, 159),
    row("[BOT]fennick", 64, 0.7f, 0.6f, 0.7f, 2, 159),
    row("[BOT]tallicaBot", 64, 0.5f, 0.5f, 0.7f, 2, 159),
    row("[BOT]metaBot", 128, 0.3f, 0.4f, 0.7f, 2, 159),
    row("[BOT]SecretSauce", 128, 0.6f, 0.5f, 0.7f, 2, 159),
    row("[BOT]MissingBOT", 128, 0.5f, 0.4f, 0.7f, 2, 159),
    row("[BOT]holisticBOT", 128, 0.5f, 0.3f, 0.7f, 3, 159),
    row("[BOT]FireBOT", 128, 0.3f, 0.3f, 0.7f, 3, 159),
    row("[BOT]beerIsFood", 128, 0.4f, 0.3f, 0.7f, 3, 159),
    row("[BOT]terrorBOT", 128, 0.5f, 0.3f, 0.7f, 3, 159),
    row("[BOT]horrorBOT", 128, 0.3f, 0.3f, 0.7f, 3, 159),
    row("[BOT]beer!", 128, 0.4f, 0.3f, 0.7f, 3, 159),
    row("[BOT]hashtable", 128, 0.5f, 0.3f, 0.7f, 3, 159),
    row("[BOT]SafetyInspector", 128, 0.3f, 0.3f, 0.7f, 3, 159),
    row("[BOT]trekBot", 128, 0.4f, 0.3f, 0.7f, 3, 159),
    row("[BOT]mine", 128, 0.5f, 0.3f, 0.7f, 3, 159),
    row("[BOT]SafetyBreak", 128, 0.3f, 0.3f, 0.7f, 3, 159),
    row("[BOT]I Suck", 128, 0.4f, 0.3f, 0.7f, 3, 159),
    row("[BOT]TwitchBot", 256, 0.2f, 0.3f, 0.7f, 3, 159),
    row("[BOT]HexaBOTic", 256, 0.5f, 0.3f, 0.4f, 3, 159),
    row("[BOT]crazyBOT", 256, 0.2f, 0.3f, 0.4f, 3, 159),
    row("[BOT]lucyBot", 256, 0.5f, 0.3f, 0.4f, 3, 159),
    row("[BOT]CogBotVex", 256, 0.2f, 0.3f, 0.4f, 3, 159),
    row("[BOT]Grumblor", 256, 0.5f, 0.3f, 0.4f, 4, 159),
    row("[BOT]superBadBot", 256, 0.2f, 0.3f, 0.4f, 4, 159),
    row("[BOT]suckage", 256, 0.5f, 0.3f, 0.4f, 4, 159),
    row("[BOT]canKrizzYou", 512, 0.2f, 0.3f, 0.4f, 4, 159),
    row("[BOT]zonked", 512, 0.1f, 0.3f, 0.4f, 4, 159),
    row("[BOT]kingBad", 512, 0.2f, 0.3f, 0.4f, 4, 159),
    row("[BOT]bothead", 512, 0.2f, 0.3f, 0.4f, 4, 159),
    row("[BOT]unfortunateBot", 512, 0.1f, 0.3f, 0.4f, 4, 159),
    row("[BOT]BadBot", 512, 0.2f, 0.3f, 0.4f, 4, 159),
    row("[BOT]SoonerOrLater", 512, 0.2f, 0.3f, 0.4f, 4, 159),
    row("[BOT]reallyBadBot", 512, 0.1f, 0.3f, 0.4f, 4, 159),
    row("[BOT]chillbot", 512, 0.2f, 0.3f, 0.4f, 4, 159),
    row("[BOT]blindBot", 512, 0.2f, 0.3f, 0.4f, 4, 159),
    row("[BOT]ox", 512, 0.1f, 0.3f, 0.4f, 4, 159),
    row("[BOT]comatose", 1024, 0.1f, 0.0f, 0.4f, 4, 159),
};

} // namespace

// The tiers fall in four runs: 1.0 in rows 0..11, 0.9 in 12..27, 0.7 in 28..48 and 0.4 in 49..67,
// while reaction times rise from 0 to 1024 ms. The windows line up with these runs: the advanced
// window ends at row 48, the last 0.7 row, and the intermediate window starts at row 12, the first
// 0.9 row and the first with a reaction time above zero (16 ms). Advanced bots therefore react in
// 0..256 ms, intermediate in 16..512 and beginner in 32..1024.
const AIProfileData* AIProfileManager::getProfileData(uint32_t row)
{
    core_assert(row < profile_count && "a profile row is 0..67");
    // The pointer is into the static table, so it stays valid for the whole program; loadData
    // copies from it.
    return &gProfileData[row];
}

} // namespace orvane
