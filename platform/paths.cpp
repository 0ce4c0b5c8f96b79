/*
 * Turns the game's path names into host paths and does the file work on the result. The public
 * file calls resolve their path first and then hand it to the POSIX or C library. Resolving walks
 * the path component by component and falls back to a cached folder listing when the exact name is
 * not there. A mutex guards that cache, whereas the game root and the observer are plain globals,
 * so set those before other threads resolve paths.
 */
#include "platform/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace platform {
namespace {

std::string& rootStorage() {
  static std::string root;
  return root;
}

// stat follows links, so a link whose target is gone counts as missing here.
bool exists(const std::string& hostPath) {
  struct stat st;
  return ::stat(hostPath.c_str(), &st) == 0;
}

std::string join(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string out = folder;
  if (out.back() != '/') out += '/';
  out += name;
  return out;
}

// Independent of the locale: bytes outside A to Z stay as they are, so accented letters in UTF-8
// names still have to match in case.
std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Folder listings keyed by lower-case name, kept while the folder's change time stays the same
// (adding, removing or renaming an entry changes it), so a name in another case is found without
// reading the folder again.
struct FolderIndex {
  struct timespec changed {};
  std::unordered_map<std::string, std::string> byLowerName;  // the lowest name in byte order wins
};

std::mutex& indexMutex() {
  static std::mutex m;
  return m;
}

std::unordered_map<std::string, FolderIndex>& folderIndexes() {
  static std::unordered_map<std::string, FolderIndex> indexes;
  return indexes;
}

// The name in `folder` that equals `component` ignoring ASCII case (the lowest in byte order), or empty.
std::string findIgnoringCase(const std::string& folder, std::string_view component) {
  const std::string path = folder.empty() ? "." : folder;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  // Held until the return, including while the folder is read, because `index` refers into the
  // shared map.
  std::lock_guard<std::mutex> lock(indexMutex());
  // A folder met for the first time gets an empty index with a zero change time, which differs
  // from an ordinary folder's time and so leads to the first read.
  FolderIndex& index = folderIndexes()[path];
  auto rebuild = [&] {
    index.byLowerName.clear();
    // This time was taken before the listing is read. A change made during the reading gives the
    // folder a later time, so the next lookup reads it again; a time taken afterwards could hide
    // that change.
    index.changed = st.st_mtim;
    if (DIR* dir = ::opendir(path.c_str())) {
      while (dirent* entry = ::readdir(dir)) {
        std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        auto [it, added] = index.byLowerName.emplace(lowerAscii(name), std::string(name));
        // readdir has no defined order, so the choice must not depend on it. With "rider.dat" and
        // "Rider.dat" in one folder, "Rider.dat" wins because 'R' (0x52) sorts before 'r' (0x72).
        if (!added && name < it->second) it->second = std::string(name);
      }
      ::closedir(dir);
    }
  };
  bool fresh = false;
  if (index.changed.tv_sec != st.st_mtim.tv_sec || index.changed.tv_nsec != st.st_mtim.tv_nsec) {
    rebuild();
    fresh = true;
  }
  const std::string key = lowerAscii(component);
  auto found = index.byLowerName.find(key);
  const bool stale = found != index.byLowerName.end() && !exists(join(path, found->second));
  // A miss is believed only after a fresh read, so repeated lookups of an absent name read the
  // folder each time. `fresh` prevents a second read within one call.
  if ((found == index.byLowerName.end() || stale) && !fresh) {
    // Change times are coarse: an entry made or removed within the same tick leaves them unchanged.
    rebuild();
    found = index.byLowerName.find(key);
  }
  return found == index.byLowerName.end() ? std::string() : found->second;
}


}  // namespace

// Trailing slashes are dropped, but a lone "/" survives. An empty folder makes the next gameRoot
// call take the working directory.
void setGameRoot(const std::string& hostFolder) {
  std::string root = hostFolder;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  rootStorage() = root;
}

const std::string& gameRoot() {
  std::string& root = rootStorage();
  // The working directory is captured at first use and kept, so a later chdir does not move the
  // root.
  if (root.empty()) {
    char buffer[4096];
    root = ::getcwd(buffer, sizeof buffer) ? buffer : ".";
  }
  return root;
}

namespace {
ResolvedPathObserver gResolvedPathObserver = nullptr;
}  // namespace

void setResolvedPathObserver(ResolvedPathObserver observer) { gResolvedPathObserver = observer; }

// With the root "/game", ".\LEVELS\bear junction.mrg" first gets forward slashes. Then "." is
// skipped, "LEVELS" is taken as it exists, and the last part is matched through the listing,
// giving "/game/LEVELS/Bear Junction.mrg".
std::string resolvePath(std::string_view gamePath) {
  std::string path(gamePath);
  std::replace(path.begin(), path.end(), '\\', '/');
  // Tests the text as given, not `path`: after the replacement "\LEVELS" also begins with '/', yet
  // it must start from the game root.
  const bool nativeAbsolute = !gamePath.empty() && gamePath.front() == '/';
  std::string resolved = nativeAbsolute ? std::string("/") : gameRoot();

  bool missing = false;  // once a component is missing, the rest cannot exist either
  size_t pos = 0;
  // `pos` ends at size + 1 after the last component. An empty path makes one pass with an empty
  // component and resolves to the root itself.
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    std::string_view component(path.data() + pos, end - pos);
    pos = end + 1;
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      // Kept in the path for the system to resolve, so after a linked folder it means the parent
      // of the link's target.
      resolved = join(resolved, component);
      continue;
    }
    std::string candidate = join(resolved, component);
    if (!missing && !exists(candidate)) {
      std::string match = findIgnoringCase(resolved, component);
      if (!match.empty()) {
        candidate = join(resolved, match);
      } else {
        missing = true;
      }
    }
    resolved = std::move(candidate);
  }
  if (gResolvedPathObserver != nullptr) gResolvedPathObserver(resolved);
  return resolved;
}

bool fileExists(std::string_view gamePath) {
  struct stat st;
  return ::stat(resolvePath(gamePath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool folderExists(std::string_view gamePath) {
  struct stat st;
  return ::stat(resolvePath(gamePath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int64_t fileSize(std::string_view gamePath) {
  struct stat st;
  if (::stat(resolvePath(gamePath).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool createFolder(std::string_view gamePath) {
  std::string full = resolvePath(gamePath);
  // Create each missing component in turn; the existing ones were matched by resolvePath already.
  for (size_t pos = 1; pos <= full.size(); ++pos) {
    // Starting at 1 avoids an empty prefix for the leading slash. "/game/Saved" tries "/game" at
    // position 5, then the full path at position 11.
    if (pos == full.size() || full[pos] == '/') {
      std::string prefix = full.substr(0, pos);
      if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
  }
  // EEXIST is also what mkdir reports when a plain file has the name, so the type is checked at
  // the end.
  struct stat st;
  return ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool listFolder(std::string_view gamePath, std::vector<FolderEntry>& entries) {
  entries.clear();
  std::string folder = resolvePath(gamePath);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return false;
  while (dirent* entry = ::readdir(dir)) {
    std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    struct stat st;
    // Skips sub-folders, and also links without a target and entries removed since readdir
    // returned them.
    if (::stat(join(folder, name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    entries.push_back({std::string(name), static_cast<uint64_t>(st.st_size)});
  }
  ::closedir(dir);
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return true;
}

namespace {

// pread may deliver less than asked, so it is repeated from the advanced offset. End of file
// before `size` bytes is a failure; a size of 0 succeeds without a read, which is how an empty
// file loads.
bool readExactly(int fd, uint8_t* data, size_t size, uint64_t offset) {
  while (size > 0) {
    ssize_t got = ::pread(fd, data, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    data += got;
    size -= static_cast<size_t>(got);
    offset += static_cast<uint64_t>(got);
  }
  return true;
}

}  // namespace

bool readWholeFile(std::string_view gamePath, std::vector<uint8_t>& out) {
  out.clear();
  int fd = ::open(resolvePath(gamePath).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // Asks the open descriptor, not the path, so the size belongs to the very file being read even
  // if the name is replaced meanwhile.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    out.resize(static_cast<size_t>(st.st_size));
    ok = readExactly(fd, out.data(), out.size(), 0);
  }
  ::close(fd);
  if (!ok) out.clear();
  return ok;
}

bool readFileRange(std::string_view gamePath, uint64_t offset, size_t length, std::vector<uint8_t>& out) {
  out.clear();
  int fd = ::open(resolvePath(gamePath).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out.resize(length);
  bool ok = readExactly(fd, out.data(), length, offset);
  ::close(fd);
  if (!ok) out.clear();
  return ok;
}

bool writeWholeFile(std::string_view gamePath, const void* data, size_t size) {
  std::string path = resolvePath(gamePath);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
  // fclose writes out what is still buffered, so a full disk may show up only here. It stands
  // before `&& ok` so that the file is closed after a short write too.
  ok = (std::fclose(file) == 0) && ok;
  return ok;
}

bool removeFile(std::string_view gamePath) { return ::unlink(resolvePath(gamePath).c_str()) == 0; }

}  // namespace platform
