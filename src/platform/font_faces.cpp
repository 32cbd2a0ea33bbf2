#include "platform/font_faces.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <unordered_map>

#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

#include "platform/font_aliases.h"
#include "platform/text_chars.h"
#include "platform/thread_start.h"

namespace {

// A font from memory as FreeType's file opener reaches it: a sealed
// anonymous memory file, named by its descriptor's link, so the faces
// shared through the font library open it like any font file. A face maps
// or opens the file itself, so fonts made from it outlive the descriptor.
class MemoryFontFile {
 public:
  static std::unique_ptr<MemoryFontFile> create(const std::vector<uint8_t>& bytes) {
    const int fd = ::memfd_create("kova-font", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return nullptr;
    std::unique_ptr<MemoryFontFile> file(new MemoryFontFile(fd));
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return nullptr;
      done += static_cast<size_t>(n);
    }
    // Nobody may change a font while faces read it.
    if (::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) return nullptr;
    return file;
  }
  ~MemoryFontFile() { ::close(fd_); }
  MemoryFontFile(const MemoryFontFile&) = delete;
  MemoryFontFile& operator=(const MemoryFontFile&) = delete;

  std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

 private:
  explicit MemoryFontFile(int fd) : fd_(fd) {}
  int fd_;
};

struct PrivateFont {
  // What the game registered it by: the file's path, or the name given
  // with a font from memory.
  std::string key;
  // What faces are opened from.
  std::string path;
  std::unique_ptr<MemoryFontFile> memory;
  int registrations = 0;
  // Normalized family name -> face index in the file.
  std::vector<std::pair<std::string, int>> names;
};

std::vector<PrivateFont>& privateFonts() {
  static std::vector<PrivateFont> fonts;
  return fonts;
}

// A family name may belong to several files (regular, bold, italic); the
// upright regular one is preferred.
struct Installed {
  KitFontFile file;
  int score = 0;
};

struct InstalledIndex {
  bool built = false;
  std::unordered_map<std::string, Installed> byName;
  std::optional<KitFontFile> japaneseByLanguage;
  std::optional<KitFontFile> anyFont;
};

// Never destroyed: a program that ends while the scan still fills it (a
// start that failed at once) must not free it under the scan, which the
// exit only joins afterwards.
InstalledIndex& installedIndexStore() {
  static InstalledIndex& index = *new InstalledIndex;
  return index;
}

int styleScore(FcPattern* font) {
  int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, width = FC_WIDTH_NORMAL;
  FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(font, FC_SLANT, 0, &slant);
  FcPatternGetInteger(font, FC_WIDTH, 0, &width);
  return std::abs(weight - FC_WEIGHT_REGULAR) + (slant != FC_SLANT_ROMAN ? 1000 : 0) +
         std::abs(width - FC_WIDTH_NORMAL) * 4;
}

bool supportsJapanese(FcPattern* font) {
  FcLangSet* langs = nullptr;
  return FcPatternGetLangSet(font, FC_LANG, 0, &langs) == FcResultMatch &&
         FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
}

void buildInstalled(InstalledIndex& index) {
  index = InstalledIndex{};
  index.built = true;
  if (!FcInit()) return;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects =
      FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_LANG, FC_OUTLINE, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  if (!set) return;
  int japaneseScore = 0;
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* font = set->fonts[i];
    FcChar8* file = nullptr;
    int faceIndex = 0;
    FcBool outline = FcTrue;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
    FcPatternGetInteger(font, FC_INDEX, 0, &faceIndex);
    FcPatternGetBool(font, FC_OUTLINE, 0, &outline);
    if (!outline) continue;
    // Variable-font instances share the file's index with a high word.
    KitFontFile ff{reinterpret_cast<const char*>(file), faceIndex & 0xFFFF};
    const int score = styleScore(font);
    FcChar8* family = nullptr;
    for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &family) == FcResultMatch; ++n) {
      std::string key = kitNormalizeFontName(reinterpret_cast<const char*>(family));
      auto [it, inserted] = index.byName.try_emplace(key, Installed{ff, score});
      if (!inserted && score < it->second.score) it->second = Installed{ff, score};
    }
    if (!index.anyFont) index.anyFont = ff;
    if (supportsJapanese(font) && (!index.japaneseByLanguage || score < japaneseScore)) {
      index.japaneseByLanguage = ff;
      japaneseScore = score;
    }
  }
  FcFontSetDestroy(set);
}

// The scan kitStartInstalledFontScan started; none once it was waited for.
struct PendingFontScan {
  std::mutex lock;
  std::thread scan;
  // What the scan threw, thrown again to the one who waits for it.
  std::exception_ptr failure;
  ~PendingFontScan() {
    if (scan.joinable()) scan.join();
  }
};

PendingFontScan& pendingFontScan() {
  static PendingFontScan pending;
  return pending;
}

void waitForFontScan() {
  PendingFontScan& pending = pendingFontScan();
  std::lock_guard guard(pending.lock);
  if (!pending.scan.joinable()) return;
  pending.scan.join();
  if (pending.failure) std::rethrow_exception(std::exchange(pending.failure, nullptr));
}

const InstalledIndex& installedIndex() {
  waitForFontScan();
  InstalledIndex& index = installedIndexStore();
  if (!index.built) buildInstalled(index);
  return index;
}

std::optional<KitFontFile> findPrivate(const std::string& key) {
  for (const PrivateFont& font : privateFonts())
    for (const auto& [name, faceIndex] : font.names)
      if (name == key) return KitFontFile{font.path, faceIndex};
  return std::nullopt;
}

std::optional<KitFontFile> findExact(const std::string& key) {
  if (auto found = findPrivate(key)) return found;
  const InstalledIndex& index = installedIndex();
  if (auto it = index.byName.find(key); it != index.byName.end()) return it->second.file;
  return std::nullopt;
}

std::string utf16beToUtf8(const FT_Byte* bytes, FT_UInt length) {
  std::string out;
  for (FT_UInt i = 0; i + 1 < length; i += 2) {
    char32_t c = (char32_t(bytes[i]) << 8) | bytes[i + 1];
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < length) {
      const char32_t low = (char32_t(bytes[i + 2]) << 8) | bytes[i + 3];
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    kitAppendUtf8(out, c);
  }
  return out;
}

// Family names of one face: the names table's family entries in every
// language (the localized names of Japanese fonts live there), or the
// face's own family name for fonts without that table.
std::vector<std::string> faceFamilyNames(FT_Face face) {
  std::vector<std::string> names;
  auto add = [&names](std::string name) {
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
      names.push_back(std::move(name));
  };
  const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName entry;
    if (FT_Get_Sfnt_Name(face, i, &entry) != 0) continue;
    if (entry.name_id != TT_NAME_ID_FONT_FAMILY && entry.name_id != TT_NAME_ID_TYPOGRAPHIC_FAMILY &&
        entry.name_id != TT_NAME_ID_WWS_FAMILY)
      continue;
    if (entry.platform_id == TT_PLATFORM_MICROSOFT || entry.platform_id == TT_PLATFORM_APPLE_UNICODE) {
      add(utf16beToUtf8(entry.string, entry.string_len));
    } else if (entry.platform_id == TT_PLATFORM_MACINTOSH && entry.encoding_id == TT_MAC_ID_ROMAN) {
      std::string ascii;
      bool plain = true;
      for (FT_UInt k = 0; k < entry.string_len; ++k) {
        if (entry.string[k] >= 0x80) plain = false;
        ascii += static_cast<char>(entry.string[k]);
      }
      if (plain) add(ascii);
    }
  }
  if (face->family_name) add(face->family_name);
  return names;
}

// Calls fn(faceIndex, names) for every face of a file; false when the file
// holds no scalable face.
template <class Fn>
bool forEachFace(const std::string& path, Fn fn) {
  FT_Library lib = kitFreeTypeLibrary();
  if (!lib) return false;
  FT_Long faces = 1;
  bool any = false;
  for (FT_Long i = 0; i < faces; ++i) {
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.c_str(), i, &face) != 0 || !face) {
      if (i == 0) return false;
      continue;
    }
    faces = face->num_faces;
    if (FT_IS_SCALABLE(face)) {
      fn(static_cast<int>(i), faceFamilyNames(face));
      any = true;
    }
    FT_Done_Face(face);
  }
  return any;
}

}  // namespace

std::string kitNormalizeFontName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  size_t pos = 0;
  while (pos < name.size()) {
    char32_t c = kitDecodeUtf8(name, pos);
    if (c == kBadChar) continue;
    if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFEE0;  // full-width Latin
    if (c == 0x3000) c = U' ';
    if (c >= U'A' && c <= U'Z') c += 32;
    kitAppendUtf8(out, c);
  }
  // Surrounding blanks are never part of a face name.
  const auto first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

std::vector<std::string> kitFontFileFamilyNames(const std::string& path) {
  std::vector<std::string> all;
  forEachFace(path, [&all](int, const std::vector<std::string>& names) {
    for (const std::string& n : names)
      if (std::find(all.begin(), all.end(), n) == all.end()) all.push_back(n);
  });
  return all;
}

namespace {

PrivateFont* registeredFont(const std::string& key) {
  for (PrivateFont& font : privateFonts())
    if (font.key == key) return &font;
  return nullptr;
}

// Indexes the faces of `font.path` and keeps the font; -1 when it holds none.
int addRegistration(PrivateFont font) {
  font.registrations = 1;
  const bool ok = forEachFace(font.path, [&font](int index, const std::vector<std::string>& names) {
    for (const std::string& n : names) font.names.emplace_back(kitNormalizeFontName(n), index);
  });
  if (!ok) return -1;
  privateFonts().push_back(std::move(font));
  return 0;
}

int removeRegistration(const std::string& key, bool memoryOnly) {
  auto& fonts = privateFonts();
  auto it = std::find_if(fonts.begin(), fonts.end(), [&](const PrivateFont& f) { return f.key == key; });
  if (it == fonts.end() || (memoryOnly && !it->memory)) return -1;
  if (--it->registrations == 0) {
    // Before the memory file goes: its path may name the next one.
    kitForgetFaces(it->path);
    fonts.erase(it);
  }
  return 0;
}

}  // namespace

int kitAddPrivateFontFile(const std::string& path) {
  if (PrivateFont* font = registeredFont(path)) {
    ++font->registrations;
    return 0;
  }
  PrivateFont font;
  font.key = path;
  font.path = path;
  return addRegistration(std::move(font));
}

int kitAddPrivateFontMemory(const std::string& name, std::vector<uint8_t> bytes) {
  if (PrivateFont* font = registeredFont(name)) {
    ++font->registrations;
    return 0;
  }
  if (bytes.empty()) return -1;
  PrivateFont font;
  font.key = name;
  font.memory = MemoryFontFile::create(bytes);
  if (!font.memory) return -1;
  font.path = font.memory->path();
  return addRegistration(std::move(font));
}

int kitRemovePrivateFontMemory(const std::string& name) { return removeRegistration(name, true); }

int kitRemovePrivateFontFile(const std::string& path) { return removeRegistration(path, false); }

void kitClearPrivateFontFiles() {
  for (const PrivateFont& f : privateFonts()) kitForgetFaces(f.path);
  privateFonts().clear();
}

std::optional<KitFontFile> kitFindFontFace(std::string_view name) {
  const std::string key = kitNormalizeFontName(name);
  if (key.empty()) return std::nullopt;
  if (auto found = findExact(key)) return found;
  for (std::string_view standIn : kitWindowsFaceStandIns(key))
    if (auto found = findExact(kitNormalizeFontName(standIn))) return found;
  return std::nullopt;
}

std::optional<KitFontFile> kitFallbackFontFace() {
  for (std::string_view face : kitJapaneseGothicFaces())
    if (auto found = findExact(kitNormalizeFontName(face))) return found;
  const InstalledIndex& index = installedIndex();
  if (index.japaneseByLanguage) return index.japaneseByLanguage;
  return index.anyFont;
}

std::optional<KitFontFile> kitResolveFontFace(std::string_view name) {
  if (auto found = kitFindFontFace(name)) return found;
  return kitFallbackFontFace();
}

void kitRescanInstalledFonts() {
  waitForFontScan();
  FcInitReinitialize();
  installedIndexStore().built = false;
}

void kitStartInstalledFontScan() {
  PendingFontScan& pending = pendingFontScan();
  std::lock_guard guard(pending.lock);
  if (pending.scan.joinable() || installedIndexStore().built) return;
  // Without a thread the first lookup reads the fonts itself.
  kitTryStartThread("font scan", pending.scan, [&pending] {
    try {
      buildInstalled(installedIndexStore());
    } catch (...) {
      pending.failure = std::current_exception();
    }
  });
}
