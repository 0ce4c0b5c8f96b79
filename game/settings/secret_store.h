// Sealed passwords. A stored password is sealed with libsodium's secretbox (XSalsa20-Poly1305)
// under a random key kept in the owner-only file "config.key" beside the configuration file (one
// key per game root, shared by every configuration file there). The stored form is the marker
// "sealed:" followed by standard base64 of nonce (24 bytes), tag (16 bytes) and ciphertext.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

constexpr char kSealedPrefix[] = "sealed:";
constexpr char kSecretKeyFileName[] = "config.key";
constexpr size_t kSecretKeySize = 32;

struct SecretKey {
  SecretKey() = default;
  SecretKey(const SecretKey&) = delete;
  SecretKey& operator=(const SecretKey&) = delete;
  ~SecretKey();
  bool valid = false;
  unsigned char bytes[kSecretKeySize] = {};
};

enum class SecretKeyResult {
  Loaded,    // read from the existing key file
  Created,   // there was none; a new random key file was written
  Missing,   // there is none (and none was to be made)
  Unusable,  // the file exists but is not a key (wrong size, not a plain file, unreadable), or a new
             // one could not be written; nothing was changed
};

// Reads "config.key" in the host folder (a file that others may read is made owner-only first).
// With `create`, a missing file is made: a fresh random key written to an owner-only temporary file
// and linked into place, so that no half-written key is ever seen and two programs starting together
// end up with the same key.
SecretKeyResult loadSecretKey(const std::string& hostFolder, bool create, SecretKey& key);

// True when the text begins with the marker "sealed:".
bool isSealedSecret(std::string_view text);

// The stored form of a password under the key (a new random nonce each time); empty when the key
// is not valid.
std::string sealSecret(std::string_view plain, const SecretKey& key);

// Opens a stored form. False when it is not well formed, the key is not valid or the value was not
// sealed under this key (or was changed); `plain` is left empty then.
bool openSealedSecret(std::string_view sealed, const SecretKey& key, std::string& plain);

// The host folder that holds the configuration file named by a game path (for "config.cfg", the
// game root).
std::string configFolderOf(const char* configGamePath);
