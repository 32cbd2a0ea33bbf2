#include "pictures/picture_text_draw.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/embedded_blocks.h"
#include "core/game_ini_settings.h"
#include "core/globals.h"
#include "core/screen_geometry.h"
#include "data/database_access.h"
#include "data/database_model.h"
#include "data/game_basic_data.h"
#include "media/font_cache.h"
#include "media/text_kit.h"
#include "media/text_renderer.h"
#include "state/screen_state.h"
#include "state/system_state.h"

// Everything a drawing walk reads besides the text and what drawText
// derived from it, in one record that compares as a whole. Members the walk
// sets before it reads them (the pen, the byte position, the current font
// and colours) are no part of it. The text is named by the renderer's
// layout version, which drawText renews with every layout, every change of
// the line tables and every palette; buffers are not names, since a freed
// one is soon another's.
struct TextWalkInputs {
  // The renderer.
  uint64_t layoutVersion = 0;
  float originX = 0, originY = 0;
  double progress = 0;  // at most one past the text: beyond it every progress reveals the same
  bool keyWaitPending = false, autoCloseRequested = false;
  int32_t keyWaitPos = 0, timedWaitPos = 0, timedWaitFrames = 0;
  int32_t maxLineRawWidth = 0, nearestAfterSharp = 0;
  // The call.
  double angle = 0, scaleX = 1, scaleY = 1;
  // The game's text settings.
  int32_t version = 0, defaultFontSize = 0, shadow = 0, thickness = 0, rubySize = 0, pictureTextSpeed = 0;
  int32_t letterSpacing = 0, lineSpacing = 0, drawFilter = 0, tileSizeSetting = 0, softMode = 0;
  int32_t screenWidth = 0, screenHeight = 0, screenScale = 0, tileSize = 0, oldTextMode = 0, frameUnit = 0;
  int32_t sizeFactor = 0, smoothing = 0, plainFontType = 0, edgedFontType = 0, textCodePage = 0;
  std::array<int32_t, 4> slotCharsets{};
  // Colour codes are clamped to the palette type's rows, which a script
  // can add to without the palette being made again.
  int32_t paletteRows = 0;
  // Font sizes some old systems drew badly are moved to a neighbour.
  int32_t fontSizePlatform = 0;
  // The kit's glyph widths place every glyph.
  int (*textWidth)(std::string_view, int32_t) = nullptr;

  bool operator==(const TextWalkInputs&) const = default;
};

// What a drawing walk leaves in the renderer.
struct TextWalkResult {
  int32_t penX = 0, penY = 0, lineIndex = 0, bytePos = 0, colourIndex = 0, fontSize = 0, edgeSize = 0;
  int32_t fontSlot = 0, extraBytes = 0, unit = 0, edgeColourIndex = 0, shadowColourIndex = 0;
  int32_t keyWaitPos = 0, timedWaitPos = 0, timedWaitFrames = 0;
  bool keyWaitPending = false, autoCloseRequested = false;
  double progress = 0, displaySpeed = 0;
  bool progressChanged = false, speedChanged = false;
};

struct KeptGlyphDraw {
  enum class Kind : uint8_t { plain, scaled, rotated };
  Kind kind = Kind::plain;
  int32_t font = 0;
  int x = 0, y = 0;  // plain and rotated
  double fx = 0, fy = 0;  // scaled
  double rateX = 1, rateY = 1, angle = 0;
  uint32_t colour = 0, edgeColour = 0;
  std::string glyph;
};

// A kept drawing, or only the look of the last walk when that walk was not
// kept: the next walk tells from it whether the look stands.
struct PictureTextDrawing {
  TextWalkInputs inputs;
  // Walks in a row, up to this one, whose look was not the walk's before;
  // a replay is a frame whose look stood, and sets it back to 0 (copies
  // that share the drawing share its look, so the count is theirs too).
  mutable int32_t lookChanges = 0;
  bool kept = false;
  // This look's walk cannot be kept: it draws images or icons, or more
  // glyphs than are worth keeping.
  bool unkeepable = false;
  std::string defaultFontName;
  std::vector<std::string> slotFontNames;
  TextWalkResult result;
  std::vector<KeptGlyphDraw> draws;
  std::vector<int32_t> fonts;  // each font the draws use, once
  int64_t bytes = 0;
};

namespace {

int64_t textWalks = 0;
int64_t textRecordings = 0;
int64_t textReplays = 0;

constexpr int kTextPaletteDatabaseType = 12;

int textSettingByte(int index) {
  return static_cast<size_t>(index) < gameBasicData.byteSettings.size() ? gameBasicData.byteAt(index) : 0;
}

TextWalkInputs walkInputsOf(const TextRenderer& r, double angle, double scaleX, double scaleY) {
  TextWalkInputs in;
  in.layoutVersion = r.layoutVersion;
  in.originX = r.originX;
  in.originY = r.originY;
  in.progress = std::min(r.progress, static_cast<double>(r.workText.size()) + 1.0);
  in.keyWaitPending = r.keyWaitPending;
  in.autoCloseRequested = r.autoCloseRequested;
  in.keyWaitPos = r.keyWaitPos;
  in.timedWaitPos = r.timedWaitPos;
  in.timedWaitFrames = r.timedWaitFrames;
  in.maxLineRawWidth = r.maxLineRawWidth;
  in.nearestAfterSharp = r.nearestAfterSharp;
  in.angle = angle;
  in.scaleX = scaleX;
  in.scaleY = scaleY;
  in.version = gameDataVersion();
  in.defaultFontSize = systemState.defaultFontSize;
  in.shadow = systemState.systemValue21;
  in.thickness = systemState.systemValue125;
  in.rubySize = systemState.systemValue23;
  in.pictureTextSpeed = systemState.systemValue11;
  in.letterSpacing = textSettingByte(10);
  in.lineSpacing = textSettingByte(11);
  in.drawFilter = textSettingByte(gameSetting::drawFilterSetting);
  in.tileSizeSetting = textSettingByte(gameSetting::tileSizeSetting);
  in.softMode = gameIniSettings.softModeFlag;
  in.screenWidth = screenWidth;
  in.screenHeight = screenHeight;
  in.screenScale = screenScale;
  in.tileSize = tileSize;
  in.oldTextMode = screenState.oldTextMode;
  in.frameUnit = frameUnit;
  in.sizeFactor = fontCache.sizeFactor;
  in.smoothing = fontCache.smoothingIndex;
  in.plainFontType = fontCache.plainFontType;
  in.edgedFontType = fontCache.edgedFontType;
  in.textCodePage = fontCache.textCodePage;
  in.slotCharsets = fontCache.slotCharsets;
  in.paletteRows = getDatabaseDataCount(systemDatabase, kTextPaletteDatabaseType);
  in.fontSizePlatform = screenState.osVersion.platformId;
  in.textWidth = textKit.textWidth;
  return in;
}

TextWalkResult walkResultOf(const TextRenderer& r, double progressBefore, double speedBefore) {
  TextWalkResult out;
  out.penX = r.penX;
  out.penY = r.penY;
  out.lineIndex = r.lineIndex;
  out.bytePos = r.bytePos;
  out.colourIndex = r.colourIndex;
  out.fontSize = r.fontSize;
  out.edgeSize = r.edgeSize;
  out.fontSlot = r.fontSlot;
  out.extraBytes = r.extraBytes;
  out.unit = r.unit;
  out.edgeColourIndex = r.edgeColourIndex;
  out.shadowColourIndex = r.shadowColourIndex;
  out.keyWaitPos = r.keyWaitPos;
  out.timedWaitPos = r.timedWaitPos;
  out.timedWaitFrames = r.timedWaitFrames;
  out.keyWaitPending = r.keyWaitPending;
  out.autoCloseRequested = r.autoCloseRequested;
  out.progress = r.progress;
  out.displaySpeed = r.displaySpeed;
  out.progressChanged = r.progress != progressBefore;
  out.speedChanged = r.displaySpeed != speedBefore;
  return out;
}

void applyWalkResult(TextRenderer& r, const TextWalkResult& out) {
  r.penX = out.penX;
  r.penY = out.penY;
  r.lineIndex = out.lineIndex;
  r.bytePos = out.bytePos;
  r.colourIndex = out.colourIndex;
  r.fontSize = out.fontSize;
  r.edgeSize = out.edgeSize;
  r.fontSlot = out.fontSlot;
  r.extraBytes = out.extraBytes;
  r.unit = out.unit;
  r.edgeColourIndex = out.edgeColourIndex;
  r.shadowColourIndex = out.shadowColourIndex;
  r.keyWaitPos = out.keyWaitPos;
  r.timedWaitPos = out.timedWaitPos;
  r.timedWaitFrames = out.timedWaitFrames;
  r.keyWaitPending = out.keyWaitPending;
  r.autoCloseRequested = out.autoCloseRequested;
  if (out.progressChanged) r.progress = out.progress;
  if (out.speedChanged) r.displaySpeed = out.displaySpeed;
}

// Images and icons come from registries that reload; their walks are not kept.
bool drawsImages(std::string_view text) {
  for (size_t at = text.find(kBlockStart); at != std::string_view::npos; at = text.find(kBlockStart, at + 1)) {
    if (embeddedBlockSpan(text, at) == 0 || at + 2 >= text.size()) continue;
    const auto kind = static_cast<uint8_t>(text[at + 2]);
    if (kind == kBlockIcon || kind == kBlockImage || kind == kBlockIconSharp || kind == kBlockImageSharp) return true;
  }
  return false;
}

// The walk being kept: the kit table its calls pass on to, and what it drew.
struct TextWalkRecording {
  TextKit kit;
  PictureTextDrawing* drawing = nullptr;
  bool spoiled = false;
  bool tooManyDraws = false;  // the same look would spoil it again
};
TextWalkRecording textWalkRecording;

// Keeps one draw whose own place and kind `draw` holds, with what every
// draw passes: colour, font, edge colour and glyph.
void keepGlyphDraw(KeptGlyphDraw draw, uint32_t colour, int32_t font, uint32_t edge, std::string_view text,
                   int result) {
  draw.colour = colour;
  draw.font = font;
  draw.edgeColour = edge;
  draw.glyph = text;
  TextWalkRecording& rec = textWalkRecording;
  if (rec.spoiled) return;
  if (result == -1 || rec.drawing->draws.size() >= kMaxKeptTextDraws) {
    rec.spoiled = true;
    rec.tooManyDraws = result != -1;
    return;
  }
  if (std::find(rec.drawing->fonts.begin(), rec.drawing->fonts.end(), draw.font) == rec.drawing->fonts.end())
    rec.drawing->fonts.push_back(draw.font);
  rec.drawing->draws.push_back(std::move(draw));
}

int keptDrawText(int x, int y, std::string_view text, uint32_t colour, int32_t font, uint32_t edge) {
  const int result = textWalkRecording.kit.drawText(x, y, text, colour, font, edge);
  KeptGlyphDraw draw;
  draw.kind = KeptGlyphDraw::Kind::plain;
  draw.x = x;
  draw.y = y;
  keepGlyphDraw(std::move(draw), colour, font, edge, text, result);
  return result;
}

int keptDrawTextScaled(double x, double y, double rateX, double rateY, std::string_view text, uint32_t colour,
                       int32_t font, uint32_t edge) {
  const int result = textWalkRecording.kit.drawTextScaled(x, y, rateX, rateY, text, colour, font, edge);
  KeptGlyphDraw draw;
  draw.kind = KeptGlyphDraw::Kind::scaled;
  draw.fx = x;
  draw.fy = y;
  draw.rateX = rateX;
  draw.rateY = rateY;
  keepGlyphDraw(std::move(draw), colour, font, edge, text, result);
  return result;
}

int keptDrawTextRotated(int x, int y, double rateX, double rateY, double angle, uint32_t colour, int32_t font,
                        uint32_t edge, std::string_view text) {
  const int result = textWalkRecording.kit.drawTextRotated(x, y, rateX, rateY, angle, colour, font, edge, text);
  KeptGlyphDraw draw;
  draw.kind = KeptGlyphDraw::Kind::rotated;
  draw.x = x;
  draw.y = y;
  draw.rateX = rateX;
  draw.rateY = rateY;
  draw.angle = angle;
  keepGlyphDraw(std::move(draw), colour, font, edge, text, result);
  return result;
}

bool keptFontUsable(int32_t font) {
  const bool usable = textWalkRecording.kit.fontUsable(font);
  if (!usable) textWalkRecording.spoiled = true;
  return usable;
}

void keptSetDrawFilter(int filter) {
  textWalkRecording.spoiled = true;
  textWalkRecording.kit.setDrawFilter(filter);
}

int keptDrawGraphStretched(int x1, int y1, int x2, int y2, int32_t graph) {
  textWalkRecording.spoiled = true;
  return textWalkRecording.kit.drawGraphStretched(x1, y1, x2, y2, graph);
}

int keptDrawGraphRotated(int x, int y, double rateX, double rateY, double angle, int32_t graph) {
  textWalkRecording.spoiled = true;
  return textWalkRecording.kit.drawGraphRotated(x, y, rateX, rateY, angle, graph);
}

// The table a kept walk draws through: the current one, with the draws noted.
TextKit keepingKit(const TextKit& kit) {
  TextKit keeping = kit;
  if (kit.drawText) keeping.drawText = keptDrawText;
  if (kit.drawTextScaled) keeping.drawTextScaled = keptDrawTextScaled;
  if (kit.drawTextRotated) keeping.drawTextRotated = keptDrawTextRotated;
  if (kit.fontUsable) keeping.fontUsable = keptFontUsable;
  if (kit.setDrawFilter) keeping.setDrawFilter = keptSetDrawFilter;
  if (kit.drawGraphStretched) keeping.drawGraphStretched = keptDrawGraphStretched;
  if (kit.drawGraphRotated) keeping.drawGraphRotated = keptDrawGraphRotated;
  return keeping;
}

bool sameFontNames(const PictureTextDrawing& kept) {
  return kept.defaultFontName == fontCache.defaultFontName && kept.slotFontNames == fontCache.slotFontNames;
}

bool sameFonts(const PictureTextDrawing& kept) {
  if (!sameFontNames(kept)) return false;
  // Fonts are made anew after a flush, with handles never used before.
  if (textKit.fontUsable)
    for (const int32_t font : kept.fonts)
      if (!textKit.fontUsable(font)) return false;
  return true;
}

void replayKeptDrawing(const PictureTextDrawing& kept) {
  for (const KeptGlyphDraw& d : kept.draws) {
    switch (d.kind) {
      case KeptGlyphDraw::Kind::plain: textKit.drawText(d.x, d.y, d.glyph, d.colour, d.font, d.edgeColour); break;
      case KeptGlyphDraw::Kind::scaled:
        textKit.drawTextScaled(d.fx, d.fy, d.rateX, d.rateY, d.glyph, d.colour, d.font, d.edgeColour);
        break;
      case KeptGlyphDraw::Kind::rotated:
        textKit.drawTextRotated(d.x, d.y, d.rateX, d.rateY, d.angle, d.colour, d.font, d.edgeColour, d.glyph);
        break;
    }
  }
}

int64_t drawingBytes(const PictureTextDrawing& kept) {
  int64_t bytes = static_cast<int64_t>(sizeof(PictureTextDrawing) + kept.draws.capacity() * sizeof(KeptGlyphDraw) +
                                       kept.fonts.capacity() * sizeof(int32_t));
  for (const KeptGlyphDraw& d : kept.draws)
    if (d.glyph.capacity() > std::string().capacity()) bytes += static_cast<int64_t>(d.glyph.capacity());
  return bytes;
}

// Notes the look of a walk that is not kept, for the next walk to compare.
void noteUnkeptLook(Picture& picture, const TextWalkInputs& inputs, int32_t lookChanges, bool unkeepable) {
  auto look = std::make_shared<PictureTextDrawing>();
  look->inputs = inputs;
  look->lookChanges = lookChanges;
  look->unkeepable = unkeepable;
  if (unkeepable) {
    look->defaultFontName = fontCache.defaultFontName;
    look->slotFontNames = fontCache.slotFontNames;
  }
  look->bytes = drawingBytes(*look);
  picture.textDrawing = std::move(look);
}

}  // namespace

void drawPictureText(Picture& picture, double angle, double scaleX, double scaleY) {
  TextRenderer& r = picture.textRenderer;
  if (r.shownText.empty()) return;
  // Only a text already laid out, with its palette made, walks the same way
  // twice: drawText lays out anew whenever the text shown is not the text
  // laid out.
  const bool settled = !r.workText.empty() && !r.paletteDirty && r.laidOutText == r.shownText;
  if (!settled) {
    picture.textDrawing.reset();
    ++textWalks;
    drawText(r, true, angle, scaleX, scaleY);
    return;
  }
  const TextWalkInputs inputs = walkInputsOf(r, angle, scaleX, scaleY);
  const PictureTextDrawing* last = picture.textDrawing.get();
  const bool sameLook = last != nullptr && last->inputs == inputs;
  if (sameLook && last->kept && sameFonts(*last)) {
    ++textReplays;
    last->lookChanges = 0;
    replayKeptDrawing(*last);
    applyWalkResult(r, last->result);
    return;
  }
  ++textWalks;
  if (sameLook && last->unkeepable && sameFontNames(*last)) {
    drawText(r, true, angle, scaleX, scaleY);
    return;
  }
  // A look that changed at the walk before as well changes every frame (a
  // reveal, a move, a zoom, a turn): its drawing would be thrown away at
  // the next frame, so it is walked without keeping.
  const int32_t lookChanges = last == nullptr || sameLook ? 0 : std::min(last->lookChanges, 1) + 1;
  const bool changing = lookChanges > 1;
  if (changing || drawsImages(r.workText)) {
    drawText(r, true, angle, scaleX, scaleY);
    noteUnkeptLook(picture, inputs, lookChanges, !changing);
    return;
  }
  const double progressBefore = r.progress, speedBefore = r.displaySpeed;
  ++textRecordings;
  auto drawing = std::make_shared<PictureTextDrawing>();
  textWalkRecording = TextWalkRecording{textKit, drawing.get(), false, false};
  {
    const TextKitScope keeping(keepingKit(textKit));
    drawText(r, true, angle, scaleX, scaleY);
  }
  const bool spoiled = textWalkRecording.spoiled, tooManyDraws = textWalkRecording.tooManyDraws;
  textWalkRecording = TextWalkRecording{};
  // A walk cut short by a close is no drawing to keep: the scene ends, or
  // the look for a close that cut the walk finds it still.
  const bool closing = screenState.sceneState == -1 || (textWalkStopsForClose && textWalkStopsForClose());
  if (closing) {
    picture.textDrawing.reset();
    return;
  }
  // A font the kit could not use or a draw that failed may do better at
  // the next walk; a look with too many glyphs stays one.
  if (spoiled) {
    noteUnkeptLook(picture, inputs, lookChanges, tooManyDraws);
    return;
  }
  drawing->inputs = inputs;
  drawing->lookChanges = lookChanges;
  drawing->kept = true;
  drawing->defaultFontName = fontCache.defaultFontName;
  drawing->slotFontNames = fontCache.slotFontNames;
  drawing->result = walkResultOf(r, progressBefore, speedBefore);
  drawing->bytes = drawingBytes(*drawing);
  picture.textDrawing = std::move(drawing);
}

void forgetTextDrawing(Picture& picture) { picture.textDrawing.reset(); }

int64_t keptTextDrawingBytes(const Picture& picture) {
  return picture.textDrawing ? picture.textDrawing->bytes : 0;
}

int64_t pictureTextWalks() { return textWalks; }
int64_t pictureTextRecordings() { return textRecordings; }
int64_t pictureTextReplays() { return textReplays; }
