/*
 * Rewrites commands ahead of running into bound forms. Location operands become cell pointers in
 * fastOperands, the facts the bound handler needs go into jumpTargets, and intArgs[0] becomes the
 * bound code. Each binder first resets the command to its plain code with empty jumpTargets and
 * fastOperands, then returns at the first thing it cannot bind, leaving the plain form. Bound
 * commands carry the variable storage generation from binding time; number conditions also rewrite
 * their case and else markers, and database commands first turn names into numbers.
 */
#include "interpreter/precompile_bindings.h"

#include <string>
#include <vector>

#include "data/database_model.h"
#include "data/database_names.h"
#include "interpreter/bound_forms.h"
#include "interpreter/command_arguments.h"
#include "interpreter/command_codes.h"
#include "interpreter/flow_control.h"
#include "interpreter/variable_operation.h"
#include "state/variable_store.h"

namespace {

using namespace boundForm;

using commandCode::kCase;
using commandCode::kElse;
using commandCode::kNumberCondition;
using commandCode::kVariable;
constexpr int32_t kDatabaseCodes = 1'000'000'000;
constexpr int32_t kBranchEnd = 499;
constexpr int32_t kHighestOperator = 6;

// Options of the database command (argument 4).
constexpr uint32_t kTypeByName = 1u << 16;
constexpr uint32_t kDataByName = 1u << 17;
constexpr uint32_t kFieldByName = 1u << 18;
constexpr int32_t kByNameSpecial = -3;

// Literals are all values below kFirstLocationCode, negatives included; isPlainLiteral also
// requires 0 or more.
bool isLiteral(int32_t value) { return value < kFirstLocationCode; }
bool isPlainLiteral(int32_t value) { return value >= 0 && value < kFirstLocationCode; }

int32_t* bindCell(int32_t code, int32_t commonIndex) {
  return variableStore.resolveLocationPointer(code, commonIndex);
}

// An operand: a literal stays in the command (no cell); a location must
// bind. False when it does not.
bool bindOperand(int32_t code, int32_t commonIndex, int32_t*& cell) {
  cell = nullptr;
  if (isLiteral(code)) return true;
  cell = bindCell(code, commonIndex);
  return cell != nullptr;
}

void stampStorage(std::vector<int32_t>& targets, size_t stamp, size_t generation) {
  targets[stamp] = 1;
  targets[generation] = generationValue(variableStorageGeneration);
}

// --- Variable operation

int32_t formCode(int32_t assignment, int32_t calculation, const EventCommand& command, bool literalOperands) {
  // Assignments 0–3 with calculations 0–2 get 210000 + 10 × assignment + calculation: assignment 2
  // with calculation 1 gives 210021.
  if (assignment >= 0 && assignment <= 3 && calculation >= 0 && calculation <= 2)
    return 210000 + 10 * assignment + calculation;
  if (assignment == 4 && literalOperands) {
    // Read as int64 so a + b cannot overflow. Assignment 4 gets a code only in these two literal
    // cases and otherwise keeps kVariable, with its targets still bound.
    const int64_t a = argumentAt(command, 2), b = argumentAt(command, 3);
    if (calculation == 0 && a + b != 0) return 210040;
    if (calculation == 1 && a != b) return 210041;
  }
  return kVariable;
}

}  // namespace

void bindVariableOperation(EventCommand& command, int32_t commonIndex) {
  command.intArgs[0] = kVariable;
  command.jumpTargets.clear();
  command.fastOperands.clear();
  const int32_t destination = argumentAt(command, 1);
  const int32_t a = argumentAt(command, 2), b = argumentAt(command, 3);
  const auto options = static_cast<uint32_t>(argumentAt(command, 4));
  // Left plain with fewer than five arguments, a database destination, or any of option bits 0–7
  // or bit 16 set.
  if (command.intArgs.size() < 5 || destination == kDatabaseDestination || (options & 0x100FFu) != 0) return;
  for (int32_t operand : {a, b})
    if (!variableStore.isNumericLocation(operand) || operand >= kDatabaseCodes) return;
  int32_t* cells[3] = {bindCell(destination, commonIndex), nullptr, nullptr};
  // The destination must bind; an operand needs a cell only when it is not a literal.
  if (!cells[0] || !bindOperand(a, commonIndex, cells[1]) || !bindOperand(b, commonIndex, cells[2])) return;

  // Assignment is in option bits 8–11 and calculation in bits 12–15: options 0x1200 give
  // assignment 2 and calculation 1.
  const auto assignment = static_cast<int32_t>((options >> 8) & 0x0F);
  const auto calculation = static_cast<int32_t>((options >> 12) & 0x0F);
  command.jumpTargets.assign(kVariableSize, 0);
  // Form 2 for calculation 0 or 1 when argument 3 is 0; form 1 otherwise.
  command.jumpTargets[kVariableForm] = (calculation == 0 || calculation == 1) && b == 0 ? 2 : 1;
  command.jumpTargets[kVariableAssignment] = assignment;
  command.jumpTargets[kVariableCalculation] = calculation;
  stampStorage(command.jumpTargets, kVariableStamp, kVariableGeneration);
  // Cells are in the order destination, a, b; a literal operand leaves its cell null.
  command.fastOperands.assign(std::begin(cells), std::end(cells));
  command.intArgs[0] = formCode(assignment, calculation, command, isLiteral(a) && isLiteral(b));
}

void bindNumberCondition(CommandList& list, size_t line, int32_t commonIndex) {
  EventCommand& command = list[line];
  command.intArgs[0] = kNumberCondition;
  command.jumpTargets.clear();
  command.fastOperands.clear();
  // The number of comparisons is in the low four bits of argument 1; outside 1 to
  // kMaxBoundComparisons the command stays plain.
  const int32_t comparisons = argumentAt(command, 1) & 0x0F;
  if (comparisons < 1 || comparisons > kMaxBoundComparisons) return;

  std::vector<int32_t> targets(kConditionSize, 0);
  std::vector<int32_t*> cells;
  targets[kConditionCount] = comparisons;
  for (int32_t i = 1; i <= comparisons; ++i) {
    // Comparison i reads arguments 3i−1, 3i and 3i+1: the first uses 2, 3 and 4, the second 5, 6
    // and 7.
    const auto at = static_cast<size_t>(3 * i);
    const int32_t left = argumentAt(command, at - 1);
    const int32_t right = argumentAt(command, at);
    const int32_t flags = argumentAt(command, at + 1);
    const int32_t op = flags & 0x0F;
    // Operators above 6 never hold, and have no single-comparison code.
    if (op > kHighestOperator || left >= kDatabaseDestination) return;
    int32_t* leftCell = bindCell(left, commonIndex);
    if (!leftCell) return;
    int32_t* rightCell = nullptr;
    // The right side is read from the command when its literal flag is set or its value is a
    // literal; only a location without the flag binds a cell.
    if (!(flags & kConditionLiteralRight) && !isLiteral(right)) {
      rightCell = bindCell(right, commonIndex);
      if (!rightCell) return;
    } else if (isLiteral(right) || (flags & kConditionLiteralRight)) {
      rightCell = nullptr;
    }
    cells.push_back(leftCell);
    cells.push_back(rightCell);
    targets[kConditionOperators + static_cast<size_t>(i - 1)] = op;
  }

  // The markers of the condition's indent up to its branch end: case k
  // (from 1) must be the k-th marker, an else may follow the cases.
  const int8_t indent = command.indent;
  std::vector<size_t> markers;
  size_t end = list.size();
  for (size_t at = line + 1; at < list.size(); ++at) {
    // Only commands at the condition's own indent count; deeper commands inside its branches are
    // passed over.
    if (list[at].indent != indent) continue;
    const int32_t code = list[at].commandCode();
    if (code == kBranchEnd) {
      end = at;
      break;
    }
    // More than kMaxBoundComparisons + 1 markers leave the command plain.
    if (markers.size() == kMaxBoundComparisons + 1) return;
    const auto k = static_cast<int32_t>(markers.size());
    // With 2 comparisons, the first two markers must be case 1 and case 2 in that order. After
    // them any case or an else may follow, and any other marker leaves the command plain.
    if (code == kCase && k < comparisons && argumentAt(list[at], 1) == k + 1) {
      targets[kConditionCaseLines + markers.size()] = static_cast<int32_t>(at);
    } else if (!(code == kElse && k >= comparisons) && !(code == kCase && k >= comparisons)) {
      return;  // a marker the bound form could not reach
    }
    markers.push_back(at);
  }
  // No branch end at this indent, or fewer markers than comparisons, leaves the command unbound.
  if (end == list.size() || markers.size() < static_cast<size_t>(comparisons)) return;

  size_t elseLine = end;
  for (size_t at : markers) {
    if (list[at].commandCode() == kElse) {
      elseLine = at;
      break;
    }
  }
  // Markers are rewritten only here, after every check has passed.
  for (size_t at : markers) list[at].jumpTargets = {kMarkerAfterBound, static_cast<int32_t>(end)};
  targets[kConditionElseLine] = static_cast<int32_t>(elseLine);
  targets[kConditionBound] = 1;
  stampStorage(targets, kConditionStamp, kConditionGeneration);
  command.jumpTargets = std::move(targets);
  command.fastOperands = std::move(cells);
  // One comparison gets 111000 + operator, so operator 3 gives 111003; with more, the code stays
  // kNumberCondition while the targets are still bound.
  if (comparisons == 1) command.intArgs[0] = 111000 + command.jumpTargets[kConditionOperators];
}

namespace {

// --- Database command

const DatabaseNameMap* mapAt(const std::vector<DatabaseNameMap>& maps, int32_t type) {
  return type >= 0 && static_cast<size_t>(type) < maps.size() ? &maps[static_cast<size_t>(type)] : nullptr;
}

bool lookUp(const DatabaseNameMap* map, const EventCommand& command, size_t text, int32_t& number) {
  if (!map || text >= command.stringArgs.size()) return false;
  const auto found = map->find(command.stringArgs[text]);
  if (found == map->end()) return false;
  number = found->second;
  return true;
}

// Names become numbers for good; a name bit stays where the command's
// special modes still read the name.
void resolveDatabaseNames(EventCommand& command, int32_t selector) {
  if (selector < 0 || selector > 2) return;
  // The type name comes from text 1 in the selector's type map; a found name sets argument 1 and
  // drops its bit unless argument 2 or 3 is kByNameSpecial.
  auto options = static_cast<uint32_t>(command.intArgs[4]);
  const auto s = static_cast<size_t>(selector);
  int32_t number = 0;
  if ((options & kTypeByName) && lookUp(&databaseTypeNameMaps[s], command, 1, number)) {
    command.intArgs[1] = number;
    if (argumentAt(command, 2) != kByNameSpecial && argumentAt(command, 3) != kByNameSpecial) options &= ~kTypeByName;
  }
  const int32_t type = argumentAt(command, 1);
  // Data and field names are looked up only once the type is a plain literal; data names are never
  // looked up for selector 0.
  if (isPlainLiteral(type)) {
    if ((options & kDataByName) && selector != 0 &&
        lookUp(databaseDataNameMap(selector, type), command, 2, number)) {
      command.intArgs[2] = number;
      if (argumentAt(command, 3) != kByNameSpecial) options &= ~kDataByName;
    }
    if ((options & kFieldByName) && lookUp(mapAt(databaseFieldNameMaps[s], type), command, 3, number)) {
      command.intArgs[3] = number;
      if (argumentAt(command, 2) != kByNameSpecial) options &= ~kFieldByName;
    }
  }
  command.intArgs[4] = static_cast<int32_t>(options);
}

}  // namespace

void bindDatabaseCommand(EventCommand& command, int32_t commonIndex) {
  command.jumpTargets.clear();
  command.fastOperands.clear();
  if (command.intArgs.size() < 6) return;
  // The selector is in option bits 8–11, the operator in bits 4–7 and the direction in bits 12–15.
  const auto selector = static_cast<int32_t>((static_cast<uint32_t>(command.intArgs[4]) >> 8) & 0x0F);
  resolveDatabaseNames(command, selector);
  const auto options = static_cast<uint32_t>(command.intArgs[4]);
  const int32_t type = command.intArgs[1], data = command.intArgs[2], field = command.intArgs[3];
  const int32_t value = command.intArgs[5];
  const auto direction = static_cast<int32_t>((options >> 12) & 0x0F);
  // Left plain for a selector above 2, any of bits 0–3 set, a data name still unresolved, or a
  // direction above 1.
  if (selector > 2 || (options & 0x0F) != 0 || (options & kDataByName) || direction > 1) return;
  if (!isPlainLiteral(type) || !isPlainLiteral(field) || data < 0) return;
  if (!variableStore.isNumericLocation(value) || value >= kDatabaseCodes) return;
  // A read stores into its value operand: a literal there is no place to
  // store into.
  if (direction == 1 && isLiteral(value)) return;

  const Database& database = databaseOfSelector(selector);
  // Type and field must exist in the selected database, and the field must be a number kind.
  if (type >= database.typeCount()) return;
  const DatabaseType& types = database.types[static_cast<size_t>(type)];
  if (static_cast<size_t>(field) >= types.fieldKinds.size()) return;
  const int32_t kind = types.fieldKinds[static_cast<size_t>(field)];
  if (!isNumberKind(kind)) return;
  int32_t* cells[2] = {nullptr, nullptr};
  if (!bindOperand(data, commonIndex, cells[0]) || !bindOperand(value, commonIndex, cells[1])) return;

  const TypeDefinition* definition = database.definitionOf(type);
  std::vector<int32_t> targets(kDatabaseSize, 0);
  targets[0] = 1;
  targets[kDatabasePlace] = kind - kFirstNumberKind;
  targets[kDatabaseOperator] = static_cast<int32_t>((options >> 4) & 0x0F);
  targets[kDatabaseDirection] = direction;
  // The entry is known only for literal data below the type's entry count, in a database that is
  // not kChangeableDatabase.
  targets[kDatabaseEntryKnown] =
      isLiteral(data) && static_cast<size_t>(data) < types.entryCount() && database.kind != kChangeableDatabase;
  targets[kDatabaseSelector] = selector;
  // The field's default comes from the type definition, or is 0 when there is none.
  targets[kDatabaseDefault] = definition ? definition->defaultOf(field) : 0;
  targets[kDatabaseGeneration] = generationValue(databaseGeneration);
  stampStorage(targets, kDatabaseStamp, kDatabaseStorageGeneration);
  command.jumpTargets = std::move(targets);
  command.fastOperands.assign(std::begin(cells), std::end(cells));
  command.intArgs[0] = 250100 + direction;
}
