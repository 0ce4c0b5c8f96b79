/*
 * Checks the sealing of short secrets with a key kept in a file named config.key inside a given
 * folder. A test first gets a key from loadSecretKey, whose flag says whether a missing file may
 * be created, and then passes it to sealSecret and openSealedSecret. Opening must give back the
 * exact bytes or fail with an empty result. The later tests look at the key file itself: its size,
 * its permissions and what happens when something else is in its place. Each test works in a fresh
 * scratch folder, so keys do not carry over.
 */
#include "game/settings/secret_store.h"

#include <sodium.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/test_paths.h"

namespace {

// Keeps only the nine permission bits. A file that cannot be examined gives 0, which cannot pass
// for 0600.
mode_t modeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

TEST(SecretStore, SealsAndOpens) {
  const std::string folder = testing_support::freshScratchFolder();
  SecretKey key;
  ASSERT_EQ(loadSecretKey(folder, true, key), SecretKeyResult::Created);
  for (const std::string& plain : {std::string("hunter2"), std::string(), std::string(255, 'x'),
                                  std::string("bytes \xA3\xFF\x01 and ;")}) {
    const std::string sealed = sealSecret(plain, key);
    ASSERT_TRUE(isSealedSecret(sealed));
    // The plain text must not show in the sealed form. An empty string would be found at position
    // 0 in anything, so a byte that base64 cannot contain is searched for instead.
    EXPECT_EQ(sealed.find(plain.empty() ? "\x01" : plain), std::string::npos);
    std::string opened;
    ASSERT_TRUE(openSealedSecret(sealed, key, opened));
    EXPECT_EQ(opened, plain);
    // The stored form: the marker, then base64 of nonce, tag and ciphertext.
    std::string encoded = sealed.substr(7);
    // Base64 decodes to fewer bytes than it has characters, so a buffer of the encoded length is
    // large enough.
    std::string bytes(encoded.size(), '\0');
    size_t length = 0;
    ASSERT_EQ(sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), encoded.c_str(),
                                encoded.size(), nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL),
              0);
    // 24 bytes of nonce and 16 of tag come on top of the text: 40 bytes for the empty string, 47
    // for "hunter2".
    EXPECT_EQ(length, 24 + 16 + plain.size());
  }
  // A fresh nonce each time.
  EXPECT_NE(sealSecret("same", key), sealSecret("same", key));
}

TEST(SecretStore, RefusesWhatItCannotOpen) {
  const std::string folder = testing_support::freshScratchFolder();
  SecretKey key;
  ASSERT_EQ(loadSecretKey(folder, true, key), SecretKeyResult::Created);
  const std::string sealed = sealSecret("hunter2", key);

  SecretKey other;
  // A second folder is needed for a different key, since loading from the first one again would
  // return the same key.
  std::filesystem::create_directory(folder + "/other");
  ASSERT_EQ(loadSecretKey(folder + "/other", true, other), SecretKeyResult::Created);
  // Starts non-empty so that the check below proves a failed open clears the output.
  std::string opened = "left over";
  EXPECT_FALSE(openSealedSecret(sealed, other, opened));
  EXPECT_TRUE(opened.empty());

  std::string tampered = sealed;
  // The 47 sealed bytes encode to 64 characters ending in one '='. The third character from the
  // end carries only data bits, so changing it changes a decoded byte while the base64 stays
  // valid, and the refusal has to come from the tag.
  tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
  // Besides the altered text these cover a marker with nothing behind it, characters outside
  // base64, three bytes where at least 40 are needed, trailing extras, no marker, and a truncated
  // value.
  const std::string refused[] = {tampered, "sealed:", "sealed:!!!!", "sealed:AAAA", sealed + "=", sealed + " ",
                                 "hunter2", sealed.substr(0, 20)};
  for (const std::string& text : refused) EXPECT_FALSE(openSealedSecret(text, key, opened)) << text;

  SecretKey none;
  EXPECT_FALSE(openSealedSecret(sealed, none, opened));
  EXPECT_TRUE(sealSecret("x", none).empty());
}

TEST(SecretStore, KeyFileIsOwnerOnlyAndShared) {
  const std::string folder = testing_support::freshScratchFolder();
  SecretKey missing;
  EXPECT_EQ(loadSecretKey(folder, false, missing), SecretKeyResult::Missing);
  EXPECT_FALSE(missing.valid);
  EXPECT_FALSE(std::filesystem::exists(folder + "/config.key"));

  // With the mask at 0 the file gets exactly the mode the code asks for; a usual mask could hide a
  // mode that is too wide. The mask belongs to the whole process, so it is put back straight after
  // the call.
  const mode_t oldMask = ::umask(0);
  SecretKey first;
  EXPECT_EQ(loadSecretKey(folder, true, first), SecretKeyResult::Created);
  ::umask(oldMask);
  const std::string path = folder + "/config.key";
  EXPECT_EQ(std::filesystem::file_size(path), 32u);
  EXPECT_EQ(modeOf(path), 0600u);
  SecretKey second;
  EXPECT_EQ(loadSecretKey(folder, true, second), SecretKeyResult::Loaded);
  // Compared with an explicit length of 32, since key bytes may include zeros.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(first.bytes), 32), std::string(reinterpret_cast<char*>(second.bytes), 32));
  // No temporary file is left beside it.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1u);

  // A key that others could read is made owner-only when it is loaded.
  ::chmod(path.c_str(), 0644);
  SecretKey third;
  EXPECT_EQ(loadSecretKey(folder, false, third), SecretKeyResult::Loaded);
  EXPECT_EQ(modeOf(path), 0600u);
}

TEST(SecretStore, AKeyFileThatIsNoKeyIsLeftAlone) {
  const std::string folder = testing_support::freshScratchFolder();
  const std::string path = folder + "/config.key";
  {
    // The inner block closes the stream, so the nine bytes are on disk before the key is loaded.
    std::ofstream out(path, std::ios::binary);
    out << "not a key";
  }
  SecretKey key;
  // Permission to create does not extend to replacing. A new key written over this file would make
  // whatever had been sealed with the old one impossible to open.
  EXPECT_EQ(loadSecretKey(folder, true, key), SecretKeyResult::Unusable);
  EXPECT_FALSE(key.valid);
  EXPECT_EQ(std::filesystem::file_size(path), 9u);
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  // A directory under the key's name also counts as unusable and not as missing.
  EXPECT_EQ(loadSecretKey(folder, true, key), SecretKeyResult::Unusable);
}

}  // namespace
