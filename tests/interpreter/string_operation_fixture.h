#pragma once
// Running string operations (command 122) in the interpreter tests: a
// UTF-8 game of the current data version unless a test says otherwise.

#include <string>
#include <vector>

#include "core/globals.h"
#include "data/game_basic_data.h"
#include "script_harness.h"

namespace strscript {
inline constexpr int32_t kString = 122;
// Sources.
inline constexpr int32_t kLiteral = 0, kStringAt = 1, kStringOrIndirect = 2, kTyped = 3;
// Option word: source, operation, flags.
constexpr int32_t options(int32_t source, int32_t operation, int32_t flags = 0) {
  return flags | source | (operation << 8);
}
}  // namespace strscript

class StringOperationTest : public InterpreterTest {
 protected:
  void SetUp() override {
    InterpreterTest::SetUp();
    savedBasicData_ = gameBasicData;
    savedTestPlay_ = testPlay;
    savedCodePage_ = codePageIndex;
    gameBasicData.fileIsUtf8 = 1;
    codePageIndex = 1;  // code page 932
    testPlay = 0;
  }
  void TearDown() override {
    gameBasicData = savedBasicData_;
    testPlay = savedTestPlay_;
    codePageIndex = savedCodePage_;
    InterpreterTest::TearDown();
  }

  // One string operation on a literal source text into string variable 1.
  std::string literal(int32_t operation, const std::string& source, const std::string& old = "",
                      const std::string& replacement = "", int32_t flags = 0) {
    stringVariable(1) = old;
    runScript(ScriptBuilder().add(strscript::kString, {script::text(1), strscript::options(strscript::kLiteral, operation, flags), 0},
                                  {source, replacement}));
    return stringVariable(1);
  }
  // The same with string variable 2 as the source (source 1).
  std::string fromVariable(int32_t operation, const std::string& source, int32_t flags = 0) {
    stringVariable(1).clear();
    stringVariable(2) = source;
    runScript(ScriptBuilder().add(strscript::kString,
                                  {script::text(1), strscript::options(strscript::kStringAt, operation, flags), script::text(2)}));
    return stringVariable(1);
  }

 private:
  GameBasicData savedBasicData_;
  uint8_t savedTestPlay_ = 0;
  int32_t savedCodePage_ = 1;
};
