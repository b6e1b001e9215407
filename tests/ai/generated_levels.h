#pragma once
// Level files for the bots' tests and benchmarks, drawn from a seed: an arena
// of square cells bounded by a void, either open or a maze (a random spanning
// tree of the cells with some extra openings), with rocks, an optional room
// walled in on all four sides, spawns, teleporter pairs, one-way speed pads,
// a turret and a force-field projector on the outer wall, and designer hint
// paths. Coordinates are grid units of the default grid size (256). The same
// seed always gives the same text.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace nav_test
{

struct LevelPlan
{
    uint32_t seed = 1;
    uint32_t columns = 5;
    uint32_t rows = 4;
    // Side of a cell in grid units.
    float cell = 2.0f;
    bool maze = true;
    // A walled-in room with a spawn of its own: its nodes are reached from
    // nowhere else.
    bool closedRoom = true;
    uint32_t rocks = 3;
    uint32_t teleporterPairs = 2;
    uint32_t speedPads = 2;
    uint32_t hintPaths = 2;
};

class LevelWriter
{
public:
    explicit LevelWriter(const LevelPlan& plan) : mPlan(plan), mRandom(plan.seed) {}

    std::string write()
    {
        mText = "GameType 10 10\nTeam Blue 0 0 1\nTeam Red 1 0 0\n";
        const float width = float(mPlan.columns) * mPlan.cell;
        const float height = float(mPlan.rows) * mPlan.cell;
        line("Void", {0, 0, width, 0, width, height, 0, height, 0, 0});
        shuffleCells();
        if(mPlan.maze)
            writeMaze();
        if(mPlan.closedRoom)
            writeClosedRoom();
        writeSpawns();
        for(uint32_t i = 0; i < mPlan.rocks; i++)
            writeRock(takeCell());
        for(uint32_t i = 0; i < mPlan.teleporterPairs; i++)
        {
            const uint32_t from = takeCell(), to = takeCell();
            line("Teleporter", {x(from) - quarter(), y(from) + quarter(), x(to) + quarter(), y(to) - quarter()});
        }
        for(uint32_t i = 0; i < mPlan.speedPads; i++)
            writeSpeedPad(takeCell());
        for(uint32_t i = 0; i < mPlan.hintPaths; i++)
            writeHintPath();
        // On the bottom and top walls, 0.2 grid units in: both stand on the
        // void's line.
        line("Turret", {0, x(0), 0.2f});
        line("ForceFieldProjector", {1, x(mPlan.columns - 1), height - 0.2f});
        return mText;
    }

private:
    void line(const char* word, const std::vector<float>& numbers)
    {
        mText += word;
        for(float number : numbers)
        {
            char text[32];
            snprintf(text, sizeof text, " %g", double(number));
            mText += text;
        }
        mText += "\n";
    }
    void wall(float x1, float y1, float x2, float y2) { line("BarrierMaker", {24, x1, y1, x2, y2}); }

    float quarter() const { return mPlan.cell * 0.25f; }
    float x(uint32_t cell) const { return (float(cell % mPlan.columns) + 0.5f) * mPlan.cell; }
    float y(uint32_t cell) const { return (float(cell / mPlan.columns) + 0.5f) * mPlan.cell; }

    void shuffleCells()
    {
        for(uint32_t i = 0; i < mPlan.columns * mPlan.rows; i++)
            mFreeCells.push_back(i);
        std::shuffle(mFreeCells.begin(), mFreeCells.end(), mRandom);
    }
    // A cell not used yet, or any when all are.
    uint32_t takeCell()
    {
        if(mFreeCells.empty())
            return mRandom() % (mPlan.columns * mPlan.rows);
        const uint32_t cell = mFreeCells.back();
        mFreeCells.pop_back();
        return cell;
    }

    // A spanning tree of the cells by a random depth-first walk; every edge
    // between cells that the walk did not open is a wall, except one in
    // five, which opens loops.
    void writeMaze()
    {
        const uint32_t count = mPlan.columns * mPlan.rows;
        std::vector<bool> seen(count, false);
        // open[cell * 2] is the edge to the right neighbour, [cell * 2 + 1] the
        // edge to the one above.
        std::vector<bool> open(count * 2, false);
        std::vector<uint32_t> stack = {0};
        seen[0] = true;
        while(!stack.empty())
        {
            const uint32_t cell = stack.back();
            std::vector<uint32_t> next;
            for(uint32_t neighbour : neighbours(cell))
                if(!seen[neighbour])
                    next.push_back(neighbour);
            if(next.empty())
            {
                stack.pop_back();
                continue;
            }
            const uint32_t chosen = next[mRandom() % next.size()];
            open[edgeBetween(cell, chosen)] = true;
            seen[chosen] = true;
            stack.push_back(chosen);
        }
        for(uint32_t cell = 0; cell < count; cell++)
        {
            const float left = float(cell % mPlan.columns) * mPlan.cell;
            const float bottom = float(cell / mPlan.columns) * mPlan.cell;
            if(cell % mPlan.columns + 1 < mPlan.columns && !open[cell * 2] && mRandom() % 5 != 0)
                wall(left + mPlan.cell, bottom, left + mPlan.cell, bottom + mPlan.cell);
            if(cell / mPlan.columns + 1 < mPlan.rows && !open[cell * 2 + 1] && mRandom() % 5 != 0)
                wall(left, bottom + mPlan.cell, left + mPlan.cell, bottom + mPlan.cell);
        }
    }
    std::vector<uint32_t> neighbours(uint32_t cell) const
    {
        std::vector<uint32_t> result;
        const uint32_t column = cell % mPlan.columns, row = cell / mPlan.columns;
        if(column > 0)
            result.push_back(cell - 1);
        if(column + 1 < mPlan.columns)
            result.push_back(cell + 1);
        if(row > 0)
            result.push_back(cell - mPlan.columns);
        if(row + 1 < mPlan.rows)
            result.push_back(cell + mPlan.columns);
        return result;
    }
    uint32_t edgeBetween(uint32_t a, uint32_t b) const
    {
        const uint32_t low = std::min(a, b), high = std::max(a, b);
        return high == low + 1 ? low * 2 : low * 2 + 1;
    }

    void writeClosedRoom()
    {
        const uint32_t cell = takeCell();
        const float left = float(cell % mPlan.columns) * mPlan.cell;
        const float bottom = float(cell / mPlan.columns) * mPlan.cell;
        const float right = left + mPlan.cell, top = bottom + mPlan.cell;
        wall(left, bottom, right, bottom);
        wall(right, bottom, right, top);
        wall(right, top, left, top);
        wall(left, top, left, bottom);
        mRoomSpawn = cell;
        mHasRoom = true;
    }

    void writeSpawns()
    {
        for(uint32_t team = 0; team < 2; team++)
        {
            const uint32_t cell = takeCell();
            line("Spawn", {float(team), x(cell), y(cell)});
        }
        if(mHasRoom)
            line("Spawn", {1, x(mRoomSpawn), y(mRoomSpawn)});
    }

    // A closed square: a filled rock.
    void writeRock(uint32_t cell)
    {
        const float half = mPlan.cell * 0.08f;
        const float cx = x(cell) - quarter(), cy = y(cell) - quarter();
        line("BarrierMaker", {16, cx - half, cy - half, cx + half, cy - half, cx + half, cy + half, cx - half,
                              cy + half, cx - half, cy - half});
    }

    void writeSpeedPad(uint32_t cell)
    {
        static const float directions[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        const float* const d = directions[mRandom() % 4];
        const float cx = x(cell) + quarter() * 0.5f, cy = y(cell) + quarter() * 0.5f;
        line("SpeedZone", {cx, cy, cx + d[0], cy + d[1]});
    }

    void writeHintPath()
    {
        std::vector<float> numbers;
        for(uint32_t i = 0; i < 3; i++)
        {
            const uint32_t cell = mRandom() % (mPlan.columns * mPlan.rows);
            numbers.push_back(x(cell));
            numbers.push_back(y(cell));
        }
        line("GraphPath", numbers);
    }

    LevelPlan mPlan;
    std::mt19937 mRandom;
    std::string mText;
    std::vector<uint32_t> mFreeCells;
    uint32_t mRoomSpawn = 0;
    bool mHasRoom = false;
};

inline std::string generatedLevel(const LevelPlan& plan)
{
    return LevelWriter(plan).write();
}

} // namespace nav_test
