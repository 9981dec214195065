// Converting the information window's surface (288 x 176) into the wire format of a 16-, 24- and 30-bit visual, as each present does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#ifdef BRINDLOW_HAVE_X11
#include "system/drivers/x11/PixelFormat.h"

namespace {

// Only the conversion is timed: the format, the source pixels and the output buffer are made once,
// before the loop.
void convert(benchmark::State& state, x11::PixelFormat::Layout layout) {
    auto format = x11::PixelFormat::make(layout);
    if (!format) {
        state.SkipWithError("layout refused");
        return;
    }
    constexpr int W = 288, H = 176;
    std::vector<std::uint32_t> surface(std::size_t(W) * H);
    // The multiplier scatters the index over the bits so that neighbouring pixels differ, and the
    // mask leaves 24 bits of colour: pixel 1 is 0x9E3779B1, kept as 0x3779B1.
    for (std::size_t i = 0; i < surface.size(); ++i) surface[i] = std::uint32_t(i * 2654435761u) & 0xFFFFFF;
    std::vector<std::uint8_t> out(format->row_bytes(W) * H);
    for (auto _ : state) {
        format->convert(surface.data(), W, H, W, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    // Counts pixels, 50,688 for each iteration, so the rates of the three layouts compare
    // directly.
    state.SetItemsProcessed(state.iterations() * W * H);
}

BENCHMARK_CAPTURE(convert, rgb565, x11::PixelFormat::Layout{0xF800, 0x07E0, 0x001F, 16, 16, 32, false});
BENCHMARK_CAPTURE(convert, rgb888, x11::PixelFormat::Layout{0xFF0000, 0x00FF00, 0x0000FF, 24, 32, 32, false});
BENCHMARK_CAPTURE(convert, rgb101010, x11::PixelFormat::Layout{0x3FF00000, 0x000FFC00, 0x000003FF, 30, 32, 32, false});

}  // namespace
#endif

// Stands outside the conditional so that a build without X11 still has a main, with no benchmark
// registered.
BENCHMARK_MAIN();
