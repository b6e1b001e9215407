// The route search's open list against the plain list it stands for: entries
// in creation order, the first of the smallest estimate taken, a lowered
// entry keeping its place. Random pushes, lowerings and takes, many ties.
#include "ai/ai_search_open_list.h"
#include "ai/ai_path_node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <vector>

namespace
{

using namespace orvane;

TEST(SearchOpenList, TakesWhatAScanInCreationOrderWouldTake)
{
    std::mt19937 random(9);
    for(int round = 0; round < 20; round++)
    {
        std::deque<AIPathNode> nodes;
        std::deque<SearchNode> entries;
        std::vector<SearchNode*> plain;
        SearchOpenList open;
        for(int operation = 0; operation < 3000; operation++)
        {
            const uint32_t kind = random() % 10;
            if(kind < 5 || plain.empty())
            {
                nodes.emplace_back();
                entries.push_back(SearchNode{&nodes.back(), float(random() % 40), 0});
                plain.push_back(&entries.back());
                open.push(&entries.back());
            }
            else if(kind < 7)
            {
                SearchNode* const entry = plain[random() % plain.size()];
                ASSERT_EQ(open.find(entry->aipn), entry);
                entry->mEstimate -= float(random() % 5);
                open.lowered(entry);
            }
            else
            {
                auto best = std::min_element(plain.begin(), plain.end(), [](SearchNode* a, SearchNode* b) {
                    return a->mEstimate < b->mEstimate;
                });
                ASSERT_EQ(open.popBest(), *best) << "round " << round << ", operation " << operation;
                EXPECT_EQ(open.find((*best)->aipn), nullptr);
                plain.erase(best);
            }
            ASSERT_EQ(open.size(), plain.size());
        }
    }
}

} // namespace
