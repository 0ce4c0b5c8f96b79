/*
 * Runs the advert picture store and its serving side against fake TCP servers on loopback, with
 * real files in a scratch folder. A list reply is parsed into table entries and slot assignments,
 * a worker thread fetches the pictures that are missing or out of date, and install() then fills
 * the slot files from what arrived. The tests keep that order (parseServerList, startDownload,
 * install) and judge the result by the files on disk, the table fields and the requests the fake
 * server recorded. The later tests cover the list request itself, servers that stay silent, and
 * one store filling another over a socket.
 */
#include "game/net/ad_pictures.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "game/net/ad_race_link.h"
#include "game/net/online_endpoints.h"
#include "game/net/socket_connection.h"
#include "platform/paths.h"
#include "tests/game/support/fake_advert_servers.h"
#include "tests/support/test_paths.h"
#include "tools/pictures/picture_writers.h"

namespace {

using testing_adverts::AdvertAnswer;
using testing_adverts::FakeAdvertServer;
using testing_adverts::listGroup;
using testing_adverts::servePictures;

// The encoded file comes back as a std::string that may hold zero bytes, so the same value can be
// written to disk, served, listed with its size and sum, and compared byte for byte.
std::string jpegOf(uint8_t r, uint8_t g, uint8_t b, int side = 16) {
  tools::pictures::Image image;
  image.width = image.height = side;
  image.pixels.assign(static_cast<size_t>(side) * side, tools::pictures::Rgb{r, g, b});
  const std::vector<uint8_t> bytes = tools::pictures::writeJpeg(image, 90);
  return std::string(bytes.begin(), bytes.end());
}

std::string readFile(const std::string& gamePath) {
  std::vector<uint8_t> bytes;
  if (!platform::readWholeFile(gamePath, bytes)) return "<none>";
  return std::string(bytes.begin(), bytes.end());
}

// ASSERT_TRUE needs a void function and returns only from this helper: after a failed write the
// failure is recorded, but the calling test runs on.
void writeFile(const std::string& gamePath, const std::string& bytes) {
  ASSERT_TRUE(platform::writeWholeFile(gamePath, bytes.data(), bytes.size())) << gamePath;
}

std::string slotFile(int slot) { return adSlotFilePath(kAdPictureFolder, slot); }

// Gives each test its own game root and its own picture server. The root and the online endpoints
// outlive a single test, so both are put back afterwards.
class AdPicturesTest : public ::testing::Test {
 protected:
  // The old root has to be read before it is replaced, and the picture folder created after the
  // switch so that it lands in the scratch folder.
  void SetUp() override {
    savedRoot_ = platform::gameRoot();
    platform::setGameRoot(testing_support::freshScratchFolder());
    platform::createFolder(kAdPictureFolder);
    pictures_.becomeThePictureServer();
  }
  void TearDown() override {
    // The endpoints are reset while pictures_ still exists, since fixture members are destroyed
    // only after TearDown. Otherwise later tests would be pointed at the port of a server that is
    // gone.
    resetOnlineEndpoints();
    platform::setGameRoot(savedRoot_);
  }
  // Waits until `done` answers true; a minute of the real clock only guards against a hang (what was
  // waited for then shows in the checks that follow).
  static void waitUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // One race start's advert steps against the fake picture server, with the worker given the time a
  // level load gives it.
  void raceStart(AdPictures& store, const std::string& reply) {
    // The result of startDownload is left unchecked because a list with nothing to fetch starts no
    // worker, and the wait then ends at once. Waiting before install() matters: install() during a
    // download lets only the current picture finish and skips the rest.
    store.parseServerList(reply.c_str());
    store.startDownload(pictures_.port(), "127.0.0.1");
    waitUntil([&] { return !store.workerBusy.load(); });
    store.install();
  }

  std::string savedRoot_;
  FakeAdvertServer pictures_;
  // Three clearly different pictures, so the bytes found in a slot file show which one was put
  // there.
  const std::string red_ = jpegOf(200, 30, 40);
  const std::string green_ = jpegOf(30, 150, 60);
  const std::string blue_ = jpegOf(40, 80, 210);
};

TEST_F(AdPicturesTest, LocalListTakesPlainPicturesWithTheirSums) {
  writeFile("Levels\\red.jpg", red_);
  // Three bytes that are no JPEG are still listed, so the local list goes by name and not by
  // content. Their sum is 255 + 254 + 1 = 510, which is the 0x000001fe in the printed table below.
  writeFile("Levels\\B-2_x.JPG", "\xFF\xFE\x01");
  // Each of these breaks a different naming rule: a slot file's own name, a wrong extension, a
  // space, an archive, and a name of 40 characters.
  for (const char* other : {"ReklamCompany1.JPG", "notes.txt", "bad name.jpg", "Bear Junction.mrg",
                            "abcdefghijklmnopqrstuvwxyz0123456789.jpg"}) {
    writeFile(std::string("Levels\\") + other, "x");
  }
  // The constructor reads the folder, so the files must be in place before this line.
  AdPictures store(kAdPictureFolder, false);
  ASSERT_EQ(store.count, 2);
  // red.jpg was written first but is listed second: the entries are expected in name order, not in
  // order of creation.
  EXPECT_STREQ(store.entries[0].name, "B-2_x.JPG");
  EXPECT_EQ(store.entries[0].size, 3);
  EXPECT_EQ(store.entries[0].checksum, 0xFFu + 0xFEu + 1u);
  EXPECT_EQ(store.entries[0].path, "Levels\\B-2_x.JPG");
  EXPECT_STREQ(store.entries[1].name, "red.jpg");
  EXPECT_EQ(store.entries[1].checksum, byteSum(reinterpret_cast<const uint8_t*>(red_.data()), red_.size()));
  EXPECT_EQ(store.entries[1].needsDownload, 0);
  EXPECT_EQ(fileByteSum("Levels\\missing.jpg"), 0u);

  FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  store.print(out);
  std::rewind(out);
  char text[1024] = {};
  // Reading at most 1023 bytes leaves room for the terminator at the index that fread returns.
  text[std::fread(text, 1, sizeof text - 1, out)] = '\0';
  std::fclose(out);
  const std::string expected =
            "--------------------------------------\n"
            "FILE                      SIZE  CHEX-SUM     HEX-SUM  DOWNLOAD  DELETED\n"
            "----                      ----  --------     -------  --------  -------\n"
            "B-2_x.JPG                    3       510  0x000001fe         0        0\n";
  // rfind with position 0 can match only at the start, so this checks a prefix. The row for
  // red.jpg is checked by its name alone, as its size and sum depend on the JPEG encoder.
  EXPECT_EQ(std::string(text).rfind(expected, 0), 0u) << text;
  EXPECT_NE(std::string(text).find("\nred.jpg "), std::string::npos);
}

TEST_F(AdPicturesTest, PlainNamesOnly) {
  // The last name has 28 + 4 = 32 characters, the longest accepted; one more digit makes the 33
  // that are refused below. A dot inside the name is fine, while two dots in a row are not.
  for (const char* good : {"a.jpg", "X_1-b.JPG", "pic.v2.Jpg", "abcdefghijklmnopqrstuvwxyz01.jpg"}) {
    EXPECT_TRUE(isPlainAdPictureName(good)) << good;
  }
  // The slot file names are refused in either letter case, so a listed picture can't take the name
  // of a file that install() writes.
  for (const char* bad : {"../x.jpg", "/x.jpg", "a\\b.jpg", "x.mrg", "ReklamCompany3.JPG", "reklamcompany4.jpg",
                          "abcdefghijklmnopqrstuvwxyz012.jpg", "a..jpg", ".jpg", "a b.jpg", "a:b.jpg", ""}) {
    EXPECT_FALSE(isPlainAdPictureName(bad)) << bad;
  }
}

TEST_F(AdPicturesTest, PresentPictureIsNotFetchedAndFillsEveryItsSlot) {
  writeFile("Levels\\red.jpg", red_);
  writeFile(slotFile(7), blue_);  // last race's slot file
  AdPictures store(kAdPictureFolder, false);
  // Two groups with one name share a single table entry, which is why slots 2 and 5 end with the
  // same index. Slot 7 isn't in the reply, so its file from the last race must go.
  raceStart(store, listGroup(2, "red.jpg", red_) + listGroup(5, "red.jpg", red_));
  EXPECT_EQ(store.downloadCount, 0);
  EXPECT_EQ(pictures_.connectionCount(), 0u);  // no worker
  EXPECT_EQ(readFile(slotFile(2)), red_);
  EXPECT_EQ(readFile(slotFile(5)), red_);
  for (int slot : {1, 3, 4, 6, 7, 8}) EXPECT_FALSE(platform::fileExists(slotFile(slot))) << slot;
  EXPECT_EQ(store.slotEntry[2], store.slotEntry[5]);
}

TEST_F(AdPicturesTest, ChangedPictureIsFetchedAgainWithItsSumRecomputed) {
  writeFile("Levels\\red.jpg", blue_);  // an older picture under the name
  pictures_.setScript(servePictures({{"red.jpg", red_}, {"green.jpg", green_}}));
  AdPictures store(kAdPictureFolder, false);
  const std::string reply = listGroup(1, "red.jpg", red_) + listGroup(3, "green.jpg", green_);
  // The list gives red_'s size and sum while the disk holds blue_, so the entry is marked for
  // download. It is reused in place: red.jpg stays entry 0 and green.jpg is added as entry 1,
  // giving a count of 2.
  store.parseServerList(reply.c_str());
  EXPECT_FALSE(platform::fileExists("Levels\\red.jpg"));  // out of date: deleted at once
  EXPECT_EQ(store.entries[0].deleted, 1);
  EXPECT_EQ(store.downloadCount, 2);
  EXPECT_EQ(store.count, 2);
  ASSERT_TRUE(store.startDownload(pictures_.port(), "127.0.0.1"));
  waitUntil([&] { return !store.workerBusy.load(); });
  store.install();
  EXPECT_EQ(pictures_.requests(), (std::vector<std::string>{"GET red.jpg", "GET green.jpg"}));
  EXPECT_EQ(pictures_.connectionCount(), 1u);  // one connection for the pass
  EXPECT_EQ(readFile("Levels\\red.jpg"), red_);
  // Size and sum now describe the received file. If they kept the old values, the same list would
  // make the picture look out of date again at the next race.
  EXPECT_EQ(store.entries[0].checksum, byteSum(reinterpret_cast<const uint8_t*>(red_.data()), red_.size()));
  EXPECT_EQ(store.entries[0].size, static_cast<int32_t>(red_.size()));
  EXPECT_EQ(store.entries[0].needsDownload, 0);
  EXPECT_EQ(store.entries[0].deleted, 0);
  EXPECT_EQ(readFile(slotFile(1)), red_);
  EXPECT_EQ(readFile(slotFile(3)), green_);

  // The next race with the same list fetches nothing new (the worker only confirms what is there).
  raceStart(store, reply);
  // downloadCount still reads 2 after the repeated list, so the unchanged number of requests is
  // what shows that nothing was fetched again.
  EXPECT_EQ(pictures_.requestCount(), 2u);
  EXPECT_EQ(store.downloadCount, 2);
  EXPECT_EQ(readFile(slotFile(3)), green_);
}

TEST_F(AdPicturesTest, ReplyNamingOnlySlotNineLeavesEverySlotEmpty) {
  writeFile("Levels\\red.jpg", red_);
  for (int slot = 1; slot <= 8; ++slot) writeFile(slotFile(slot), red_);
  AdPictures store(kAdPictureFolder, false);
  // Slots run from 1 to 8, so the group for slot 9 assigns nothing. The second group lacks its sum
  // and adds no entry, hence the count of 1.
  raceStart(store, listGroup(9, "red.jpg", red_) + "3 green.jpg 12");  // and an incomplete group
  for (int slot = 1; slot <= 8; ++slot) {
    EXPECT_FALSE(platform::fileExists(slotFile(slot))) << slot;
    // -1 marks a slot without a picture; other values index entries.
    EXPECT_EQ(store.slotEntry[slot], -1) << slot;
  }
  EXPECT_EQ(store.count, 1);
}

TEST_F(AdPicturesTest, InstallDuringADownloadWaitsForThatPictureAndSkipsTheRest) {
  pictures_.setScript([this](const std::string& request) {
    AdvertAnswer answer = servePictures({{"red.jpg", red_}, {"green.jpg", green_}, {"blue.jpg", blue_}})(request);
    if (request == "GET red.jpg") answer.delayMs = 2000;  // install() surely comes while it is under way
    return answer;
  });
  AdPictures store(kAdPictureFolder, false);
  store.parseServerList(
      (listGroup(1, "red.jpg", red_) + listGroup(2, "green.jpg", green_) + listGroup(3, "blue.jpg", blue_)).c_str());
  ASSERT_TRUE(store.startDownload(pictures_.port(), "127.0.0.1"));
  // install() must come while the first picture is under way. Waiting for the recorded request
  // ensures that, and the 2000 ms delay keeps the answer back meanwhile.
  waitUntil([&] { return pictures_.requestCount() != 0; });
  ASSERT_EQ(pictures_.requestCount(), 1u);
  store.install();
  // install() returns only once the worker has stopped, so the table and files can be checked
  // without further waiting.
  EXPECT_FALSE(store.workerBusy.load());
  EXPECT_EQ(pictures_.requests(), std::vector<std::string>{"GET red.jpg"});
  EXPECT_EQ(readFile(slotFile(1)), red_);
  EXPECT_FALSE(platform::fileExists(slotFile(2)));
  EXPECT_FALSE(platform::fileExists(slotFile(3)));
  // A skipped picture keeps its download mark, and its slot stays empty for this race.
  EXPECT_EQ(store.entries[1].needsDownload, 1);  // fetched at a later race start
}

TEST_F(AdPicturesTest, HostileNamesAreRefusedAndNothingOutsideTheFolderChanges) {
  writeFile("sentinel.jpg", "keep");
  writeFile("x.jpg", "keep x");
  writeFile("Levels\\Bear Junction.mrg", "archive");
  writeFile("Levels\\ReklamCompany3.JPG", blue_);
  const char* hostile[] = {"../x.jpg", "/x.jpg", "a\\b.jpg", "x.mrg", "ReklamCompany3.JPG",
                           "abcdefghijklmnopqrstuvwxyz0123456789.jpg", "..\\sentinel.jpg"};
  std::string reply;
  std::map<std::string, std::string> served;
  int slot = 1;
  for (const char* name : hostile) {
    // The seven names get slots 2 to 8 (1 % 8 + 1 = 2, up to 7 % 8 + 1 = 8). Each slot is valid,
    // so a refusal can only come from the name.
    reply += listGroup(slot++ % 8 + 1, name, red_);
    served[name] = red_;
  }
  // The server would hand out these names if asked, so zero requests means that the store turned
  // them down while reading the list.
  pictures_.setScript(servePictures(served));
  AdPictures store(kAdPictureFolder, false);
  raceStart(store, reply);
  EXPECT_EQ(store.count, 0);
  EXPECT_EQ(pictures_.requestCount(), 0u);
  EXPECT_EQ(readFile("sentinel.jpg"), "keep");
  EXPECT_EQ(readFile("x.jpg"), "keep x");
  EXPECT_EQ(readFile("Levels\\Bear Junction.mrg"), "archive");
  EXPECT_FALSE(platform::fileExists(slotFile(3)));  // every slot file goes at a reply; none was refilled
  for (int s = 1; s <= 8; ++s) EXPECT_EQ(store.slotEntry[s], -1);

  // The serving side answers only plain names it holds.
  writeFile("Levels\\red.jpg", red_);
  // red.jpg was written after the store was built, so the folder has to be read again before the
  // table holds it.
  store.readLocalList();
  for (const char* name : {"GET ../sentinel.jpg", "GET /x.jpg", "GET Bear Junction.mrg", "GET ALLX"}) {
    // The length counts the terminating zero, as in a request sent as a C string. "GET ALLX" must
    // be looked up as a picture name and not taken for "GET ALL".
    const std::string answer = store.answerRequest(name, std::strlen(name) + 1);
    EXPECT_EQ(answer.rfind("Picture '", 0), 0u) << name;
    EXPECT_NE(answer.find("' not found"), std::string::npos) << name;
  }
}

TEST_F(AdPicturesTest, BadDownloadsAreNotInstalled) {
  // Starts as a real JPEG but is over 40000 bytes long, so size alone is the reason to refuse it.
  const std::string big = jpegOf(10, 10, 10, 16) + std::string(40000, '\x55');
  // Listed with its true size and sum, so only the content, which doesn't begin like a JPEG, gives
  // it away.
  const std::string notJpeg = "GIF89a" + std::string(200, 'z');
  pictures_.setScript(servePictures({{"good.jpg", green_},
                                     {"short.jpg", red_},
                                     {"sum.jpg", blue_},
                                     {"gif.jpg", notJpeg},
                                     {"big.jpg", big}}));
  std::string wrongSum = listGroup(3, "sum.jpg", blue_);
  // Swaps the last field, the sum, for 1. Searching from size() - 2 steps over the closing space
  // and finds the one before the sum, so "3 sum.jpg 700 81234 " would become "3 sum.jpg 700 1 ".
  wrongSum.replace(wrongSum.rfind(' ', wrongSum.size() - 2) + 1, std::string::npos, "1 ");
  // short.jpg is listed one byte longer than what is served, and big.jpg with green_'s much
  // smaller size. listedbig.jpg is listed truthfully and is already too large in the list.
  const std::string reply = listGroup(1, "good.jpg", green_) + listGroup(2, "short.jpg", red_ + "x") + wrongSum +
                            listGroup(4, "gif.jpg", notJpeg) + listGroup(5, "big.jpg", green_) +
                            listGroup(6, "listedbig.jpg", big);
  AdPictures store(kAdPictureFolder, false);
  raceStart(store, reply);
  // The good picture is installed even though others in the same pass fail.
  EXPECT_EQ(readFile(slotFile(1)), green_);
  for (int slot = 2; slot <= 8; ++slot) EXPECT_FALSE(platform::fileExists(slotFile(slot))) << slot;
  for (const char* name : {"short.jpg", "sum.jpg", "gif.jpg", "big.jpg", "listedbig.jpg"}) {
    EXPECT_FALSE(platform::fileExists(std::string("Levels\\") + name)) << name;
  }
  // A picture listed beyond 32768 bytes is never asked for.
  for (const std::string& request : pictures_.requests()) EXPECT_NE(request, "GET listedbig.jpg");
}

TEST_F(AdPicturesTest, FullListReplyWithoutTerminatorParses) {
  std::string reply;
  // Each group gets a new name, so each complete group adds one entry, while the slots go round
  // from 1 to 8.
  for (int i = 0; reply.size() < 1100; ++i) reply += listGroup(i % 8 + 1, "p" + std::to_string(i) + ".jpg", red_);
  reply.resize(kAdListReplyMax);
  FakeAdvertServer list([&](const std::string&) { return AdvertAnswer{reply}; });
  list.becomeTheAdvertListServer();
  std::vector<char> buffer(kAdListReplyMax);  // exactly the reply: no room for a terminator
  const char line[] = "GET GAME=Tundrax CIRCUIT=Bear_Junction LAPS=3 AGE=0 SEX=0 COUNTRY=0 USER=Ann ORIGIN=0";
  ASSERT_EQ(requestAdvertList(line, buffer.data(), kAdListReplyMax), kAdListReplyMax);
  EXPECT_EQ(list.requests(), std::vector<std::string>{line});
  AdPictures store(kAdPictureFolder, false);
  // The length must be passed, because the full buffer has no terminator to stop at.
  store.parseServerList(buffer.data(), buffer.size());
  // A group is four fields, each followed by a space, and the integer division drops a group cut
  // off at the end: 86 spaces would give 21 complete groups.
  const int complete = static_cast<int>(std::count(reply.begin(), reply.end(), ' ') / 4);
  EXPECT_EQ(store.count, complete);
  for (int s = 1; s <= 8; ++s) EXPECT_GE(store.slotEntry[s], 0) << s;

  // A list server nobody runs: the request fails at once.
  platform::TcpSocket closed;
  ASSERT_TRUE(platform::tcpCreate(&closed));
  // Port 0 lets the system choose a free port. The number is noted before the socket closes, after
  // which a connection to it is refused instead of timing out.
  ASSERT_TRUE(platform::tcpListen(&closed, {0x7F000001u, 0}, 1));
  OnlineEndpoints endpoints = onlineEndpoints();
  endpoints.advertList.port = platform::tcpLocalEndpoint(&closed).port;
  platform::tcpClose(&closed);
  setOnlineEndpoints(endpoints);
  EXPECT_EQ(requestAdvertList(line, buffer.data(), kAdListReplyMax), -1);
}

// Silent advert servers hold a race start for their receive limit (8 s), the list request and the
// worker's first picture side by side, and leave the billboards without slot files.
TEST_F(AdPicturesTest, SilentServersHoldTheRaceStartOnlyForTheirReceiveLimit) {
  const auto silence = [](const std::string&) {
    AdvertAnswer answer;
    answer.silent = true;
    return answer;
  };
  FakeAdvertServer list(silence);
  list.becomeTheAdvertListServer();
  pictures_.setScript(silence);
  AdPictures store(kAdPictureFolder, false);
  store.parseServerList(listGroup(3, "red.jpg", red_).c_str());
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(store.startDownload(pictures_.port(), "127.0.0.1"));
  std::vector<char> reply(kAdListReplyMax);
  // This blocks the test thread while the worker waits for its picture on its own thread, so the
  // two receive limits overlap instead of adding up.
  EXPECT_EQ(requestAdvertList("GET GAME=Tundrax", reply.data(), kAdListReplyMax), -1);
  store.install();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("silent advert servers held the race start for %.2f s\n", seconds);
  // The bound lies far above the 8 s limit so that a loaded machine doesn't fail the test; the
  // printed time shows the real wait.
  EXPECT_LT(seconds, 30.0);
  EXPECT_EQ(list.requestCount(), 1u);
  EXPECT_FALSE(platform::fileExists(slotFile(3)));
  EXPECT_FALSE(platform::fileExists("Levels\\red.jpg"));
}

TEST_F(AdPicturesTest, ServingSideFillsAnotherStoreAndPicksListGroups) {
  platform::createFolder("Served");
  writeFile("Served\\red.jpg", red_);
  writeFile("Served\\green.jpg", green_);
  // The serving callback passed to the server socket below takes its pictures from this global
  // store, so it must be set before a client asks.
  gAdPictures = std::make_unique<AdPictures>("Served", false);
  // The lengths include the terminating zero: 7 + 1 = 8 here, then 12 and 13. The answer puts a
  // space after each name, the last one included.
  EXPECT_EQ(gAdPictures->answerRequest("GET ALL", 8), "green.jpg red.jpg ");
  EXPECT_EQ(gAdPictures->answerRequest("GET red.jpg", 12), red_);
  EXPECT_EQ(gAdPictures->answerRequest("GET blue.jpg", 13), "Picture 'blue.jpg' not found");
  EXPECT_EQ(gAdPictures->namedListGroup(4, "red.jpg"), listGroup(4, "red.jpg", red_));
  EXPECT_EQ(gAdPictures->namedListGroup(4, "blue.jpg"), "");
  // Either picture is accepted for each draw, so the test doesn't depend on the sequence that the
  // seed gives.
  gAdPictures->seedRandom(7);
  for (int i = 0; i < 6; ++i) {
    const std::string group = gAdPictures->randomListGroup(2);
    EXPECT_TRUE(group == listGroup(2, "red.jpg", red_) || group == listGroup(2, "green.jpg", green_)) << group;
  }

  {
    // The server listens on port 0, a port of the system's choosing, and the client asks
    // localPort() for the real number.
    SocketConnection server(kSocketModeServer, kSocketProtocolTcp, 0, "127.0.0.1", true, 8, serveAdPictureMessage,
                            10, 2, 4, 2, 0, 0);
    ASSERT_TRUE(server.ok) << server.statusText;
    SocketConnection client(kSocketModeClient, kSocketProtocolTcp, server.localPort(), "127.0.0.1", true, 8, nullptr,
                            10, 10, 2147483647, 2, 0, 0);
    ASSERT_TRUE(client.ok) << client.statusText;
    writeFile("Levels\\old.jpg", blue_);
    AdPictures store(kAdPictureFolder, false);
    FILE* out = std::tmpfile();
    // Returns the number of pictures fetched and writes one progress line for each, in the order
    // of the server's list.
    EXPECT_EQ(store.fetchAllPictures(&client, out), 2);
    std::rewind(out);
    char text[256] = {};
    text[std::fread(text, 1, sizeof text - 1, out)] = '\0';
    std::fclose(out);
    EXPECT_STREQ(text, "Getting picture 'green.jpg'\nGetting picture 'red.jpg'\n");
    EXPECT_EQ(store.count, 2);  // the table was emptied first
    EXPECT_EQ(readFile("Levels\\red.jpg"), red_);
    EXPECT_EQ(readFile("Levels\\green.jpg"), green_);
    client.close();
    server.close();
  }
  // TearDown doesn't clear the global store, so it is dropped here, after the server that answers
  // from it has closed.
  gAdPictures.reset();
}

}  // namespace
