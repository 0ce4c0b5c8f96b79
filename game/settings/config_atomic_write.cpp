// writeFileAtomically (declared in config_file.h).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "game/settings/config_file.h"
#include "game/settings/config_log.h"

namespace {

// write may accept only part of the buffer, so the loop advances by the returned count: 100 bytes
// with 60 accepted leave 40 for the next pass. On false, errno holds the cause.
bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A zero return would leave size unchanged and repeat without end, so it is reported as a full
    // disk.
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// "a.cfg" gives ".", "/a.cfg" gives "/" and "/x/a.cfg" gives "/x".
std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool writeFileAtomically(const std::string& hostPath, std::string_view bytes) {
  std::vector<char> name(hostPath.begin(), hostPath.end());
  const char suffix[] = ".XXXXXX";
  // Extending the target's own path keeps both names in one folder, so the rename stays within one
  // file system.
  name.insert(name.end(), suffix, suffix + sizeof suffix);  // with the terminator
  const int fd = ::mkstemp(name.data());                     // owner-only (0600)
  if (fd < 0) {
    configLog("cannot write %s: %s", hostPath.c_str(), std::strerror(errno));
    return false;
  }
  bool ok = writeAll(fd, bytes.data(), bytes.size());
  // Kept at the failing step, since close and unlink below may overwrite errno.
  int savedErrno = ok ? 0 : errno;
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    savedErrno = errno;
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    savedErrno = errno;
  }
  if (ok && ::rename(name.data(), hostPath.c_str()) != 0) {
    ok = false;
    savedErrno = errno;
  }
  if (!ok) {
    ::unlink(name.data());
    configLog("cannot write %s: %s; the previous file is kept", hostPath.c_str(), std::strerror(savedErrno));
    return false;
  }
  // Make the rename itself durable.
  const int folder = ::open(folderOf(hostPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    (void)::fsync(folder);
    ::close(folder);
  }
  return true;
}
