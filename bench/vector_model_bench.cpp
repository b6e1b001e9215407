// Vector models: loading all 19 of the game's model files at start-up
// (target 50 ms), and drawing one ship, shield and turret instance the way
// the ship's drawing code does (target 0.1 ms each), GL going to the
// counting recorder.
#include "bench/in_repository.h"
#include "lumarc/canvas.h"
#include "lumarc/field_code.h"
#include "lumarc/vector_model.h"
#include "tests/lumarc/gl_recorder.h"
#include "tests/lumarc/shipped_art.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

using namespace orvane;

namespace
{
std::unique_ptr<VectorModel> load(const char* file)
{
    auto model = std::make_unique<VectorModel>();
    if(!model->load((std::string("models/") + file).c_str()))
        abort();
    return model;
}

void BM_load_all_models(benchmark::State& state)
{
    bench::in_repository here;
    test::gl_recorder gl(false);
    for(auto _ : state)
    {
        for(const test::shipped_model& shipped : test::shipped_models())
            benchmark::DoNotOptimize(load(shipped.file).get());
    }
    state.counters["models"] = double(test::shipped_models().size());
}
BENCHMARK(BM_load_all_models)->Unit(benchmark::kMillisecond);

// One frame's draws of a ship with its shield and turret: colours and alpha
// set on the named parts, the overlay's clock advanced, each instance drawn
// in the ship's frame. Each pass draws all three, so the figure per model is
// about a third.
void BM_draw_ship_shield_turret(benchmark::State& state)
{
    bench::in_repository here;
    test::gl_recorder gl(false);
    canvas C;
    const auto ship = load("ship.kvm");
    const auto shield = load("shipShield.kvm");
    const auto turret = load("turretPhaser.kvm");
    VectorModelInstance* shipInstance = ship->createInstance();
    VectorModelInstance* shieldInstance = shield->createInstance();
    VectorModelInstance* turretInstance = turret->createInstance();
    shieldInstance->animateLoop(0, 700);
    const Matrix2D placement = Matrix2D::fromScaleRotateTranslate(vec2(1, 1), 30, vec2(400, 300));
    for(VectorModelInstance* instance : {shipInstance, shieldInstance, turretInstance})
        instance->setTransform(placement);
    const ColorI team(0, 0, 255, 255);

    for(auto _ : state)
    {
        ship->getChild("ShipOutline")->strokeColor = ColorI(255, 255, 255, 175);
        ship->getChild("ShipOutlineGlow")->strokeColor = team;
        ship->getChild("HealthLeftSide")->strokeColor = team;
        ship->getChild("HealthRightSide")->strokeColor = team;
        shipInstance->render(C);
        shield->getChild("WhiteGlow")->strokeColor.a = 200;
        shield->getChild("YellowGlow")->strokeColor.a = 255;
        shieldInstance->advanceTime(30);
        shieldInstance->render(C);
        for(const char* part : {"NewScene", "Barrel", "BarrelLeftSide", "BarrelRightSide"})
            turret->getChild(part)->strokeColor.a = 255;
        turretInstance->render(C);
    }
    state.counters["vertices"] = benchmark::Counter(double(gl.count(test::gl_entry::glVertex2f)),
                                                    benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_draw_ship_shield_turret)->Unit(benchmark::kMicrosecond);

// The nexus, whose star is rebuilt (path, stroke program, fan) every draw.
void BM_draw_nexus_rebuilt_every_draw(benchmark::State& state)
{
    bench::in_repository here;
    test::gl_recorder gl(false);
    canvas C;
    const auto nexus = load("nexus.kvm");
    VectorModel& on = *nexus->getChild("nexus_on");
    on.flags.set(RebuildShapeEveryDraw);
    on.addFloatKey(four_cc("fRST"), 0, -0.155f, TransitionLinear);
    on.addFloatKey(four_cc("fRST"), 1000, 0.155f, TransitionLinear);
    on.addFloatKey(four_cc("fSTW"), 0, 2, TransitionLinear);
    on.addFloatKey(four_cc("fSTW"), 500, 10, TransitionLinear);
    VectorModelInstance* instance = nexus->createInstance();
    instance->animateLoop(0, 2000);
    instance->setTransform(Matrix2D::fromScaleTranslate(vec2(50, 50), vec2(400, 300)));
    for(auto _ : state)
    {
        instance->advanceTime(16);
        instance->render(C);
    }
}
BENCHMARK(BM_draw_nexus_rebuilt_every_draw)->Unit(benchmark::kMicrosecond);
} // namespace
