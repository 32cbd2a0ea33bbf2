// Expands a 2 KB message holding 40 control codes, as the message command
// does for every message and every text picture each frame they change.
// One run needs one pass; the other inserts a database text first, which
// makes the expansion run a second pass over the whole message.

#include <benchmark/benchmark.h>

#include <string>

#include "core/error_report.h"
#include "builder/database_writer.h"
#include "data/database_model.h"
#include "media/control_code_expansion.h"
#include "state/variable_store.h"

namespace {

// Ten codes of every kind the expander knows how to treat differently.
constexpr const char* kCodes[] = {"\\v[3]", "\\s[1]", "\\c[2]", "\\f[24]", "\\E", "<C>", "\\\\", "\r",
                                  "\\i[12]", "\\sp[5]", "\\self[2]", "\\cself[12]", "\\sys[9]", "\\-[3]",
                                  "\\mx[-20]", "\\v1[4]", "\\N", "\\.", "\\!", "\\space[4]"};

std::string makeMessage(const char* firstCode) {
  const std::string filler = "勇者は旅立った。The hero set out at dawn, ";
  std::string text;
  for (int i = 0; i < 40; ++i) {
    text += filler.substr(0, 48);
    text += i == 0 ? firstCode : kCodes[i % std::size(kCodes)];
  }
  while (text.size() < 2048) text += 'x';
  return text;
}

void setUpState() {
  setErrorReportHook([](const std::string&, const std::string&, const std::string&) {});
  userDatabase = Database();
  userDatabase.kind = kUserDatabase;
  addDatabaseType(userDatabase, "items", {"price", "name"}, {1000, 2000}, {{"a", {10}, {"Potion \\v[3]"}}});
  linkDatabases();
  variableStore.variableSets.assign(10, std::vector<int32_t>(100, 1234));
  variableStore.stringVariables = {"", "Alice"};
}

void expandMessage(benchmark::State& state, const char* firstCode) {
  setUpState();
  const std::string message = makeMessage(firstCode);
  for (auto _ : state) {
    std::string expanded = expandControlCodes(message, 1, 2, 3, false);
    benchmark::DoNotOptimize(expanded);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * message.size()));
  state.counters["messages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  setErrorReportHook(nullptr);
}

void BM_ExpandMessage2KB(benchmark::State& state) { expandMessage(state, "\\v[2]"); }
void BM_ExpandMessage2KBWithDatabaseText(benchmark::State& state) { expandMessage(state, "\\udb[0:0:1]"); }

}  // namespace

BENCHMARK(BM_ExpandMessage2KB);
BENCHMARK(BM_ExpandMessage2KBWithDatabaseText);
