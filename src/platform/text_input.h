#pragma once
// The kit's text-input box: a line of text the player types, with a cursor,
// input-method composition shown while it runs, Enter to finish and Esc to
// cancel. Only the active box receives typing; it comes from the window's
// text-input and editing events (see text_input_sink.h).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// A new box. maxBytes: the most UTF-8 bytes the text may hold (at least
// 1). cancelAllowed: Esc cancels. singleByteOnly / numbersOnly /
// doubleByteOnly limit what may be typed (numbers: digits, '-' and '.').
// allowNewLine: Enter inserts a line feed and Ctrl+Enter finishes.
// The handle, or -1.
int32_t kitMakeTextInput(int maxBytes, int cancelAllowed, int singleByteOnly, int numbersOnly,
                         int doubleByteOnly = 0, int allowNewLine = 0);
// Makes a box the one that receives typing (and starts the platform's text
// input). A finished or cancelled box starts typing again. 0, or -1.
int kitActivateTextInput(int32_t input);
// 0 while typing, 1 finished (Enter), 2 cancelled (Esc), -1 for a bad handle.
int kitCheckTextInput(int32_t input);
// Copies the typed text (without an unfinished composition). 0, or -1.
int kitGetTextInputText(std::string& out, int32_t input);
// Replaces the text (cut to the box's limit at a character boundary) and
// puts the cursor at its end. 0, or -1.
int kitSetTextInputText(std::string_view text, int32_t input);
// Colours of the boxes, each a kitMakeColor value or -1 to keep it, in the
// order: text, cursor, composition background, composition cursor,
// composition underline, selected composition text, input-mode text, text
// edge, selected text edge, input-mode text edge, candidate window edge,
// candidate window fill, selection background, selection text, selection
// edge, composition text, composition text edge.
int kitSetTextInputColors(int64_t text, int64_t cursor, int64_t imeBackground, int64_t imeCursor,
                          int64_t imeUnderline, int64_t imeSelectedText, int64_t imeModeText, int64_t textEdge,
                          int64_t selectedEdge, int64_t modeTextEdge, int64_t candidateEdge, int64_t candidateFill,
                          int64_t selectionBackground, int64_t selectionText, int64_t selectionEdge,
                          int64_t compositionText, int64_t compositionEdge);
// The colours set now, in the order kitSetTextInputColors takes them.
std::array<uint32_t, 17> kitGetTextInputColors();
// Draws a box's text with the default font at (x, y): the text, the
// composition (underlined on its background) at the cursor, and the cursor
// while the box is active and typing. `drawCandidates` is accepted for the
// kit's signature; the input method shows its own candidate window.
int kitDrawTextInput(int x, int y, int32_t input, int drawCandidates);
// Deletes a box (it stops receiving typing). 0, or -1.
int kitDeleteTextInput(int32_t input);
// Enables the input method for boxes: 1 on, 0 off (composition events are
// then ignored). 0.
int kitEnableIme(int enabled);

// The active box's state, for tests and the window: the handle (0 when
// none) and the running composition.
int32_t kitActiveTextInput();
std::string kitTextInputComposition(int32_t input);
