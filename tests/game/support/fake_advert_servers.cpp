// The fake advert servers' thread, frame reader and scripts.
#include "tests/game/support/fake_advert_servers.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "game/net/data_scrambler.h"
#include "game/net/online_endpoints.h"
#include "game/net/socket_connection.h"
#include "tests/support/test_paths.h"

namespace testing_adverts {

namespace {

// Largest payload length a frame header may claim: 65536 is accepted, while 65537 ends the
// connection before a buffer of that size is allocated.
constexpr uint32_t kRequestMax = 1u << 16;

// Reads exactly n bytes; false when the client went, the server stops or nothing came for 10 s.
bool readExactly(platform::TcpSocket* s, uint8_t* out, size_t n, const std::atomic<bool>& stopping) {
  // Waiting in 20 ms slices lets a stop request be noticed soon. The idle time returns to zero
  // when bytes arrive, so the limit applies to one gap and not to the whole read.
  size_t got = 0;
  int32_t idleMs = 0;
  while (got < n) {
    if (stopping.load() || idleMs > 10000) return false;
    const platform::TcpWaitResult ready = platform::tcpWaitReadable(s, 20);
    if (ready == platform::kTcpWaitFailed) return false;
    if (ready != platform::kTcpWaitReady) {
      idleMs += 20;
      continue;
    }
    const int32_t r = platform::tcpReceive(s, out + got, n - got);
    if (r <= 0) return false;
    got += static_cast<size_t>(r);
    idleMs = 0;
  }
  return true;
}

}  // namespace

FakeAdvertServer::FakeAdvertServer() : FakeAdvertServer([](const std::string&) { return AdvertAnswer{}; }) {}

FakeAdvertServer::FakeAdvertServer(Script script)
    : script_(std::move(script)), server_(8, [this](platform::TcpSocket* client) {
        // Counted before the first read, so a client that connects and sends nothing is included.
        ++connections_;
        serve(client);
      }) {}

// Members are destroyed in reverse order of declaration, so the server and its thread end while
// the mutex, script and request list still exist.
FakeAdvertServer::~FakeAdvertServer() = default;

// Also affects a connection that is already open, from its next request on.
void FakeAdvertServer::setScript(Script script) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_ = std::move(script);
}

std::vector<std::string> FakeAdvertServer::requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

size_t FakeAdvertServer::requestCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_.size();
}

// Changes a copy of the current endpoints and stores it back, so the others keep their values.
void FakeAdvertServer::becomeTheAdvertListServer() {
  OnlineEndpoints endpoints = onlineEndpoints();
  endpoints.advertList = {"127.0.0.1", server_.port()};
  setOnlineEndpoints(endpoints);
}

void FakeAdvertServer::becomeThePictureServer() {
  OnlineEndpoints endpoints = onlineEndpoints();
  endpoints.advertPictures = {"127.0.0.1", server_.port()};
  setOnlineEndpoints(endpoints);
}

void FakeAdvertServer::serve(platform::TcpSocket* client) {
  for (;;) {
    uint8_t header[kSocketFrameHeaderSize];
    if (!readExactly(client, header, sizeof header, server_.stopping())) return;
    uint32_t length = 0, seed = 0;
    readSocketFrameHeader(header, &length, &seed);
    if (length > kRequestMax) return;
    std::string payload(length, '\0');
    if (length > 0 && !readExactly(client, reinterpret_cast<uint8_t*>(payload.data()), length, server_.stopping())) return;
    unscrambleBytes(reinterpret_cast<uint8_t*>(payload.data()), static_cast<int32_t>(length), seed);
    // Without a NUL, find returns npos and the whole payload becomes the request.
    const std::string request = payload.substr(0, payload.find('\0'));
    AdvertAnswer answer;
    {
      // The script runs with the mutex held, so it must not call setScript, requests or
      // requestCount on this server: the mutex is not recursive. Recording comes before the
      // answer, so a client that has its reply finds its request in the list.
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(request);
      answer = script_(request);
    }
    // The delay runs outside the lock, so a test can read the requests meanwhile.
    if (answer.delayMs > 0 && !testing_online::waitOrStop(server_.stopping(), answer.delayMs)) return;
    if (answer.silent) {
      testing_online::holdUntilClientGoes(client, server_.stopping());
      return;
    }
    if (answer.raw) {
      platform::tcpSendAll(client, answer.bytes.data(), answer.bytes.size(), 5000);
    } else if (!sendScrambledMessage(kSocketProtocolTcp, client->fd, answer.bytes.data(),
                                     static_cast<int32_t>(answer.bytes.size()), nullptr)) {
      return;
    }
  }
}

FakeAdvertServer::Script servePictures(std::map<std::string, std::string> pictures) {
  return [pictures = std::move(pictures)](const std::string& request) {
    AdvertAnswer answer;
    // Without the "GET " prefix the whole request is looked up as a name.
    const std::string name = request.rfind("GET ", 0) == 0 ? request.substr(4) : request;
    const auto it = pictures.find(name);
    answer.bytes = it != pictures.end() ? it->second : "Picture '" + name + "' not found";
    return answer;
  };
}

// The cast keeps the sum unsigned where char is signed: slot 2, name "a" and the bytes 01 FF give
// "2 a 2 256 ".
std::string listGroup(int32_t slot, const std::string& name, const std::string& bytes) {
  uint32_t sum = 0;
  for (const char c : bytes) sum += static_cast<uint8_t>(c);
  return std::to_string(slot) + " " + name + " " + std::to_string(bytes.size()) + " " + std::to_string(sum) + " ";
}

std::map<std::string, std::string> sampleAdvertPictures() {
  std::map<std::string, std::string> pictures;
  const std::filesystem::path folder = std::filesystem::path(testing_support::sampleRoot()) / "advert_server";
  std::error_code error;
  // With the error code, a folder that cannot be opened yields an empty map instead of an
  // exception.
  for (const auto& file : std::filesystem::directory_iterator(folder, error)) {
    std::ifstream in(file.path(), std::ios::binary);
    pictures[file.path().filename().string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return pictures;
}

}  // namespace testing_adverts
