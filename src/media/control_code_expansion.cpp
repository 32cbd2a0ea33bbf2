#include "media/control_code_expansion.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "core/error_report.h"
#include "core/globals.h"
#include "core/long_work.h"
#include "core/processing_location.h"
#include "core/screen_geometry.h"
#include "core/tail_byte_search.h"
#include "core/text_helpers.h"
#include "data/database_model.h"
#include "data/database_names.h"
#include "i18n/format_message.h"
#include "i18n/translate.h"
#include "media/control_codes.h"
#include "core/embedded_blocks.h"
#include "state/storage_location.h"
#include "state/variable_store.h"

namespace {

PictureTextSource pictureTextSource = nullptr;


using namespace storageLocation;

constexpr int32_t kFaceNumberLocation = kSystemVariableFirst;
constexpr size_t kNoMatch = std::string_view::npos;

// Location codes are 32-bit game arithmetic: an argument far out of range
// wraps into some other code rather than overflowing.
int32_t locationCode(int64_t code) { return static_cast<int32_t>(static_cast<uint32_t>(code)); }

// The text from the code being expanded to its end. Codes are expanded from
// the last to the first, each replacing bytes at the front of what follows
// it; kept with room in front, a replacement costs its own length, not the
// length of the text behind it. Room for a short text is kept inside, so
// that the usual text, a line with a few codes, takes no memory of its own.
class TextTail {
 public:
  TextTail() {}
  TextTail(const TextTail&) = delete;
  TextTail& operator=(const TextTail&) = delete;

  std::string_view view() const { return {data_ + start_, size()}; }
  size_t size() const { return capacity_ - start_; }
  void dropFront(size_t count) { start_ += std::min(count, size()); }
  void prepend(std::string_view bytes) {
    if (bytes.size() > start_) grow(bytes.size());
    start_ -= bytes.size();
    if (!bytes.empty()) std::memcpy(data_ + start_, bytes.data(), bytes.size());
  }
  // Empty again, keeping the memory it has.
  void clear() { start_ = capacity_; }

 private:
  void grow(size_t needed) {
    // Doubled, so that prepending costs each byte a bounded number of
    // copies; left unfilled, since every byte is written before it is read.
    const size_t content = size();
    const size_t room = needed + std::max<size_t>(content, 64);
    std::unique_ptr<char[]> grown(new char[room + content]);
    if (content) std::memcpy(grown.get() + room, data_ + start_, content);
    heap_ = std::move(grown);
    data_ = heap_.get();
    capacity_ = room + content;
    start_ = room;
  }

  static constexpr size_t kLocalBytes = 256;
  char local_[kLocalBytes];
  std::unique_ptr<char[]> heap_;
  char* data_ = local_;
  size_t capacity_ = kLocalBytes;
  size_t start_ = kLocalBytes;
};

constexpr size_t kShortTailBytes = 1024;

struct Expansion {
  // Made by hand: brace-made, the whole record and its tail's room would be
  // zeroed first, at every expansion.
  Expansion(int32_t mapEvent, int32_t commonEvent, int32_t selfMap, bool onlyValues)
      : mapEventId(mapEvent), commonEventIndex(commonEvent), selfMapId(selfMap), valuesOnly(onlyValues) {}

  // A short text is expanded where it stands, its tail being its bytes from
  // `front`: moving a few hundred bytes at a code costs less than keeping
  // them apart. Once it grows past kShortTailBytes `tail` takes over.
  std::string* inPlace = nullptr;
  TextTail tail;    // from the code being expanded on
  size_t front = 0;  // the bytes before it, which its expansion leaves alone
  int32_t mapEventId;
  int32_t commonEventIndex;
  int32_t selfMapId;
  bool valuesOnly;
  int passCount = 1;
  // A code short of its "]" or its ":" would otherwise search the rest of
  // the text for it, and a text may hold millions of such codes.
  TailByteSearch colons{':'};
  TailByteSearch closes{']'};
};

std::string_view tailOf(const Expansion& e) {
  return e.inPlace ? std::string_view(e.inPlace->data() + e.front, e.inPlace->size() - e.front) : e.tail.view();
}

// The first `search` byte outside blocks at or after `from` in the tail.
size_t findInTail(Expansion& e, TailByteSearch& search, size_t from) {
  // A short tail is walked as it stands: what the search keeps pays only
  // where many codes would walk the same long stretch, and costs more than
  // the walk over a line.
  const std::string_view tail = tailOf(e);
  if (tail.size() <= kShortTailBytes) return findByteSkippingBlocks(tail, search.byte(), from);
  size_t found = kNoMatch;
  if (!search.find(tail, from, found)) throw ExpansionStoppedForClose{};
  return found;
}

void reportExpansion(const char16_t* key, std::string line2, std::string line3) {
  reportError(true, translateUtf8(key), std::move(line2), std::move(line3));
}

void reportMissingBracket(const char16_t* key) { reportExpansion(key, formatProcessingLocation(), {}); }

const char16_t* missingBracketKey(int32_t kind) {
  switch (kind) {
    case kCodeVariable: return u"エラー：\\v[の「]」が見つかりません";
    case kCodeStringVariable: return u"エラー：\\sの「]」が見つかりません";
    case kCodeSelf: return u"エラー：\\selfの「]」が見つかりません";
    case kCodeCommonSelf: return u"エラー：\\cselfの「]」が見つかりません";
    case kCodeSystemVariable: return u"エラー：\\sysの「]」が見つかりません";
    case kCodeSystemString: return u"エラー：\\sysSの「]」が見つかりません";
    case kCodePictureText: return u"エラー：\\pic[の「]」が見つかりません";
    case kCodeColor: return u"エラー：\\cの「]」が見つかりません";
    case kCodeFontSlot: return u"エラー：\\fontの「]」が見つかりません";
    case kCodeFontSize: return u"エラー：\\fの「]」が見つかりません";
    case kCodeLineHeight: return u"エラー：\\mの「]」が見つかりません";
    case kCodeLetterSpacing: return u"エラー：\\-の「]」が見つかりません";
    case kCodeSpeed: return u"エラー：\\spの「]」が見つかりません";
    case kCodeLineSpacing: return u"エラー：\\spaceの「]」が見つかりません";
    case kCodeIcon: case kCodeIconSharp: return u"エラー：\\iの「]」が見つかりません";
    case kCodePenMoveX: return u"エラー：\\mxの「]」が見つかりません";
    case kCodePenMoveY: return u"エラー：\\myの「]」が見つかりません";
    case kCodePenX: return u"エラー：\\axの「]」が見つかりません";
    case kCodePenY: return u"エラー：\\ayの「]」が見つかりません";
    case kCodeOutlineColor: return u"エラー：\\cE[の「]」が見つかりません";
    case kCodeOutlineWidth: return u"エラー：\\wE[の「]」が見つかりません";
    case kCodeShadowColor: return u"エラー：\\cS[の「]」が見つかりません";
    case kCodeImageSize: return u"エラー：\\isize[の「]」が見つかりません";
    case kCodeLineStartX: return u"エラー：\\bx[の「]」が見つかりません";
    case kCodeFontSizeStep: return u"エラー：\\f+[の「]」が見つかりません";
    default: return u"エラー：\\v?の「]」が見つかりません";  // the spare variable sets
  }
}

// How a display code becomes its block. Codes with an argument keep it
// within [low, high]; the colour, font slot, letter spacing, speed and line
// height codes have rules of their own (displayArgument).
enum class DisplayForm { fixed, marker, argument };
struct DisplayRule {
  int32_t code;
  EmbeddedBlockKind block;
  DisplayForm form;
  int32_t low = 0;
  int32_t high = 0;
};

constexpr DisplayRule kDisplayRules[] = {
    {kCodeColor, kBlockColor, DisplayForm::argument},
    {kCodeFontSlot, kBlockFontSlot, DisplayForm::argument},
    {kCodeFontSize, kBlockFontSize, DisplayForm::argument, 2, 999},
    {kCodeLineHeight, kBlockLineHeight, DisplayForm::argument},
    {kCodeOutlineOn, kBlockOutlineOn, DisplayForm::fixed},
    {kCodeOutlineOff, kBlockOutlineOff, DisplayForm::fixed},
    {kCodeLetterSpacing, kBlockLetterSpacing, DisplayForm::argument},
    {kCodeRuby, kBlockRuby, DisplayForm::marker},
    {kCodeInstantOn, kBlockInstantOn, DisplayForm::fixed},
    {kCodeInstantOff, kBlockInstantOff, DisplayForm::fixed},
    {kCodeSpeed, kBlockSpeed, DisplayForm::argument},
    {kCodeShortWait, kBlockShortWait, DisplayForm::fixed},
    {kCodeKeyWait, kBlockKeyWait, DisplayForm::fixed},
    {kCodeAutoClose, kBlockAutoClose, DisplayForm::fixed},
    {kCodeLineSpacing, kBlockLineSpacing, DisplayForm::argument, -1000, 1000},
    {kCodeAlignLeft, kBlockAlignLeft, DisplayForm::fixed},
    {kCodeAlignCenter, kBlockAlignCenter, DisplayForm::fixed},
    {kCodeAlignRight, kBlockAlignRight, DisplayForm::fixed},
    {kCodeIcon, kBlockIcon, DisplayForm::argument, 0, 9999},
    {kCodeImage, kBlockImage, DisplayForm::marker},
    {kCodePenMoveX, kBlockPenMoveX, DisplayForm::argument, -5000, 5000},
    {kCodePenMoveY, kBlockPenMoveY, DisplayForm::argument, -5000, 5000},
    {kCodeAntialiasOn, kBlockAntialiasOn, DisplayForm::fixed},
    {kCodeAntialiasOff, kBlockAntialiasOff, DisplayForm::fixed},
    {kCodePenX, kBlockPenX, DisplayForm::argument, -5000, 5000},
    {kCodePenY, kBlockPenY, DisplayForm::argument, -5000, 5000},
    {kCodeIconSharp, kBlockIconSharp, DisplayForm::argument, 0, 9999},
    {kCodeOutlineColor, kBlockOutlineColor, DisplayForm::argument, -1, 9999},
    {kCodeImageSharp, kBlockImageSharp, DisplayForm::marker},
    {kCodeOutlineWidth, kBlockOutlineWidth, DisplayForm::argument, 1, 5},
    {kCodeShadowColor, kBlockShadowColor, DisplayForm::argument, -1, 9999},
    {kCodeImageSize, kBlockImageSize, DisplayForm::argument, 0, 999},
    {kCodeLineStartX, kBlockLineStartX, DisplayForm::argument, -5000, 5000},
    {kCodeFontSizeStep, kBlockFontSizeStep, DisplayForm::argument, -5000, 5000},
    {kCodeShadowOn, kBlockShadowOn, DisplayForm::fixed},
    {kCodeShadowOff, kBlockShadowOff, DisplayForm::fixed},
};

const DisplayRule* displayRule(int32_t kind) {
  for (const DisplayRule& rule : kDisplayRules)
    if (rule.code == kind) return &rule;
  return nullptr;
}

int32_t displayArgument(const DisplayRule& rule, int32_t n) {
  switch (rule.code) {
    case kCodeColor:
      if (n > 9999) {
        reportExpansion(u"エラー：\\cの[]内は9999以下までしか受け付けません",
               formatMessage(translateUtf8(u"指定色 > %d"), n), formatProcessingLocation());
        return 9999;
      }
      return std::max(n, 0);
    case kCodeFontSlot:
      // Stored as a single byte: only a valid slot may reach the block.
      if (n < 0 || n > 3) reportExpansion(u"エラー：\\fontの[ ]内の値が0～3の範囲を超えています", {}, {});
      return std::clamp(n, 0, 3);
    case kCodeLetterSpacing:
      if ((n < -100 || n > 100) && testPlay)
        reportExpansion(u"エラー：\\-の数値が-100～100の範囲を超えています", intToText(n), formatProcessingLocation());
      return std::clamp(n, -100, 100);
    case kCodeSpeed:
      // 0 and below mean "as fast as the block can say".
      return n > 60000 ? 60000 : n <= 0 ? 65535 : n;
    case kCodeLineHeight:
      return std::clamp(n, 1, std::max(1, screenWidth));
    default:
      return std::clamp(n, rule.low, rule.high);
  }
}

// The code's first `end` bytes give way to `replacement`. A text that would
// grow past the longest a command makes ends the expansion here, before the
// memory is taken.
void replaceCode(Expansion& e, size_t end, std::string_view replacement) {
  const size_t size = tailOf(e).size();
  const size_t removed = std::min(end, size);
  if (replacement.size() > removed && e.front + size - removed + replacement.size() > kMaxTextBytes)
    throw ExpandedTextTooLong{};
  if (e.inPlace) {
    // A short tail's searches (findInTail) keep nothing that would move.
    e.inPlace->replace(e.front, removed, replacement);
    return;
  }
  e.colons.frontReplaced(e.tail.size(), removed);
  e.closes.frontReplaced(e.tail.size(), removed);
  e.tail.dropFront(removed);
  e.tail.prepend(replacement);
}

// The number behind the code's "[" and the end of the text the code
// occupies: through its "]", or only the backslash and the letter behind it
// when there is no "]" (the missing bracket is reported).
struct Argument {
  int32_t n;
  size_t end;
};
Argument readArgument(Expansion& e, size_t at, std::string_view spelling, int32_t kind) {
  const std::string_view text = tailOf(e);
  const int32_t n = leadingNumberAt(text, at + spelling.size());
  const size_t close = findInTail(e, e.closes, at);
  if (close == kNoMatch) {
    reportMissingBracket(missingBracketKey(kind));
    return {n, at + 2};
  }
  return {n, close + 1};
}

std::string valueText(Expansion& e, int32_t kind, int32_t n) {
  VariableStore& store = variableStore;
  switch (kind) {
    case kCodeStringVariable:
      return store.readLocationString(locationCode(int64_t{kStringVariableFirst} + n));
    case kCodeSelf: {
      // Without a map event there is no self variable to read.
      const int64_t code = kMapSelfFirst + int64_t{e.mapEventId} * 10 + n;
      if (e.mapEventId < 0 || code < kMapSelfFirst || code > kMapSelfLast) return "0";
      store.mapOverride = e.selfMapId;
      return intToText(store.readLocationInt(static_cast<int32_t>(code)));
    }
    case kCodeCommonSelf: {
      const int32_t code = locationCode(kCommonSelfFirst + int64_t{e.commonEventIndex} * 100 + n);
      if (n >= 5 && n <= 9) return store.readLocationString(code);
      return intToText(store.readLocationInt(code));
    }
    case kCodeSystemVariable:
      return intToText(store.readLocationInt(locationCode(int64_t{kSystemVariableFirst} + n)));
    case kCodeSystemString:
      return store.readLocationString(locationCode(int64_t{kSystemStringFirst} + n));
    case kCodePictureText:
      return pictureTextSource ? pictureTextSource(n) : std::string("<<NotFound>>");
    default: {
      const int64_t set = kind - kCodeVariable;  // 0 the normal variables, 1-9 the spare sets
      return intToText(store.readLocationInt(locationCode(kVariableSetFirst + set * 100000 + n)));
    }
  }
}

// "\udb[type:data:field]", "\udb[type:data]" (the data name) and
// "\udb[type]" (the type name), likewise "\cdb[" and "\sdb[". The colons
// are sought to the end of the text, not only up to the code's "]".
void expandDatabaseCode(Expansion& e, int32_t kind) {
  const std::string_view text = tailOf(e);
  constexpr size_t at = 0;
  const size_t open = at + controlCodeSpelling(kind).size();
  const Database& database = kind == kCodeUserDatabase         ? userDatabase
                             : kind == kCodeChangeableDatabase ? changeableDatabase
                                                               : systemDatabase;
  const int64_t base = kind == kCodeUserDatabase         ? kUserDatabaseBase
                       : kind == kCodeChangeableDatabase ? kChangeableDatabaseBase
                                                         : kSystemDatabaseBase;
  const size_t colon1 = findInTail(e, e.colons, at);
  const size_t colon2 = colon1 == kNoMatch ? kNoMatch : findInTail(e, e.colons, colon1 + 1);
  const size_t searchFrom = colon2 != kNoMatch ? colon2 + 1 : colon1 != kNoMatch ? colon1 + 1 : open;
  const size_t close = findInTail(e, e.closes, searchFrom);
  if (close == kNoMatch) {
    reportMissingBracket(u"エラー：\\?dbの「]」が見つかりません");
    return;
  }
  const int32_t type = leadingNumberAt(text, open);
  std::string inserted;
  if (colon2 != kNoMatch) {
    const int32_t data = leadingNumberAt(text, colon1 + 1);
    const int32_t field = leadingNumberAt(text, colon2 + 1);
    const int32_t code = locationCode(base + int64_t{type} * 1000000 + int64_t{data} * 100 + field);
    inserted = variableStore.readLocationString(code);
    if (inserted == kLocationErrorText) {
      inserted = intToText(variableStore.readLocationInt(code));
    } else {
      e.passCount = 2;
    }
  } else if (colon1 != kNoMatch) {
    inserted = getDatabaseDataName(database, type, leadingNumberAt(text, colon1 + 1), 0);
    e.passCount = 2;
  } else {
    inserted = getDatabaseTypeName(database, type);
  }
  replaceCode(e, close + 1, inserted);
}

// The code at the front of the tail.
void expandCode(Expansion& e, ControlCodeKind kind) {
  const std::string_view text = tailOf(e);
  constexpr size_t at = 0;
  const std::string_view spelling = controlCodeSpelling(kind);
  if (at >= text.size()) return;
  // A code handled earlier in this pass may have taken bytes of this one
  // ("\<" directly followed by "<L>"); what is left is no longer this code.
  if (text.substr(at).substr(0, spelling.size()) != spelling) return;

  if (isValueCode(kind) || kind == kCodePictureText) {
    if (kind == kCodePictureText && e.valuesOnly) return;
    if (kind >= kCodeUserDatabase && kind <= kCodeSystemDatabase) {
      expandDatabaseCode(e, kind);
      return;
    }
    const Argument argument = readArgument(e, at, spelling, kind);
    const std::string value = valueText(e, kind, argument.n);
    replaceCode(e, argument.end, value);
    return;
  }
  if (e.valuesOnly) return;
  switch (kind) {
    case kCodeEscapedBackslash:
      replaceCode(e, at + 2, kBackslashMarker);
      return;
    case kCodeLoneBackslash:
      replaceCode(e, at + 1, kBackslashMarker);
      return;
    case kCodeCarriageReturn:
      replaceCode(e, at + 1, {});
      return;
    default:
      break;
  }
  const DisplayRule* rule = displayRule(kind);
  if (!rule) return;
  if (rule->form != DisplayForm::argument) {
    replaceCode(e, at + spelling.size(), encodeEmbeddedBlock(rule->block, 0));
    return;
  }
  const Argument argument = readArgument(e, at, spelling, kind);
  const std::string block = encodeEmbeddedBlock(rule->block, displayArgument(*rule, argument.n));
  replaceCode(e, argument.end, block);
}

// A first line "@" and a number sets the face number and goes.
void takeFaceNumberLine(std::string& text) {
  const size_t lineFeed = text.find('\n');
  if (lineFeed == std::string::npos) {
    text.clear();
    return;
  }
  int32_t face = 0;
  if (lineFeed - 1 <= 9) {
    // Read within the line only: white space may not carry the number
    // over from the next line.
    face = leadingNumberAt(std::string_view(text).substr(0, lineFeed), 1);
  } else {
    reportExpansion(u"＠後に数字だけでなく、文字が入っている可能性があります", {}, {});
  }
  variableStore.writeLocationInt(kFaceNumberLocation, face);
  text.erase(0, lineFeed + 1);
}

// The codes of one piece of the text are listed at a time: a text of
// millions of codes holds a table of sixteen thousand at most, and the walk
// that lists them looks for a close between pieces. The usual text's codes
// fit the few kept inside the expansion.
constexpr size_t kUsualCodes = 16;
constexpr size_t kPieceCodes = size_t{1} << 14;

// The table the codes of a piece are listed into: the usual text's few
// codes fit the room kept inside; a larger one is taken in steps.
struct PieceCodeTable {
  ListedControlCode usual[kUsualCodes];
  std::vector<ListedControlCode> larger;
  std::span<ListedControlCode> codes{usual};
};

// The walk over a pass's text in pieces of at most the table's size in
// codes and kLongWorkPieceBytes in bytes: where each piece after the first
// starts, and how many codes the last one left in the table (pieces
// without codes are left out). False when a table smaller than a piece's
// filled up before the walk was done.
bool walkPieces(std::string_view text, std::span<ListedControlCode> table, bool valuesOnly,
                std::vector<size_t>& laterStarts, size_t& lastCount) {
  laterStarts.clear();
  lastCount = 0;
  size_t from = 0;
  for (;;) {
    const ControlCodePiece piece = listControlCodes(text, from, from + kLongWorkPieceBytes, table, valuesOnly);
    if (piece.count != 0) {
      lastCount = piece.count;
    } else if (!laterStarts.empty() && laterStarts.back() == from) {
      // Nothing to expand here, and the table still holds the codes of the
      // piece before: only pieces with codes are walked again.
      laterStarts.pop_back();
    }
    if (piece.next >= text.size()) return true;
    if (piece.count == table.size() && table.size() < kPieceCodes) return false;
    if (longWorkMustStop()) throw ExpansionStoppedForClose{};
    from = piece.next;
    laterStarts.push_back(from);
  }
}

// Lists a pass's codes as walkPieces does, growing the table as it needs;
// returns the count the last piece left in it.
size_t listPassCodes(std::string_view text, bool valuesOnly, PieceCodeTable& table, std::vector<size_t>& laterStarts) {
  size_t lastCount = 0;
  while (!walkPieces(text, table.codes, valuesOnly, laterStarts, lastCount)) {
    // Grown in steps, as a text with a few more codes than usual needs no
    // piece's table; no text holds more codes than bytes.
    table.larger.resize(std::min({kPieceCodes, text.size(), std::max<size_t>(table.codes.size() * 8, 256)}));
    table.codes = table.larger;
  }
  return lastCount;
}

// One piece's codes, last to first, each on the tail the codes behind it
// left; `end` is where the piece's own bytes end in `text`.
void expandPiece(Expansion& e, const std::string& text, std::span<const ListedControlCode> codes, size_t& end) {
  for (size_t j = codes.size(); j-- > 0;) {
    // Every code may read a variable or report: a close is looked for
    // between them, as a long text may hold millions.
    if (longWorkMustStop()) throw ExpansionStoppedForClose{};
    e.front = codes[j].at;
    if (e.inPlace && text.size() > kShortTailBytes) {
      // Grown long: from here the tail is kept apart.
      e.tail.prepend(std::string_view(text).substr(end));
      e.inPlace = nullptr;
    }
    if (!e.inPlace) e.tail.prepend(std::string_view(text).substr(e.front, end - e.front));
    end = e.front;
    expandCode(e, codes[j].kind);
  }
}

}  // namespace

std::string expandControlCodes(std::string text, int32_t mapEventId, int32_t commonEventIndex, int32_t selfMapId,
                               bool valuesOnly, bool addAffixes, const std::string* prefix, const std::string* suffix,
                               bool atLineToSystemVariable) {
  if (atLineToSystemVariable && !text.empty() && text.front() == '@') takeFaceNumberLine(text);
  if (addAffixes) {
    if (prefix) text.insert(0, *prefix);
    if (suffix) text += *suffix;
  }
  // The walk that lists the codes is also the look for them: a text
  // without any (a number a code gave, most texts a second time) is as it
  // stands, and costs no more.
  PieceCodeTable table;
  std::vector<size_t> laterStarts;
  size_t count = listPassCodes(text, valuesOnly, table, laterStarts);
  if (count == 0 && laterStarts.empty()) return text;
  Expansion e(mapEventId, commonEventIndex, selfMapId, valuesOnly);
  // Last to first, so that each replacement leaves the positions of the
  // codes before it valid. A database text asks for a second pass so that
  // codes inside it are expanded too.
  for (int pass = 0; pass < e.passCount; ++pass) {
    if (pass > 0) {
      count = listPassCodes(text, valuesOnly, table, laterStarts);
      if (count == 0 && laterStarts.empty()) continue;
      e.tail.clear();
      e.colons.forget();
      e.closes.forget();
    }
    e.inPlace = text.size() <= kShortTailBytes ? &text : nullptr;
    e.front = text.size();
    size_t end = text.size();
    // The last piece's codes are still in the table; the others are listed again.
    for (size_t piece = laterStarts.size() + 1; piece-- > 0;) {
      if (piece < laterStarts.size()) {
        if (longWorkMustStop()) throw ExpansionStoppedForClose{};
        const size_t from = piece == 0 ? 0 : laterStarts[piece - 1];
        count = listControlCodes(text, from, from + kLongWorkPieceBytes, table.codes, valuesOnly).count;
      }
      expandPiece(e, text, table.codes.first(count), end);
    }
    if (!e.inPlace) {
      text.resize(e.front);
      text += e.tail.view();
    }
  }
  return text;
}

void setPictureTextSource(PictureTextSource source) { pictureTextSource = source; }
