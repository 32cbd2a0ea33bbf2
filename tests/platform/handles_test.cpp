#include "platform/handles.h"

#include <gtest/gtest.h>

#include <set>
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
