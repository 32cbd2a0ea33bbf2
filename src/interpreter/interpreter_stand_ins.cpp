#include "interpreter/interpreter_stand_ins.h"

EventInterpreter mainInterpreter;

void setUpInterpreter(EventInterpreter& interpreter, int) {
  interpreter.commands = nullptr;
  interpreter.children.clear();
  interpreter.localValues.fill(0);
  resetInterpreter(interpreter);
}

void runInterpreter(EventInterpreter&) {}

void precompileCommonEvents() {}

void drawTextInputBox(EventInterpreter&) {}
