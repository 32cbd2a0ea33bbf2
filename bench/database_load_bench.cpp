// Loads a database of 100 types x 1,000 entries x 20 fields (15 numbers, 5
// texts) from its two files, next to copying the same bytes in memory (the
// limit any reader can reach), measured in the same run. Rates are in bytes
// of the two files; "x_copy" is the load's time in plain copies of those
// bytes. The .dat is scrambled unless KOVA_BENCH_PLAIN is set in the
// environment.
//
// BM_LoadDatabaseFirstInProcess starts this program again for each
// iteration and times the one load the new process makes, so allocations
// and page faults of a first load count too (the files are in the page
// cache: the disk is not measured). Its "x_copy" compares with a copy
// between buffers this process has long touched, which faults nothing and
// may sit partly in the cache; "best_x_fresh_copy" compares with one copy
// of the same bytes into memory fresh to the child, as the load's is. With KOVA_KEEP set the fixture's
// files stay in the temporary folder, for timing a load by hand.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "builder/database_writer.h"
#include "core/globals.h"
#include "data/data_file_pieces.h"
#include "data/database_files.h"
#include "data/database_model.h"
#include "data/database_records.h"
#include "data/load_arena.h"
#include "data/scrambler.h"
#include "memcpy_reference.h"
#include "platform/large_memory.h"

namespace {

constexpr const char* kFirstLoadVariable = "KOVA_BENCH_DATABASE_FIRST_LOAD";

constexpr const char* kFirstLoadMarker = "first load seconds:";
constexpr const char* kFreshCopyMarker = "fresh copy seconds:";

// Run alone in the process BM_LoadDatabaseFirstInProcess starts: one load,
// its time on standard output, and out. Elsewhere it does nothing.
void BM_FirstLoadInThisProcess(benchmark::State& state) {
  const char* folder = std::getenv(kFirstLoadVariable);
  if (folder == nullptr) {
    state.SkipWithError("only for BM_LoadDatabaseFirstInProcess");
    for (auto _ : state) {
    }
    return;
  }
  dataPath = folder;
  // The reading alone, as at start-up, without keeping a copy for the next.
  keepDatabaseFileReads(false);
  auto t0 = std::chrono::steady_clock::now();
  Database db;
  db.kind = kUserDatabase;
  const int result = loadDatabase(db, kUserDatabaseStem);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // The same bytes copied once into memory just as fresh (huge pages, as
  // the loader reads into), from a source already in memory: what the
  // plain copy costs when its target is new to the process too.
  std::error_code ignored;
  const std::string stem = std::string(folder) + kUserDatabaseStem;
  const size_t bytes = static_cast<size_t>(std::filesystem::file_size(stem + ".dat", ignored) +
                                           std::filesystem::file_size(stem + ".project", ignored));
  std::vector<uint8_t> source(bytes, 1);
  auto c0 = std::chrono::steady_clock::now();
  void* target = kitAllocLargeMemory(bytes);
  if (target != nullptr) std::memcpy(target, source.data(), bytes);
  benchmark::DoNotOptimize(target);
  const double copySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - c0).count();
  kitFreeLargeMemory(target, bytes);
  std::printf("\n%s %.9f\n%s %.9f\n", kFirstLoadMarker, result == 1 ? seconds : -1.0, kFreshCopyMarker, copySeconds);
  std::fflush(stdout);
  std::_Exit(0);
}
BENCHMARK(BM_FirstLoadInThisProcess)->Iterations(1);

struct DatabaseFixture {
  std::string folder;
  std::vector<uint8_t> dat;
  std::vector<uint8_t> project;

  DatabaseFixture() {
    const Database db = makeLargeUserDatabase();
    folder = (std::filesystem::temp_directory_path() / ("kova_db_bench_" + std::to_string(::getpid()))).string() + "/";
    DatabaseFileOptions options;
    options.scrambled = std::getenv("KOVA_BENCH_PLAIN") == nullptr;
    dat = buildDatabaseDat(db, options);
    project = buildDatabaseProject(db, options);
    std::string error;
    writeDatabaseFiles(folder + "Data/", kUserDatabaseStem, db, options, &error);
    dataPath = folder + "Data/";
  }
  ~DatabaseFixture() {
    std::error_code ignored;
    if (!std::getenv("KOVA_KEEP")) std::filesystem::remove_all(folder, ignored);
  }
  size_t bytes() const { return dat.size() + project.size(); }
};

DatabaseFixture& fixture() {
  static DatabaseFixture instance;
  return instance;
}

// The load's time in plain copies of the same bytes, copied in this run.
void reportBesideCopy(benchmark::State& state, double secondsPerLoad, size_t bytes) {
  const double copy = memcpySeconds(bytes);
  state.counters["copy_ms"] = copy * 1e3;
  state.counters["x_copy"] = secondsPerLoad / copy;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// Every load reads the files: nothing is kept from the load before.
void BM_LoadDatabase(benchmark::State& state) {
  DatabaseFixture& f = fixture();
  keepDatabaseFileReads(false);
  LoopClock clock;
  for (auto _ : state) {
    Database db;
    db.kind = kUserDatabase;
    if (loadDatabase(db, kUserDatabaseStem) != 1) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(db.types.data());
  }
  reportBesideCopy(state, clock.secondsPerIteration(state), f.bytes());
  keepDatabaseFileReads(true);
}
BENCHMARK(BM_LoadDatabase)->Unit(benchmark::kMillisecond);

void BM_LoadDatabaseFirstInProcess(benchmark::State& state) {
  DatabaseFixture& f = fixture();
  const std::string command = std::string(kFirstLoadVariable) + "='" + f.folder + "Data/' /proc/" +
                              std::to_string(::getpid()) + "/exe --benchmark_filter=BM_FirstLoadInThisProcess";
  double best = 1e9;
  double bestFreshCopy = 1e9;
  for (auto _ : state) {
    FILE* child = ::popen(command.c_str(), "r");
    double seconds = -1;
    char line[256];
    const size_t markerLength = std::strlen(kFirstLoadMarker);
    const size_t copyMarkerLength = std::strlen(kFreshCopyMarker);
    while (child != nullptr && std::fgets(line, sizeof line, child) != nullptr) {
      if (std::strncmp(line, kFirstLoadMarker, markerLength) == 0) seconds = std::atof(line + markerLength);
      if (std::strncmp(line, kFreshCopyMarker, copyMarkerLength) == 0)
        bestFreshCopy = std::min(bestFreshCopy, std::atof(line + copyMarkerLength));
    }
    if (child) ::pclose(child);
    if (seconds < 0) {
      state.SkipWithError("the load in a new process failed");
      break;
    }
    state.SetIterationTime(seconds);
    best = std::min(best, seconds);
  }
  state.counters["best_ms"] = best * 1e3;
  const double copy = memcpySeconds(f.bytes());
  state.counters["best_x_copy"] = best / copy;
  // Beside the best copy into fresh memory, taken in the children.
  state.counters["fresh_copy_ms"] = bestFreshCopy * 1e3;
  state.counters["best_x_fresh_copy"] = best / bestFreshCopy;
  reportBesideCopy(state, best, f.bytes());
}
BENCHMARK(BM_LoadDatabaseFirstInProcess)->UseManualTime()->Iterations(12)->Unit(benchmark::kMillisecond);

// Parsing the .dat's types from bytes already in memory and unscrambled:
// the part of a load that follows the chain of text lengths, which only
// the thread that parses can do.
void BM_ParseDatabaseTypes(benchmark::State& state) {
  DatabaseFixture& f = fixture();
  DataFileBuffer in;
  in.bytes.assign(f.dat.begin(), f.dat.end());
  const uint8_t seeds[3] = {in.bytes[0], in.bytes[3], in.bytes[9]};
  uint8_t checks[3] = {};
  if (std::getenv("KOVA_BENCH_PLAIN") == nullptr)
    scrambleDataFile(in.bytes, 10, in.bytes.size(), 3, seeds, 0, checks, "");
  in.utf8 = true;
  LoopClock clock;
  for (auto _ : state) {
    in.position = 11;
    in.overrun = false;
    std::vector<DatabaseType> types(static_cast<size_t>(in.readInt32()));
    auto arena = std::make_shared<LoadArena>(3 * in.size());
    for (DatabaseType& type : types)
      if (readDatabaseTypeFrom(in, type, arena) != DatabaseRecordError::none) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(types.data());
  }
  reportBesideCopy(state, clock.secondsPerIteration(state), f.dat.size());
}
BENCHMARK(BM_ParseDatabaseTypes)->Unit(benchmark::kMillisecond);

// Reading every text cell of the loaded database, as loaded (each text
// found from where its entry's texts begin) and after one text of each
// type changed (every text with its own slot): the price of the lighter
// load on each read.
void BM_ReadDatabaseTexts(benchmark::State& state) {
  fixture();
  Database db;
  db.kind = kUserDatabase;
  if (loadDatabase(db, kUserDatabaseStem) != 1) state.SkipWithError("load failed");
  if (state.range(0) == 1)
    for (DatabaseType& type : db.types) type.setText(0, 0, type.text(0, 0));
  size_t texts = 0;
  for (auto _ : state) {
    size_t bytes = 0;
    for (const DatabaseType& type : db.types)
      for (size_t d = 0; d < type.entryCount(); ++d)
        for (size_t i = 0; i < static_cast<size_t>(type.textCells()); ++i) bytes += type.text(d, i).size();
    benchmark::DoNotOptimize(bytes);
    texts = 0;
    for (const DatabaseType& type : db.types) texts += type.entryCount() * static_cast<size_t>(type.textCells());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * texts));
  state.SetLabel(state.range(0) == 1 ? "slots" : "as loaded");
}
BENCHMARK(BM_ReadDatabaseTexts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Reading every number cell of the loaded database, as loaded (in the
// file's bytes) and after one number of each type changed (the type's own
// block).
void BM_ReadDatabaseNumbers(benchmark::State& state) {
  fixture();
  Database db;
  db.kind = kUserDatabase;
  if (loadDatabase(db, kUserDatabaseStem) != 1) state.SkipWithError("load failed");
  if (state.range(0) == 1)
    for (DatabaseType& type : db.types)
      if (type.numberCells() > 0 && type.entryCount() > 0) type.numbers(0)[0] = type.number(0, 0);
  size_t numbers = 0;
  for (const DatabaseType& type : db.types) numbers += type.entryCount() * static_cast<size_t>(type.numberCells());
  for (auto _ : state) {
    uint32_t sum = 0;
    for (const DatabaseType& type : db.types)
      for (size_t d = 0; d < type.entryCount(); ++d)
        for (size_t i = 0; i < static_cast<size_t>(type.numberCells()); ++i)
          sum += static_cast<uint32_t>(type.number(d, i));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * numbers));
  state.SetLabel(state.range(0) == 1 ? "own block" : "as loaded");
}
BENCHMARK(BM_ReadDatabaseNumbers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Unscrambling the .dat's bytes alone (all three streams and the sum), the
// largest single step of a load, beside a copy of the same bytes.
void BM_UnscrambleDatabaseBytes(benchmark::State& state) {
  DatabaseFixture& f = fixture();
  std::vector<uint8_t> bytes = f.dat;
  const uint8_t seeds[3] = {0x5A, 0xC3, 0x17};
  uint8_t checks[3] = {};
  LoopClock clock;
  for (auto _ : state) {
    scrambleDataFile(bytes, 10, bytes.size(), 3, seeds, 0, checks, "");
    benchmark::ClobberMemory();
  }
  reportBesideCopy(state, clock.secondsPerIteration(state), bytes.size());
}
BENCHMARK(BM_UnscrambleDatabaseBytes)->Unit(benchmark::kMillisecond);

// The same on one thread, a piece at a time as a load does it: the key
// generator's own speed, with the widest generator the processor has and
// with the AVX2 one that processors without AVX-512 use.
void BM_UnscrambleDatabaseBytesOneThread(benchmark::State& state) {
  setScramblerKernelLimit(static_cast<ScramblerKernel>(state.range(0)));
  DatabaseFixture& f = fixture();
  std::vector<uint8_t> bytes = f.dat;
  const uint8_t seeds[3] = {0x5A, 0xC3, 0x17};
  LoopClock clock;
  for (auto _ : state) {
    for (size_t at = 10; at < bytes.size(); at += kDataFilePieceBytes)
      benchmark::DoNotOptimize(unscramblePiece(bytes, 10, at, at + kDataFilePieceBytes, 3, seeds));
    benchmark::ClobberMemory();
  }
  reportBesideCopy(state, clock.secondsPerIteration(state), bytes.size());
  setScramblerKernelLimit(ScramblerKernel::avx512);
}
BENCHMARK(BM_UnscrambleDatabaseBytesOneThread)
    ->Arg(static_cast<int>(ScramblerKernel::avx512))
    ->Arg(static_cast<int>(ScramblerKernel::avx2))
    ->Unit(benchmark::kMillisecond);

void BM_CopyDatabaseBytes(benchmark::State& state) {
  DatabaseFixture& f = fixture();
  std::vector<uint8_t> target(f.bytes());
  for (auto _ : state) {
    std::memcpy(target.data(), f.dat.data(), f.dat.size());
    std::memcpy(target.data() + f.dat.size(), f.project.data(), f.project.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(target.size()));
}
BENCHMARK(BM_CopyDatabaseBytes)->Unit(benchmark::kMillisecond);

}  // namespace
