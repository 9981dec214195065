// What a tray picture costs at the sizes hosts give, up to a whole screen (the most any size the server reports is kept to).
#include <benchmark/benchmark.h>

#include "system/machine/TrayScaling.h"
#include "system/drivers/headless/HeadlessMachine.h"
#include "system/win16/ShellPicture.h"
#include "system/win16/UserIcons.h"

namespace {

void BM_ScaleTrayPicture(benchmark::State& state) {
    headless::HeadlessMachine machine;
    machine::TrayPicture picture = win16::tray_picture_of(LoadIcon(HINSTANCE{}, "ICON_9"));
    const int w = int(state.range(0)), h = int(state.range(1));
    for (auto _ : state) benchmark::DoNotOptimize(machine::scale_tray_picture(picture, w, h));
}

BENCHMARK(BM_ScaleTrayPicture)->Args({16, 16})->Args({22, 22})->Args({24, 24})->Args({32, 24})->Args({64, 64})
    ->Args({128, 128})->Args({1024, 768});

}  // namespace

BENCHMARK_MAIN();
