// One database text cell grown by appends to the longest text a command
// makes, as a script appending to a cell in a loop grows it: the whole
// growth beside a memcpy of the final text, so a cost that copies the
// cell on every append shows as a small share of memcpy's speed.

#include <benchmark/benchmark.h>

#include <string>

#include "core/text_helpers.h"
#include "data/database_text_store.h"
#include "memcpy_reference.h"

namespace {

void BM_AppendToOneDatabaseCell(benchmark::State& state) {
  const std::string piece(static_cast<size_t>(state.range(0)), 'a');
  const size_t appends = kMaxTextBytes / piece.size();
  LoopClock clock;
  for (auto _ : state) {
    DatabaseTextStore store;
    store.resize(3);
    store.set(0, "before");
    store.set(2, "after");
    for (size_t i = 0; i < appends; ++i) store.append(1, piece, kMaxTextBytes);
    benchmark::DoNotOptimize(store.get(1).data());
  }
  reportBesideMemcpy(state, clock, kMaxTextBytes);
}
BENCHMARK(BM_AppendToOneDatabaseCell)->Arg(64 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
