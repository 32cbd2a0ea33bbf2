#include "data/file_layer.h"

#include "platform/files.h"
#include "platform/handles.h"

namespace {

// A plain file over the platform's read-only file handle.
class PlainFileStream final : public FileStream {
 public:
  explicit PlainFileStream(int32_t file) : file_(file) {}
  ~PlainFileStream() override { kitPlatformFileClose(file_); }
  PlainFileStream(const PlainFileStream&) = delete;
  PlainFileStream& operator=(const PlainFileStream&) = delete;

  int64_t read(void* buffer, int64_t byteCount) override {
    if (byteCount <= 0) {
      kitPlatformFileRead(buffer, 1, 0, file_);
      return 0;
    }
    int64_t got = kitPlatformFileRead(buffer, 1, static_cast<uint64_t>(byteCount), file_);
    return got < 0 ? 0 : got;
  }
  int seek(int64_t offset, int origin) override { return kitPlatformFileSeek(file_, offset, origin); }
  int64_t tell() const override { return kitPlatformFileTell(file_); }
  int64_t size() const override { return kitPlatformFileSize(file_); }
  bool atEnd() const override { return kitPlatformFileEof(file_) != 0; }

 private:
  int32_t file_;
};

struct FileHandleObject final : KitObject {
  std::unique_ptr<FileStream> stream;
};

ArchiveStreamOpener archiveOpener = nullptr;
int archivePriority = 0;

KitHandleType fileHandleType() {
  static const KitHandleType type = kitInitHandleType("File");
  return type;
}

}  // namespace

std::unique_ptr<FileStream> openPlainFileStream(const std::string& path) {
  if (path.empty()) return nullptr;
  int32_t file = kitPlatformFileOpen(path);
  if (file < 0) return nullptr;
  return std::make_unique<PlainFileStream>(file);
}

void setArchiveStreamOpener(ArchiveStreamOpener opener) { archiveOpener = opener; }
void setArchivePriority(int priority) { archivePriority = priority; }

std::unique_ptr<FileStream> openFileStream(const std::string& path) {
  std::unique_ptr<FileStream> stream;
  if (archiveOpener && archivePriority == 0) stream = archiveOpener(path);
  if (!stream) stream = openPlainFileStream(path);
  if (!stream && archiveOpener && archivePriority != 0) stream = archiveOpener(path);
  return stream;
}

int32_t fileOpen(const std::string& path, const void*) {
  std::unique_ptr<FileStream> stream = openFileStream(path);
  if (!stream) return 0;
  auto object = std::make_unique<FileHandleObject>();
  object->stream = std::move(stream);
  int32_t handle = kitNewHandle(fileHandleType(), std::move(object));
  return handle > 0 ? handle : 0;
}

FileStream* fileStreamOf(int32_t handle) {
  auto* object = kitHandleAs<FileHandleObject>(handle, fileHandleType());
  return object ? object->stream.get() : nullptr;
}

int64_t fileRead(void* buffer, int64_t byteCount, int32_t handle) {
  FileStream* stream = fileStreamOf(handle);
  if (!stream) return -1;
  return stream->read(buffer, byteCount);
}

int64_t fileSize(const std::string& path) {
  std::unique_ptr<FileStream> stream = openFileStream(path);
  if (!stream) return -1;
  return stream->size();
}
