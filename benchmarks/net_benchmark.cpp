// Per-frame cost of the HTTP pump while nothing is being downloaded, which is most frames.
#include <benchmark/benchmark.h>

#include "engine/http.h"

namespace {

void BM_IdleHttpPump(benchmark::State& state) {
    engine::net::HttpClient client;
    for (auto _ : state) client.Pump();
}
BENCHMARK(BM_IdleHttpPump);

}  // namespace

BENCHMARK_MAIN();
