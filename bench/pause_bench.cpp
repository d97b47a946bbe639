// How exact the pause is and what it costs: for each requested length, the median, 99th percentile and
// largest error of the measured pause, and the processor share while pausing; in text mode, with the
// window open and unchanged, and with the window open and a changed frame before every pause (which
// the pause presents at its start). Prints figures; never fails on speed.
#include <cstdio>

#include "bench_support.h"
#include "platform/backend.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/services.h"

namespace {

struct Series {
    uint16_t ms;
    int repetitions;
};

constexpr Series seriesList[] = {{0, 2000}, {1, 500}, {2, 300}, {5, 150}, {10, 100}, {45, 40}, {136, 20}, {500, 6}};

void measure(const char* condition, bool changeFrame) {
    std::printf("\npause accuracy, %s (error = measured - requested; CPU = user+sys of the process / wall)\n", condition);
    std::printf("%10s %6s %12s %12s %12s %8s\n", "requested", "reps", "median us", "p99 us", "max us", "CPU %");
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
        std::printf("%7u ms %6d %12.1f %12.1f %12.1f %8.2f\n", series.ms, series.repetitions,
                    static_cast<double>(percentile(errors, 0.5)) / 1000.0,
                    static_cast<double>(percentile(errors, 0.99)) / 1000.0,
                    static_cast<double>(percentile(errors, 1.0)) / 1000.0, share);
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
    measure("window open, frame unchanged", false);
    const uint64_t presentsBefore = machine.presentCount();
    measure("window open, frame changed before every pause", true);
    std::printf("presents in the changed-frame series: %llu\n",
                static_cast<unsigned long long>(machine.presentCount() - presentsBefore));
    graphicsClose();
    endProgram(0);
}
