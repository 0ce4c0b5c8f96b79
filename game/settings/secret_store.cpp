/*
 * Encrypts passwords for storage under a random key kept in a file. loadSecretKey has to run
 * first: it reads or, on request, creates the key file and sets the valid flag that sealSecret and
 * openSealedSecret check before they use the bytes. Those two mirror each other, and
 * isSealedSecret tells a sealed text from a plain one by its marker alone.
 */
#include "game/settings/secret_store.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/paths.h"

namespace {

bool sodiumReady() {
  // sodium_init returns 1 when already initialised, so only a negative value is a failure. The
  // static keeps the first answer for the whole run.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

bool writeAll(int fd, const unsigned char* data, size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

SecretKeyResult readKeyFile(const std::string& path, SecretKey& key) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? SecretKeyResult::Missing : SecretKeyResult::Unusable;
  struct stat st;
  // Testing the open descriptor, not the path, checks the very file that is read below. A size of
  // 31 or 33 bytes is refused.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != static_cast<off_t>(kSecretKeySize)) {
    ::close(fd);
    return SecretKeyResult::Unusable;
  }
  if ((st.st_mode & 077) != 0) (void)::fchmod(fd, S_IRUSR | S_IWUSR);
  size_t have = 0;
  while (have < kSecretKeySize) {
    ssize_t got = ::read(fd, key.bytes + have, kSecretKeySize - have);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    have += static_cast<size_t>(got);
  }
  ::close(fd);
  if (have != kSecretKeySize) {
    sodium_memzero(key.bytes, sizeof key.bytes);
    return SecretKeyResult::Unusable;
  }
  key.valid = true;
  return SecretKeyResult::Loaded;
}

// Writes a new key to an owner-only temporary file and links it to `path` unless that exists.
SecretKeyResult createKeyFile(const std::string& folder, const std::string& path, SecretKey& key) {
  std::string temporary = folder + "/" + kSecretKeyFileName + ".XXXXXX";
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());  // created 0600
  if (fd < 0) return SecretKeyResult::Unusable;
  unsigned char fresh[kSecretKeySize];
  randombytes_buf(fresh, sizeof fresh);
  // Flushed before the file gets its final name, so that name does not appear on contents still
  // waiting to be written.
  bool ok = writeAll(fd, fresh, sizeof fresh) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  SecretKeyResult result = SecretKeyResult::Unusable;
  if (ok) {
    // Unlike rename, link fails with EEXIST instead of replacing an existing file, so a key
    // already in use survives.
    if (::link(name.data(), path.c_str()) == 0) {
      std::memcpy(key.bytes, fresh, sizeof fresh);
      key.valid = true;
      result = SecretKeyResult::Created;
    } else if (errno == EEXIST) {
      result = readKeyFile(path, key);  // another program made it first: use theirs
    }
  }
  sodium_memzero(fresh, sizeof fresh);
  ::unlink(name.data());
  return result;
}

}  // namespace

SecretKey::~SecretKey() { sodium_memzero(bytes, sizeof bytes); }

SecretKeyResult loadSecretKey(const std::string& hostFolder, bool create, SecretKey& key) {
  // Cleared before anything can fail, so a reused object does not keep an earlier key after an
  // unsuccessful load.
  key.valid = false;
  sodium_memzero(key.bytes, sizeof key.bytes);
  if (!sodiumReady()) return SecretKeyResult::Unusable;
  const std::string folder = hostFolder.empty() ? std::string(".") : hostFolder;
  const std::string path = folder + "/" + kSecretKeyFileName;
  SecretKeyResult result = readKeyFile(path, key);
  // Only Missing leads to creation. Replacing an Unusable file would lose the key that existing
  // passwords may be sealed under.
  if (result == SecretKeyResult::Missing && create) result = createKeyFile(folder, path, key);
  return result;
}

bool isSealedSecret(std::string_view text) {
  return text.size() >= sizeof kSealedPrefix - 1 && text.substr(0, sizeof kSealedPrefix - 1) == kSealedPrefix;
}

std::string sealSecret(std::string_view plain, const SecretKey& key) {
  if (!key.valid || !sodiumReady()) return {};
  // A 5-character password takes 24 + 16 + 5 = 45 bytes, which become 60 base64 characters and 67
  // with the marker.
  std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
  unsigned char* nonce = box.data();
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                        plain.size(), nonce, key.bytes);
  std::vector<char> text(sodium_base64_ENCODED_LEN(box.size(), sodium_base64_VARIANT_ORIGINAL));
  sodium_bin2base64(text.data(), text.size(), box.data(), box.size(), sodium_base64_VARIANT_ORIGINAL);
  sodium_memzero(box.data(), box.size());
  return std::string(kSealedPrefix) + text.data();
}

bool openSealedSecret(std::string_view sealed, const SecretKey& key, std::string& plain) {
  plain.clear();
  if (!key.valid || !sodiumReady() || !isSealedSecret(sealed)) return false;
  std::string_view encoded = sealed.substr(sizeof kSealedPrefix - 1);
  // An upper bound: 60 characters give 48, enough for the 45 bytes they hold.
  std::vector<unsigned char> box(encoded.size() / 4 * 3 + 3);
  size_t boxLength = 0;
  const char* end = nullptr;
  // Given an end pointer, the decoder stops at the first foreign character and still reports
  // success, so the end is compared to refuse trailing text.
  if (sodium_base642bin(box.data(), box.size(), encoded.data(), encoded.size(), nullptr, &boxLength, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != encoded.data() + encoded.size()) {
    return false;
  }
  // Keeps the unsigned subtractions below from wrapping on short input.
  if (boxLength < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return false;
  const size_t cipherLength = boxLength - crypto_secretbox_NONCEBYTES;
  // The spare byte keeps the buffer non-empty for an empty password; it is not copied to `plain`.
  std::vector<unsigned char> opened(cipherLength - crypto_secretbox_MACBYTES + 1);
  if (crypto_secretbox_open_easy(opened.data(), box.data() + crypto_secretbox_NONCEBYTES, cipherLength, box.data(),
                                 key.bytes) != 0) {
    return false;
  }
  plain.assign(reinterpret_cast<const char*>(opened.data()), cipherLength - crypto_secretbox_MACBYTES);
  sodium_memzero(opened.data(), opened.size());
  return true;
}

std::string configFolderOf(const char* configGamePath) {
  std::string path = platform::resolvePath(configGamePath ? configGamePath : "");
  size_t slash = path.rfind('/');
  // A resolved "a/config.cfg" gives "a", "/config.cfg" gives "/" and a bare "config.cfg" gives
  // ".".
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}
