#pragma once
// The archive reader's settings and preloads as start-up and shutdown use
// them. Kept in a unit of its own because the archive reader's header and
// the program-wide globals both name `archiveExtension`.

#include <cstdint>
#include <string>

// Switches the file layer to archives and gives it the walk's starting
// folder, the extension (without its dot), the key string (empty: the
// format's default) and archives before plain files. The image loader reads
// through the file layer from then on.
void applyArchiveSettings(const std::string& gameFolder, const std::string& extensionWithoutDot,
                          const std::string& keyString);
uint64_t preloadBudget();
bool fitsPreload(int64_t size, uint64_t budget);
// 0, or -1 when the archive cannot be read into memory.
int preloadArchiveFile(const std::string& path);
void releasePreloadedArchive(const std::string& path);
// Closes every open archive, as the platform's end does.
void closeArchives();
