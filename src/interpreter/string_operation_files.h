#pragma once
// The file operations of the string operation: reading a text file or its
// Base64, writing a text file and listing a folder. Every name is relative
// to the game folder and must stay inside it; names that would leave it
// are refused (reported in test play).

#include <cstdint>
#include <optional>
#include <string>

// How a read file's text is taken: 0 (or none given) UTF-8 unless it is
// not valid UTF-8, 2 the game's code page, other values UTF-8.
struct TextFileEncoding {
  bool given = false;
  int32_t value = 0;
};

// The file's text up to its first zero, converted to UTF-8 without a
// byte-order mark; "<NoFile>" when it cannot be read. Nothing (reported in
// test play) for a refused name.
std::optional<std::string> readGameTextFile(const std::string& name, TextFileEncoding encoding);
// The Base64 text of the file's bytes, "<NoFile>" or nothing as above.
std::optional<std::string> readGameFileBase64(const std::string& name);

// Writes `content` (escaped codes restored, in the game's code page when
// its text is not UTF-8, a UTF-8 byte-order mark first when asked) as the
// file `name` with CR LF line ends, replacing the file at once. Refusals
// and failures are reported.
void writeGameTextFile(const std::string& name, const std::string& content, bool byteOrderMark);

// The names in the folder, sorted, one per line; "<<ERROR>>" for a name
// that is not a folder. Nothing for a refused or missing folder.
std::optional<std::string> listGameFolder(const std::string& folder);

// True when the game's texts are UTF-8.
bool gameTextIsUtf8();
