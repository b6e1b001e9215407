#include "ui/vchat_helper.h"

#include <utility>

namespace orvane
{

namespace
{
const VChatHelper::VChatNode gTree[] = {
    {0, ' ', VChatHelper::no_button, true, 0, "", ""},
    {0, ' ', 0, false, 0, "", ""},
};
} // namespace

VChatHelper::VChatHelper(std::function<void()> setPlayMode) : mSetPlayMode(std::move(setPlayMode)), mCurrentNode(gTree)
{
}

void VChatHelper::show(bool) {}
void VChatHelper::processKey(unsigned) {}
void VChatHelper::idle(unsigned) {}
void VChatHelper::render() {}

const VChatHelper::VChatNode* VChatHelper::getChatTree() { return gTree; }

} // namespace orvane
