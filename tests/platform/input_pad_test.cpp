#include <gtest/gtest.h>

#include <cstring>

#include "platform/input_devices.h"

namespace {

class InputPad : public ::testing::Test {
 protected:
  // The player's first input poll narrows pad 1's zone for the rest of the
  // process, so each test starts from the kit's own zone whatever ran before.
  void SetUp() override {
    kitClearInjectedInput();
    resetDeadZones();
  }
  void TearDown() override {
    kitClearInjectedInput();
    resetDeadZones();
  }
  static void resetDeadZones() {
    for (int pad = 1; pad <= 4; ++pad) kitSetJoypadDeadZone(pad, 0.35);
  }
};

int16_t travel(double fraction) { return static_cast<int16_t>(fraction * 32767); }

TEST_F(InputPad, MissingPadGivesZeroedRecordsAndCentredHats) {
  KitJoypadDirectInputState di;
  std::memset(&di, 0x55, sizeof di);
  EXPECT_EQ(kitGetJoypadDirectInputState(1, &di), -1);
  EXPECT_EQ(di.x, 0);
  EXPECT_EQ(di.y, 0);
  EXPECT_EQ(di.buttons[0], 0);
  for (uint32_t pov : di.pov) EXPECT_EQ(pov, kitPovCentred);
  KitJoypadXInputState xi;
  std::memset(&xi, 0x55, sizeof xi);
  EXPECT_EQ(kitGetJoypadXInputState(1, &xi), -1);
  EXPECT_EQ(xi.leftTrigger, 0);
  EXPECT_EQ(kitGetJoypadButtons(1), 0u);
  // Pad numbers outside the range are no pad, never a crash.
  for (int pad : {0, -1, 17, 1 << 30}) {
    EXPECT_EQ(kitGetJoypadDirectInputState(pad, &di), -1);
    EXPECT_EQ(kitGetJoypadButtons(pad), 0u);
    EXPECT_EQ(kitSetJoypadDeadZone(pad, 0.1), -1);
  }
  KitPadDeviceState unplugged;
  unplugged.connected = false;
  kitInjectPad(1, unplugged);
  EXPECT_EQ(kitGetJoypadDirectInputState(1, nullptr), -1);
}

struct DeadZoneCase {
  double zone;
  double stick;   // fraction of travel, Y down
  int32_t minY, maxY;  // expected record value
};

TEST_F(InputPad, DeadZoneRestsTheStickAndStretchesTheRest) {
  const DeadZoneCase cases[] = {
      {0.15, 0.0, 0, 0},
      {0.15, 0.10, 0, 0},
      {0.15, -0.14, 0, 0},
      {0.15, 0.20, 50, 70},      // past the zone: counts as a direction in the game
      {0.15, -0.20, -70, -50},
      {0.15, 1.0, 1000, 1000},   // the full range is still reached
      {0.15, -1.0, -1000, -1000},
      {0.0, 0.10, 99, 100},
      {1.0, 0.99, 0, 0},
  };
  for (const DeadZoneCase& c : cases) {
    ASSERT_EQ(kitSetJoypadDeadZone(1, c.zone), 0);
    KitPadDeviceState s;
    s.axes[1] = travel(c.stick);
    kitInjectPad(1, s);
    KitJoypadDirectInputState di{};
    ASSERT_EQ(kitGetJoypadDirectInputState(1, &di), 0);
    EXPECT_GE(di.y, c.minY) << "zone " << c.zone << " stick " << c.stick;
    EXPECT_LE(di.y, c.maxY) << "zone " << c.zone << " stick " << c.stick;
  }
  // The far end of a signed 16-bit axis must not overshoot.
  kitSetJoypadDeadZone(1, 0.15);
  KitPadDeviceState s;
  s.axes[0] = -32768;
  kitInjectPad(1, s);
  KitJoypadDirectInputState di{};
  kitGetJoypadDirectInputState(1, &di);
  EXPECT_EQ(di.x, -1000);
}

TEST_F(InputPad, DeadZoneIsPerPadAndClamped) {
  EXPECT_EQ(kitSetJoypadDeadZone(2, 0.15), 0);
  EXPECT_EQ(kitSetJoypadDeadZone(3, 7.0), 0);
  EXPECT_DOUBLE_EQ(kitGetJoypadDeadZone(2), 0.15);
  EXPECT_DOUBLE_EQ(kitGetJoypadDeadZone(3), 1.0);
  EXPECT_DOUBLE_EQ(kitGetJoypadDeadZone(1), 0.35);
  KitPadDeviceState s;
  s.axes[0] = travel(0.25);
  kitInjectPad(1, s);
  kitInjectPad(2, s);
  EXPECT_EQ(kitGetJoypadButtons(1) & 0x4, 0u);  // inside pad 1's zone
  EXPECT_EQ(kitGetJoypadButtons(2) & 0x4, 0x4u);
}

struct HatCase {
  uint8_t hat;
  uint32_t pov;
  uint32_t directionBits;  // down 1, left 2, right 4, up 8
};

TEST_F(InputPad, HatGivesAngleAndDirectionBits) {
  const HatCase cases[] = {
      {0, kitPovCentred, 0}, {1, 0, 8}, {3, 4500, 8 | 4}, {2, 9000, 4},
      {6, 13500, 4 | 1}, {4, 18000, 1}, {12, 22500, 2 | 1}, {8, 27000, 2},
      {9, 31500, 8 | 2},
  };
  for (const HatCase& c : cases) {
    KitPadDeviceState s;
    s.hat = c.hat;
    kitInjectPad(1, s);
    KitJoypadDirectInputState di{};
    ASSERT_EQ(kitGetJoypadDirectInputState(1, &di), 0);
    EXPECT_EQ(di.pov[0], c.pov) << int(c.hat);
    EXPECT_EQ(di.pov[1], kitPovCentred);
    EXPECT_EQ(kitGetJoypadButtons(1), c.directionBits) << int(c.hat);
  }
}

TEST_F(InputPad, ButtonsAndStickDirectionsInTheButtonSet) {
  kitSetJoypadDeadZone(1, 0.15);
  KitPadDeviceState s;
  s.buttons = (1u << 0) | (1u << 2) | (1u << 27) | (1u << 31);
  s.axes[0] = travel(-0.5);
  s.axes[1] = travel(0.5);
  kitInjectPad(1, s);
  // Buttons 0, 2 and 27 at bits 4, 6 and 31; button 31 has no bit; stick
  // left and down.
  EXPECT_EQ(kitGetJoypadButtons(1), 0x10u | 0x40u | 0x80000000u | 0x2u | 0x1u);
  KitJoypadDirectInputState di{};
  kitGetJoypadDirectInputState(1, &di);
  EXPECT_EQ(di.buttons[0], 128);
  EXPECT_EQ(di.buttons[1], 0);
  EXPECT_EQ(di.buttons[31], 128);
  // A plain pad does not answer the standard-layout read.
  EXPECT_EQ(kitGetJoypadXInputState(1, nullptr), -1);
}

TEST_F(InputPad, StandardLayoutPadFillsBothRecords) {
  kitSetJoypadDeadZone(1, 0.15);
  KitPadDeviceState s;
  s.standardLayout = true;
  s.axes[0] = 20000;
  s.axes[1] = -32768;  // pushed fully up
  s.axes[3] = -100;
  s.axes[4] = 12345;
  s.hat = 1 | 2;
  s.buttons = (1u << 0) | (1u << 3) | (1u << 7) | (1u << 10);  // A, Y, start, guide
  s.leftTrigger = 200;
  s.rightTrigger = 9;
  kitInjectPad(1, s);

  KitJoypadXInputState xi{};
  ASSERT_EQ(kitGetJoypadXInputState(1, &xi), 0);
  EXPECT_EQ(xi.buttons[0], 1);   // pad up
  EXPECT_EQ(xi.buttons[3], 1);   // pad right
  EXPECT_EQ(xi.buttons[1], 0);
  EXPECT_EQ(xi.buttons[4], 1);   // start
  EXPECT_EQ(xi.buttons[12], 1);  // A
  EXPECT_EQ(xi.buttons[13], 0);
  EXPECT_EQ(xi.buttons[15], 1);  // Y
  EXPECT_EQ(xi.leftTrigger, 200);
  EXPECT_EQ(xi.rightTrigger, 9);
  EXPECT_EQ(xi.thumbLX, 20000);
  EXPECT_EQ(xi.thumbLY, 32767);  // up is positive here, without overflow
  EXPECT_EQ(xi.thumbRY, -12345);

  KitJoypadDirectInputState di{};
  ASSERT_EQ(kitGetJoypadDirectInputState(1, &di), 0);
  EXPECT_EQ(di.y, -1000);
  EXPECT_EQ(di.rx, 0);  // inside the zone
  EXPECT_GT(di.z, 0);   // left trigger pulled further than the right
  EXPECT_EQ(di.pov[0], 4500u);
  EXPECT_EQ(di.buttons[0], 128);
  EXPECT_EQ(di.buttons[10], 0);  // the guide button has no place there
  EXPECT_EQ(kitGetJoypadButtons(1) & ~0xFu, 0x10u | 0x80u | 0x800u);
  EXPECT_EQ(kitGetJoypadCount(), 1);
}

}  // namespace
