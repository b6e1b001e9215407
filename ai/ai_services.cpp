/*
 * Keeps the bot doors in one static, made on first call.
 */
#include "ai/ai_services.h"

#include "ai/ai_system.h"

namespace orvane
{

AIServices& aiServices()
{
    static AIServices services;
    return services;
}

AISystem* aiSystem()
{
    return dynamic_cast<AISystem*>(gameServices().bots);
}

} // namespace orvane
