/*
 * Checks the two forms of scrambling. The byte form works on a buffer of unchanged length and
 * needs the same seed on the way back. The text form replaces the buffer's bytes with characters
 * of the online scheme's alphabet, behind a header of 16 characters: eight for the seed, then
 * eight for the length. Unscrambling a text therefore needs the key but no seed, and it too works
 * in place.
 */
#include "game/net/data_scrambler.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/net/online_scheme.h"

namespace {


std::vector<uint8_t> sampleBytes(size_t n) {
  std::vector<uint8_t> data(n);
  // As 37 is odd, the first 256 bytes all differ (11, 48, 85 and so on), so a moved byte within a
  // block cannot go unnoticed.
  for (size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>(i * 37 + 11);
  return data;
}

TEST(DataScramblerTest, BothFormsRoundTripForEveryLength) {
  const std::string key = onlineScheme().httpKeyText;
  // The lengths lie on and beside the edges of the 20-byte blocks, and leave each possible
  // remainder when divided by the three bytes of a text group.
  for (const int32_t n : {0, 1, 19, 20, 21, 40, 41, 1000}) {
    SCOPED_TRACE(n);
    const std::vector<uint8_t> plain = sampleBytes(static_cast<size_t>(n));
    const uint32_t seed = 0x9E3779B9u + static_cast<uint32_t>(n);

    std::vector<uint8_t> bytes = plain;
    scrambleBytes(bytes.data(), n, seed);
    if (n >= 20) {
      EXPECT_NE(bytes, plain);
    }
    unscrambleBytes(bytes.data(), n, seed);
    EXPECT_EQ(bytes, plain);

    // The buffer must have room for the text, which is longer than the data. Filling it with 0xEE
    // keeps a missing terminator from being hidden by zeros.
    std::vector<uint8_t> text(scrambleToTextBufferSize(n), 0xEE);
    // An empty vector may have a null data pointer, which memcpy does not accept even for a count
    // of 0.
    if (!plain.empty()) std::memcpy(text.data(), plain.data(), plain.size());
    scrambleToText(text.data(), n, key.c_str(), seed);
    char* chars = reinterpret_cast<char*>(text.data());
    ASSERT_EQ(std::strlen(chars), scrambledTextLength(n));
    for (size_t i = 0; i < std::strlen(chars); ++i) {
      ASSERT_NE(std::strchr(onlineScheme().alphabet, chars[i]), nullptr);
    }
    // Neither outcome leaves -2 here: success stores the length and a refusal stores -1.
    int32_t length = -2;
    ASSERT_TRUE(unscrambleFromText(chars, &length, key.c_str()));
    ASSERT_EQ(length, n);
    EXPECT_EQ(std::vector<uint8_t>(text.begin(), text.begin() + n), plain);
    EXPECT_EQ(text[static_cast<size_t>(n)], 0);
  }
}

TEST(DataScramblerTest, PermutationTouchesOnlyBlocksFollowedByData) {
  for (const int32_t n : {20, 40, 41}) {
    SCOPED_TRACE(n);
    const std::vector<uint8_t> plain = sampleBytes(static_cast<size_t>(n));
    std::vector<uint8_t> bytes = plain;
    scramblePermuteStage(bytes.data(), n, 12345u, kScrambleForward);
    const bool firstMoved = !std::equal(bytes.begin(), bytes.begin() + 20, plain.begin());
    // The length test comes first so that 20 bytes never lead to iterators beyond the end.
    const bool secondMoved = n > 20 && !std::equal(bytes.begin() + 20, bytes.begin() + 40, plain.begin() + 20);
    // A block moves only if at least one byte follows it: 20 bytes move nothing, 40 move the first
    // block, 41 move both.
    EXPECT_EQ(firstMoved, n > 20);
    EXPECT_EQ(secondMoved, n > 40);
    scramblePermuteStage(bytes.data(), n, 12345u, kScrambleBackward);
    EXPECT_EQ(bytes, plain);
  }
}

TEST(DataScramblerTest, TextLengthsHeaderAndSeeds) {
  const char* key = "KEYS";
  // The text has 16 header characters plus 4 for each started group of three bytes, so 3 bytes
  // give 20 and 4 bytes give 24.
  const struct {
    int32_t bytes;
    size_t characters;
  } cases[] = {{0, 16}, {1, 20}, {3, 20}, {4, 24}};
  for (const auto& c : cases) {
    std::vector<uint8_t> buffer(scrambleToTextBufferSize(c.bytes) + 8, 0);
    std::memset(buffer.data(), 'q', static_cast<size_t>(c.bytes));
    scrambleToText(buffer.data(), c.bytes, key, 77u);
    EXPECT_EQ(std::strlen(reinterpret_cast<char*>(buffer.data())), c.characters) << c.bytes;
  }

  // A 4-character query, two seeds: the headers name the seeds and the texts differ.
  std::string texts[2];
  const uint32_t seeds[2] = {0x01020304u, 0xA0B0C0D0u};
  for (int i = 0; i < 2; ++i) {
    std::vector<uint8_t> buffer(scrambleToTextBufferSize(4), 0);
    std::memcpy(buffer.data(), "a=1&", 4);
    scrambleToText(buffer.data(), 4, key, seeds[i]);
    texts[i] = reinterpret_cast<char*>(buffer.data());
    std::string header;
    const OnlineScheme scheme = onlineScheme();
    const char* alphabet = scheme.alphabet;
    for (int b = 0; b < 4; ++b) {
      // The seed is written highest byte first, with one character for each 4 bits: 0x01020304
      // starts with alphabet[0], alphabet[1].
      const uint8_t byte = static_cast<uint8_t>(seeds[i] >> (24 - 8 * b));
      header += alphabet[byte >> 4];
      header += alphabet[byte & 15];
    }
    EXPECT_EQ(texts[i].substr(0, 8), header);
    int32_t length = 0;
    ASSERT_TRUE(unscrambleFromText(reinterpret_cast<char*>(buffer.data()),
                                   &length, key));
    EXPECT_EQ(length, 4);
    EXPECT_STREQ(reinterpret_cast<char*>(buffer.data()), "a=1&");
  }
  // The headers differ in any case, so only the part after character 16 shows that the seed
  // changes the data.
  EXPECT_NE(texts[0].substr(16), texts[1].substr(16));
}

TEST(DataScramblerTest, TextsThatClaimMoreThanTheyHoldAreRefused) {
  const char* key = "KEYS";
  std::vector<uint8_t> buffer(scrambleToTextBufferSize(6), 0);
  std::memcpy(buffer.data(), "abcdef", 6);
  scrambleToText(buffer.data(), 6, key, 5u);
  std::string text = reinterpret_cast<char*>(buffer.data());

  // The header's length raised to 0x00000100: 8 characters can hold 6 bytes, not 256.
  const OnlineScheme scheme = onlineScheme();
    const char* alphabet = scheme.alphabet;
  std::string forged = text;
  // The length takes characters 8 to 15, highest digit first. Position 5 of the eight is worth 16
  // x 16, so alphabet[1] there claims 256 bytes.
  forged.replace(8, 8, std::string{alphabet[0], alphabet[0], alphabet[0], alphabet[0], alphabet[0], alphabet[1],
                                   alphabet[0], alphabet[0]});
  int32_t length = 7;
  EXPECT_FALSE(unscrambleFromText(forged.data(), &length, key));
  EXPECT_EQ(length, -1);
  // Shorter than a header.
  std::string shortText = text.substr(0, 15);
  EXPECT_FALSE(unscrambleFromText(shortText.data(), &length, key));
  // Cut after the header: 6 bytes claimed, 4 characters left.
  std::string cut = text.substr(0, 20);
  EXPECT_FALSE(unscrambleFromText(cut.data(), &length, key));
  // Characters outside the alphabet count as 0 and still decode.
  std::string odd = text;
  // Character 17 lies behind the header, so the length still reads 6 and only the content can
  // change.
  odd[17] = '!';
  EXPECT_TRUE(unscrambleFromText(odd.data(), &length, key));
  EXPECT_EQ(length, 6);
}

TEST(DataScramblerTest, HelpersAndAliases) {
  EXPECT_EQ(rotateByteLeft(0x81, 1), 0x03);
  EXPECT_EQ(rotateByteRight(0x81, 1), 0xC0);
  for (int n = 0; n <= 8; ++n) EXPECT_EQ(rotateByteRight(0x5A, n), rotateByteLeft(0x5A, 8 - n)) << n;
  EXPECT_EQ(rotateByteLeft(0x5A, 8), 0x5A);
  EXPECT_EQ(alphabetIndex(onlineScheme().alphabet[0]), 0);
  EXPECT_EQ(alphabetIndex(onlineScheme().alphabet[63]), 63);
  // A character outside the alphabet gets the same index as the first one, so a result of 0 does
  // not prove that the character is valid.
  EXPECT_EQ(alphabetIndex('&'), 0);

  std::vector<uint8_t> a(scrambleToTextBufferSize(5), 0), b(scrambleToTextBufferSize(5), 0);
  std::memcpy(a.data(), "hello", 5);
  std::memcpy(b.data(), "hello", 5);
  scrambleToText(a.data(), 5, "ab", 9u);
  scrambleToTextAlias(b.data(), 5, "ab", 9u);
  EXPECT_EQ(a, b);
  int32_t length = 0;
  ASSERT_TRUE(unscrambleFromTextAlias(reinterpret_cast<char*>(b.data()), &length, "ab"));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b.data())), "hello");
  EXPECT_NE(nextScrambleSeed(), nextScrambleSeed());
}

TEST(DataScramblerTest, SchemeRefusesABadAlphabetOrEmptyKey) {
  OnlineScheme scheme = defaultOnlineScheme();
  EXPECT_TRUE(isValidOnlineScheme(scheme));
  // With one character in two places, decoding could not tell which value was meant.
  scheme.alphabet[5] = scheme.alphabet[6];
  EXPECT_FALSE(setOnlineScheme(scheme));
  scheme = defaultOnlineScheme();
  scheme.alphabet[0] = '&';
  EXPECT_FALSE(isValidOnlineScheme(scheme));
  scheme = defaultOnlineScheme();
  scheme.httpKeyText[0] = '\0';
  EXPECT_FALSE(isValidOnlineScheme(scheme));
  // The refused scheme must leave the one in use as it was.
  EXPECT_STREQ(onlineScheme().alphabet, defaultOnlineScheme().alphabet);
}

}  // namespace
