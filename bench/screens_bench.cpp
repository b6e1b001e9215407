// The screens' text work per frame, with the GL recorder counting calls: the
// formatter laying out the backstory (the scrollers do it at each
// activation), and one frame of a seven-item menu (title, subtitle, footer,
// the rows and the selection bar).
#include "tests/lumarc/gl_recorder.h"
#include "tests/vantel/screen_rig.h"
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

} // namespace

BENCHMARK(BM_text_formatter_backstory);
BENCHMARK(BM_menu_frame);
