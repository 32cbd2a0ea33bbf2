/*
 * Builds the starting inputs for each fuzz target as named byte strings, by running the builder's
 * own writers over demo or small hand-made data with varied options such as scrambling, code pages
 * and older layouts. Each maker returns FuzzSeed pairs of a name and bytes; seedMakers maps every
 * target name to its maker, and buildFuzzSeeds looks a name up there. The save makers change the
 * global gameBasicData for the length of one build and then put it back. BMP, TIFF, unusual WAV
 * layouts, loop text files and folder trees are written byte by byte here.
 */
#include "builder/fuzz_seeds.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <map>

#include "app/game_ini.h"
#include "builder/archive_writer.h"
#include "builder/byte_writer.h"
#include "builder/common_event_writer.h"
#include "builder/database_writer.h"
#include "builder/demo_game.h"
#include "builder/event_writer.h"
#include "builder/fuzz_command_bytes.h"
#include "builder/game_dat_writer.h"
#include "builder/map_writer.h"
#include "builder/midi_writer.h"
#include "builder/movie_writer.h"
#include "builder/sound_writer.h"
#include "builder/tile_set_writer.h"
#include "data/database_text_files.h"
#include "data/scrambler.h"
#include "media/control_codes.h"
#include "platform/image_codec.h"
#include "state/save_file.h"


namespace {

// A command list touching the shapes the readers know: strings, a move
// route, indents and the end of the list.
CommandList seedCommands() {
  // One command with integer arguments, a string, indent 1 and a two-step move route whose first
  // step has an argument and text and whose second has neither.
  EventCommand moving = makeCommand(201, {1, 2}, 1, {"walk"});
  MoveRoute route;
  route.commands = {MoveCommand{1, {2}, "t"}, MoveCommand{4, {}, ""}};
  moving.moveRoute.push_back(route);
  // Ends with the end-of-list command, as a stored list does.
  return {makeCommand(101, {}, 0, {"テキスト"}), makeCommand(111, {3, 0, 7}, 0, {}), moving,
          makeCommand(kEndOfListCode)};
}

std::vector<FuzzSeed> gameDatSeeds() {
  GameBasicData data = makeDemoGame().basicData;
  // A non-empty string setting, so every variant has text to encode.
  data.stringSettings[gameSetting::spreadText] = "spread";
  GameDatOptions scrambled;
  scrambled.scrambled = true;
  GameDatOptions codePage;
  codePage.utf8 = false;
  // The same data three ways: default options, scrambled, and with utf8 turned off for the
  // code-page text path.
  return {{"plain", buildGameDat(data)}, {"scrambled", buildGameDat(data, scrambled)},
          {"code_page", buildGameDat(data, codePage)}};
}

std::vector<FuzzSeed> databaseSeeds() {
  const Database database = makeFuzzDatabase();
  DatabaseFileOptions scrambled;
  scrambled.scrambled = true;
  DatabaseFileOptions shortLayout;
  // A different version number together with short type records, passed to both the .dat and the
  // project writer.
  shortLayout.version = 0xC0;
  shortLayout.shortTypeRecords = true;
  return {{"dat", buildDatabaseDat(database)},
          {"dat_scrambled", buildDatabaseDat(database, scrambled)},
          {"dat_short", buildDatabaseDat(database, shortLayout)},
          {"project", buildDatabaseProject(database)},
          {"project_short", buildDatabaseProject(database, shortLayout)}};
}

std::vector<FuzzSeed> commonEventSeeds() {
  std::vector<CommonEvent> events = makeDemoGame().commonEvents;
  // Needs the demo game to have at least two common events; the first gets the shared seed
  // commands, extra bytes and choice texts and values, so those optional parts are not empty.
  events[0].commands = seedCommands();
  events[0].extraBytes = {1, 2};
  events[0].choiceTexts[1] = {"a", "b"};
  events[0].choiceValues[1] = {1, 2};
  events[1].noteText = "note";
  CommonEventFileOptions scrambled;
  scrambled.scrambled = true;
  CommonEventFileOptions fewBlocks;
  fewBlocks.blocks = 1;
  return {{"file", buildCommonEventFile(events)},
          {"file_scrambled", buildCommonEventFile(events, scrambled)},
          {"file_one_block", buildCommonEventFile(events, fewBlocks)},
          {"import", buildCommonImportFile(events)},
          {"import_code_page", buildCommonImportFile(events, false)}};
}

std::vector<FuzzSeed> mapSeeds() {
  MapData map = makeDemoGame().map;
  map.header.width = 4;
  map.header.height = 3;
  // The layers are reset after shrinking the map to 4 by 3 so their sizes follow the new header,
  // then one tile is set to 5 so not every tile has its reset value.
  resetLayers(map);
  map.layers[1][2][1] = 5;
  map.events[0].pages[0].commands = seedCommands();
  map.events[0].pages[0].moveSettings.commands = {MoveCommand{2, {1}, "x"}};
  // Copying the page after its changes gives the event two identical pages.
  map.events[0].pages.push_back(map.events[0].pages[0]);
  MapFileOptions scrambled;
  scrambled.scrambled = true;
  MapFileOptions noTiles;
  // With storeTiles off the file is written without the tile layers.
  noTiles.storeTiles = false;
  return {{"tiles", buildMapFile(map)}, {"scrambled", buildMapFile(map, scrambled)},
          {"no_tiles", buildMapFile(map, noTiles)}};
}

std::vector<FuzzSeed> tileSetSeeds() {
  std::vector<TileSet> tileSets = makeDemoGame().tileSets;
  // Setting imageNames[3] needs the demo set to have at least four image slots; the copy pushed
  // next makes two records.
  tileSets[0].imageNames[3] = "x.png";
  tileSets.push_back(tileSets[0]);
  std::vector<FuzzSeed> seeds;
  for (int version = 1; version <= 4; ++version) {
    TileSetFileOptions options;
    options.version = version;
    // Versions 1 to 4 each get a seed; only version 4 is scrambled.
    options.scrambled = version == 4;
    seeds.push_back({"version" + std::to_string(version), buildTileSetFile(tileSets, options)});
  }
  return seeds;
}

std::vector<ArchiveInputFile> archiveMembers() {
  std::vector<uint8_t> text;
  // 200 bytes: "Map 0" to "Map 9" repeated four times, repetitive enough for the compressing
  // encodings to have matches.
  for (int i = 0; i < 40; ++i) text.insert(text.end(), {'M', 'a', 'p', ' ', static_cast<uint8_t>('0' + i % 10)});
  // The same text under each of the four encodings, in nested folders, plus an empty folder entry
  // named with a trailing slash.
  return {
      {"Game.dat", text, ArchiveEncoding::Stored},
      {"Map/A.mps", text, ArchiveEncoding::Lz},
      {"Map/B.mps", text, ArchiveEncoding::Huffman},
      {"Map/Sub/C.txt", text, ArchiveEncoding::LzHuffman},
      {"Empty/", {}, ArchiveEncoding::Stored},
  };
}

std::vector<FuzzSeed> archiveSeeds() {
  ArchiveWriteOptions keyed;
  ArchiveWriteOptions plainTable;
  // No key and a stored table, set against the default keyed options.
  plainTable.noKey = true;
  plainTable.storeTable = true;
  ArchiveWriteOptions partial;
  partial.partialHuffmanKiB = 1;
  return {{"keyed", packArchive(archiveMembers(), keyed)},
          {"plain_table", packArchive(archiveMembers(), plainTable)},
          {"partial_huffman", packArchive(archiveMembers(), partial)}};
}

std::vector<FuzzSeed> keyFileSeeds() {
  ArchiveWriteOptions variant;
  variant.variant = 300;
  // Two key files, one with a short key and one with a 127-character key, plus an archive written
  // with a different variant number.
  return {{"key_kova", makeKeyFile("key string", 0, 7)},
          {"key_long", makeKeyFile(std::string(127, 'k'), 7, 200)},
          {"archive_variant", packArchive(archiveMembers(), variant)}};
}

std::vector<FuzzSeed> saveSeeds() {
  // The global settings are saved and restored around the build; the resize makes gameTitle a
  // valid index even when the settings are shorter than kStringSettingCount.
  const std::vector<std::string> savedTitles = gameBasicData.stringSettings;
  gameBasicData.stringSettings.resize(std::max<size_t>(gameBasicData.stringSettings.size(), kStringSettingCount));
  gameBasicData.stringSettings[gameSetting::gameTitle] = kFuzzGameTitle;
  SaveSnapshot snapshot;
  snapshot.database = makeFuzzDatabase();
  snapshot.systemState.bgmFile = "bgm/field.ogg";
  std::vector<uint8_t> scrambled = buildSaveFileBytes(snapshot, 12345);
  gameBasicData.stringSettings = savedTitles;
  // An empty build yields no seeds and keeps the header bytes below from being indexed.
  if (scrambled.empty()) return {};
  // The plain copy lets mutations reach the sections instead of the
  // scrambling streams.
  std::vector<uint8_t> plain = scrambled;
  // Header bytes 0, 3 and 9 are passed to scrambleDataFile as its three seeds for the bytes from
  // offset 20 on; those header bytes and byte 2 are then zeroed.
  const uint8_t seeds[3] = {plain[0], plain[3], plain[9]};
  scrambleDataFile(plain, 20, plain.size(), 3, seeds, 0, nullptr, std::string());
  plain[0] = plain[3] = plain[9] = plain[2] = 0;
  return {{"scrambled", scrambled}, {"plain", plain}};
}

// Copies a string's bytes unchanged, so UTF-8 literals stay UTF-8.
std::vector<uint8_t> textBytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<FuzzSeed> gameIniSeeds() {
  GameIniSettings settings;
  settings.proxy = "proxy.example";
  settings.proxyPort = "8080";
  // One file from formatGameIni, and one by hand with spaces around a key, mixed CRLF and LF
  // endings, a blank line, an empty value, a negative flag, a comment line and no final newline.
  return {{"written", textBytes(formatGameIni(settings, 1, 2, gameIniFormat))},
          {"loose", textBytes(" Start = 0\r\nFrameSkip=3\n\nProxy=\nWindowModeFlag=-1\n# note\nSEandBGM=9")}};
}

std::vector<FuzzSeed> csvSeeds() {
  Database database = makeFuzzDatabase();
  std::string csv;
  buildDatabaseCsv(database, csv, 0, 0, 3);
  // The hand-made CSV has a doubled quote inside quotes, a quoted line break, a negative number,
  // control bytes and a trailing comma on each row.
  return {{"written", textBytes(csv)},
          {"quoted", textBytes("name,n,t,\r\n\"a\"\"b\",5,\"line\nbreak\",\r\nc,-7,\"\x01\x03xy\",\r\n")}};
}

// A 2 x 2 picture with every channel and alpha in use.
std::vector<uint32_t> seedPixels() { return {0xFF102030, 0x80FFFFFF, 0x00000000, 0xFFAA5511}; }

std::vector<uint8_t> bmpSeed() {
  ByteWriter out;
  const int rowBytes = 8;  // 2 pixels of 3 bytes, padded to 4
  out.u8('B');
  out.u8('M');
  // File size: the 14-byte file header and 40-byte info header make 54, plus two 8-byte rows, 70
  // in all.
  out.i32(54 + 2 * rowBytes);
  out.i32(0);
  out.i32(54);
  // Info header: size 40, width 2, height 2 (positive, so rows run bottom-up), one plane, 24 bits,
  // no compression, then the pixel byte count; the 16 zero bytes fill the resolution and palette
  // fields.
  out.i32(40);
  out.i32(2);
  out.i32(2);
  out.i16(1);
  out.i16(24);
  out.i32(0);
  out.i32(2 * rowBytes);
  out.zeros(16);
  for (int row = 0; row < 2; ++row) {
    // Each row holds two pixels in blue, green, red order; the second row adds 1 to every byte so
    // the two rows differ.
    for (int b : {0x30, 0x20, 0x10, 0xFF, 0x00, 0x80}) out.u8(static_cast<uint8_t>(b + row));
    out.zeros(2);
  }
  return out.take();
}

// A little-endian TIFF: one strip of 2 x 2 RGB pixels, uncompressed.
std::vector<uint8_t> tiffSeed() {
  struct Tag {
    uint16_t tag, type;
    uint32_t count, value;
  };
  // Layout: the 8-byte header, 12 pixel bytes (2 x 2 x 3) at offset 8, the three bits-per-sample
  // values at 20 because three 16-bit values do not fit a tag's 4-byte value, and the directory at
  // 26.
  const uint32_t pixelOffset = 8;
  const uint32_t pixelBytes = 12;
  const uint32_t bitsOffset = pixelOffset + pixelBytes;
  const uint32_t ifdOffset = bitsOffset + 6;
  // Baseline TIFF tags in ascending order: width and height 2, bits per sample stored at
  // bitsOffset, compression 1 (none), photometric 2 (RGB), one strip at pixelOffset, 3 samples per
  // pixel, 2 rows per strip, a strip of 12 bytes, and chunky planar configuration.
  const std::vector<Tag> tags = {
      {256, 3, 1, 2},          {257, 3, 1, 2},  {258, 3, 3, bitsOffset}, {259, 3, 1, 1},
      {262, 3, 1, 2},          {273, 4, 1, pixelOffset}, {277, 3, 1, 3}, {278, 3, 1, 2},
      {279, 4, 1, pixelBytes}, {284, 3, 1, 1},
  };
  ByteWriter out;
  out.u8('I');
  out.u8('I');
  out.i16(42);
  out.i32(static_cast<int32_t>(ifdOffset));
  // Pixel bytes 0, 20, 40 and so on up to 220.
  for (int i = 0; i < 12; ++i) out.u8(static_cast<uint8_t>(i * 20));
  for (int i = 0; i < 3; ++i) out.i16(8);
  out.i16(static_cast<int16_t>(tags.size()));
  for (const Tag& tag : tags) {
    out.i16(static_cast<int16_t>(tag.tag));
    out.i16(static_cast<int16_t>(tag.type));
    out.i32(static_cast<int32_t>(tag.count));
    out.i32(static_cast<int32_t>(tag.value));
  }
  // A next-directory offset of 0: the file holds one image.
  out.i32(0);
  return out.take();
}

std::vector<FuzzSeed> imageSeeds() {
  const std::vector<uint32_t> pixels = seedPixels();
  std::vector<FuzzSeed> seeds;
  for (bool alpha : {true, false}) {
    std::vector<uint8_t> png;
    // Encoded images are added only when the encoder reports success, so a failing codec leaves
    // fewer seeds rather than empty ones.
    if (kitEncodePng(pixels.data(), 2, 2, 2, alpha, 6, png)) seeds.push_back({alpha ? "png_alpha" : "png", png});
  }
  std::vector<uint8_t> jpeg;
  if (kitEncodeJpeg(pixels.data(), 2, 2, 2, 90, true, jpeg)) seeds.push_back({"jpeg", jpeg});
  seeds.push_back({"bmp", bmpSeed()});
  seeds.push_back({"tiff", tiffSeed()});
  return seeds;
}

// Mono or stereo samples of a falling tone, `frames` long.
std::vector<float> seedTone(int frames, int channels) {
  std::vector<float> samples;
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      samples.push_back(0.5f * static_cast<float>(std::sin(i * (0.05 + 0.02 * c) - i * i * 1e-6)));
  return samples;
}

// A WAV of the sample layouts the 16-bit writer does not make: `tag` 1
// integer or 3 float, `bits` per sample, optionally the extensible header.
std::vector<uint8_t> wavLayoutSeed(int tag, int bits, int channels, bool extensible) {
  const int frames = 64;
  // For 24-bit stereo this is 6 bytes a frame, so the 64 frames take 384 data bytes.
  const int blockAlign = channels * bits / 8;
  ByteWriter out;
  auto fourCc = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out.u8(static_cast<uint8_t>(t[i]));
  };
  const int formatLength = extensible ? 40 : 16;
  fourCc("RIFF");
  // The RIFF size counts everything after itself: "WAVE", the fmt chunk header and body, the data
  // chunk header and the data; 4 + 8 + 40 + 8 + 384 = 444 for 24-bit stereo extensible.
  out.i32(4 + 8 + formatLength + 8 + frames * blockAlign);
  fourCc("WAVE");
  fourCc("fmt ");
  out.i32(formatLength);
  // Extensible files carry 0xFFFE here and the real tag inside the extension.
  out.i16(static_cast<int16_t>(extensible ? 0xFFFE : tag));
  out.i16(static_cast<int16_t>(channels));
  out.i32(8000);
  out.i32(8000 * blockAlign);
  out.i16(static_cast<int16_t>(blockAlign));
  out.i16(static_cast<int16_t>(bits));
  if (extensible) {
    // Extension size 22, valid bits, the channel mask (3 is front left and right for stereo, 4
    // front centre for mono), then the tag as the first two bytes of the subformat, with the other
    // 14 bytes zero.
    out.i16(22);
    out.i16(static_cast<int16_t>(bits));
    out.i32(channels == 2 ? 3 : 4);
    out.i16(static_cast<int16_t>(tag));
    out.zeros(14);
  }
  fourCc("data");
  out.i32(frames * blockAlign);
  for (int i = 0; i < frames * channels; ++i) {
    // Values stay within plus or minus 0.7, so no conversion below leaves its integer range.
    const double v = std::sin(i * 0.3) * 0.7;
    if (tag == 3 && bits == 32) {
      const float f = static_cast<float>(v);
      uint32_t u;
      std::memcpy(&u, &f, 4);
      out.i32(static_cast<int32_t>(u));
    } else if (tag == 3) {
      uint64_t u;
      std::memcpy(&u, &v, 8);
      // The low 32 bits go first, giving the double's 8 bytes in little-endian order.
      out.i32(static_cast<int32_t>(u & 0xFFFFFFFFu));
      out.i32(static_cast<int32_t>(u >> 32));
    } else if (bits == 8) {
      // 8-bit WAV samples are unsigned, centred on 128.
      out.u8(static_cast<uint8_t>(128 + std::lround(v * 127)));
    } else if (bits == 24) {
      const auto n = static_cast<int32_t>(std::lround(v * 8388607));
      // 24-bit samples: the low byte, then the upper 16 bits, three bytes little-endian.
      out.u8(static_cast<uint8_t>(n));
      out.i16(static_cast<int16_t>(n >> 8));
    } else {
      out.i32(static_cast<int32_t>(std::lround(v * 2147483647.0)));
    }
  }
  return out.take();
}

std::vector<FuzzSeed> soundSeeds() {
  // Loop tags in upper case; the stereo Vorbis seed spells the same keys with other casing.
  const SoundTags loopTags = {{"LOOPSTART", "300"}, {"LOOPLENGTH", "1200"}};
  std::vector<FuzzSeed> seeds = {
      {"wav16", buildWav(seedTone(400, 1), 1, 11025)},
      {"wav16_loop", buildWav(seedTone(300, 2), 2, 22050, buildSamplerChunk(40, 250))},
      {"wav8", wavLayoutSeed(1, 8, 1, false)},
      {"wav24_extensible", wavLayoutSeed(1, 24, 2, true)},
      {"wav32", wavLayoutSeed(1, 32, 1, false)},
      {"wav_float", wavLayoutSeed(3, 32, 2, false)},
      {"wav_double_extensible", wavLayoutSeed(3, 64, 1, true)},
      {"vorbis_loop", buildOggVorbis(seedTone(2000, 1), 1, 11025, loopTags)},
      {"vorbis_stereo", buildOggVorbis(seedTone(1500, 2), 2, 22050, {{"looplength", "9"}, {"LoopStart", "12"}})},
      {"opus_loop", buildOggOpus(seedTone(2400, 2), 2, loopTags)},
      {"opus_mono", buildOggOpus(seedTone(1200, 1), 1)},
  };
  return seeds;
}

std::vector<uint8_t> utf16Bytes(const std::u16string& text, bool little) {
  // The byte-order mark comes first, FF FE for little-endian and FE FF for big-endian; each code
  // unit then follows in that byte order.
  std::vector<uint8_t> bytes = little ? std::vector<uint8_t>{0xFF, 0xFE} : std::vector<uint8_t>{0xFE, 0xFF};
  for (char16_t c : text) {
    const auto low = static_cast<uint8_t>(c & 0xFF), high = static_cast<uint8_t>(c >> 8);
    bytes.push_back(little ? low : high);
    bytes.push_back(little ? high : low);
  }
  return bytes;
}

std::vector<FuzzSeed> loopFileSeeds() {
  std::vector<uint8_t> utf8 = {0xEF, 0xBB, 0xBF};
  for (char c : std::string("LOOPSTART= 1200\nLOOPEND=90000\n")) utf8.push_back(static_cast<uint8_t>(c));
  // Loop files in plain ASCII with a length, in UTF-8 with a BOM and an end point, and in UTF-16
  // both ways, one with the largest int32 length and one with an ideographic space (U+3000) before
  // a number.
  return {{"plain_length", textBytes("LOOPSTART=44100\r\nLOOPLENGTH=88200\r\n")},
          {"utf8_end", utf8},
          {"utf16_little", utf16Bytes(u"LOOPSTART=10\r\nLOOPLENGTH=2147483647", true)},
          {"utf16_big", utf16Bytes(u"LOOPSTART=\u30005\r\nLOOPEND=60", false)}};
}

std::vector<FuzzSeed> midiSeeds() {
  MidiTrack lead = {midiTempo(0, 400000), midiProgram(0, 0, 5), midiController(0, 0, 7, 100)};
  addMidiNote(lead, 0, 96, 0, 60);
  addMidiNote(lead, 96, 96, 0, 64, 80);
  // Running status, a system-exclusive message and a text event.
  lead.push_back({200, {0x90, 67, 90}});
  // No status byte: running status reuses the preceding 0x90, making this note 67 with velocity 0.
  lead.push_back({210, {0x43, 0}});
  lead.push_back({220, {0xF0, 0x03, 0x7E, 0x7F, 0xF7}});
  // Meta event 0x01 (text) of length 3.
  lead.push_back({230, {0xFF, 0x01, 0x03, 'a', 'b', 'c'}});
  // Pitch bend and channel pressure at the same tick.
  lead.push_back({240, {0xE0, 0x00, 0x40}});
  lead.push_back({240, {0xD0, 0x30}});
  MidiTrack tempo = {midiTempo(0, 500000), midiTempo(150, 250000)};
  MidiTrack bass = {midiProgram(0, 1, 33)};
  addMidiNote(bass, 48, 200, 1, 36);
  // A division with the top bit set, which the Standard MIDI File format reads as SMPTE timing
  // instead of ticks per quarter note.
  const std::vector<uint8_t> smpte = buildMidiFile(0, 0xE728, {lead}, 300);
  // Format 1 puts the tempo changes in their own track ahead of the lead and bass.
  return {{"format0", buildMidiFile(0, 96, {lead}, 400)},
          {"format1", buildMidiFile(1, 480, {tempo, lead, bass})},
          {"smpte", smpte}};
}

std::vector<FuzzSeed> movieSeeds() {
  const std::vector<uint32_t> colours = {0xFF102030, 0xFFFF8000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF808080};
  MovieClip silent;
  // Six solid 16 x 16 frames with a key frame every second one.
  silent.frames = solidMovieFrames(16, 16, colours);
  silent.keyFrameInterval = 2;
  silent.quality = 10;
  MovieClip sound = silent;
  // The same clip plus a tone from movieTone at the matching 11025 rate.
  sound.sound = movieTone(440, 0.6, 11025, 0.4f);
  sound.soundRate = 11025;
  MovieClip wide;
  wide.width = 20;
  wide.height = 12;
  wide.frames = solidMovieFrames(20, 12, {0xFF00FFFF, 0xFFFF00FF, 0xFF000000});
  // A 20 x 12 clip with pixel format 3 and offsetPicture on; the copy below switches to format 2,
  // turns the offset off and uses a 30000/1001 frame rate.
  wide.pixelFormat = 3;
  wide.offsetPicture = true;
  wide.quality = 10;
  MovieClip halfWide = wide;
  halfWide.pixelFormat = 2;
  halfWide.offsetPicture = false;
  halfWide.framesPerSecondNumerator = 30000;
  halfWide.framesPerSecondDenominator = 1001;
  return {{"silent", buildMovie(silent)},
          {"sound", buildMovie(sound)},
          {"offset_444", buildMovie(wide)},
          {"ntsc_422", buildMovie(halfWide)}};
}

std::vector<FuzzSeed> textCodeSeeds() {
  // Every code with an argument, the short codes, and the texts around them.
  std::string values, display;
  // Ten consecutive codes from kCodeVariable, each followed by a small number (kind % 7) and a
  // closing bracket.
  for (int32_t kind = kCodeVariable; kind <= kCodeVariable + 9; ++kind)
    values += std::string(controlCodeSpelling(kind)) + std::to_string(kind % 7) + "]";
  // These take an argument too; each gets 1, the bracket and a trailing character.
  for (int32_t kind : {kCodeStringVariable, kCodeSelf, kCodeCommonSelf, kCodeSystemVariable, kCodeSystemString})
    values += std::string(controlCodeSpelling(kind)) + "1]x";
  for (int32_t kind = kCodeColor; kind <= kCodePictureText; ++kind) {
    const std::string_view spelling = controlCodeSpelling(kind);
    // Codes in the range that have no spelling are skipped.
    if (spelling.empty()) continue;
    display += spelling;
    // Only spellings ending in '[' take an argument; kind * 3 - 400 gives each one a different
    // number.
    if (spelling.back() == '[') display += std::to_string(kind * 3 - 400) + "]";
    display += "あ";
  }
  return {{"values", textBytes(values)},
          {"display", textBytes(display)},
          {"databases", textBytes("\\udb[0:1:1] \\cdb[0:0] \\sdb[1] \\udb[2:0:0]\\udb[2:1:0]")},
          {"message", textBytes("@3\n<C>\\\\ \\r[漢字,かんじ]\\f[-5]\\v[99999999999\r\n\\")}};
}

// The on-disk archive target starts from the same archives.
std::vector<FuzzSeed> archiveDiskSeeds() { return archiveSeeds(); }

std::vector<FuzzSeed> saveApplySeeds() {
  // Starts from the save target's seeds and adds one more.
  std::vector<FuzzSeed> seeds = saveSeeds();
  // A save with values in every store, so applying it reaches them all.
  const std::vector<std::string> savedTitles = gameBasicData.stringSettings;
  gameBasicData.stringSettings.resize(std::max<size_t>(gameBasicData.stringSettings.size(), kStringSettingCount));
  gameBasicData.stringSettings[gameSetting::gameTitle] = kFuzzGameTitle;
  SaveSnapshot snapshot;
  snapshot.database = makeFuzzDatabase();
  // Every variable store holds values: two sets of 20 sevens, five strings, two common-self sets
  // of 100 threes and two of five strings.
  snapshot.variables.variableSets.assign(2, std::vector<int32_t>(20, 7));
  snapshot.variables.stringVariables.assign(5, "text");
  snapshot.variables.commonSelfInts.assign(2, std::vector<int32_t>(100, 3));
  snapshot.variables.commonSelfStrings.assign(2, std::vector<std::string>(5, "self"));
  snapshot.systemState.bgmFile = "bgm/field.ogg";
  std::vector<uint8_t> values = buildSaveFileBytes(snapshot, 777);
  gameBasicData.stringSettings = savedTitles;
  // Added only if the build produced bytes.
  if (!values.empty()) seeds.push_back({"values", values});
  return seeds;
}

// The folder trees of the download target: records of an operation byte,
// a name (one length byte) and, for files, the bytes (two length bytes).
struct FolderTreeWriter {
  ByteWriter out;
  // Only file records carry a byte length and body; the other operations end after the name.
  void entry(FuzzTreeOp op, const std::string& name, const std::vector<uint8_t>& bytes = {}) {
    out.u8(static_cast<uint8_t>(op));
    out.u8(static_cast<uint8_t>(name.size()));
    out.raw(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(name.data()), name.size()));
    if (op != FuzzTreeOp::file) return;
    out.i16(static_cast<int16_t>(bytes.size()));
    out.raw(bytes);
  }
};

std::vector<FuzzSeed> downloadApplySeeds() {
  const DemoGame demo = makeDemoGame();
  const std::vector<uint8_t> gameDat = buildGameDat(demo.basicData);
  const std::vector<uint8_t> map = buildMapFile(demo.map);
  const std::vector<uint8_t> events = buildCommonEventFile(demo.commonEvents);

  FolderTreeWriter nested;
  // The game tree gets a 3-byte Game.dat and the download tree the real demo Game.dat, common
  // events and map, so the two trees hold different contents at the same path.
  nested.entry(FuzzTreeOp::gameTree, "");
  nested.entry(FuzzTreeOp::folder, "BasicData");
  nested.entry(FuzzTreeOp::file, "Game.dat", {1, 2, 3});
  // up leaves BasicData before the next tree begins.
  nested.entry(FuzzTreeOp::up, "");
  nested.entry(FuzzTreeOp::downloadTree, "");
  nested.entry(FuzzTreeOp::folder, "BasicData");
  nested.entry(FuzzTreeOp::file, "Game.dat", gameDat);
  nested.entry(FuzzTreeOp::file, "CommonEvent.dat", events);
  nested.entry(FuzzTreeOp::up, "");
  nested.entry(FuzzTreeOp::folder, "MapData");
  nested.entry(FuzzTreeOp::file, "Demo.mps", map);

  FolderTreeWriter awkward;
  // A folder named like the map file, a dot file, links named "out" and "Other.mps", and the real
  // map among them.
  awkward.entry(FuzzTreeOp::gameTree, "");
  awkward.entry(FuzzTreeOp::folder, "MapData");
  awkward.entry(FuzzTreeOp::folder, "Demo.mps");
  awkward.entry(FuzzTreeOp::downloadTree, "");
  awkward.entry(FuzzTreeOp::file, ".hidden", {9});
  awkward.entry(FuzzTreeOp::link, "out");
  awkward.entry(FuzzTreeOp::folder, "MapData");
  awkward.entry(FuzzTreeOp::file, "Demo.mps", map);
  awkward.entry(FuzzTreeOp::link, "Other.mps");
  return {{"nested", nested.out.take()}, {"awkward", awkward.out.take()}};
}

// Scripts that end within a few frames, touching the command families:
// values and loops, texts, calls with a return value, pictures, sounds,
// the databases and the values inside saves.
std::vector<FuzzSeed> eventCommandSeeds() {
  // The lambdas add fixed bases to an index to form the operands the commands below use.
  const auto var = [](int32_t n) { return 2'000'000 + n; };
  const auto text = [](int32_t n) { return 3'000'000 + n; };
  // Indents 1 and 2 nest the middle commands; the list is back at indent 0 for its last three
  // commands.
  CommandList values = {
      makeCommand(121, {var(1), 5, 0, 0}),
      makeCommand(179, {20}),
      makeCommand(121, {var(2), var(1), 3, 0x2000 | 0x100}, 1),
      makeCommand(111, {1, var(2), 40, 1}, 1),
      makeCommand(401, {1}, 1),
      makeCommand(171, {}, 2),
      makeCommand(499, {}, 1),
      makeCommand(498, {}, 0),
      makeCommand(124, {var(3), 1 << 12, -1, 5}),
      makeCommand(180, {2}),
  };
  CommandList texts = {
      makeCommand(122, {text(1), 0, 0}, 0, {"abc\\v[1]"}),
      makeCommand(122, {text(2), 2 | 1 << 8, text(1)}),
      makeCommand(112, {1 | 1 << 4, text(1), 0}, 0, {"", "abc"}),
      makeCommand(401, {1}),
      makeCommand(122, {var(4), 0, 0}, 1, {"-42"}),
      makeCommand(499),
      makeCommand(106, {}, 0, {"log \\s[1]"}),
  };
  // calls is encoded together with called as two events, with a break command between them.
  CommandList calls = {
      makeCommand(210, {500'001, 1 | 1 << 12 | 1 << 24, 9, var(5)}),
      makeCommand(150, {0, 1, 0, 1, 1, 1, 255, 0, 0, 100, 0, 0, 100 * 65536 + 100 * 256 + 100}, 0, {"Picture/none.png"}),
      makeCommand(140, {0, 0}, 0, {"bgm/none.ogg"}),
      makeCommand(250, {0, 0, 0, 0, var(6)}),
      makeCommand(222, {var(1), 3, var(2)}),
      makeCommand(221, {var(7), 3, var(2)}),
  };
  CommandList called = {
      makeCommand(121, {1'600'000, 1'600'000 + 80, 1, 0x1000 | 0x100}),
      makeCommand(121, {var(8), 1'600'000, 0, 0}),
  };
  // None of these lists ends with an end-of-list command; the decoder appends one to each.
  return {{"values", encodeFuzzCommands({values})},
          {"texts", encodeFuzzCommands({texts})},
          {"calls", encodeFuzzCommands({calls, called})}};
}

const std::map<std::string, std::function<std::vector<FuzzSeed>()>>& seedMakers() {
  // Built once, on first use; each key also has to appear in fuzzTargetNames.
  static const std::map<std::string, std::function<std::vector<FuzzSeed>()>> makers = {
      {"game_dat", gameDatSeeds}, {"database", databaseSeeds}, {"common_events", commonEventSeeds},
      {"map", mapSeeds},          {"tile_sets", tileSetSeeds}, {"archive", archiveSeeds},
      {"key_file", keyFileSeeds}, {"save", saveSeeds},         {"game_ini", gameIniSeeds},
      {"csv", csvSeeds},          {"image", imageSeeds},       {"sound", soundSeeds},
      {"loop_file", loopFileSeeds}, {"midi", midiSeeds},       {"movie", movieSeeds},
      {"text_codes", textCodeSeeds},
      {"event_commands", eventCommandSeeds}, {"save_apply", saveApplySeeds}, {"archive_disk", archiveDiskSeeds},
      {"download_apply", downloadApplySeeds},
  };
  return makers;
}

}  // namespace

const std::vector<std::string>& fuzzTargetNames() {
  // The same twenty names that seedMakers maps; a target added in one place needs the other too.
  static const std::vector<std::string> names = {"game_dat", "database", "common_events", "map",
                                                 "tile_sets", "archive",  "key_file",      "save",
                                                 "game_ini", "csv",      "image",         "sound",
                                                 "loop_file", "midi",    "movie",         "text_codes",
                                                 "event_commands", "save_apply", "archive_disk", "download_apply"};
  return names;
}

std::vector<FuzzSeed> buildFuzzSeeds(const std::string& target) {
  auto maker = seedMakers().find(target);
  // An unknown target gets an empty list rather than an error.
  return maker == seedMakers().end() ? std::vector<FuzzSeed>{} : maker->second();
}

Database makeFuzzDatabase() {
  Database database;
  // A user database with an items type of two fields and three records, one of them blank, whose
  // texts hold quotes and a line break, plus a type with no records.
  database.kind = kUserDatabase;
  addDatabaseType(database, "items", {"price", "name"}, {1000, 2000},
                  {{"sword", {120}, {"a \"sharp\" one"}}, {"shield", {-5}, {"line\nbreak"}}, {"", {0}, {""}}},
                  {7, 0});
  addDatabaseType(database, "empty", {"n"}, {1000}, {});
  return database;
}
