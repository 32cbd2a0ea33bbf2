// Three script loops, each timed four ways: in the event interpreter in
// its general form (as a map event's script runs) and as a common event
// rewritten by the speed-up pass (the bound form), in Lua 5.4 over a table
// of variables, and in plain C++.
//
//   arithmetic: count the primes below 10,000 by trial division
//   strings:    counter += 1; S = "\v[counter]/\v[other]" (a string
//               operation expanding control codes); break at N
//   database:   sum += UserDB[0][d][4]; d += 1; break when d reaches N
//
// BM_ScriptComparison/<loop> checks that all four give the same result,
// then times them in one run and reports each one's time and the
// interpreter's ratios to Lua and to C++. BM_Script<Loop>/<way> times one
// way alone: a driver for callgrind's exact instruction counts (see the
// README's Speed section).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "builder/database_writer.h"
#include "builder/event_writer.h"
#include "core/error_report.h"
#include "data/common_events.h"
#include "data/database_model.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/common_event_precompile.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/interpreter_run_loop.h"
#include "state/screen_state.h"
#include "state/variable_store.h"

namespace {

// The order of these values is also the index of each loop's common event (arithmetic 0, strings
// 1, database 2), which the ScriptWorld constructor and InterpreterLoop rely on; kLoopCount must
// stay equal to the number of values.
enum class Loop { arithmetic, strings, database };
constexpr int kLoopCount = 3;

// Limits for the three loops, shared by the event scripts (through variable 7), the Lua functions
// and the plain C++ loops, so that all four ways compute the same answer.
constexpr int32_t kPrimeLimit = 10'000;
constexpr int32_t kStringPasses = 20'000;
constexpr int32_t kDatabaseEntries = 10'000;
constexpr int32_t kStringOther = 4'321;
// Fixed iteration count for the "_count" registrations, so callgrind's instruction totals cover
// the same work on every run.
constexpr int kCountedRuns = 10;

// Passes of each loop, for the time per pass.
int32_t passesOf(Loop loop) {
  // The arithmetic loop is timed as one pass for the whole prime count, while the other two divide
  // by their passes; for example, 20,000 string passes in 2 ms give 100 ns per pass.
  switch (loop) {
    case Loop::arithmetic: return 1;
    case Loop::strings: return kStringPasses;
    case Loop::database: return kDatabaseEntries;
  }
  // Reached only for a value outside the enum.
  return 1;
}

// Variables 1-7 of set 0, and string variable 0.
constexpr int32_t var(int32_t index) { return 2'000'000 + index; }
// Address of string variable 0, which receives the string loop's result and which run() returns
// for Loop::strings.
constexpr int32_t kStringZero = 3'000'000;
// var(i) addresses element i of variable set 0: run() seeds vars[1] and vars[7] for kVarN and
// kVarLimit, and reads the answer from vars[5] (kVarCount).
constexpr int32_t kVarN = var(1), kVarD = var(2), kVarT = var(3), kVarR = var(4), kVarCount = var(5), kVarPrime = var(6),
                  kVarLimit = var(7);

// Packs the assignment kind into bits 8 to 11 and the calculation into bits 12 up. As the Lua twin
// of each script shows, assignment 1 adds and 0 sets, while calculation 2 multiplies and 4 takes
// the remainder. For example, ops(1, 0) is 256 and ops(0, 4) is 16384.
int32_t ops(int32_t assignment, int32_t calculation) { return (assignment << 8) | (calculation << 12); }

// Condition flags: operator 1 is ">=", 0 ">", 2 "="; 0x10 a literal right.
CommandList arithmeticScript() {
  // The event form of the Lua arithmetic function. The outer loop breaks once N >= limit. The
  // inner loop starts D at 2 and Prime at 1, breaks when D*D > N, and clears Prime and breaks when
  // N % D == 0. After the inner loop, Count += Prime and N += 1. The third makeCommand argument is
  // the nesting depth.
  return CommandList{
      makeCommand(170),
      makeCommand(111, {1, kVarN, kVarLimit, 1}, 1),
      makeCommand(401, {1}, 1),
      makeCommand(171, {}, 2),
      makeCommand(499, {}, 1),
      makeCommand(121, {kVarD, 2, 0, ops(0, 0)}, 1),
      makeCommand(121, {kVarPrime, 1, 0, ops(0, 0)}, 1),
      makeCommand(170, {}, 1),
      makeCommand(121, {kVarT, kVarD, kVarD, ops(0, 2)}, 2),
      makeCommand(111, {1, kVarT, kVarN, 0}, 2),
      makeCommand(401, {1}, 2),
      makeCommand(171, {}, 3),
      makeCommand(499, {}, 2),
      makeCommand(121, {kVarR, kVarN, kVarD, ops(0, 4)}, 2),
      makeCommand(111, {1, kVarR, 0, 0x10 | 2}, 2),
      makeCommand(401, {1}, 2),
      makeCommand(121, {kVarPrime, 0, 0, ops(0, 0)}, 3),
      makeCommand(171, {}, 3),
      makeCommand(499, {}, 2),
      makeCommand(121, {kVarD, 1, 0, ops(1, 0)}, 2),
      makeCommand(498, {}, 1),
      makeCommand(121, {kVarCount, kVarPrime, 0, ops(1, 0)}, 1),
      makeCommand(121, {kVarN, 1, 0, ops(1, 0)}, 1),
      makeCommand(498),
      makeCommand(0),
  };
}

// Each pass adds one to N, then rebuilds string variable 0 from variables 1 and 2. It breaks once
// N reaches the limit, so the result is "20000/4321".
CommandList stringScript() {
  return CommandList{
      makeCommand(170),
      makeCommand(121, {kVarN, 1, 0, ops(1, 0)}, 1),
      makeCommand(122, {kStringZero, 0, 0}, 1, {"\\v[1]/\\v[2]"}),
      makeCommand(111, {1, kVarN, kVarLimit, 1}, 1),
      makeCommand(401, {1}, 1),
      makeCommand(171, {}, 2),
      makeCommand(499, {}, 1),
      makeCommand(498),
      makeCommand(0),
  };
}

// Reads the User Database (selector 2) with "+=" into the sum.
constexpr int32_t kDatabaseReadAdd = (1 << 4) | (2 << 8) | (1 << 12);

// Count += field 4 of User Database entry D, then D += 1, breaking once D >= limit. With D
// starting at 0, it reads every entry once.
CommandList databaseScript() {
  return CommandList{
      makeCommand(170),
      makeCommand(250, {0, kVarD, 4, kDatabaseReadAdd, kVarCount}, 1),
      makeCommand(121, {kVarD, 1, 0, ops(1, 0)}, 1),
      makeCommand(111, {1, kVarD, kVarLimit, 1}, 1),
      makeCommand(401, {1}, 1),
      makeCommand(171, {}, 2),
      makeCommand(499, {}, 1),
      makeCommand(498),
      makeCommand(0),
  };
}

// The same formula appears in the Lua chunk, so both tables hold identical fields. Entry 3 gives
// 111 - 300 = -189 and entry 10 gives 70. Entries are never negative, so the C++ and Lua
// remainders agree.
int32_t fieldValue(int32_t entry) { return (entry * 37) % 1000 - 300; }

// The globals the interpreter loops share, set up afresh by each
// benchmark (others in a full pass load games of their own). The bound
// forms keep the addresses of the variables: nothing may move them while
// the benchmark runs.
class ScriptWorld {
 public:
  // Order matters here. The variable storage and database are replaced before their change notes,
  // and all three common events are filled before precompileCommonEvents binds them.
  ScriptWorld() {
    installCommandTable();
    // Swallows error reports so that a failing command does not report during timing; the
    // destructor restores the default with nullptr.
    setErrorReportHook([](const std::string&, const std::string&, const std::string&) {});
    // One set of 100 variables, enough for indices 1 to 7 used by the scripts.
    variableStore.variableSets.assign(1, std::vector<int32_t>(100, 0));
    variableStore.stringVariables.assign(10, std::string());
    noteVariableStorageChange();
    screenState.sceneState = 1;
    Database database;
    database.kind = kUserDatabase;
    std::vector<DemoEntry> entries;
    for (int32_t i = 0; i < kDatabaseEntries; ++i)
      entries.push_back({"Entry " + std::to_string(i), {i, 1, 2, 3, fieldValue(i)}, {}});
    addDatabaseType(database, "Things", {"A", "B", "C", "D", "E"}, {1000, 1001, 1002, 1003, 1004}, entries);
    userDatabase = std::move(database);
    noteDatabaseChange();
    commonEvents.assign(kLoopCount, CommonEvent{});
    commonEvents[0].commands = arithmeticScript();
    commonEvents[1].commands = stringScript();
    commonEvents[2].commands = databaseScript();
    precompileCommonEvents();
  }
  ~ScriptWorld() { setErrorReportHook(nullptr); }
  ScriptWorld(const ScriptWorld&) = delete;
  ScriptWorld& operator=(const ScriptWorld&) = delete;
};

enum class Form { general, bound };

class InterpreterLoop {
 public:
  // Within a ScriptWorld.
  InterpreterLoop(Loop loop, Form form) : loop_(loop) {
    const auto index = static_cast<size_t>(loop);
    if (form == Form::bound) {
      script_ = commonEvents[index].commands.share();
      common_ = static_cast<int32_t>(index);
    } else {
      script_ = std::make_shared<const CommandList>(loop == Loop::arithmetic ? arithmeticScript()
                                                    : loop == Loop::strings  ? stringScript()
                                                                             : databaseScript());
    }
  }

  // Out of line: callgrind counts each way by this function.
  [[gnu::noinline]] std::string run() {
    // Every run zeroes all variables first, so repeated runs start alike. It then seeds N
    // (arithmetic starts at 2), the second operand of the string loop, and the limit in variable
    // 7.
    auto& vars = variableStore.variableSets[0];
    std::fill(vars.begin(), vars.end(), 0);
    switch (loop_) {
      case Loop::arithmetic:
        vars[1] = 2;
        vars[7] = kPrimeLimit;
        break;
      case Loop::strings:
        vars[2] = kStringOther;
        vars[7] = kStringPasses;
        break;
      case Loop::database: vars[7] = kDatabaseEntries; break;
    }
    // Resets the interpreter, then starts the script. frameCommandSteps is cleared before
    // runInterpreter, so that the whole loop runs within this one call.
    resetInterpreter(interpreter_);
    interpreter_.commonEventIndex = common_;
    startCommands(interpreter_, script_);
    screenState.frameCommandSteps = 0;
    runInterpreter(interpreter_);
    // A list still set after runInterpreter means the script stopped before its end; its result
    // would be partial, so it is thrown rather than returned.
    if (interpreter_.commandList) throw std::runtime_error("the script did not end in one frame");
    if (loop_ == Loop::strings) return variableStore.stringVariables[0];
    // For arithmetic this is the count of primes below 10,000, which is 1229.
    return std::to_string(vars[5]);
  }

 private:
  Loop loop_;
  std::shared_ptr<const CommandList> script_;
  int32_t common_ = -1;
  EventInterpreter interpreter_;
};

const char* const kLuaChunk = R"(
function arithmetic(limit)
  local v = {2, 0, 0, 0, 0, 0, limit}
  while true do
    if v[1] >= v[7] then break end
    v[2] = 2
    v[6] = 1
    while true do
      v[3] = v[2] * v[2]
      if v[3] > v[1] then break end
      v[4] = v[1] % v[2]
      if v[4] == 0 then
        v[6] = 0
        break
      end
      v[2] = v[2] + 1
    end
    v[5] = v[5] + v[6]
    v[1] = v[1] + 1
  end
  return tostring(v[5])
end

function strings(passes, other)
  local v = {0, other}
  local s = {""}
  while true do
    v[1] = v[1] + 1
    s[1] = v[1] .. "/" .. v[2]
    if v[1] >= passes then break end
  end
  return s[1]
end

function database(entries)
  local v = {0, 0, entries}
  while true do
    v[2] = v[2] + db[1][v[1] + 1][5]
    v[1] = v[1] + 1
    if v[1] >= v[3] then break end
  end
  return tostring(v[2])
end

db = {{}}
function fillDatabase(entries)
  for i = 0, entries - 1 do db[1][i + 1] = {i, 1, 2, 3, (i * 37) % 1000 - 300} end
end
)";

class LuaLoop {
 public:
  // Loads the chunk and fills the Lua db table with 10,000 entries once. Only run() is timed, and
  // any load or call error becomes an exception carrying Lua's message.
  explicit LuaLoop(Loop loop) : loop_(loop), state_(luaL_newstate()) {
    luaL_openlibs(state_);
    if (luaL_dostring(state_, kLuaChunk) != LUA_OK) throw std::runtime_error(lua_tostring(state_, -1));
    lua_getglobal(state_, "fillDatabase");
    lua_pushinteger(state_, kDatabaseEntries);
    if (lua_pcall(state_, 1, 0, 0) != LUA_OK) throw std::runtime_error(lua_tostring(state_, -1));
  }
  ~LuaLoop() { lua_close(state_); }
  LuaLoop(const LuaLoop&) = delete;
  LuaLoop& operator=(const LuaLoop&) = delete;

  // Out of line: callgrind counts each way by this function.
  [[gnu::noinline]] std::string run() {
    // Pushes the global function and its arguments. Only strings takes two arguments (passes and
    // the other operand); the rest take one.
    int arguments = 1;
    switch (loop_) {
      case Loop::arithmetic:
        lua_getglobal(state_, "arithmetic");
        lua_pushinteger(state_, kPrimeLimit);
        break;
      case Loop::strings:
        lua_getglobal(state_, "strings");
        lua_pushinteger(state_, kStringPasses);
        lua_pushinteger(state_, kStringOther);
        arguments = 2;
        break;
      case Loop::database:
        lua_getglobal(state_, "database");
        lua_pushinteger(state_, kDatabaseEntries);
        break;
    }
    if (lua_pcall(state_, arguments, 1, 0) != LUA_OK) throw std::runtime_error(lua_tostring(state_, -1));
    std::string result = lua_tostring(state_, -1);
    // Pops the result so the Lua stack stays at the same depth across thousands of runs.
    lua_pop(state_, 1);
    return result;
  }

 private:
  Loop loop_;
  lua_State* state_;
};

class PlainLoop {
 public:
  explicit PlainLoop(Loop loop) : loop_(loop) {
    for (int32_t i = 0; i < kDatabaseEntries; ++i) table_.push_back({i, 1, 2, 3, fieldValue(i)});
  }

  // Out of line: callgrind counts each way by this function.
  [[gnu::noinline]] std::string run() {
    // The variables live in a vector passed to DoNotOptimize, so the compiler keeps memory reads
    // and writes much like the interpreter's variable slots, rather than folding the loops to a
    // constant.
    std::vector<int32_t> v(8, 0);
    benchmark::DoNotOptimize(v.data());
    switch (loop_) {
      case Loop::arithmetic:
        for (v[1] = 2; v[1] < kPrimeLimit; ++v[1]) {
          v[6] = 1;
          for (v[2] = 2; v[2] * v[2] <= v[1]; ++v[2]) {
            if (v[1] % v[2] == 0) {
              v[6] = 0;
              break;
            }
          }
          v[5] += v[6];
        }
        benchmark::ClobberMemory();
        return std::to_string(v[5]);
      case Loop::strings: {
        std::string s;
        v[2] = kStringOther;
        for (;;) {
          v[1] += 1;
          s = std::to_string(v[1]) + "/" + std::to_string(v[2]);
          benchmark::DoNotOptimize(s.data());
          if (v[1] >= kStringPasses) break;
        }
        return s;
      }
      case Loop::database:
        // Sums field 4 of every entry, starting from zero as the other ways do.
        for (v[2] = 0; v[2] < kDatabaseEntries; ++v[2]) v[5] += table_[static_cast<size_t>(v[2])][4];
        benchmark::ClobberMemory();
        return std::to_string(v[5]);
    }
    return {};
  }

 private:
  Loop loop_;
  std::vector<std::vector<int32_t>> table_;
};

template <typename Runner>
void timeAlone(benchmark::State& state, Loop loop, Runner& runner) {
  for (auto _ : state) benchmark::DoNotOptimize(runner.run());
  state.counters["ns/pass"] = benchmark::Counter(static_cast<double>(state.iterations()) * passesOf(loop),
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Each interpreter benchmark builds its own ScriptWorld, because other benchmarks in a full pass
// load games of their own into the same globals.
void BM_ScriptGeneral(benchmark::State& state, Loop loop) {
  ScriptWorld world;
  InterpreterLoop runner(loop, Form::general);
  timeAlone(state, loop, runner);
}
void BM_ScriptBound(benchmark::State& state, Loop loop) {
  ScriptWorld world;
  InterpreterLoop runner(loop, Form::bound);
  timeAlone(state, loop, runner);
}
void BM_ScriptLua(benchmark::State& state, Loop loop) {
  LuaLoop runner(loop);
  timeAlone(state, loop, runner);
}
void BM_ScriptPlainCpp(benchmark::State& state, Loop loop) {
  PlainLoop runner(loop);
  timeAlone(state, loop, runner);
}

template <typename Runner>
double nsPerPass(Loop loop, Runner& runner) {
  const auto start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(runner.run());
  const auto elapsed = std::chrono::steady_clock::now() - start;
  return std::chrono::duration<double, std::nano>(elapsed).count() / passesOf(loop);
}

void BM_ScriptComparison(benchmark::State& state, Loop loop) {
  ScriptWorld world;
  InterpreterLoop general(loop, Form::general);
  InterpreterLoop bound(loop, Form::bound);
  LuaLoop lua(loop);
  PlainLoop plain(loop);
  // The plain C++ answer is the reference; all three other ways must give exactly the same string
  // before anything is timed.
  const std::string expected = plain.run();
  const std::string answers[] = {general.run(), bound.run(), lua.run()};
  for (const std::string& answer : answers) {
    if (answer != expected) {
      state.SkipWithError(("the loops disagree: " + answer + " against " + expected).c_str());
      return;
    }
  }
  double generalNs = 0, boundNs = 0, luaNs = 0, plainNs = 0;
  // All four ways run within each iteration, so drift in the machine's speed touches them alike.
  for (auto _ : state) {
    generalNs += nsPerPass(loop, general);
    boundNs += nsPerPass(loop, bound);
    luaNs += nsPerPass(loop, lua);
    plainNs += nsPerPass(loop, plain);
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["general_ns"] = generalNs / runs;
  state.counters["bound_ns"] = boundNs / runs;
  state.counters["lua_ns"] = luaNs / runs;
  state.counters["cpp_ns"] = plainNs / runs;
  // The ratios are taken from the summed times, since the iteration count cancels out.
  state.counters["general/lua"] = generalNs / luaNs;
  state.counters["bound/lua"] = boundNs / luaNs;
  state.counters["general/cpp"] = generalNs / plainNs;
  state.counters["bound/cpp"] = boundNs / plainNs;
}

}  // namespace

// Each way alone, timed, and (the "count" forms) exactly ten runs, for
// callgrind's instruction counts.
#define KOVA_SCRIPT_LOOP(loop)                                                                        \
  BENCHMARK_CAPTURE(BM_ScriptGeneral, loop, Loop::loop)->Unit(benchmark::kMicrosecond);                \
  BENCHMARK_CAPTURE(BM_ScriptBound, loop, Loop::loop)->Unit(benchmark::kMicrosecond);                  \
  BENCHMARK_CAPTURE(BM_ScriptLua, loop, Loop::loop)->Unit(benchmark::kMicrosecond);                    \
  BENCHMARK_CAPTURE(BM_ScriptPlainCpp, loop, Loop::loop)->Unit(benchmark::kMicrosecond);               \
  BENCHMARK_CAPTURE(BM_ScriptGeneral, loop##_count, Loop::loop)->Iterations(kCountedRuns);             \
  BENCHMARK_CAPTURE(BM_ScriptBound, loop##_count, Loop::loop)->Iterations(kCountedRuns);               \
  BENCHMARK_CAPTURE(BM_ScriptLua, loop##_count, Loop::loop)->Iterations(kCountedRuns);                 \
  BENCHMARK_CAPTURE(BM_ScriptPlainCpp, loop##_count, Loop::loop)->Iterations(kCountedRuns);            \
  BENCHMARK_CAPTURE(BM_ScriptComparison, loop, Loop::loop)->Unit(benchmark::kMillisecond)

// Each use registers nine benchmarks: four timed alone, four "_count" forms fixed at kCountedRuns
// iterations, and the comparison, named for example BM_ScriptBound/strings_count.
KOVA_SCRIPT_LOOP(arithmetic);
KOVA_SCRIPT_LOOP(strings);
KOVA_SCRIPT_LOOP(database);
