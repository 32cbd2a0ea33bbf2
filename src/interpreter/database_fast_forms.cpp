// The bound database forms of the speed-up pass: 250100 writes and 250101
// reads one number field of a type the pass found. The cell is looked up
// on every run, so a database that grew, shrank or was reloaded since the
// pass never leaves a stale address; when the field is no longer a number
// field the command runs as the general database command. Variable cells
// that a load or an insertion moved are found again, so the form still
// acts on the database it names.
//
// Unlike the general command, which writes the Changeable Database, a
// bound write acts on the database its selector names (System or User
// Database too); games rely on this, so it stays.

#include <array>
#include <cstddef>
#include <cstdint>

#include "data/database_access.h"
#include "data/database_model.h"
#include "data/database_names.h"
#include "interpreter/bound_forms.h"
#include "interpreter/command_arguments.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/command_families.h"
#include "interpreter/database_form_reports.h"
#include "interpreter/variable_operation.h"

namespace {

using namespace boundForm;

constexpr int32_t kDatabaseCommand = 250;
// A write does not grow a type past the entries that storage-location
// codes can name; a larger data number goes to the general command.
constexpr int32_t kMaxGrownEntries = 10'000;
// The data number and the value: arguments 2 and 5.
constexpr std::array<size_t, 2> kOperandArguments = {2, 5};

struct BoundField {
  Database* database = nullptr;
  int32_t type = 0;
  int32_t place = 0;  // the field's cell among the entry's number cells
  int32_t fieldDefault = 0;
};

bool runGeneralForm(EventInterpreter& interpreter) {
  const CommandHandler general = registeredHandler(kDatabaseCommand);
  return general ? general(interpreter) : true;
}

// What the pass found, when the database has not changed shape since;
// otherwise found again. False: the field is gone or no longer a number.
bool boundField(const EventCommand& command, BoundField& bound) {
  const auto& targets = command.jumpTargets;
  bound.database = &databaseOfSelector(targets[kDatabaseSelector]);
  bound.type = argumentAt(command, 1);
  if (bound.type < 0 || bound.type >= bound.database->typeCount()) return false;
  if (targets[kDatabaseGeneration] == generationValue(databaseGeneration)) {
    bound.place = targets[kDatabasePlace];
    bound.fieldDefault = targets[kDatabaseDefault];
    return true;
  }
  const Database& database = *bound.database;
  const int32_t field = argumentAt(command, 3);
  const DatabaseType& type = database.types[static_cast<size_t>(bound.type)];
  if (field < 0 || static_cast<size_t>(field) >= type.fieldKinds.size()) return false;
  const int32_t kind = type.fieldKinds[static_cast<size_t>(field)];
  if (!isNumberKind(kind)) return false;
  bound.place = kind - kFirstNumberKind;
  const TypeDefinition* definition = database.definitionOf(bound.type);
  bound.fieldDefault = definition ? definition->defaultOf(field) : 0;
  return true;
}

// Whether entry `data` of the bound type holds the bound number cell.
bool holdsNumber(const DatabaseType& type, const BoundField& bound, int32_t data) {
  return static_cast<size_t>(data) < type.entryCount() && bound.place < type.numberCells();
}

int32_t* numberCell(const BoundField& bound, int32_t data) {
  DatabaseType& type = bound.database->types[static_cast<size_t>(bound.type)];
  return holdsNumber(type, bound, data) ? type.numbers(static_cast<size_t>(data)) + bound.place : nullptr;
}

int32_t boundTypeEntries(const BoundField& bound) {
  return static_cast<int32_t>(bound.database->types[static_cast<size_t>(bound.type)].entryCount());
}

bool databaseForm(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  BoundField bound;
  std::array<int32_t*, 2> cells{};
  if (command.jumpTargets.size() < kDatabaseSize || command.jumpTargets[0] != 1 ||
      !currentCells(command, kDatabaseStamp, kDatabaseStorageGeneration, kOperandArguments,
                    interpreter.commonEventIndex, cells) ||
      !boundField(command, bound))
    return runGeneralForm(interpreter);

  const int32_t data = cellValue(command, cells[0], 2);
  if (data < 0) {
    reportNegativeDataNumber(data);
    return true;
  }
  const int32_t op = command.jumpTargets[kDatabaseOperator];
  if (command.jumpTargets[kDatabaseDirection] == 0) {
    const int32_t value = cellValue(command, cells[1], 5);
    int32_t* cell = numberCell(bound, data);
    if (!cell && data >= boundTypeEntries(bound)) {
      if (data >= kMaxGrownEntries) return runGeneralForm(interpreter);
      resizeDatabaseType(*bound.database, bound.type, data + 1);
      cell = numberCell(bound, data);
    }
    if (cell) applyDatabaseFormOperator(op, *cell, value);
    return true;
  }
  if (!cells[1]) return runGeneralForm(interpreter);
  // Reading leaves numbers that still lie in the file's bytes there.
  const DatabaseType& type = bound.database->types[static_cast<size_t>(bound.type)];
  applyDatabaseFormOperator(op, *cells[1],
                holdsNumber(type, bound, data) ? type.number(static_cast<size_t>(data), static_cast<size_t>(bound.place))
                                               : bound.fieldDefault);
  return true;
}

}  // namespace

void registerDatabaseFastForms() {
  registerCommand(250100, databaseForm, CommandOutcome::next, InlineStep::databaseForm);
  registerCommand(250101, databaseForm, CommandOutcome::next, InlineStep::databaseForm);
}
