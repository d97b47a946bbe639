// How exact the pause is and what it costs: for each requested length, the median, 99th percentile and
// largest error of the measured pause, and the processor share while pausing; in text mode, with the
// window open and unchanged, and with the window open and a changed frame before every pause (which
// the pause presents at its start). Prints figures; never fails on speed.
#include <algorithm>
#include <cstdio>

#include "backends/sdl/sdl_backend.h"
#include "bench_support.h"
#include "machine/install_backend.h"
#include "machine/services.h"

namespace {

struct Series {
    uint16_t ms;
    int repetitions;
};

constexpr Series seriesList[] = {{0, 2000}, {1, 500}, {2, 300},  {5, 150},
                                 {10, 100}, {45, 40}, {136, 20}, {500, 6}};

void measure(const char* condition, bool changeFrame) {
    std::printf("\npause accuracy, %s (error = measured - requested; CPU = user+sys of the process / wall)\n",
                condition);
    std::printf("%10s %6s %12s %12s %12s %9s %8s\n", "requested", "reps", "median us", "p99 us", "max us",
                ">1ms late", "CPU %");
    uint16_t colour = 1;
    for (const Series& series : seriesList) {
        std::vector<int64_t> errors;
        errors.reserve(static_cast<std::size_t>(series.repetitions));
        const CpuShare cpu;
        for (int i = 0; i < series.repetitions; ++i) {
            if (changeFrame) {
                colour = static_cast<uint16_t>(colour % 15 + 1);
                putPixel(320, 240, colour);
            }
            const int64_t start = benchNowNs();
            pauseMs(series.ms);
            errors.push_back(benchNowNs() - start - static_cast<int64_t>(series.ms) * 1'000'000);
        }
        const double share = cpu.percent();
        const auto late =
            std::count_if(errors.begin(), errors.end(), [](int64_t e) { return e > 1'000'000; });
        std::printf("%7u ms %6d %12.1f %12.1f %12.1f %9ld ", series.ms, series.repetitions,
                    static_cast<double>(percentile(errors, 0.5)) / 1000.0,
                    static_cast<double>(percentile(errors, 0.99)) / 1000.0,
                    static_cast<double>(percentile(errors, 1.0)) / 1000.0, static_cast<long>(late));
        // A loop of 0 ms pauses is the benchmark's own loop: its processor share says nothing.
        if (series.ms == 0) {
            std::printf("%8s\n", "-");
        } else {
            std::printf("%8.2f\n", share);
        }
    }
}

} // namespace

int main() {
    static SdlBackend machine;
    installBackend(machine);
    measure("text mode (no window)", false);
    if (graphicsStart() != 0) {
        std::printf("\nno display: the window cases are left out\n");
        endProgram(0);
    }
    std::printf("presenting through the %s\n", machine.paintsSurface() ? "window surface" : "SDL renderer");
    // The renderer finishes setting itself up in the background for a while after the window opens.
    pauseMs(3000);
    measure("window open, frame unchanged", false);
    const uint64_t presentsBefore = machine.presentCount();
    measure("window open, frame changed before every pause", true);
    std::printf("presents in the changed-frame series: %llu\n",
                static_cast<unsigned long long>(machine.presentCount() - presentsBefore));
    graphicsClose();
    endProgram(0);
}
