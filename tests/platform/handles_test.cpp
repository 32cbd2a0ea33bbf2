#include "platform/handles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

struct Counted : KitObject {
  explicit Counted(int* alive) : alive(alive) { ++*alive; }
  ~Counted() override { --*alive; }
  int* alive;
};

TEST(Handles, NeverZeroNeverNegativeNeverReused) {
  int alive = 0;
  std::set<int32_t> seen;
  for (int i = 0; i < 100; ++i) {
    int32_t h = kitNewHandle(KitHandleType::Graph, std::make_unique<Counted>(&alive));
    ASSERT_GT(h, 0);
    EXPECT_TRUE(seen.insert(h).second) << "handle reused: " << h;
    EXPECT_EQ(kitReleaseHandle(h), 0);
  }
  EXPECT_EQ(alive, 0);
}

TEST(Handles, NullObjectFails) { EXPECT_EQ(kitNewHandle(KitHandleType::Font, nullptr), -1); }

TEST(Handles, StaleAndUnknownHandlesAreRefused) {
  int alive = 0;
  int32_t h = kitNewHandle(KitHandleType::Sound, std::make_unique<Counted>(&alive));
  ASSERT_EQ(kitReleaseHandle(h), 0);
  EXPECT_EQ(kitReleaseHandle(h), -1);
  EXPECT_EQ(kitHandleObject(h, KitHandleType::Sound), nullptr);
  for (int32_t bad : {0, -1, -12345, INT32_MAX}) EXPECT_EQ(kitReleaseHandle(bad), -1) << bad;
}

// Lookups take no lock and test no sign: handles that can never be given
// out, the back buffer's -2 among them, find nothing whatever the type.
TEST(Handles, LookupsOfImpossibleHandlesFindNothing) {
  int alive = 0;
  const int32_t live = kitNewHandle(KitHandleType::Graph, std::make_unique<Counted>(&alive));
  for (int32_t bad : {0, -1, -2, -4096, -live, INT32_MIN, INT32_MAX, live | INT32_MIN})
    for (KitHandleType type : {KitHandleType::Graph, KitHandleType::Font, KitHandleType::Custom})
      EXPECT_EQ(kitHandleObject(bad, type), nullptr) << bad << " as type " << static_cast<int>(type);
  EXPECT_NE(kitHandleObject(live, KitHandleType::Graph), nullptr);
  EXPECT_EQ(kitReleaseHandle(live), 0);
}

TEST(Handles, LookupChecksTheType) {
  int alive = 0;
  int32_t h = kitNewHandle(KitHandleType::Mask, std::make_unique<Counted>(&alive));
  EXPECT_NE(kitHandleAs<Counted>(h, KitHandleType::Mask), nullptr);
  EXPECT_EQ(kitHandleAs<Counted>(h, KitHandleType::Graph), nullptr);
  EXPECT_EQ(kitHandleTypeOf(h), KitHandleType::Mask);
  kitReleaseHandle(h);
  EXPECT_EQ(kitHandleTypeOf(h), KitHandleType::Count);
}

TEST(Handles, ReleaseWorksForEveryType) {
  int alive = 0;
  for (int t = static_cast<int>(KitHandleType::Graph); t < static_cast<int>(KitHandleType::Count); ++t) {
    auto type = static_cast<KitHandleType>(t);
    int32_t h = kitNewHandle(type, std::make_unique<Counted>(&alive));
    ASSERT_GT(h, 0);
    EXPECT_EQ(kitReleaseHandle(h), 0) << "type " << t;
  }
  EXPECT_EQ(alive, 0);
}

TEST(Handles, RegisteredTypesAreDistinctAndTermReleasesAllOfThem) {
  KitHandleType a = kitInitHandleType("a");
  KitHandleType b = kitInitHandleType("b");
  EXPECT_NE(a, b);
  int alive = 0;
  int32_t keep = kitNewHandle(b, std::make_unique<Counted>(&alive));
  for (int i = 0; i < 3; ++i) kitNewHandle(a, std::make_unique<Counted>(&alive));
  EXPECT_EQ(kitCountHandles(a), 3);
  EXPECT_EQ(kitTermHandleType(a), 3);
  EXPECT_EQ(alive, 1);
  EXPECT_EQ(kitReleaseHandle(keep), 0);
  EXPECT_EQ(alive, 0);
}

// An object that owns another handle releases it from its destructor; the
// table must allow that without deadlocking.
struct Owner : KitObject {
  int32_t owned;
  explicit Owner(int32_t owned) : owned(owned) {}
  ~Owner() override { kitReleaseHandle(owned); }
};

TEST(Handles, ObjectsMayReleaseHandlesTheyOwn) {
  int alive = 0;
  int32_t inner = kitNewHandle(KitHandleType::Graph, std::make_unique<Counted>(&alive));
  int32_t outer = kitNewHandle(KitHandleType::Graph, std::make_unique<Owner>(inner));
  EXPECT_EQ(kitReleaseHandle(outer), 0);
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(kitReleaseHandle(inner), -1);
}

}  // namespace

namespace {

// Lookups run without the lock over pages of slots that are recycled once
// all their handles are gone: stale handles in a recycled page must still
// find nothing, and the handles now living there their own objects.
TEST(Handles, StaleHandlesFindNothingAfterTheirSlotsAreRecycled) {
  int alive = 0;
  std::vector<int32_t> old;
  for (int i = 0; i < 3 * 4096; ++i) old.push_back(kitNewHandle(KitHandleType::Graph, std::make_unique<Counted>(&alive)));
  for (int32_t h : old) ASSERT_EQ(kitReleaseHandle(h), 0);
  std::vector<std::pair<int32_t, KitObject*>> fresh;
  for (int i = 0; i < 3 * 4096; ++i) {
    auto object = std::make_unique<Counted>(&alive);
    KitObject* raw = object.get();
    fresh.push_back({kitNewHandle(KitHandleType::Graph, std::move(object)), raw});
  }
  for (int32_t h : old) ASSERT_EQ(kitHandleObject(h, KitHandleType::Graph), nullptr) << h;
  for (auto [h, object] : fresh) {
    ASSERT_EQ(kitHandleObject(h, KitHandleType::Graph), object) << h;
    ASSERT_EQ(kitHandleObject(h, KitHandleType::Font), nullptr) << h;
  }
  for (auto [h, object] : fresh) ASSERT_EQ(kitReleaseHandle(h), 0);
  EXPECT_EQ(alive, 0);
}

}  // namespace

namespace {

// Objects whose memory outlives their handles, so a lookup racing a
// release still points into the pool, and what the test stamped beside
// each object before handing it out tells what a lookup found.
struct Pooled : KitObject {
  static void operator delete(void*) {}
};
struct PoolEntry {
  alignas(Pooled) unsigned char object[sizeof(Pooled)];
  int serial;
  KitHandleType type;
};

// Lookups from other threads while handles are filled and emptied, pages
// among them handed back and reused: a lookup finds nothing or the object
// its handle and type were given, never one of a slot being refilled, and
// what was written beside that object before it was handed out is seen.
TEST(Handles, LookupsFromOtherThreadsDuringFillsFindTheirOwnObjects) {
  constexpr int kHandles = 3 * 4096 + 500;
  constexpr int kLive = 64;
  std::vector<PoolEntry> pool(kHandles);
  std::vector<int32_t> handles(kHandles, 0);
  auto handOut = [&](int i) {
    PoolEntry& entry = pool[i];
    entry.serial = i;
    entry.type = i % 2 ? KitHandleType::Font : KitHandleType::Graph;
    handles[i] = kitNewHandle(entry.type, std::unique_ptr<KitObject>(new (entry.object) Pooled));
  };
  handOut(0);
  const int32_t first = handles[0];
  // Readers look around the handles just handed out, the table numbering
  // them one after another.
  std::atomic<int> latest{0};
  std::atomic<int> started{0};
  std::atomic<bool> done{false};
  struct Seen {
    int32_t handle;
    int serial;
  };
  constexpr int kReaders = 3;
  std::vector<std::vector<Seen>> seen(kReaders);
  std::atomic<int> wrongType{0};
  auto look = [&](std::vector<Seen>& mine) {
    const auto* base = reinterpret_cast<const unsigned char*>(pool.data());
    started.fetch_add(1);
    while (!done.load(std::memory_order_acquire)) {
      const int32_t last = first + latest.load(std::memory_order_relaxed);
      for (int32_t h = last - kLive - 4; h <= last + 4; ++h) {
        for (KitHandleType type : {KitHandleType::Graph, KitHandleType::Font}) {
          const KitObject* found = kitHandleObject(h, type);
          if (!found) continue;
          const size_t index = static_cast<size_t>(reinterpret_cast<const unsigned char*>(found) - base) / sizeof(PoolEntry);
          const PoolEntry& entry = pool[index];
          if (entry.type != type) wrongType.fetch_add(1);
          if (mine.size() < 100000) mine.push_back({h, entry.serial});
        }
      }
    }
  };
  std::vector<std::thread> readers;
  for (int r = 0; r < kReaders; ++r) readers.emplace_back(look, std::ref(seen[r]));
  while (started.load() < kReaders) std::this_thread::yield();
  for (int i = 1; i < kHandles; ++i) {
    handOut(i);
    latest.store(i, std::memory_order_relaxed);
    if (i >= kLive) {
      EXPECT_EQ(kitReleaseHandle(handles[i - kLive]), 0);
    }
  }
  done.store(true, std::memory_order_release);
  for (std::thread& reader : readers) reader.join();
  for (int i = kHandles - kLive; i < kHandles; ++i) EXPECT_EQ(kitReleaseHandle(handles[i]), 0);

  EXPECT_EQ(wrongType.load(), 0) << "a lookup found an object of another type";
  std::unordered_map<int32_t, int> serialOf;
  for (int i = 0; i < kHandles; ++i) serialOf[handles[i]] = i;
  size_t found = 0;
  for (const std::vector<Seen>& mine : seen) {
    for (const Seen& s : mine) {
      auto it = serialOf.find(s.handle);
      ASSERT_NE(it, serialOf.end()) << s.handle;
      ASSERT_EQ(s.serial, it->second) << "handle " << s.handle << " found another handle's object";
    }
    found += mine.size();
  }
  EXPECT_GT(found, 0u) << "no lookup ran while the handles were live";
}

}  // namespace
