#include "ai/ai_services.h"

namespace orvane
{

AIServices& aiServices()
{
    static AIServices services;
    return services;
}

} // namespace orvane
