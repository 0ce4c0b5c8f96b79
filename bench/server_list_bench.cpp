// The Internet server list's hot paths: merging one list part of five entries into lists of 10, 100
// and 256 hosts, re-sorting 256 hosts, and writing every host's menu line; beside each, the same work
// on a std::vector of the same records kept sorted (binary-search insertion, std::stable_sort).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/net/master_server.h"
#include "game/net/wire_fields.h"

namespace {

constexpr int kPartSize = kMasterListPartSize;

// Host i: address 10.0.x.y, a ping that scatters over 20-400 ms, open or racing.
void writeEntry(uint8_t* e, uint32_t i) {
  std::memset(e, 0, kServerEntrySize);
  writeBe32(e, 0x0A000000u + i);
  writeBe16(e + 4, 12400);
  std::snprintf(reinterpret_cast<char*>(e + 6), 17, "Host %u", i);
  writeBe16(e + 38, static_cast<uint16_t>(60 + i % 240));
  e[40] = 8;
  e[41] = static_cast<uint8_t>(1 + i % 8);
  e[45] = i % 3 == 0 ? 5 : 7;
  std::memcpy(e + 54, "Bear Junction", 13);
}

int16_t pingOf(uint32_t i) { return static_cast<int16_t>(20 + (i * 7919u) % 380); }

std::vector<uint8_t> part(uint32_t first) {
  std::vector<uint8_t> m(kPartSize, 0);
  m[0] = kMasterServerListPart;
  writeBe16(m.data() + 1, kPartSize);
  m[7] = 5;
  for (uint32_t i = 0; i < 5; ++i) writeEntry(m.data() + kMasterListEntriesAt + i * kServerEntrySize, first + i);
  return m;
}

// The client's list with `count` measured hosts, sorted by ping.
void fillList(int count) {
  gMasterServer.clearServerList();
  gMasterServer.sortMode = 0;
  uint8_t e[kServerEntrySize];
  for (int i = 0; i < count; ++i) {
    writeEntry(e, static_cast<uint32_t>(i));
    auto* node = new ServerListNode;
    node->init(e);
    node->ping = pingOf(static_cast<uint32_t>(i));
    gMasterServer.serverList.insertSorted(node);
  }
}

// The peer: the same records in a std::vector kept sorted by ping.
struct Record {
  ServerListNode node;
};
bool byPing(const Record& a, const Record& b) { return a.node.ping < b.node.ping; }

std::vector<Record> fillVector(int count) {
  std::vector<Record> v;
  v.reserve(kServerListCapacity);
  uint8_t e[kServerEntrySize];
  for (int i = 0; i < count; ++i) {
    Record r;
    writeEntry(e, static_cast<uint32_t>(i));
    r.node.init(e);
    r.node.ping = pingOf(static_cast<uint32_t>(i));
    v.insert(std::upper_bound(v.begin(), v.end(), r, byPing), r);
  }
  return v;
}

void mergeIntoVector(std::vector<Record>& v, const uint8_t* message) {
  for (int i = 0; i < message[7] && i < 5; ++i) {
    const uint8_t* e = message + kMasterListEntriesAt + i * kServerEntrySize;
    const uint32_t address = readBe32(e);
    const uint16_t port = readBe16(e + 4);
    auto found = std::find_if(v.begin(), v.end(),
                              [&](const Record& r) { return r.node.address == address && r.node.port == port; });
    if (found != v.end()) {
      found->node.update(e);
      continue;
    }
    if (v.size() >= static_cast<size_t>(kServerListCapacity)) continue;
    Record r;
    r.node.init(e);
    v.insert(std::upper_bound(v.begin(), v.end(), r, byPing), r);
  }
}

// Five hosts already listed (the last five, the longest search).
void BM_MergeKnownHosts(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  fillList(count);
  const std::vector<uint8_t> m = part(static_cast<uint32_t>(count - 5));
  for (auto _ : state) {
    gMasterServer.readServerList(m.data());
    benchmark::DoNotOptimize(gMasterServer.serverList.count);
  }
  gMasterServer.clearServerList();
}
BENCHMARK(BM_MergeKnownHosts)->Arg(10)->Arg(100)->Arg(256);

void BM_MergeKnownHostsVector(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<Record> v = fillVector(count);
  const std::vector<uint8_t> m = part(static_cast<uint32_t>(count - 5));
  for (auto _ : state) {
    mergeIntoVector(v, m.data());
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_MergeKnownHostsVector)->Arg(10)->Arg(100)->Arg(256);

// Five new hosts into a list of n - 5 (so that the list ends with n); the five are taken out again
// outside the timing.
void BM_MergeNewHosts(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0)) - 5;
  fillList(count);
  const std::vector<uint8_t> m = part(static_cast<uint32_t>(count));
  for (auto _ : state) {
    gMasterServer.readServerList(m.data());
    state.PauseTiming();
    for (uint32_t i = 0; i < 5; ++i) {
      gMasterServer.serverList.remove(gMasterServer.serverList.findByAddress(0x0A000000u + count + i, 12400));
    }
    state.ResumeTiming();
  }
  gMasterServer.clearServerList();
}
BENCHMARK(BM_MergeNewHosts)->Arg(10)->Arg(100)->Arg(256);

void BM_MergeNewHostsVector(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0)) - 5;
  std::vector<Record> base = fillVector(count);
  std::vector<Record> v = base;
  const std::vector<uint8_t> m = part(static_cast<uint32_t>(count));
  for (auto _ : state) {
    mergeIntoVector(v, m.data());
    state.PauseTiming();
    v = base;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MergeNewHostsVector)->Arg(10)->Arg(100)->Arg(256);

void BM_ResortAll(benchmark::State& state) {
  fillList(kServerListCapacity);
  int32_t mode = 0;
  for (auto _ : state) {
    mode ^= 2;  // by wait, then by ping: each pass really reorders
    gMasterServer.serverList.setSortMode(mode);
    benchmark::DoNotOptimize(gMasterServer.serverList.head);
  }
  gMasterServer.clearServerList();
}
BENCHMARK(BM_ResortAll);

void BM_ResortAllVector(benchmark::State& state) {
  std::vector<Record> v = fillVector(kServerListCapacity);
  bool byTime = false;
  for (auto _ : state) {
    byTime = !byTime;
    if (byTime) {
      std::stable_sort(v.begin(), v.end(),
                       [](const Record& a, const Record& b) { return a.node.timeLeftReported < b.node.timeLeftReported; });
    } else {
      std::stable_sort(v.begin(), v.end(), byPing);
    }
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_ResortAllVector);

void BM_WriteAllLines(benchmark::State& state) {
  fillList(kServerListCapacity);
  char line[128];
  for (auto _ : state) {
    int32_t id = 0;
    for (bool more = gMasterServer.serverList.firstLine(line, sizeof line); more;
         more = gMasterServer.serverList.nextLine(line, sizeof line)) {
      gMasterServer.serverList.setCurrentId(id++);
    }
    benchmark::DoNotOptimize(line);
  }
  gMasterServer.clearServerList();
}
BENCHMARK(BM_WriteAllLines);

// The same line for every record of the vector, through the list's own formatter on a one-node list.
void BM_WriteAllLinesVector(benchmark::State& state) {
  std::vector<Record> v = fillVector(kServerListCapacity);
  ServerList single(&gMasterServer);
  char line[128];
  for (auto _ : state) {
    for (Record& r : v) {
      single.cursor = &r.node;
      r.node.timeLeft();
      single.formatLine(line, sizeof line);
    }
    benchmark::DoNotOptimize(line);
  }
  single.cursor = nullptr;
}
BENCHMARK(BM_WriteAllLinesVector);

}  // namespace
