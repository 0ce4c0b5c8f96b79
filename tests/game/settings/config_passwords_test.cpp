// Passwords in the configuration file: never in the clear, sealed under the key beside the file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "game/settings/config_file.h"
#include "game/settings/secret_store.h"
#include "tests/game/support/config_fixture.h"

namespace {

using testing_support::ConfigTest;

// The value is cut to kPasswordSize - 1 characters and always terminated, so member must point at
// an array of at least kPasswordSize bytes.
void setPassword(char* member, const std::string& value) { std::snprintf(member, kPasswordSize, "%s", value.c_str()); }

TEST_F(ConfigTest, PasswordsAreWrittenSealedAndReadBack) {
  readConfigFile();
  setPassword(gGameSettings.player_password, "hunter2");
  setPassword(gGameSettings.server_password, "letmein");
  writeAndReadBack();
  EXPECT_STREQ(gGameSettings.player_password, "hunter2");
  EXPECT_STREQ(gGameSettings.server_password, "letmein");
  const std::string file = readFile();
  EXPECT_EQ(file.find("hunter2"), std::string::npos);
  EXPECT_EQ(file.find("letmein"), std::string::npos);
  // rfind with position 0 can match only at the very start, so this is a starts-with test for the
  // "sealed:" mark.
  EXPECT_EQ(writtenValue("player_password").rfind("sealed:", 0), 0u);
  EXPECT_EQ(writtenValue("server_password").rfind("sealed:", 0), 0u);
  EXPECT_EQ(std::filesystem::file_size(path("config.key")), 32u);
  EXPECT_TRUE(logLines.empty());
}

TEST_F(ConfigTest, APlainPasswordIsAcceptedOnceAndRewrittenSealed) {
  // An empty server_password goes in beside the plain one: it has nothing to seal, so it must come
  // back out as an empty value without the "sealed:" mark.
  readText("player_name Bob\nplayer_password hunter2\nserver_password \n");
  EXPECT_STREQ(gGameSettings.player_password, "hunter2");
  EXPECT_STREQ(gGameSettings.server_password, "");
  // Rewritten at once, not at some later write.
  const std::string file = readFile();
  EXPECT_EQ(file.find("hunter2"), std::string::npos);
  EXPECT_EQ(writtenValue("player_password").rfind("sealed:", 0), 0u);
  EXPECT_EQ(writtenValue("server_password"), "");
  EXPECT_EQ(writtenValue("player_name"), "Bob");
  // Wiping the settings first means the password found afterwards can only come from opening the
  // sealed value in the file.
  gGameSettings = GameSettings{};
  readConfigFile();
  EXPECT_STREQ(gGameSettings.player_password, "hunter2");
}

TEST_F(ConfigTest, ASealedPasswordThatCannotBeOpenedIsEmptyAndLoggedWithoutItsValue) {
  readConfigFile();
  setPassword(gGameSettings.player_password, "hunter2");
  ASSERT_TRUE(writeConfigFile());
  const std::string sealed = writtenValue("player_password");
  ASSERT_EQ(sealed.rfind("sealed:", 0), 0u);

  struct Case {
    const char* what;
    std::string value;
    bool removeKey;
  };
  std::string tampered = sealed;
  // Index 10 is the fourth character after the seven of "sealed:". Choosing B for an A, and A for
  // anything else, guarantees a real change that stays within the base64 alphabet.
  tampered[10] = tampered[10] == 'A' ? 'B' : 'A';
  const Case cases[] = {
      {"no key file", sealed, true},
      {"sealed elsewhere", sealed, false},  // under another installation's key (made below)
      {"changed", tampered, false},
      {"not base64", "sealed:hunter2", false},
  };
  for (const auto& c : cases) {
    // The key that sealed the value goes in every case. Where removeKey is false a fresh one takes
    // its place, and loadSecretKey can report Created only because the old file is gone.
    std::filesystem::remove(path("config.key"));
    if (!c.removeKey) {
      SecretKey fresh;
      ASSERT_EQ(loadSecretKey(folder, true, fresh), SecretKeyResult::Created);
    }
    logLines.clear();
    // A non-empty old value shows that a failed opening clears the member instead of leaving it
    // alone.
    setPassword(gGameSettings.player_password, "previous");
    // Not through readConfigFile: nothing may be rewritten for this case.
    writeFile("player_password " + c.value + "\n");
    ParseConfigFile();
    EXPECT_STREQ(gGameSettings.player_password, "") << c.what;
    ASSERT_EQ(logLines.size(), 1u) << c.what;
    EXPECT_NE(logLines[0].find("player_password"), std::string::npos);
    // substr(7) drops "sealed:", so the log line is searched for the sealed part itself; in the
    // "not base64" case that is "hunter2".
    EXPECT_EQ(logLines[0].find(c.value.substr(7)), std::string::npos) << c.what;
    EXPECT_EQ(logLines[0].find("hunter2"), std::string::npos) << c.what;
  }
}

TEST_F(ConfigTest, LongPasswordsAreReadWholeAndCutAfterOpening) {
  readConfigFile();
  const std::string longest(255, 'k');
  setPassword(gGameSettings.player_password, longest);
  writeAndReadBack();
  // Sealing makes the text longer than the 255 characters it holds, so a reader that cut the
  // line's value to the member's size would lose the end and could not open it.
  EXPECT_GT(writtenValue("player_password").size(), 255u);
  EXPECT_EQ(std::string(gGameSettings.player_password), longest);

  // A sealed value longer than the member is cut after it is opened.
  SecretKey key;
  ASSERT_EQ(loadSecretKey(folder, false, key), SecretKeyResult::Loaded);
  writeFile("server_password " + sealSecret(std::string(300, 's'), key) + "\n");
  ParseConfigFile();
  // Of the 300 characters, 255 remain and the last byte of the member holds the terminator.
  EXPECT_EQ(std::string(gGameSettings.server_password), std::string(255, 's'));
}

TEST_F(ConfigTest, EveryConfigurationFileOfTheFolderSharesOneKey) {
  readConfigFile();
  setPassword(gGameSettings.player_password, "hunter2");
  ASSERT_TRUE(writeConfigFile());
  gConfigFileName = "dedicated.cfg";
  setPassword(gGameSettings.server_password, "hostpass");
  ASSERT_TRUE(writeConfigFile());
  std::vector<std::string> keys;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".key") keys.push_back(entry.path().filename());
  }
  // Comparing the whole list also fails if a second key file was made for dedicated.cfg.
  EXPECT_EQ(keys, std::vector<std::string>{"config.key"});
  gGameSettings = GameSettings{};
  readConfigFile();
  EXPECT_STREQ(gGameSettings.server_password, "hostpass");
  gConfigFileName = "config.cfg";
  readConfigFile();
  EXPECT_STREQ(gGameSettings.player_password, "hunter2");
}

TEST_F(ConfigTest, WithoutAUsableKeyAPasswordIsNotSavedAtAll) {
  readConfigFile();
  {
    FILE* f = std::fopen(path("config.key").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("short", f);
    std::fclose(f);
  }
  setPassword(gGameSettings.player_password, "hunter2");
  // Five bytes are no key, yet the write still succeeds: the password is left empty in the file
  // and one log line reports it.
  ASSERT_TRUE(writeConfigFile());
  EXPECT_EQ(readFile().find("hunter2"), std::string::npos);
  EXPECT_EQ(writtenValue("player_password"), "");
  ASSERT_EQ(logLines.size(), 1u);
  EXPECT_EQ(logLines[0].find("hunter2"), std::string::npos);
  EXPECT_EQ(std::filesystem::file_size(path("config.key")), 5u);  // left as it was
}

TEST_F(ConfigTest, EmptyPasswordsNeedNoKey) {
  readConfigFile();
  // The key file is made only once there is a password to seal.
  EXPECT_FALSE(std::filesystem::exists(path("config.key")));
  EXPECT_EQ(writtenValue("player_password"), "");
}

}  // namespace
