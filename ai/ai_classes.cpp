#include "ai/ai_classes.h"

#include "ai/graph_path.h"
#include "game/net_class_registry.h"

namespace orvane
{

void registerAIClasses()
{
    setNetClassRegistration("GraphPath", &GraphPath::register_class);
}

} // namespace orvane
