// Reading every member of a 100 MB archive, stored, LZ-coded and
// Huffman-coded, from the file and preloaded, next to reading the same bytes
// as plain files and to zlib's inflate of the same data. The data is made
// here, once, in a scratch folder that is removed at exit.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "builder/archive_writer.h"
#include "data/archive_reader.h"
#include "platform/file_paths.h"
#include "platform/files.h"

namespace {

constexpr int kMembers = 100;
// 100 members of 1,048,576 bytes make 104,857,600 bytes for each pass.
constexpr size_t kMemberBytes = size_t{1} << 20;

// Game-like text: words and numbers, compressible about as well as scripts
// and data tables are.
std::vector<uint8_t> makeMember(std::mt19937& random) {
  static const char* const words[] = {"Hero",   "Slime",  "attacks", "for",    "damage", "Potion",
                                      "\r\n",   "Map001", "event",   "switch", "on",     "variable",
                                      "Picture", "fades", "in",      "the",    "castle", "gate"};
  std::vector<uint8_t> out;
  out.reserve(kMemberBytes);
  while (out.size() < kMemberBytes) {
    // One draw in four gives a number from 0 to 9999 instead of a word, and that case calls
    // random() twice; 18 matches the count of entries in words.
    const std::string word = random() % 4 == 0 ? std::to_string(random() % 10000) : words[random() % 18];
    out.insert(out.end(), word.begin(), word.end());
    out.push_back(' ');
  }
  // The loop can overshoot by up to one word and a space, so this trims to exactly kMemberBytes,
  // which may cut the last word in half.
  out.resize(kMemberBytes);
  return out;
}

struct BenchData {
  std::string folder;
  std::vector<std::string> names;
  std::vector<std::vector<uint8_t>> members;
  std::vector<std::vector<uint8_t>> deflated;

  BenchData() {
    char pattern[] = "/tmp/kova-archive-bench-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    folder = std::string(pattern) + "/";
    // The fixed seed makes the members the same on every run, so rates from different runs
    // compare.
    std::mt19937 random(2024);
    std::vector<ArchiveInputFile> files;
    std::filesystem::create_directories(folder + "Plain/Data");
    for (int i = 0; i < kMembers; ++i) {
      names.push_back("Data/File" + std::to_string(i) + ".txt");
      members.push_back(makeMember(random));
      files.push_back({names.back(), members.back()});
      writeBytesToFile(folder + "Plain/" + names.back(), members.back());
      // compressBound gives the worst-case size; compress2 writes the real length back into size,
      // and the resize below trims the buffer to it.
      uLongf size = compressBound(kMemberBytes);
      std::vector<uint8_t> packed(size);
      compress2(packed.data(), &size, members.back().data(), kMemberBytes, 6);
      packed.resize(size);
      deflated.push_back(std::move(packed));
    }
    ArchiveWriteOptions options;
    options.keyString = "bench key";
    const std::pair<const char*, ArchiveEncoding> kinds[] = {
        {"Stored", ArchiveEncoding::Stored}, {"Lz", ArchiveEncoding::Lz}, {"Huffman", ArchiveEncoding::Huffman}};
    for (const auto& [name, encoding] : kinds) {
      // The three archives are packed from the same entries and differ only in their encoding.
      for (ArchiveInputFile& f : files) f.encoding = encoding;
      writeBytesToFile(folder + name + ".kova", packArchive(files, options));
    }
    // These global settings match the folder, extension and key string that the archives were
    // written with.
    setArchiveGameFolder(folder);
    setArchiveExtension("kova");
    setArchiveKeyString("bench key");
  }
  ~BenchData() {
    closeArchiveLayer();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

// A function-local static is built by the first benchmark that calls data() and destroyed at exit,
// which closes the layer and deletes the folder.
BenchData& data() {
  static BenchData instance;
  return instance;
}

void reportRate(benchmark::State& state) {
  // Three iterations count as 3 x 100 x 1,048,576 = 314,572,800 bytes; kIsRate divides by elapsed
  // time, so MB/s is in decimal megabytes.
  const double bytes = static_cast<double>(state.iterations()) * kMembers * kMemberBytes;
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["MB/s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
}

void readArchive(benchmark::State& state, const char* name, bool preload) {
  BenchData& d = data();
  const std::string path = d.folder + name + ".kova";
  // Closes whatever an earlier row left open before the optional preload, so each row starts from
  // the same state.
  closeArchiveLayer();
  if (preload && preloadArchive(path) != 0) state.SkipWithError("preload failed");
  std::vector<uint8_t> buffer(64 * 1024);
  for (auto _ : state) {
    for (const std::string& member : d.names) {
      // openArchive is called for each member inside the timed loop, so its cost is part of every
      // member read.
      const int index = openArchive(path);
      std::unique_ptr<ArchiveMemberStream> stream = openArchiveStream(index, member);
      if (!stream) {
        state.SkipWithError("member did not open");
        return;
      }
      // Reads until read returns zero or less; each chunk overwrites the last, so only the
      // draining is measured.
      while (stream->read(buffer.data(), static_cast<int64_t>(buffer.size())) > 0) {
      }
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  reportRate(state);
  closeArchiveLayer();
}

void BM_ArchiveStored(benchmark::State& state) { readArchive(state, "Stored", false); }
void BM_ArchiveLz(benchmark::State& state) { readArchive(state, "Lz", false); }
void BM_ArchiveHuffman(benchmark::State& state) { readArchive(state, "Huffman", false); }
void BM_ArchiveStoredPreloaded(benchmark::State& state) { readArchive(state, "Stored", true); }
void BM_ArchiveLzPreloaded(benchmark::State& state) { readArchive(state, "Lz", true); }
void BM_ArchiveHuffmanPreloaded(benchmark::State& state) { readArchive(state, "Huffman", true); }

void BM_PlainFiles(benchmark::State& state) {
  BenchData& d = data();
  std::vector<uint8_t> buffer(64 * 1024);
  for (auto _ : state) {
    for (const std::string& member : d.names) {
      const int32_t file = kitPlatformFileOpen(d.folder + "Plain/" + member);
      while (kitPlatformFileRead(buffer.data(), 1, buffer.size(), file) > 0) {
      }
      kitPlatformFileClose(file);
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  reportRate(state);
}

void BM_ZlibInflate(benchmark::State& state) {
  BenchData& d = data();
  std::vector<uint8_t> out(kMemberBytes);
  for (auto _ : state) {
    for (const std::vector<uint8_t>& packed : d.deflated) {
      uLongf size = kMemberBytes;
      // size must be reset before each call because uncompress replaces it with the length it
      // produced.
      uncompress(out.data(), &size, packed.data(), packed.size());
      benchmark::DoNotOptimize(out.data());
    }
  }
  reportRate(state);
}

// The fixed three iterations keep each row at about 315 MB of reading.
BENCHMARK(BM_ArchiveStored)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ArchiveLz)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ArchiveHuffman)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ArchiveStoredPreloaded)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ArchiveLzPreloaded)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ArchiveHuffmanPreloaded)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainFiles)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
