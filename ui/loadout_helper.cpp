#include "ui/loadout_helper.h"

#include <utility>

namespace orvane
{

LoadoutHelper::LoadoutHelper(std::function<void()> setPlayMode) : mSetPlayMode(std::move(setPlayMode)) {}

void LoadoutHelper::show(bool) {}
bool LoadoutHelper::processKey(unsigned) { return false; }
void LoadoutHelper::idle(unsigned) {}
void LoadoutHelper::render() {}

} // namespace orvane
