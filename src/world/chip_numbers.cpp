/*
 * Turns the chip numbers that commands carry into internal layer numbers. A literal number goes
 * through a fixed mapping that reports gaps as errors, and a variable's value goes through a
 * data-version rule. resolveChipArgument picks one rule by the kind of argument.
 */
#include "world/chip_numbers.h"

#include "core/error_report.h"
#include "core/processing_location.h"
#include "i18n/format_message.h"
#include "data/game_basic_data.h"
#include "i18n/translate.h"
#include "interpreter/command_arguments.h"

namespace {

constexpr int32_t kUnchangedChipVersion = 230;

}  // namespace

int32_t convertChipNumber(int32_t n) {
  // Examples: 8 becomes 32, 7 stays 7, -11 becomes 8 and -34 becomes 31.
  if (n >= 8) return n + 24;
  if (n >= 0) return n;
  if (n >= -34 && n <= -11) return -3 - n;
  reportError(true, translateUtf8(u"チップ番号変換に失敗しました、開発者に連絡してください"),
              formatMessage(translateUtf8(u"変換しようとしたチップ番号 [%d]"), n), formatProcessingLocation());
  return 0;
}

int32_t chipNumberFromVariable(int32_t value) {
  if (gameBasicData.dataVersion() >= kUnchangedChipVersion && gameBasicData.fileIsUtf8 == 1) return value;
  // Example: 16 becomes 32, the first ordinary chip; 0 to 15 stay as they are.
  return value >= 16 ? value + 16 : value;
}

int32_t resolveChipArgument(const EventInterpreter& interpreter, int32_t argument) {
  const int32_t value = resolveArgument(interpreter, argument);
  // An argument below kFirstLocationCode is taken as a literal.
  return argument < kFirstLocationCode ? convertChipNumber(value) : chipNumberFromVariable(value);
}
