/*
 * Loads whole files or byte ranges into malloc buffers, saves buffers to disk, and handles the
 * current directory and folder creation. Both loaders open through ReadFile, settle the length (in
 * wholeSize when the whole file is wanted) and finish in readInto, which hands the buffer over
 * only after a complete read. ReadFile itself raises nothing; wholeSize and readInto raise the
 * engine error themselves, so their callers just pass the failure on.
 */
#include "engine/base/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/errors.h"
#include "platform/os_error.h"
#include "platform/paths.h"

namespace {

// A file open for reading; closed when it goes out of scope.
class ReadFile {
 public:
  // A failed open records errno, while a folder or other non-regular file is simply closed again.
  // Either way isOpen answers false, which both loaders report as qvu_FileNotFound.
  explicit ReadFile(const char* gamePath) {
    std::string host = platform::resolvePath(gamePath);
    fd_ = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) platform::recordOsError(errno);
    // A folder opens on this system but is no file to load.
    struct stat st;
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) close();
  }
  ~ReadFile() { close(); }
  ReadFile(const ReadFile&) = delete;
  ReadFile& operator=(const ReadFile&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  // The size, or -1 when it cannot be had or does not fit a 32-bit length.
  int64_t size() const {
    struct stat st;
    if (::fstat(fd_, &st) != 0) {
      platform::recordOsError(errno);
      return -1;
    }
    // Sizes are handed out as int32_t, so a file over 2147483647 bytes is refused before anything
    // is allocated.
    if (st.st_size > INT32_MAX) return -1;
    return static_cast<int64_t>(st.st_size);
  }
  bool seek(int64_t offset) const {
    if (offset < 0) return false;
    if (::lseek(fd_, offset, SEEK_SET) == offset) return true;
    platform::recordOsError(errno);
    return false;
  }
  // Reads exactly `length` bytes; false on a failure or a short read.
  bool readAll(uint8_t* out, size_t length) const {
    // read may deliver less than asked, so it is repeated from where it stopped. An interrupted
    // call is tried again; a result of 0 means the file ended too early.
    size_t done = 0;
    while (done < length) {
      ssize_t got = ::read(fd_, out + done, length - done);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) platform::recordOsError(errno);
      if (got <= 0) return false;
      done += static_cast<size_t>(got);
    }
    return true;
  }

 private:
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd_ = -1;
};

// Takes the size of an open file for a whole-file load: 10204 or 10214 on failure, else the size.
int64_t wholeSize(const ReadFile& file, const char* path) {
  int64_t size = file.size();
  if (size < 0) {
    qv_ErrorStr(qvu_GetEOFError, path);
    return -1;
  }
  // Refused before the allocation, because malloc(0) may return null and would then pass for a
  // lack of memory.
  if (size == 0) {
    qv_ErrorStr(qvu_ZeroByteFile, path);
    return -1;
  }
  return size;
}

// Allocates and reads `length` bytes, storing buffer and size on success.
bool readInto(const ReadFile& file, const char* path, int64_t length, uint8_t** buffer, int32_t* size) {
  uint8_t* bytes = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length)));
  if (bytes == nullptr) return qv_ErrorStr(qv_OutOfMemory, path);
  // On a failed or short read the buffer is freed here and the caller's pointer and size keep
  // their old values.
  if (!file.readAll(bytes, static_cast<size_t>(length))) {
    std::free(bytes);
    return qv_ErrorStr(qvu_LoadError, path);
  }
  *buffer = bytes;
  *size = static_cast<int32_t>(length);
  return true;
}

// out must hold room + 1 bytes, as the zero follows the copied text: qvu_GetDir passes 258 for its
// 259 characters.
void copyCut(char* out, const std::string& text, size_t room) {
  size_t n = text.size() < room ? text.size() : room;
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

}  // namespace

bool qvu_LoadFileData(const char* path, uint8_t** buffer, int32_t* size) {
  QV_TRACE_TEXT("qvu_LoadFileData", path);
  QV_REQUIRE_PTRS(false, path, buffer, size);
  ReadFile file(path);
  if (!file.isOpen()) return qv_ErrorStr(qvu_FileNotFound, path);
  int64_t length = wholeSize(file, path);
  if (length < 0) return false;
  return readInto(file, path, length, buffer, size);
}

bool qvu_LoadFileDataChunk(const char* path, uint8_t** buffer, int32_t* size, int32_t offset,
                           int32_t length) {
  QV_TRACE_TEXT("qvu_LoadFileDataChunk", path);
  QV_REQUIRE_PTRS(false, path, buffer, size);
  if (length == 0) return qv_ErrorStr(qvu_LoadingZeroByteFileChunk, path);
  ReadFile file(path);
  if (!file.isOpen()) return qv_ErrorStr(qvu_FileNotFound, path);
  int64_t wanted = length;
  // -1 has to be matched before the test for negative lengths, which would refuse it.
  if (length == -1) {
    wanted = wholeSize(file, path);
    if (wanted < 0) return false;
  } else if (length < 0) {
    return qv_ErrorStr(qvu_LoadError, path);  // no read of a negative length can succeed
  }
  // lseek accepts an offset past the end; that case fails later as a short read in readInto, with
  // the same qvu_LoadError.
  if (offset != 0 && !file.seek(offset)) return qv_ErrorStr(qvu_LoadError, path);
  return readInto(file, path, wanted, buffer, size);
}

bool qvu_SaveFileData(const uint8_t* buffer, int32_t size, const char* path, bool overwrite) {
  QV_TRACE_TEXT("qvu_SaveFileData", path);
  QV_REQUIRE_PTRS(false, buffer, path);
  std::string host = platform::resolvePath(path);
  // O_EXCL makes the open itself fail when the file exists, leaving no gap between a check and the
  // creation. O_TRUNC empties an existing file at once, so its old contents are gone even if a
  // later write fails.
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (overwrite ? O_TRUNC : O_EXCL);
  int fd = ::open(host.c_str(), flags, 0666);
  if (fd < 0) {
    // Recorded before the raise, so that the error procedure can already include the system error
    // in its text.
    platform::recordOsError(errno);
    return qv_ErrorStr(qvu_SaveError, path);
  }
  size_t done = 0;
  // A size of 0 or less writes nothing; the empty file still counts as a success.
  const size_t total = size > 0 ? static_cast<size_t>(size) : 0;
  while (done < total) {
    ssize_t put = ::write(fd, buffer + done, total - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) platform::recordOsError(errno);
    if (put <= 0) break;
    done += static_cast<size_t>(put);
  }
  // Some write errors show only when the file is closed, so this result counts too.
  bool closed = ::close(fd) == 0;
  if (done < total || !closed) return qv_ErrorStr(qvu_SaveError, path);
  return true;
}

void qvu_GetDir(char* buffer) {
  QV_TRACE("qvu_GetDir");
  QV_REQUIRE_PTRS(, buffer);
  char host[4096];
  // When getcwd fails the buffer gets an empty string and no error is raised.
  copyCut(buffer, ::getcwd(host, sizeof host) != nullptr ? host : "", qvu_kGetDirLength - 1);
}

void qvu_SetDir(const char* path) {
  QV_TRACE_TEXT("qvu_SetDir", path);
  QV_REQUIRE_PTRS(, path);
  if (path[0] == 0) return;
  if (::chdir(platform::resolvePath(path).c_str()) == 0) return;
  std::string dotted = std::string(".\\") + path;
  if (::chdir(platform::resolvePath(dotted).c_str()) == 0) return;
  platform::recordOsError(errno);
  qv_ErrorStr(qvu_FolderNotFound, path);
}

void qvu_SetTempDir() {
  QV_TRACE("qvu_SetTempDir");
  const char* temp = std::getenv("TMPDIR");
  if (temp == nullptr || temp[0] == 0) temp = "/tmp";
  if (::chdir(temp) != 0) {
    platform::recordOsError(errno);
    qv_Error(qvu_SetTempDirError);
  }
}

void qvu_GetDLLDir(char* buffer) {
  QV_TRACE("qvu_GetDLLDir");
  QV_REQUIRE_PTRS(, buffer);
  // Leaves the caller a valid empty string, since this function ends in an error each time.
  buffer[0] = 0;
  qv_Error(qvu_FindDLLDirError);
}

void qvu_GetCurrentCodeModulePathName(char* buffer) {
  QV_TRACE("qvu_GetCurrentCodeModulePathName");
  QV_REQUIRE_PTRS(, buffer);
  char host[4096];
  ssize_t n = ::readlink("/proc/self/exe", host, sizeof host - 1);
  // readlink adds no closing zero, hence the byte held back above. A path cut at 4095 bytes is
  // also over the limit and refused. The caller's buffer needs 261 bytes for the longest path and
  // its zero.
  if (n <= 0 || n > 260) {
    buffer[0] = 0;
    qv_Error(qvu_GetCurrentCodeModulePathNameError);
    return;
  }
  host[n] = 0;
  std::memcpy(buffer, host, static_cast<size_t>(n) + 1);
}

void qvu_NewDir(const char* path) {
  QV_REQUIRE_PTRS(, path);
  std::string host = platform::resolvePath(path);
  if (::mkdir(host.c_str(), 0777) == 0) return;
  // Saved at once because later calls may change errno. mkdir gives EEXIST for a plain file of
  // that name too; a missing parent folder ends in qvu_NewDirError.
  const int error = errno;
  if (error == EEXIST) {
    qv_ErrorStr(qvu_DirAlreadyExists, path);
  } else {
    platform::recordOsError(error);
    qv_ErrorStr(qvu_NewDirError, path);
  }
}

// Neither pointer is written, so a caller must set its buffer and size beforehand to notice that
// nothing came.
void qvu_LoadResourceData(int16_t, uint8_t**, int32_t*) {}
