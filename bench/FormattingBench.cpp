// Per-call cost of the formatters every payroll writer calls for each field of
// each record: result conversion and date tokens.

#include "engine/Formatting.h"
#include "engine/ResultConversion.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <string_view>

using namespace quilvarte::engine;

namespace {

// Each benchmark feeds one fixed input through one formatter per iteration. DoNotOptimize on the
// input keeps the compiler from folding the call into a constant, and DoNotOptimize on the output
// keeps the result from being dropped as unused.
void BM_ConvertiRisultato_DaOreAOreCentesimale(benchmark::State& state) {
    std::string_view value = "008:30";
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        auto out = ConvertiRisultato("DaOreAOre", value, true, 2, 2, "", std::nullopt);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_ConvertiRisultato_DaOreAOreCentesimale);

// This benchmark uses the same entry point as the first one but a different conversion name. It
// passes "," where the first passes an empty string, and 8.0 in the last slot where the first
// passes std::nullopt.
void BM_ConvertiRisultato_DaOreAGiorniTot(benchmark::State& state) {
    std::string_view value = "016.00";
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        auto out = ConvertiRisultato("DaOreAGiorniTot", value, false, 2, 2, ",", 8.0);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_ConvertiRisultato_DaOreAGiorniTot);

void BM_ConvertiRisultato_DaMinutiAOreLul(benchmark::State& state) {
    std::string_view value = "1025";
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        auto out = ConvertiRisultato("DaMinutiAOreLul", value, false, 5, 4, "", std::nullopt);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_ConvertiRisultato_DaMinutiAOreLul);

// This benchmark times the "DaOreAGiorni" conversion on a fractional input, 16.5, with both
// integer arguments set to 0.
void BM_ConvertiRisultato_DaOreAGiorniInTesto(benchmark::State& state) {
    std::string_view value = "16.5";
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        auto out = ConvertiRisultato("DaOreAGiorni", value, false, 0, 0, "", 8.0);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_ConvertiRisultato_DaOreAGiorniInTesto);

void BM_FormattaData_AAAAMMGG(benchmark::State& state) {
    std::string_view date = "15/03/24";
    // The day argument walks from 1 to 31 and wraps: after 31, 31 % 31 + 1 gives 1 again, so
    // successive calls do not all see one value.
    int day = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(date);
        auto out = FormattaData(date, day, "AAAAMMGG");
        benchmark::DoNotOptimize(out);
        day = day % 31 + 1;
    }
}
BENCHMARK(BM_FormattaData_AAAAMMGG);

void BM_FormattaData_GGMMAAAA_Slashes(benchmark::State& state) {
    // This date has a four-digit year, against the two-digit "24" in the benchmark above, and the
    // day argument stays fixed at 0.
    std::string_view date = "15/03/2024";
    for (auto _ : state) {
        benchmark::DoNotOptimize(date);
        auto out = FormattaData(date, 0, "GG/MM/AAAA");
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_FormattaData_GGMMAAAA_Slashes);

void BM_RiempiZeri(benchmark::State& state) {
    // The code has blanks on both sides, so the call works on a padded value of four digits.
    std::string_view code = "  4711 ";
    for (auto _ : state) {
        benchmark::DoNotOptimize(code);
        auto out = RiempiZeri(code, 9);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_RiempiZeri);

void BM_FormattaMinuti(benchmark::State& state) {
    std::int64_t minutes = 1025;
    for (auto _ : state) {
        benchmark::DoNotOptimize(minutes);
        auto out = FormattaMinuti(minutes, BaseMinuti::Centesimi, "");
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_FormattaMinuti);

} // namespace
