/*
 * Carries out the variable operation command. cmdVariable first tries a shortcut: the plain
 * integer path when the command has no jump targets, or the bound cells of the speed-up pass when
 * it has three or more. Only when that declines does it run the general steps, which walk one
 * destination or a range and resolve database and indirect destinations. String destinations go to
 * stringOperation and numeric ones to operateOnce, which reads the operands, computes in integer
 * or real mode and stores the result. The 2100xx codes run applyVariableForm on bound cells and
 * fall back to cmdVariable when the cells no longer bind.
 */
#include "interpreter/variable_operation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

#include "core/error_report.h"
#include "core/globals.h"
#include "core/processing_location.h"
#include "core/random.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "interpreter/bound_forms.h"
#include "interpreter/command_arguments.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/command_families.h"
#include "interpreter/interpreter_services.h"
#include "interpreter/range_steps.h"
#include "interpreter/ten_decimal_pi.h"
#include "media/control_code_expansion.h"
#include "state/storage_location.h"

namespace {

using variableArithmetic::kValueLimit;

// Option bits of argument 4.
constexpr uint32_t kRealMode = 0x2;
// With bit 0x4 or 0x8 an operand is its raw argument; without it numberAt reads the argument. The
// indirect bits 0x20 and 0x40 then read the resulting number once more as a location, so an
// operand can be looked up twice.
constexpr uint32_t kLiteralA = 0x4;
constexpr uint32_t kLiteralB = 0x8;
constexpr uint32_t kIndirectDestination = 0x10;
constexpr uint32_t kIndirectA = 0x20;
constexpr uint32_t kIndirectB = 0x40;
// Argument 5 then counts extra destinations after argument 1: first 100 with argument 5 set to 3
// covers 100 to 103.
constexpr uint32_t kRange = 0x10000;

using variableArithmetic::limited;
using variableArithmetic::wrapped;

// Truncation toward zero that never leaves the 64-bit range (NaN gives 0).
int64_t truncated(double value) {
  if (std::isnan(value)) return 0;
  // The clamp comes before the cast because converting a double outside the int64 range is
  // undefined; infinities land on the bound.
  constexpr double kBound = 9.0e18;
  return static_cast<int64_t>(std::clamp(value, -kBound, kBound));
}

}  // namespace

int32_t sineOf(double tenths) { return static_cast<int32_t>(truncated(1000.0 * std::sin(tenths * kTenDecimalPi / 1800.0))); }
int32_t cosineOf(double tenths) { return static_cast<int32_t>(truncated(1000.0 * std::cos(tenths * kTenDecimalPi / 1800.0))); }

namespace {

// A text read as a number: leading white space, a sign, digits up to the
// first other character; no digits give 0, values past 32 bits the bound.
int32_t numberOfText(const std::string& text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  int64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10 + (text[at] - '0');
    // Stops once past 2,147,483,648 so long digit runs cannot overflow the int64; that value
    // itself is kept, so "-2147483648" reaches the lowest int32 exactly, and anything larger
    // clamps to the bound.
    if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) break;
  }
  if (negative) value = -value;
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool isNumericCode(const EventInterpreter& interpreter, int32_t code) {
  // Literals below kFirstLocationCode and the codes 2,000,000 to 2,999,999 count as numbers
  // without asking the store; other codes, relative ones rebased to this interpreter first, ask
  // variableStore.
  if (code < kFirstLocationCode || (code >= 2'000'000 && code <= 2'999'999)) return true;
  return variableStore.isNumericLocation(isRelativeLocation(code) ? rebaseLocation(interpreter, code) : code);
}

// The number an operand gives: a literal, an integer location, or the text
// at a string location read as a number.
int32_t numberAt(const EventInterpreter& interpreter, int32_t code) {
  if (code < kFirstLocationCode) return code;
  if (isNumericCode(interpreter, code)) return resolveArgument(interpreter, code);
  return numberOfText(resolveStringArgument(interpreter, code));
}

void reportIndirect(const char16_t* key, int32_t code) {
  reportError(true, formatMessage(translateUtf8(key), code), formatProcessingLocation(), "");
}

// The real-mode calculation works on doubles, so 7 / 2 gives 3.5 rather than 3. Multiplication
// still goes through 64 bits and the ±2,000,000,000 limit, a zero divisor acts as 1, and operators
// from 6 up give 0.
double calculateReal(int32_t op, int32_t a, int32_t b) {
  const double x = a, y = b;
  switch (op) {
    case 0: return x + y;
    case 1: return x - y;
    case 2: return limited(int64_t{a} * b);
    case 3: return x / (b == 0 ? 1.0 : y);
    case 4: return static_cast<double>(int64_t{a} % (b == 0 ? 1 : int64_t{b}));
    case 5: return a & b;
    default: return 0.0;
  }
}

// The real result, truncated and limited; false for operators that store
// nothing.
bool assignReal(int32_t op, int32_t old, double v, int32_t a, int32_t b, int32_t& result) {
  const double o = old;
  double value = 0.0;
  switch (op) {
    case 0: value = v; break;
    case 1: value = o + v; break;
    case 2: value = o - v; break;
    // If the product with the truncated operand already reaches ±2,000,000,000 the limit is taken;
    // otherwise the exact real product keeps its fraction: old 3 and v 2.5 give 7.5, stored as 7.
    case 3: {
      const int64_t whole = std::clamp<int64_t>(int64_t{old} * std::clamp<int64_t>(truncated(v), -kValueLimit, kValueLimit),
                                                -kValueLimit, kValueLimit);
      value = (whole == kValueLimit || whole == -kValueLimit) ? static_cast<double>(whole) : o * v;
      break;
    }
    case 4: value = o / (v == 0.0 ? 1.0 : v); break;
    case 5: {
      int64_t divisor = truncated(v);
      if (divisor == 0) divisor = 1;
      value = static_cast<double>(int64_t{old} % divisor);
      break;
    }
    case 6: value = v > o ? v : o; break;
    case 7: value = v < o ? v : o; break;
    case 8: value = std::fabs(v); break;
    case 9: value = angleOfVector(a, b); break;
    case 10: value = 1000.0 * std::sin(v * kTenDecimalPi / 1800.0); break;
    case 11: value = 1000.0 * std::cos(v * kTenDecimalPi / 1800.0); break;
    default: return false;
  }
  // Every stored real result is truncated toward zero and then limited to ±2,000,000,000: -7.9
  // becomes -7.
  result = static_cast<int32_t>(std::clamp(truncated(value), -kValueLimit, kValueLimit));
  return true;
}

// A string destination: assignment 1 appends, any other assigns; operand 1
// and (with calculation 0) operand 2 are texts, joined.
void stringOperation(EventInterpreter& interpreter, int32_t destination, uint32_t options) {
  const EventCommand& command = *interpreter.currentCommand;
  const int32_t assignment = static_cast<int32_t>((options >> 8) & 0x0F);
  const int32_t calculation = static_cast<int32_t>((options >> 12) & 0x0F);
  int32_t a = argumentAt(command, 2);
  int32_t b = argumentAt(command, 3);
  if (options & kIndirectA) a = resolveArgument(interpreter, a);
  if (options & kIndirectB) b = resolveArgument(interpreter, b);
  std::string text;
  // Operand 0 adds nothing; a literal or numeric operand 1 is reported and ends the command with
  // nothing stored.
  if (a != 0) {
    if ((options & kLiteralA) || isNumericCode(interpreter, a)) {
      reportError(true, translateUtf8(u"エラー：[変数操作] 格納先の内容が文字列なのに数値を格納しようとしました"),
                  translateUtf8(u"格納したい場合は、「右辺の左」にだけ、数値を格納して下さい"), formatProcessingLocation());
      return;
    }
    std::string part = resolveStringArgument(interpreter, a);
    // Text equal to kLocationErrorText is dropped rather than joined.
    if (part != kLocationErrorText) text += part;
  }
  if (calculation == 0 && b != 0) {
    std::string part = resolveStringArgument(interpreter, b);
    if (part != kLocationErrorText) text += part;
  }
  // Control codes are expanded once, over the joined text, in the context of this interpreter's
  // map event, common event and map.
  text = expandControlCodes(std::move(text), interpreter.mapEventId, interpreter.commonEventIndex, interpreter.mapId,
                            false);
  if (assignment == 1) {
    appendStringToLocation(interpreter, destination, text);
  } else {
    storeStringToLocation(interpreter, destination, text);
  }
}

// One destination of the general form. False: an error ended the command.
bool operateOnce(EventInterpreter& interpreter, int32_t destination, uint32_t options) {
  const EventCommand& command = *interpreter.currentCommand;
  int32_t a = (options & kLiteralA) ? argumentAt(command, 2) : numberAt(interpreter, argumentAt(command, 2));
  int32_t b = (options & kLiteralB) ? argumentAt(command, 3) : numberAt(interpreter, argumentAt(command, 3));
  // The indirect bit reads the operand's value again as a location; a value below
  // kFirstLocationCode cannot be one, so it is reported and the command ends.
  if (options & kIndirectA) {
    if (a < kFirstLocationCode) {
      reportIndirect(u"変数操作エラー：右辺１に999999以下の場所を読み込もうとしました > %d", a);
      return false;
    }
    a = numberAt(interpreter, a);
  }
  if (options & kIndirectB) {
    if (b < kFirstLocationCode) {
      reportIndirect(u"変数操作エラー：右辺２に999999以下の場所を読み込もうとしました > %d", b);
      return false;
    }
    b = numberAt(interpreter, b);
  }
  if ((options & kIndirectDestination) && destination < kFirstLocationCode) {
    reportIndirect(u"変数操作エラーD：999999以下の場所に格納しようとしました > %d", destination);
    return false;
  }
  // The old value is read before the store; every assignment operator but 0 combines with it.
  const int32_t old = resolveArgument(interpreter, destination);
  requestPageRefresh();

  const auto assignment = static_cast<int32_t>((options >> 8) & 0x0F);
  const auto calculation = static_cast<int32_t>((options >> 12) & 0x0F);
  int64_t result = 0;
  if (options & kRealMode) {
    int32_t real = 0;
    // Operators that store nothing still return true, so a range carries on with its next
    // destination.
    if (!assignReal(assignment, old, calculateReal(calculation, a, b), a, b, real)) return true;
    result = real;
  } else {
    bool hasResult = true;
    result = assignInteger(assignment, old, calculateInteger(calculation, a, b), a, b, hasResult);
    if (!hasResult) return true;
  }
  storeIntToLocation(interpreter, destination, storedInteger(result, options));
  return true;
}

int32_t databaseDestination(const EventInterpreter& interpreter, const EventCommand& command) {
  // Builds the code from the resolved type, data and field: type 2, data 5 and field 3 give
  // 1,100,000,000 + 2,000,000 + 500 + 3 = 1,102,000,503. The sum is taken in 64 bits and then
  // wrapped to 32.
  const int64_t type = resolveArgument(interpreter, argumentAt(command, 5));
  const int64_t data = resolveArgument(interpreter, argumentAt(command, 6));
  const int64_t field = resolveArgument(interpreter, argumentAt(command, 7));
  return wrapped(kDatabaseDestination + type * 1'000'000 + data * 100 + field);
}

// The destination and the two operands: arguments 1 to 3.
constexpr std::array<size_t, 3> kBoundArguments = {1, 2, 3};

// The destination is always bound; an operand without a cell is the
// command's own literal argument. Cells that the storage moved since the
// pass are found again; false when the command is not bound or a location
// no longer binds: the command then runs in its general form.
bool boundCells(const EventInterpreter& interpreter, const EventCommand& command, std::array<int32_t*, 3>& cells) {
  return boundForm::currentCells(command, boundForm::kVariableStamp, boundForm::kVariableGeneration, kBoundArguments,
                                 interpreter.commonEventIndex, cells) &&
         cells[0];
}

bool runBoundVariable(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  const int32_t form = command.jumpTargets[0];
  std::array<int32_t*, 3> cells{};
  // jumpTargets hold the form, then the assignment and calculation operators; a form other than 1
  // or 2, or cells that no longer bind, leave the command to the general steps.
  if ((form != 1 && form != 2) || !boundCells(interpreter, command, cells)) return false;
  applyBoundVariable(form, command.jumpTargets[1], command.jumpTargets[2], *cells[0],
                     boundForm::cellValue(command, cells[1], 2), boundForm::cellValue(command, cells[2], 3));
  return true;
}

// 2100xx: 210000 + 10 × assignment + calculation, bound cells only.
bool boundVariableForm(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  std::array<int32_t*, 3> cells{};
  if (!boundCells(interpreter, command, cells)) return cmdVariable(interpreter);
  // intArgs[0] minus 210000 gives the form: 210031 gives 31, d × (a − b).
  applyVariableForm(command.intArgs[0] - kFirstVariableForm, *cells[0], boundForm::cellValue(command, cells[1], 2),
                    boundForm::cellValue(command, cells[2], 3));
  return true;
}

}  // namespace

int32_t randomBetween(int32_t a, int32_t b) {
  // The span is taken in 64 bits, so the whole int32 range gives 2^32 without overflow; a 5 and b
  // 2 draw nextRandom(0) % 4 + 2, a value from 2 to 5.
  const int64_t low = std::min(a, b);
  const auto span = static_cast<uint64_t>(int64_t{std::max(a, b)} - low) + 1;
  return static_cast<int32_t>(low + static_cast<int64_t>(nextRandom(0) % span));
}

// Operator 9 of the bound forms rounds the other way round the circle.
int32_t boundAngle(int32_t x, int32_t y) {
  // Adds 3600 before truncating, so a slightly negative angle stays below the next whole tenth:
  // -0.5 gives 3599.5, truncated 3599. angleOfVector truncates -0.5 to 0 first and gives 0.
  const double value = std::atan2(static_cast<double>(y), static_cast<double>(x)) * 1800.0 / kTenDecimalPi + 3600.0;
  return static_cast<int32_t>(truncated(value) % 3600);
}

int32_t angleOfVector(int32_t x, int32_t y) {
  const double theta = std::atan2(static_cast<double>(y), static_cast<double>(x));
  return static_cast<int32_t>((3600 + truncated(theta * 1800.0 / kTenDecimalPi)) % 3600);
}

namespace {

// The usual command: integer variables and literals, one destination, no
// indirection. Does exactly what the general steps do for it; false when
// the command is not of that shape.
bool plainIntegerOperation(const EventCommand& command) {
  if (command.intArgs.size() < 5) return false;
  const int32_t* args = command.intArgs.data();
  const auto options = static_cast<uint32_t>(args[4]);
  // Any option bit besides the small limit and the two operator nibbles, or any watched location,
  // sends the command to the general steps.
  if ((options & ~kPlainVariableOptions) != 0 || !watchedLocations.empty()) return false;
  // A null cell from variableSetCell falls back to the general steps as well.
  int32_t* destination = variableStore.variableSetCell(args[1]);
  if (!destination) return false;
  // A literal operand points at its own argument, so applyPlainInteger reads literals and cells
  // alike.
  const int32_t* cellA = args[2] < kFirstLocationCode ? &args[2] : variableStore.variableSetCell(args[2]);
  const int32_t* cellB = args[3] < kFirstLocationCode ? &args[3] : variableStore.variableSetCell(args[3]);
  if (!cellA || !cellB) return false;
  applyPlainInteger(*destination, *cellA, *cellB, options);
  return true;
}

}  // namespace

bool cmdVariable(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  // No jump targets mean an unbound command, which tries the plain shortcut; three or more mean a
  // bound one. Either shortcut returning false continues to the general steps below.
  if (command.jumpTargets.empty()) {
    if (plainIntegerOperation(command)) return true;
  } else if (command.jumpTargets.size() >= 3 && runBoundVariable(interpreter)) {
    return true;
  }

  const int32_t first = argumentAt(command, 1);
  const auto options = static_cast<uint32_t>(argumentAt(command, 4));
  const bool range = (options & kRange) != 0;
  // A negative argument 5 counts as 0, so the loop runs at least once; an extent of n covers n + 1
  // destinations.
  const int64_t extent = range ? std::max(0, argumentAt(command, 5)) : 0;
  const bool toDatabase = first == kDatabaseDestination;
  for (int64_t i = 0; i <= extent; ++i) {
    if (i > 0 && rangeStepBudgetSpent()) return true;
    int32_t destination = toDatabase ? databaseDestination(interpreter, command) : wrapped(first + i);
    if (options & kIndirectDestination) destination = resolveArgument(interpreter, destination);
    // Within a range, string destinations are skipped; a single string destination gets the string
    // operation and ends the command.
    if (!isNumericCode(interpreter, destination)) {
      if (range) continue;
      stringOperation(interpreter, destination, options);
      return true;
    }
    if (!operateOnce(interpreter, destination, options)) return true;
  }
  return true;
}

void registerVariableCommands() {
  // Besides 121, registers the twelve bound codes 210000 to 210032 (assignment 0 to 3, calculation
  // 0 to 2) and 210040 and 210041, which applyVariableForm treats as division by a + b and by a −
  // b.
  registerCommand(121, cmdVariable, CommandOutcome::next, InlineStep::variable);
  for (int32_t assignment = 0; assignment <= 3; ++assignment)
    for (int32_t calculation = 0; calculation <= 2; ++calculation)
      registerCommand(kFirstVariableForm + 10 * assignment + calculation, boundVariableForm, CommandOutcome::next,
                      InlineStep::variableForm);
  registerCommand(210040, boundVariableForm, CommandOutcome::next, InlineStep::variableForm);
  registerCommand(210041, boundVariableForm, CommandOutcome::next, InlineStep::variableForm);
}
