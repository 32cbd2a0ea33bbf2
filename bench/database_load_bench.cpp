// Loads a database of 100 types x 1,000 entries x 20 fields (15 numbers, 5
// texts) from its two files, next to copying the same bytes in memory (the
// limit any reader can reach). Rates are in bytes of the two files. The
// .dat is scrambled unless KOVA_BENCH_PLAIN is set in the environment.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "builder/database_writer.h"
#include "core/globals.h"
#include "data/database_files.h"
#include "data/database_model.h"

namespace {

struct DatabaseFixture {
  std::string folder;
  std::vector<uint8_t> dat;
  std::vector<uint8_t> project;

  DatabaseFixture() {
    Database db;
    db.kind = kUserDatabase;
    std::vector<int32_t> kinds;
    std::vector<std::string> fieldNames;
    for (int f = 0; f < 20; ++f) {
      kinds.push_back(f % 4 == 3 ? 2000 + f / 4 : 1000 + f - f / 4);
      fieldNames.push_back("Field " + std::to_string(f));
    }
    for (int t = 0; t < 100; ++t) {
      std::vector<DemoEntry> entries;
      for (int e = 0; e < 1000; ++e) {
        DemoEntry entry{"Data " + std::to_string(e), {}, {}};
        for (int n = 0; n < 15; ++n) entry.numbers.push_back(e * 31 + n);
        for (int s = 0; s < 5; ++s) entry.texts.push_back("text " + std::to_string(e) + "-" + std::to_string(s));
        entries.push_back(std::move(entry));
      }
      addDatabaseType(db, "Type " + std::to_string(t), fieldNames, kinds, entries);
    }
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
    std::filesystem::remove_all(folder, ignored);
  }
};

DatabaseFixture& fixture() {
  static DatabaseFixture instance;
  return instance;
}

void BM_LoadDatabase(benchmark::State& state) {
  DatabaseFixture& f = fixture();
  for (auto _ : state) {
    Database db;
    db.kind = kUserDatabase;
    if (loadDatabase(db, kUserDatabaseStem) != 1) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(db.types.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.dat.size() + f.project.size()));
}
BENCHMARK(BM_LoadDatabase)->Unit(benchmark::kMillisecond);

void BM_CopyDatabaseBytes(benchmark::State& state) {
  DatabaseFixture& f = fixture();
  std::vector<uint8_t> target(f.dat.size() + f.project.size());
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
