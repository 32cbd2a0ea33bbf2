// One script loop timed four ways: in the event interpreter in its general
// form (as a map event's script runs) and as a common event rewritten by
// the speed-up pass, in Lua 5.4 over a table of variables, and in plain
// C++:
//
//   loop: counter += 1; accumulator = (accumulator + counter) % 1000;
//         break when counter reaches N
//
// BM_ScriptLoopComparison times all four in one run and reports ns per
// iteration for each and the interpreter's ratios to Lua and C++.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "builder/event_writer.h"
#include "core/error_report.h"
#include "data/common_events.h"
#include "interpreter/common_event_precompile.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/interpreter_run_loop.h"
#include "state/screen_state.h"
#include "state/variable_store.h"

namespace {

constexpr int32_t kIterations = 100'000;
constexpr int32_t kCounter = 2'000'001;
constexpr int32_t kAccumulator = 2'000'002;
constexpr int32_t kLimit = 2'000'003;

int32_t ops(int32_t assignment, int32_t calculation) { return (assignment << 8) | (calculation << 12); }

std::shared_ptr<const CommandList> loopScript() {
  return std::make_shared<const CommandList>(CommandList{
      makeCommand(170),
      makeCommand(121, {kCounter, 1, 0, ops(1, 0)}, 1),
      makeCommand(121, {kAccumulator, kAccumulator, kCounter, ops(0, 0)}, 1),
      makeCommand(121, {kAccumulator, 1000, 0, ops(5, 0)}, 1),
      makeCommand(111, {1, kCounter, kLimit, 1}, 1),
      makeCommand(401, {1}, 1),
      makeCommand(171, {}, 2),
      makeCommand(499, {}, 1),
      makeCommand(498),
      makeCommand(-1),
  });
}

enum class Form { general, precompiled };

class InterpreterLoop {
 public:
  explicit InterpreterLoop(Form form) {
    installCommandTable();
    setErrorReportHook([](const std::string&, const std::string&, const std::string&) {});
    variableStore.variableSets.assign(1, std::vector<int32_t>(100, 0));
    screenState.sceneState = 1;
    if (form == Form::precompiled) {
      commonEvents.assign(1, CommonEvent{});
      commonEvents[0].commands = *script_;
      precompileCommonEvents();
      script_ = commonEvents[0].commands.share();
      common_ = 0;
    }
  }
  ~InterpreterLoop() { setErrorReportHook(nullptr); }

  int32_t run(int32_t n) {
    auto& vars = variableStore.variableSets[0];
    vars[1] = 0;
    vars[2] = 0;
    vars[3] = n;
    resetInterpreter(interpreter_);
    interpreter_.commonEventIndex = common_;
    startCommands(interpreter_, script_);
    screenState.frameCommandSteps = 0;
    runInterpreter(interpreter_);
    if (interpreter_.commandList) throw std::runtime_error("the script did not end in one frame");
    return vars[2];
  }

 private:
  std::shared_ptr<const CommandList> script_ = loopScript();
  int32_t common_ = -1;
  EventInterpreter interpreter_;
};

class LuaLoop {
 public:
  LuaLoop() : state_(luaL_newstate()) {
    luaL_openlibs(state_);
    const char* chunk =
        "function run(n)\n"
        "  local v = {0, 0, n}\n"
        "  while true do\n"
        "    v[1] = v[1] + 1\n"
        "    v[2] = (v[2] + v[1]) % 1000\n"
        "    if v[1] >= v[3] then break end\n"
        "  end\n"
        "  return v[2]\n"
        "end\n";
    if (luaL_dostring(state_, chunk) != LUA_OK) throw std::runtime_error(lua_tostring(state_, -1));
  }
  ~LuaLoop() { lua_close(state_); }
  LuaLoop(const LuaLoop&) = delete;
  LuaLoop& operator=(const LuaLoop&) = delete;

  int32_t run(int32_t n) {
    lua_getglobal(state_, "run");
    lua_pushinteger(state_, n);
    if (lua_pcall(state_, 1, 1, 0) != LUA_OK) throw std::runtime_error(lua_tostring(state_, -1));
    const auto result = static_cast<int32_t>(lua_tointeger(state_, -1));
    lua_pop(state_, 1);
    return result;
  }

 private:
  lua_State* state_;
};

int32_t plainLoop(int32_t n) {
  std::vector<int32_t> v{0, 0, n};
  benchmark::DoNotOptimize(v.data());
  for (;;) {
    v[0] += 1;
    v[1] = (v[1] + v[0]) % 1000;
    if (v[0] >= v[2]) break;
  }
  benchmark::ClobberMemory();
  return v[1];
}

template <typename Loop>
void timeLoop(benchmark::State& state, Loop&& loop) {
  for (auto _ : state) benchmark::DoNotOptimize(loop(kIterations));
  state.SetItemsProcessed(state.iterations() * kIterations);
  state.counters["ns/iteration"] = benchmark::Counter(static_cast<double>(state.iterations() * kIterations),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ScriptLoopInterpreter(benchmark::State& state) {
  InterpreterLoop loop(Form::general);
  timeLoop(state, [&](int32_t n) { return loop.run(n); });
}

void BM_ScriptLoopInterpreterPrecompiled(benchmark::State& state) {
  InterpreterLoop loop(Form::precompiled);
  timeLoop(state, [&](int32_t n) { return loop.run(n); });
}

void BM_ScriptLoopLua(benchmark::State& state) {
  LuaLoop loop;
  timeLoop(state, [&](int32_t n) { return loop.run(n); });
}

void BM_ScriptLoopPlainCpp(benchmark::State& state) { timeLoop(state, plainLoop); }

template <typename Loop>
double nsPerIteration(Loop&& loop) {
  const auto start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(loop(kIterations));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  return std::chrono::duration<double, std::nano>(elapsed).count() / kIterations;
}

void BM_ScriptLoopComparison(benchmark::State& state) {
  InterpreterLoop general(Form::general);
  InterpreterLoop precompiled(Form::precompiled);
  LuaLoop lua;
  const int32_t expected = plainLoop(kIterations);
  if (general.run(kIterations) != expected || precompiled.run(kIterations) != expected ||
      lua.run(kIterations) != expected)
    state.SkipWithError("the loops disagree");
  double generalNs = 0, precompiledNs = 0, luaNs = 0, plainNs = 0;
  for (auto _ : state) {
    generalNs += nsPerIteration([&](int32_t n) { return general.run(n); });
    precompiledNs += nsPerIteration([&](int32_t n) { return precompiled.run(n); });
    luaNs += nsPerIteration([&](int32_t n) { return lua.run(n); });
    plainNs += nsPerIteration(plainLoop);
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["general_ns"] = generalNs / runs;
  state.counters["precompiled_ns"] = precompiledNs / runs;
  state.counters["lua_ns"] = luaNs / runs;
  state.counters["cpp_ns"] = plainNs / runs;
  state.counters["general/lua"] = generalNs / luaNs;
  state.counters["precompiled/lua"] = precompiledNs / luaNs;
  state.counters["general/cpp"] = generalNs / plainNs;
  state.counters["precompiled/cpp"] = precompiledNs / plainNs;
}

}  // namespace

BENCHMARK(BM_ScriptLoopInterpreter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptLoopInterpreterPrecompiled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptLoopLua)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptLoopPlainCpp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptLoopComparison)->Unit(benchmark::kMillisecond);
