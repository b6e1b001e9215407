// Plain text broken into rows: a table of texts and widths, each checked
// against what a reader needs: every row fits the width as drawn, the rows
// hold the whole text in order (only the blanks at a break go), and a row
// breaks at a blank when it has one.

#include "vantel/text_wrap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace orvane;

namespace
{

std::vector<std::string> rowsOf(int size, float width, const std::string& text)
{
    array<TextRow> rows;
    wrapText(size, width, text.c_str(), rows);
    std::vector<std::string> result;
    for(uint32_t i = 0; i < rows.size(); i++)
        result.push_back(text.substr(rows[i].start, rows[i].length));
    return result;
}

TEST(TextWrap, RowsFitTheWidthAndHoldTheWholeTextInOrder)
{
    const float wide = drawnTextWidth(20, "alpha beta", 10);
    struct Row
    {
        const char* what;
        std::string text;
        float width;
        std::vector<std::string> rows;
    } const table[] = {
        {"empty", "", 100, {}},
        {"fits", "alpha beta", wide, {"alpha beta"}},
        {"breaks at the blank", "alpha beta", wide - 1, {"alpha", "beta"}},
        {"blanks at the break go", "alpha   beta", wide - 1, {"alpha", "beta"}},
        {"a word wider than the width is split", "WWWWWWWWWW", drawnTextWidth(20, "WWWW", 4),
         {"WWWW", "WWWW", "WW"}},
        {"a word too wide for any row fills the row it starts on", "ab WWWWWWWWWW", drawnTextWidth(20, "WWWW", 4),
         {"ab W", "WWWW", "WWWW", "W"}},
        {"a glyph wider than the width stands alone", "WW", 1, {"W", "W"}},
    };
    for(const Row& row : table)
    {
        SCOPED_TRACE(row.what);
        const std::vector<std::string> rows = rowsOf(20, row.width, row.text);
        EXPECT_EQ(rows, row.rows);
        std::string joined;
        for(const std::string& part : rows)
        {
            EXPECT_FALSE(part.empty());
            if(part.size() > 1)
                EXPECT_LE(drawnTextWidth(20, part.c_str(), uint32_t(part.size())), row.width) << part;
            joined += part;
        }
        std::string blankless = row.text;
        blankless.erase(std::remove(blankless.begin(), blankless.end(), ' '), blankless.end());
        joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
        EXPECT_EQ(joined, blankless) << "nothing but blanks at a break is lost";
    }
}

// A chat line as the message area gets it: a name, then words; every row
// but the last is as full as its next word lets it be.
TEST(TextWrap, ARowTakesEveryWordThatFits)
{
    const std::string text = "Bartholomew: the quick brown fox jumps over the lazy dog and keeps on running far away";
    const float width = 300;
    const std::vector<std::string> rows = rowsOf(20, width, text);
    ASSERT_GT(rows.size(), 2u);
    for(size_t i = 0; i + 1 < rows.size(); i++)
    {
        const std::string next = rows[i + 1].substr(0, rows[i + 1].find(' '));
        const std::string longer = rows[i] + " " + next;
        EXPECT_GT(drawnTextWidth(20, longer.c_str(), uint32_t(longer.size())), width) << rows[i];
    }
}

} // namespace
