// The string operation (command 122): a source text, one of sixteen
// operations on it and the destination's text, and the result stored as a
// text or, into a number, as the number it begins with.

#include "interpreter/string_operation.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "core/block_text_edits.h"
#include "core/embedded_blocks.h"
#include "core/error_report.h"
#include "core/processing_location.h"
#include "core/text_helpers.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "interpreter/command_arguments.h"
#include "interpreter/command_dispatcher.h"
#include "interpreter/command_families.h"
#include "interpreter/event_interpreter.h"
#include "interpreter/string_operation_files.h"
#include "interpreter/string_queries.h"
#include "interpreter/string_text_input.h"
#include "media/control_code_expansion.h"
#include "media/control_codes.h"
#include "platform/text_chars.h"
#include "state/database_cells.h"
#include "state/screen_state.h"
#include "state/storage_location.h"

namespace {

constexpr uint32_t kIndirectStringDestination = 0x10;
constexpr uint32_t kInputCancelAllowed = 0x1000;
constexpr uint32_t kInputStartsWithOld = 0x2000;
constexpr uint32_t kPlainOrLastCharacter = 0x40000;
constexpr int kUtf8 = 65001;

enum Source : int32_t { kLiteral = 0, kStringAt = 1, kStringOrIndirect = 2, kTyped = 3 };

enum Operation : int32_t {
  kAssign = 0,
  kAppend = 1,
  kFirstLine = 2,
  kCutFirstLine = 3,
  kCutFirstCharacter = 4,
  kReadFile = 5,
  kWriteFile = 6,
  kListFolder = 7,
  kDelete = 8,
  kReplace = 9,
  kBefore = 10,
  kAfter = 11,
  kReadBase64 = 14,
  kAppendToo = 15,
  // Bit 18 with operations 0 and 1.
  kPlainText = 100,
  kCutLastCharacter = 101,
};

struct StringCommand {
  EventInterpreter& interpreter;
  const EventCommand& command;
  int32_t source = 0;
  int32_t operation = 0;
  int32_t destination = 0;
  std::string a;  // the destination's old text, for the operations that use it
  std::string b;  // the source text
};

int32_t operationOf(uint32_t options) {
  const auto operation = static_cast<int32_t>((options >> 8) & 0x0F);
  if (!(options & kPlainOrLastCharacter)) return operation;
  if (operation == kAssign) return kPlainText;
  if (operation == kAppend) return kCutLastCharacter;
  return kAssign;
}

bool readsOldText(int32_t operation) {
  switch (operation) {
    case kAppend:
    case kWriteFile:
    case kDelete:
    case kReplace:
    case kBefore:
    case kAfter:
    case kAppendToo: return true;
    default: return false;
  }
}

std::string withoutCarriageReturns(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

// Where the cut operations put the rest of the source text back: the
// string variable of source 1, or for source 2 the one a variable names.
// `viaText`: a source-2 argument is taken as the string location itself
// unless its text reads as missing (the cuts of characters decide so).
void storeRestOfSource(StringCommand& c, const std::string& rest, bool viaText) {
  if (c.source != kStringAt && c.source != kStringOrIndirect) return;
  int32_t code = argumentAt(c.command, 3);
  if (c.source == kStringOrIndirect) {
    const bool indirect = viaText ? resolveStringArgument(c.interpreter, code) == kLocationErrorText
                                  : isNumericArgument(c.interpreter, code);
    if (indirect) code = resolveArgument(c.interpreter, code);
  }
  storeStringToLocation(c.interpreter, code, rest);
}

void takeFirstLine(StringCommand& c) {
  c.b = withoutCarriageReturns(std::move(c.b));
  const int at = findSkippingBlocks(c.b, "\n", 0);
  const std::string first = at < 0 ? c.b : c.b.substr(0, static_cast<size_t>(at));
  if (c.operation == kCutFirstLine) {
    const std::string rest = at < 0 ? std::string() : c.b.substr(static_cast<size_t>(at) + 1);
    storeRestOfSource(c, rest, false);
  }
  c.b = first;
}

void cutFirstCharacter(StringCommand& c) {
  int64_t n = kitGetCharByteCount(kUtf8, c.b);
  if (c.b.size() >= 2 && c.b[0] == kBlockStart) n = static_cast<uint8_t>(c.b[1]) + 1;
  n = std::min<int64_t>(n, static_cast<int64_t>(c.b.size()));
  if (n < 0) {
    reportError(true,
                translateUtf8(u"【文字列操作】処理に失敗しました。ファイル読み込み時の文字コードが違う可能性があります(内部処理はUTF-8)"),
                c.b, formatProcessingLocation());
    n = std::min<int64_t>(1, static_cast<int64_t>(c.b.size()));
  }
  if (n == 0 && !c.b.empty()) n = 1;
  storeRestOfSource(c, c.b.substr(static_cast<size_t>(n)), true);
  c.b.resize(static_cast<size_t>(n));
}

// Bytes of the character at `at`: a whole embedded block, else one UTF-8
// character. A length the walk cannot use (none, or a block's length byte
// of 0x80 or more) counts as one byte, so the walk always moves on.
size_t characterLength(const std::string& text, size_t at) {
  if (text[at] == kBlockStart && at + 1 < text.size()) {
    const auto length = static_cast<uint8_t>(text[at + 1]);
    return length >= 0x80 ? 1 : size_t{length} + 1;
  }
  const int length = kitGetCharByteCount(kUtf8, std::string_view(text).substr(at));
  return length <= 0 ? 1 : static_cast<size_t>(length);
}

void cutLastCharacter(StringCommand& c) {
  size_t last = 0;
  for (size_t at = 0; at < c.b.size(); at += characterLength(c.b, at)) last = at;
  storeRestOfSource(c, c.b.substr(0, last), true);
  c.b.erase(0, last);
}

// False: stopped for a close; the destination keeps its text.
bool deleteEvery(StringCommand& c) {
  if (!deleteEverySkippingBlocks(c.a, c.b)) return false;
  c.b.clear();
  return true;
}

bool replaceEvery(StringCommand& c) {
  const std::string replacement = expandedFor(c.interpreter, textAt(c.command, 1));
  // Past the limit the command refuses the result anyway.
  if (!replaceEverySkippingBlocks(c.a, c.b, replacement, kMaxTextBytes)) return false;
  c.b.clear();
  return true;
}

void textBeforeOrAfter(StringCommand& c) {
  c.b = withoutCarriageReturns(std::move(c.b));
  const int at = findSkippingBlocks(c.a, c.b, 0);
  if (at < 0) {
    c.a = kNotFoundText;
  } else if (c.operation == kBefore) {
    c.a.resize(static_cast<size_t>(at));
  } else {
    c.a.erase(0, static_cast<size_t>(at) + c.b.size());
  }
  c.b.clear();
}

// False: the operation stores nothing and the command ends.
bool runOperation(StringCommand& c) {
  switch (c.operation) {
    case kFirstLine:
    case kCutFirstLine: takeFirstLine(c); return true;
    case kCutFirstCharacter: cutFirstCharacter(c); return true;
    case kReadFile: {
      const std::string name = restoreEscapedCodes(c.b);
      std::optional<std::string> result = answerGameQuery(name, c.interpreter.mapEventId,
                                                          c.interpreter.commonEventIndex, c.interpreter.mapId);
      if (!result) {
        const bool given = c.command.intArgs.size() > 4;
        result = readGameTextFile(name, {given, argumentAt(c.command, 4)});
      }
      if (!result) return false;
      c.b = std::move(*result);
      return true;
    }
    case kWriteFile: writeGameTextFile(c.b, c.a, argumentAt(c.command, 4) == 1); return false;
    case kListFolder: {
      std::optional<std::string> list = listGameFolder(restoreEscapedCodes(c.b));
      if (!list) return false;
      c.b = std::move(*list);
      return true;
    }
    case kDelete: return deleteEvery(c);
    case kReplace: return replaceEvery(c);
    case kBefore:
    case kAfter: textBeforeOrAfter(c); return true;
    case kReadBase64: {
      std::optional<std::string> text = readGameFileBase64(restoreEscapedCodes(c.b));
      if (!text) return false;
      c.b = std::move(*text);
      return true;
    }
    case kPlainText: c.b = toPlainText(c.b); return true;
    case kCutLastCharacter: cutLastCharacter(c); return true;
    default: return true;
  }
}

}  // namespace

bool cmdString(EventInterpreter& interpreter) {
  const EventCommand& command = *interpreter.currentCommand;
  const auto options = static_cast<uint32_t>(argumentAt(command, 2));
  StringCommand c{interpreter, command, 0, 0, 0, {}, {}};
  c.source = static_cast<int32_t>(options & 0x0F);
  c.operation = operationOf(options);
  c.destination = argumentAt(command, 1);
  if (options & kIndirectStringDestination) c.destination = resolveArgument(interpreter, c.destination);
  if (c.source == kTyped && screenState.stringInputActive) return false;
  // An append to a database text cell grows the cell in place: its old
  // text is neither read nor copied.
  const bool appendsToCell = c.operation == kAppend && c.source != kTyped && decodeDatabaseCell(c.destination) &&
                             !isNumericArgument(interpreter, c.destination);
  if (readsOldText(c.operation) && !appendsToCell) c.a = resolveStringArgument(interpreter, c.destination);

  const int32_t sourceCode = argumentAt(command, 3);
  switch (c.source) {
    case kLiteral: c.b = expandedFor(interpreter, textAt(command, 0)); break;
    case kStringAt: c.b = resolveStringArgument(interpreter, sourceCode); break;
    case kStringOrIndirect:
      c.b = resolveStringArgument(interpreter, isNumericArgument(interpreter, sourceCode)
                                                   ? resolveArgument(interpreter, sourceCode)
                                                   : sourceCode);
      break;
    case kTyped: {
      StringInputRequest request;
      request.destination = c.destination;
      request.prefix = c.a;
      request.maximumLength = resolveArgument(interpreter, sourceCode);
      request.cancelAllowed = (options & kInputCancelAllowed) != 0;
      request.startWithOldText = (options & kInputStartsWithOld) != 0;
      if (!startStringInput(interpreter, request)) return false;
      c.a.clear();
      break;
    }
    default: break;
  }

  if (!runOperation(c)) return true;
  const std::string added = expandedFor(interpreter, std::move(c.b));
  if (appendsToCell) {
    // A sum past the limit is refused there and reported as below.
    appendStringToLocation(interpreter, c.destination, added);
    return true;
  }
  if (c.a.size() > kMaxTextBytes || added.size() > kMaxTextBytes - c.a.size()) {
    endScriptForLongText(interpreter);
    return true;
  }
  const std::string result = c.a + added;
  if (isNumericArgument(interpreter, c.destination)) {
    storeIntToLocation(interpreter, c.destination, leadingNumberAt(result, 0));
  } else {
    storeStringToLocation(interpreter, c.destination, result);
  }
  return true;
}

void endScriptForLongText(EventInterpreter& interpreter) {
  reportError(true, formatMessage(translateUtf8(u"【文字列操作】文字列が長すぎます（%d MB以上）。イベントの処理を中断します"),
                                  static_cast<int32_t>(kMaxTextBytes >> 20)),
              "", formatProcessingLocation());
  finishInterpreter(interpreter);
}

void registerStringCommands() { registerCommand(122, cmdString, CommandOutcome::result); }
