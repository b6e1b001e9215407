// The screens' text work per frame, with the GL recorder counting calls: the
// formatter laying out the backstory (the scrollers do it at each
// activation), one frame of a seven-item menu (title, subtitle, footer, the
// rows and the selection bar), and the in-game message area at its fullest:
// four lines of the longest a server's call carries, wrapped each frame.
#include "tests/lumarc/gl_recorder.h"
#include "tests/vantel/screen_rig.h"
#include "ui/game_message_area.h"
#include "ui/screens.h"
#include "vantel/text_formatter.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace orvane;

namespace
{

void BM_text_formatter_backstory(benchmark::State& state)
{
    TextFormatter formatter;
    for(auto _ : state)
    {
        formatter.set(backstory_text, 700, 0);
        benchmark::DoNotOptimize(formatter.getHeight());
    }
    state.counters["fragments"] = double(formatter.getFragments().size());
}

class NoHost : public ScreensHost
{
public:
    void requestQuit() override {}
};

class SevenItems : public MenuUserInterface
{
public:
    explicit SevenItems(Screens& screens) : MenuUserInterface(screens)
    {
        menuTitle = "OPTIONS MENU:";
        for(uint32_t i = 0; i < 7; i++)
            menuItems.push_back(MenuItem(("VOICE ECHO: DISABLED " + std::to_string(i)).c_str(), i));
        selectionIndex = 3;
    }
    void processSelection(unsigned) override {}
};

void BM_menu_frame(benchmark::State& state)
{
    vantel_test::ScreenRig rig;
    test::gl_recorder gl(false);
    NoHost host;
    Screens screens(host);
    SevenItems menu(screens);
    for(auto _ : state)
        menu.render();
    state.counters["vertices_per_frame"] =
        double(gl.count(test::gl_entry::glVertex2f)) / double(state.iterations());
}

void BM_message_area_four_long_lines(benchmark::State& state)
{
    vantel_test::ScreenRig rig;
    test::gl_recorder gl(false);
    GameMessageArea area;
    std::string line = "Bartholomew_the_Magnificent:";
    while(line.size() < 255)
        line += " words that wrap";
    line.resize(255);
    for(int i = 0; i < 4; i++)
        area.add(Color(1, 1, 1), line.c_str());
    uint32_t rows = 0;
    for(auto _ : state)
        rows = area.render();
    state.counters["rows"] = double(rows);
}

} // namespace

BENCHMARK(BM_text_formatter_backstory);
BENCHMARK(BM_menu_frame);
BENCHMARK(BM_message_area_four_long_lines);
