/*
 * Thin wrappers that pass start-up's archive settings and preload requests on to the archive
 * reader and file layer, so callers need only this unit's header and never see both clashing
 * names.
 */
#include "app/archive_steps.h"

#include "data/archive_reader.h"
#include "data/file_layer.h"
#include "platform/graph.h"
#include "platform/system.h"

void applyArchiveSettings(const std::string& gameFolder, const std::string& extensionWithoutDot,
                          const std::string& keyString) {
  setUseArchives(1);
  setArchiveGameFolder(gameFolder);
  setArchiveExtension(extensionWithoutDot);
  // An empty key string is passed as a null pointer rather than as empty text.
  setArchiveKeyString(keyString.empty() ? nullptr : keyString.c_str());
  setArchivePriority(0);
  // Images are read by the platform, which knows nothing of archives.
  kitSetFileReader(fileReadWhole);
}

void closeArchives() { closeArchiveLayer(); }

// The budget is worked out from the physical memory reported as available at the moment of the
// call, so two calls can give different budgets.
uint64_t preloadBudget() { return archivePreloadBudget(kitGetMemoryStatus().availablePhysical); }
bool fitsPreload(int64_t size, uint64_t budget) { return archiveFitsPreload(size, budget); }
int preloadArchiveFile(const std::string& path) { return preloadArchive(path); }
void releasePreloadedArchive(const std::string& path) { releaseArchive(path); }
