// The online scrambler and reply reader: the byte form against a plain XOR loop, the text form against
// a plain base64 encoder, and reading a 1,000-record world-records reply with the reply fields against
// a hash map of the same fields.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/net/data_scrambler.h"
#include "game/net/online_request.h"

namespace {

// The four byte and text benchmarks share this payload size, so their bytes-per-second figures
// compare directly. 65,536 is 3 x 21,845 + 1, which sets the group count in the base64 loop.
constexpr size_t kBytes = 64 * 1024;

// A fixed pattern keeps runs repeatable: 7, 38, 69 and so on, cut to a byte. Because 31 is odd,
// every stretch of 256 bytes holds each byte value once.
std::vector<uint8_t> sample(size_t n) {
  std::vector<uint8_t> data(n);
  for (size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>(i * 31 + 7);
  return data;
}

void BM_ScrambleBytes(benchmark::State& state) {
  std::vector<uint8_t> data = sample(kBytes);
  uint32_t seed = 1;
  for (auto _ : state) {
    // The data is not restored between passes, so each pass works on what the last one left, under
    // the next seed.
    scrambleBytes(data.data(), static_cast<int32_t>(data.size()), seed++);
    benchmark::DoNotOptimize(data.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}
BENCHMARK(BM_ScrambleBytes);

void BM_PlainXorLoop(benchmark::State& state) {
  std::vector<uint8_t> data = sample(kBytes);
  uint8_t key = 1;
  for (auto _ : state) {
    for (uint8_t& b : data) b ^= key;
    ++key;
    benchmark::DoNotOptimize(data.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}
BENCHMARK(BM_PlainXorLoop);

void BM_ScrambleToText(benchmark::State& state) {
  const std::vector<uint8_t> plain = sample(kBytes);
  std::vector<uint8_t> buffer(scrambleToTextBufferSize(static_cast<int32_t>(kBytes)));
  uint32_t seed = 1;
  for (auto _ : state) {
    // The call gets its input and its room for the text in one buffer, so the plain bytes are put
    // back before each pass. This copy is part of the measured time.
    std::memcpy(buffer.data(), plain.data(), kBytes);
    scrambleToText(buffer.data(), static_cast<int32_t>(kBytes), "QRNT", seed++);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}
BENCHMARK(BM_ScrambleToText);

void BM_PlainBase64(benchmark::State& state) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::vector<uint8_t> plain = sample(kBytes);
  std::string out;
  for (auto _ : state) {
    out.clear();
    out.reserve(kBytes / 3 * 4 + 4);
    // Takes full groups of three only: 21,845 groups, giving 87,380 characters.
    for (size_t i = 0; i + 2 < plain.size(); i += 3) {
      const uint32_t v = (plain[i] << 16) | (plain[i + 1] << 8) | plain[i + 2];
      // The first group 7, 38, 69 packs to 0x072645, which splits into 1, 50, 25, 5 and gives
      // "ByZF". The top index needs no mask because v has 24 bits.
      out += kAlphabet[v >> 18];
      out += kAlphabet[(v >> 12) & 63];
      out += kAlphabet[(v >> 6) & 63];
      out += kAlphabet[v & 63];
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}
BENCHMARK(BM_PlainBase64);

std::string worldRecordsReply() {
  std::string text = "21A=1000&";
  for (int i = 0; i < 1000; ++i) {
    const std::string n = std::to_string(i);
    // The record number is appended to each field name, so record 7 starts "22A7=3&22B7=Circuit7".
    // Thirteen fields per record make 13,000 pairs.
    text += "22A" + n + "=" + std::to_string(i % 4) + "&22B" + n + "=Circuit" + std::to_string(i % 50) + "&22D" + n +
            "=3&22E" + n + "=50000&22F" + n + "=120&23A" + n + "=Racer" + n + "&23B" + n + "=1234567&23C" + n +
            "=450000&23D" + n + "=98765&23E" + n + "=777777&23F" + n + "=2&23G" + n + "=SE&23H" + n + "=user" + n +
            "&";
  }
  // Every record ends in '&', so a last pair closes the text.
  return text + "a=b";
}

// Must match the names written by worldRecordsReply, without the record number.
const char* const kRecordFields[] = {"22A", "22B", "22D", "22E", "22F", "23A", "23B",
                                     "23C", "23D", "23E", "23F", "23G", "23H"};

void BM_ParseAndReadWorldRecords(benchmark::State& state) {
  const std::string reply = worldRecordsReply();
  for (auto _ : state) {
    OnlineReplyField* fields = parseReplyFields(reply.c_str());
    int64_t sum = 0;
    for (int i = 0; i < 1000; ++i) {
      for (const char* name : kRecordFields) sum += replyIndexedIntValue(fields, name, i, 0);
      benchmark::DoNotOptimize(replyIndexedText(fields, "23A", i, ""));
    }
    benchmark::DoNotOptimize(sum);
    // Freed inside the loop, after the last read, so parsing, reading and release are all timed.
    freeReplyFields(fields);
  }
}
BENCHMARK(BM_ParseAndReadWorldRecords)->Unit(benchmark::kMillisecond);

void BM_HashMapOfFields(benchmark::State& state) {
  const std::string reply = worldRecordsReply();
  for (auto _ : state) {
    std::unordered_map<std::string, std::string> map;
    std::string_view rest(reply);
    while (!rest.empty()) {
      const size_t amp = rest.find('&');
      const std::string_view pair = rest.substr(0, amp);
      const size_t eq = pair.find('=');
      map.emplace(std::string(pair.substr(0, eq)), eq == std::string_view::npos ? "" : std::string(pair.substr(eq + 1)));
      // Without the npos case, amp + 1 would wrap to 0 and the loop would read the last pair
      // forever.
      rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    }
    int64_t sum = 0;
    for (int i = 0; i < 1000; ++i) {
      const std::string n = std::to_string(i);
      for (const char* name : kRecordFields) {
        const auto it = map.find(name + n);
        // Text values such as "Racer7" add 0, since atoi finds no leading digits.
        if (it != map.end()) sum += std::atoi(it->second.c_str());
      }
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_HashMapOfFields)->Unit(benchmark::kMillisecond);

}  // namespace
