/*
 * Keeps text-input boxes as handle-owned objects and routes the window's SDL text events to the
 * one box recorded as active in the shared state. kitTextInputHandleEvent acts only while that box
 * is still typing. Committed text goes through insert, which filters characters and keeps the byte
 * limit. Editing events replace the composition, and keys edit the text or end typing through
 * keyDown. Activation starts SDL text input, and finishing, cancelling or destroying the active
 * box stops it. Drawing splits the text at the byte cursor and places the composition and cursor
 * between the two halves.
 */
#include "platform/text_input.h"

#include <SDL.h>

#include <algorithm>
#include <array>

#include "platform/draw_state.h"
#include "platform/font_glyphs.h"
#include "platform/fonts.h"
#include "platform/handles.h"
#include "platform/primitives.h"
#include "platform/system.h"
#include "platform/text_chars.h"
#include "platform/text_draw.h"
#include "platform/text_input_sink.h"

namespace {

// Indexes into Shared::colours, in the order kitSetTextInputColors takes its arguments;
// kColourCount sizes both.
enum Colour : int {
  kText,
  kCursor,
  kImeBackground,
  kImeCursor,
  kImeUnderline,
  kImeSelectedText,
  kImeModeText,
  kTextEdge,
  kSelectedEdge,
  kModeTextEdge,
  kCandidateEdge,
  kCandidateFill,
  kSelectionBackground,
  kSelectionText,
  kSelectionEdge,
  kCompositionText,
  kCompositionEdge,
  kColourCount
};

// State that every box shares: the active handle (0 for none), the input-method switch and the
// colours. It lives in a function-local static, so it exists from first use.
struct Shared {
  int32_t active = 0;
  bool imeEnabled = true;
  std::array<uint32_t, kColourCount> colours = {
      0xFFFFFFFF, 0xFFFFFFFF, 0xFF3C3C3C, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFF000000,
      0xFF000000, 0xFF808080, 0xFF000000, 0xFF0000C0, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000};
};

Shared& shared() {
  static Shared s;
  return s;
}

struct KitTextInput : KitObject {
  int32_t handle = 0;
  // Byte limit on text, checked by insert and kitSetTextInputText; the composition does not count
  // against it.
  size_t maxBytes = 1;
  bool cancelAllowed = false;
  bool singleByteOnly = false;
  bool numbersOnly = false;
  bool doubleByteOnly = false;
  bool allowNewLine = false;
  std::string text;
  size_t cursor = 0;  // byte position, always at a character boundary
  std::string composition;
  int compositionCursor = 0;  // in characters
  int state = 0;              // 0 typing, 1 finished, 2 cancelled

  // Only the active box turns off SDL text input, so deleting an idle box leaves the active one
  // typing. The handle != 0 test keeps a box that never got a handle from matching "no active
  // box".
  ~KitTextInput() override {
    if (shared().active == handle && handle != 0) {
      shared().active = 0;
      SDL_StopTextInput();
    }
  }
};

KitTextInput* inputOf(int32_t handle) { return kitHandleAs<KitTextInput>(handle, KitHandleType::TextInput); }

// A finished or cancelled box keeps its handle in shared().active but is not returned here, so it
// gets no events.
KitTextInput* activeTyping() {
  KitTextInput* box = inputOf(shared().active);
  return box && box->state == 0 ? box : nullptr;
}

// A line feed passes only with allowNewLine, and other controls and DEL never pass. After that,
// each limit applies in turn. numbersOnly lets '-' and '.' through at any position.
bool charAllowed(const KitTextInput& box, char32_t c) {
  if (c == U'\n') return box.allowNewLine;
  if (c < 0x20 || c == 0x7F) return false;
  const bool singleByte = c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F);  // half-width kana were one byte too
  if (box.singleByteOnly && !singleByte) return false;
  if (box.doubleByteOnly && singleByte) return false;
  if (box.numbersOnly && !((c >= U'0' && c <= U'9') || c == U'-' || c == U'.')) return false;
  return true;
}

// Inserts what fits of a typed text at the cursor, character by character.
void insert(KitTextInput& box, std::string_view typed) {
  size_t pos = 0;
  std::string accepted;
  while (pos < typed.size()) {
    const char32_t c = kitDecodeUtf8(typed, pos);
    // Undecodable bytes and refused characters are skipped, so the rest of the typed text can
    // still get in.
    if (c == kBadChar || !charAllowed(box, c)) continue;
    std::string bytes;
    kitAppendUtf8(bytes, c);
    // Stops at the first character that would overflow, so the text never ends partway through a
    // character; e.g. maxBytes 5, text "abcd", typed "éx": é needs 2 bytes and 4+2 > 5, so nothing
    // is taken, not even the x.
    if (box.text.size() + accepted.size() + bytes.size() > box.maxBytes) break;
    accepted += bytes;
  }
  // Inserted in one piece after filtering, so the cursor moves past exactly the accepted bytes.
  box.text.insert(box.cursor, accepted);
  box.cursor += accepted.size();
}

// Steps back over UTF-8 continuation bytes (10xxxxxx) to the start of the previous character; e.g.
// in "aé" (61 C3 A9), from 3 it returns 1.
size_t previousBoundary(const std::string& s, size_t pos) {
  if (pos == 0) return 0;
  --pos;
  while (pos > 0 && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) --pos;
  return pos;
}

// Decodes one character to find where the next one starts. At or past the end it returns the size,
// so Delete and Right at the end change nothing.
size_t nextBoundary(const std::string& s, size_t pos) {
  if (pos >= s.size()) return s.size();
  size_t p = pos;
  kitDecodeUtf8(s, p);
  return p;
}

// The box keeps its text and stays recorded as active; only its composition is dropped and SDL
// text input stops.
void stopTyping(KitTextInput& box, int state) {
  box.state = state;
  box.composition.clear();
  SDL_StopTextInput();
}

void keyDown(KitTextInput& box, const SDL_KeyboardEvent& key) {
  // While the input method composes, keys belong to it.
  if (!box.composition.empty()) return;
  const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
  switch (key.keysym.sym) {
    case SDLK_BACKSPACE:
      if (box.cursor > 0) {
        const size_t from = previousBoundary(box.text, box.cursor);
        box.text.erase(from, box.cursor - from);
        box.cursor = from;
      }
      break;
    case SDLK_DELETE:
      box.text.erase(box.cursor, nextBoundary(box.text, box.cursor) - box.cursor);
      break;
    case SDLK_LEFT:
      box.cursor = previousBoundary(box.text, box.cursor);
      break;
    case SDLK_RIGHT:
      box.cursor = nextBoundary(box.text, box.cursor);
      break;
    case SDLK_HOME:
      box.cursor = 0;
      break;
    case SDLK_END:
      box.cursor = box.text.size();
      break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      // With allowNewLine, Enter inserts a line feed and Ctrl+Enter finishes; without it, both
      // finish.
      if (box.allowNewLine && !ctrl)
        insert(box, "\n");
      else
        stopTyping(box, 1);
      break;
    case SDLK_ESCAPE:
      // Without cancelAllowed, Esc is ignored and typing goes on.
      if (box.cancelAllowed) stopTyping(box, 2);
      break;
    case SDLK_v:
      // Pasted text passes through the same filters and byte limit as typed text.
      if (ctrl) insert(box, kitGetClipboardText());
      break;
    default:
      break;
  }
}

}  // namespace

void kitTextInputHandleEvent(const SDL_Event& event) {
  KitTextInput* box = activeTyping();
  if (!box) return;
  switch (event.type) {
    case SDL_TEXTINPUT:
      // A committed text ends any running composition before it is inserted.
      box->composition.clear();
      insert(*box, event.text.text);
      break;
    case SDL_TEXTEDITING:
      // With the input method off, editing events are dropped, so no composition is shown and keys
      // keep working.
      if (!shared().imeEnabled) break;
      box->composition = event.edit.text;
      // Kept as given and read as a count of characters by kitDrawTextInput.
      box->compositionCursor = event.edit.start;
      break;
    case SDL_KEYDOWN:
      keyDown(*box, event.key);
      break;
    default:
      break;
  }
}

int32_t kitMakeTextInput(int maxBytes, int cancelAllowed, int singleByteOnly, int numbersOnly, int doubleByteOnly,
                         int allowNewLine) {
  auto box = std::make_unique<KitTextInput>();
  // Limits below 1 become 1; e.g. 0 or -5 gives a box that holds one byte.
  box->maxBytes = static_cast<size_t>(std::max(maxBytes, 1));
  box->cancelAllowed = cancelAllowed != 0;
  box->singleByteOnly = singleByteOnly != 0;
  box->numbersOnly = numbersOnly != 0;
  box->doubleByteOnly = doubleByteOnly != 0;
  box->allowNewLine = allowNewLine != 0;
  KitTextInput* raw = box.get();
  const int32_t handle = kitNewHandle(KitHandleType::TextInput, std::move(box));
  // The box learns its handle only on success, which lets its destructor tell whether it is the
  // active box.
  if (handle > 0) raw->handle = handle;
  return handle;
}

int kitActivateTextInput(int32_t input) {
  KitTextInput* box = inputOf(input);
  if (!box) return -1;
  // A finished or cancelled box goes back to typing. A box that was active before stops getting
  // events, but its state is left unchanged.
  box->state = 0;
  shared().active = input;
  SDL_StartTextInput();
  return 0;
}

int kitCheckTextInput(int32_t input) {
  const KitTextInput* box = inputOf(input);
  return box ? box->state : -1;
}

int kitGetTextInputText(std::string& out, int32_t input) {
  const KitTextInput* box = inputOf(input);
  if (!box) return -1;
  out = box->text;
  return 0;
}

int kitSetTextInputText(std::string_view text, int32_t input) {
  KitTextInput* box = inputOf(input);
  if (!box) return -1;
  box->text.clear();
  box->cursor = 0;
  // The text is set as given, line feeds included, but never past the
  // limit and never cut inside a character.
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = pos;
    // Unlike typed text, no character filter applies here. Bad bytes are skipped, good characters
    // are copied from the source bytes, and the first one that would pass maxBytes ends the copy.
    if (kitDecodeUtf8(text, pos) == kBadChar) continue;
    if (box->text.size() + (pos - start) > box->maxBytes) break;
    box->text.append(text.substr(start, pos - start));
  }
  box->cursor = box->text.size();
  return 0;
}

int kitSetTextInputColors(int64_t text, int64_t cursor, int64_t imeBackground, int64_t imeCursor,
                          int64_t imeUnderline, int64_t imeSelectedText, int64_t imeModeText, int64_t textEdge,
                          int64_t selectedEdge, int64_t modeTextEdge, int64_t candidateEdge, int64_t candidateFill,
                          int64_t selectionBackground, int64_t selectionText, int64_t selectionEdge,
                          int64_t compositionText, int64_t compositionEdge) {
  const int64_t values[kColourCount] = {text,          cursor,        imeBackground,       imeCursor,
                                        imeUnderline,  imeSelectedText, imeModeText,       textEdge,
                                        selectedEdge,  modeTextEdge,  candidateEdge,       candidateFill,
                                        selectionBackground, selectionText, selectionEdge, compositionText,
                                        compositionEdge};
  // -1 keeps a colour; any other value is stored as its low 32 bits.
  for (int i = 0; i < kColourCount; ++i)
    if (values[i] != -1) shared().colours[static_cast<size_t>(i)] = static_cast<uint32_t>(values[i]);
  return 0;
}

std::array<uint32_t, 17> kitGetTextInputColors() {
  // Ties the size of the returned array to the colour list.
  static_assert(kColourCount == 17);
  return shared().colours;
}

int kitDrawTextInput(int x, int y, int32_t input, int) {
  const KitTextInput* box = inputOf(input);
  if (!box) return -1;
  KitFont* font = kitDefaultFont();
  if (!font) return -1;
  const auto& c = shared().colours;
  const std::string_view text = box->text;
  // Splitting at the byte cursor lets the composition and cursor be drawn between the halves. pen
  // tracks the x where the next piece starts.
  const std::string_view before = text.substr(0, box->cursor), after = text.substr(box->cursor);
  const int height = font->size();
  int pen = x;
  kitDrawText(pen, y, before, c[kText], c[kTextEdge]);
  pen += kitGetTextWidth(before, -1);
  // Composition and cursor show only on the active box while it types; a finished box draws its
  // text alone.
  const bool typing = box->state == 0 && shared().active == input;
  if (typing && !box->composition.empty()) {
    const std::string_view comp = box->composition;
    const int width = kitGetTextWidth(comp, -1);
    kitDrawBox(pen, y, pen + width, y + height, c[kImeBackground], 1);
    kitDrawText(pen, y, comp, c[kCompositionText], c[kCompositionEdge]);
    // A one-pixel underline along the bottom row of the cell.
    kitDrawBox(pen, y + height - 1, pen + width, y + height, c[kImeUnderline], 1);
    // The composition cursor sits after its n-th character.
    size_t pos = 0;
    // Walks compositionCursor characters into the composition to get a byte offset; e.g. cursor 2
    // in "日本語" stops at byte 6, and the bar goes at the width of "日本".
    for (int i = 0; i < box->compositionCursor && pos < comp.size(); ++i) kitDecodeUtf8(comp, pos);
    const int cursorX = pen + kitGetTextWidth(comp.substr(0, pos), -1);
    kitDrawBox(cursorX, y, cursorX + 2, y + height, c[kImeCursor], 1);
    // The text after the cursor starts past the composition instead of being drawn under it.
    pen += width;
  } else if (typing) {
    kitDrawBox(pen, y, pen + 2, y + height, c[kCursor], 1);
  }
  kitDrawText(pen, y, after, c[kText], c[kTextEdge]);
  return 0;
}

int kitDeleteTextInput(int32_t input) {
  // Checking the type first keeps this call from releasing a handle of another kind.
  if (!inputOf(input)) return -1;
  return kitReleaseHandle(input);
}

int kitEnableIme(int enabled) {
  shared().imeEnabled = enabled != 0;
  // Turning the method off drops a running composition at once, so it is not drawn and keyDown
  // stops ignoring keys.
  if (!shared().imeEnabled)
    if (KitTextInput* box = activeTyping()) box->composition.clear();
  return 0;
}

// Gives 0 when the recorded box has finished or been cancelled, even though its handle is still
// recorded.
int32_t kitActiveTextInput() { return activeTyping() ? shared().active : 0; }

std::string kitTextInputComposition(int32_t input) {
  const KitTextInput* box = inputOf(input);
  return box ? box->composition : std::string();
}
