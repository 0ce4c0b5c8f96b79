// The sample's two venues read from their archives with the engine's own archive reader: Lumber Run is
// a course of its own (its ground, gates, scenery, pictures and recorded laps are not Bear Junction's),
// its course bends both ways with its grid behind the start/finish line, and its recorded laps start
// ahead of the grid, spread over the way and pass every gate between its posts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/errors.h"
#include "engine/data/ext_files.h"
#include "game/race/run_record_codec.h"
#include "game/world/venue_info_codec.h"
#include "tests/support/test_paths.h"
#include "tools/samplegen/bear_junction_terrain.h"
#include "tools/samplegen/lumber_run_course.h"

namespace {

namespace lr = samplegen::lumber_run;
namespace bj = samplegen::bear_junction;

// Every file of an archive by "folder/name".
using ArchiveFiles = std::map<std::string, std::vector<uint8_t>>;

ArchiveFiles readArchive(const std::string& venue) {
  std::ifstream in(testing_support::sampleRoot() + "/LEVELS/" + venue + ".mrg", std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ArchiveFiles files;
  EXPECT_FALSE(bytes.empty()) << venue;
  if (bytes.empty()) return files;
  qv_ClearError();
  const bool startedHere = !qvu_ExtFilesInitialized();
  if (startedHere) {
    EXPECT_TRUE(qvu_InitExtFiles());
  }
  const int32_t stream = qvu_AddMergedFile(qvu_kExtStreamMergedMemory, bytes.data(), bytes.size());
  EXPECT_EQ(gErrorCode, 0) << venue;
  for (int32_t f = 0; f < qvu_GetExtFileStreamNumFolders(stream); ++f) {
    const int32_t folder = qvu_GetExtFileStreamFolder(stream, f);
    const std::string folderName = qvu_GetExtFolderNameFromID(folder);
    const int32_t count = qvu_SetCurrentExtFolderByID(folder);
    for (int32_t i = 0; i < count; ++i) {
      char name[128];
      uint8_t* data = nullptr;
      int32_t length = 0;
      if (!qvu_GetExtFileName(i, name) || !qvu_LoadExtFileData(i, &data, &length)) continue;
      files[folderName + "/" + name].assign(data, data + length);
      std::free(data);
    }
  }
  qvu_ReleaseExtFileStream(stream);
  if (startedHere) qvu_ExitExtFiles();
  qv_ClearError();
  return files;
}

std::string text(const ArchiveFiles& files, const std::string& key) {
  auto it = files.find(key);
  return it == files.end() ? std::string() : std::string(it->second.begin(), it->second.end());
}

// The names in a folder.
std::set<std::string> namesIn(const ArchiveFiles& files, const std::string& folder) {
  std::set<std::string> names;
  for (const auto& [key, bytes] : files) {
    if (key.compare(0, folder.size() + 1, folder + "/") == 0) names.insert(key.substr(folder.size() + 1));
  }
  return names;
}

struct Gate {
  double x1, y1, x2, y2;
  double cx() const { return (x1 + x2) / 2; }
  double cy() const { return (y1 + y2) / 2; }
};
std::vector<Gate> gatesOf(const ArchiveFiles& files) {
  std::vector<Gate> gates;
  std::istringstream lines(text(files, "misc/4.Checkpoints.txt"));
  std::string line;
  while (std::getline(lines, line)) {
    double z1, z2;
    Gate g;
    if (std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf %lf", &g.x1, &g.y1, &z1, &g.x2, &g.y2, &z2) == 6) gates.push_back(g);
  }
  return gates;
}

// Where the placement files of the GPS folder put their objects.
std::vector<std::pair<double, double>> placements(const ArchiveFiles& files) {
  std::vector<std::pair<double, double>> at;
  for (const std::string& name : namesIn(files, "GPS")) {
    std::istringstream lines(text(files, "GPS/" + name));
    std::string line;
    while (std::getline(lines, line)) {
      double x, y;
      if (line[0] != '#' && std::sscanf(line.c_str(), "%lf %lf", &x, &y) == 2) at.emplace_back(x, y);
    }
  }
  return at;
}

// The ground heights the vertex list gives at its samples, by sample.
std::map<std::pair<int, int>, double> vertexHeights(const ArchiveFiles& files) {
  std::map<std::pair<int, int>, double> heights;
  std::istringstream lines(text(files, "terrain/1.Vertices.txt"));
  std::string line;
  while (std::getline(lines, line)) {
    double x, y, z;
    if (std::sscanf(line.c_str(), "%lf %lf %lf", &x, &y, &z) != 3) continue;
    heights[{static_cast<int>(std::lround(x / lr::kTerrainCell)), static_cast<int>(std::lround(y / lr::kTerrainCell))}] = z;
  }
  return heights;
}

// Which side of gate g's line a point lies on, along the way through it (a quarter turn left of the
// line from its first post to its second): negative before it, positive past it.
double pastGate(const Gate& g, double x, double y) {
  const double lx = g.x2 - g.x1, ly = g.y2 - g.y1, len = std::hypot(lx, ly);
  return ((x - g.x1) * -ly + (y - g.y1) * lx) / len;
}
// How far along a gate's line from its first post the point lies, as a share of the gate's width.
double acrossGate(const Gate& g, double x, double y) {
  const double lx = g.x2 - g.x1, ly = g.y2 - g.y1;
  return ((x - g.x1) * lx + (y - g.y1) * ly) / (lx * lx + ly * ly);
}

class SampleVenues : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bear_ = new ArchiveFiles(readArchive("Bear Junction"));
    lumber_ = new ArchiveFiles(readArchive("Lumber Run"));
  }
  static void TearDownTestSuite() {
    delete bear_;
    delete lumber_;
    bear_ = lumber_ = nullptr;
  }
  static ArchiveFiles* bear_;
  static ArchiveFiles* lumber_;
};
ArchiveFiles* SampleVenues::bear_ = nullptr;
ArchiveFiles* SampleVenues::lumber_ = nullptr;

TEST_F(SampleVenues, LumberRunHasItsOwnGroundGatesSceneryAndPictures) {
  const ArchiveFiles& bear = *bear_;
  const ArchiveFiles& lumber = *lumber_;
  // Every file the two share by name has its own content but the HUD's digits.
  for (const char* key : {"terrain/1.Vertices.txt", "terrain/2.ColourMap.bmp", "terrain/6.Locked.bmp",
                          "terrain/7.Snow.bmp", "misc/3.LevelInfo.txt", "misc/4.Checkpoints.txt", "misc/5.Gate",
                          "misc/6.FinishGate", "misc/55.Preview.bmp", "textures/VenueMap.jpg",
                          "textures/Snowfield.bmp", "sky/900.sky01.bmp", "shapes/0.Backdrop.shp"}) {
    ASSERT_TRUE(lumber.count(key) && bear.count(key)) << key;
    EXPECT_NE(lumber.at(key), bear.at(key)) << key;
  }
  // Its own level objects and scenery, placed elsewhere.
  for (const char* folder : {"shapes", "GPS", "L0", "CoAbove"}) {
    std::set<std::string> shared;
    const std::set<std::string> a = namesIn(lumber, folder), b = namesIn(bear, folder);
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::inserter(shared, shared.begin()));
    EXPECT_FALSE(a.empty()) << folder;
    EXPECT_LE(shared.size(), std::string(folder) == "shapes" ? 1u : 0u) << folder;  // only the backdrop's name
  }
  EXPECT_GT(placements(lumber).size(), 100u) << "a forest";
  // Its ground: the heights listed follow its own ground, not Bear Junction's.
  const auto heights = vertexHeights(lumber);
  ASSERT_GT(heights.size(), 10000u);
  int differing = 0;
  for (const auto& [sample, z] : heights) {
    const float x = sample.first * lr::kTerrainCell, y = sample.second * lr::kTerrainCell;
    ASSERT_NEAR(z, lr::groundHeight(x, y), 0.01) << x << ", " << y;
    differing += std::fabs(z - bj::groundHeight(x, y)) > 50.0 ? 1 : 0;
  }
  EXPECT_GT(differing, static_cast<int>(heights.size()) / 2);
  // Its gates: none is one of Bear Junction's.
  const std::vector<Gate> ours = gatesOf(lumber), theirs = gatesOf(bear);
  ASSERT_EQ(ours.size(), static_cast<size_t>(lr::kGates));
  ASSERT_FALSE(theirs.empty());
  for (const Gate& g : ours) {
    for (const Gate& h : theirs) {
      EXPECT_GT(std::hypot(g.x1 - h.x1, g.y1 - h.y1) + std::hypot(g.x2 - h.x2, g.y2 - h.y2), 100.0);
    }
  }
  // Its venue record names it, with its own venue id.
  const std::vector<uint8_t>& record = lumber.at("misc/54.LevelBalls.dat");
  VenueInfo info;
  decodeVenueInfo(record.data(), static_cast<int32_t>(record.size()), &info);
  EXPECT_STREQ(info.name, "Lumber Run.mrg");
  EXPECT_EQ(venueIdOf(info), 9);
}

// The course: gates 800 wide, bends to the left and to the right, the grid's slots (where the start
// paths end) behind the start/finish line and past the gate before it, each on the way within the
// line's width.
TEST_F(SampleVenues, LumberRunsCourseBendsBothWaysWithItsGridBehindTheStartLine) {
  const std::vector<Gate> gates = gatesOf(*lumber_);
  ASSERT_EQ(gates.size(), static_cast<size_t>(lr::kGates));
  int left = 0, right = 0;
  const size_t n = gates.size();
  for (size_t i = 0; i < n; ++i) {
    EXPECT_NEAR(std::hypot(gates[i].x2 - gates[i].x1, gates[i].y2 - gates[i].y1), 800.0, 1.0) << i;
    const Gate &a = gates[(i + n - 1) % n], &b = gates[i], &c = gates[(i + 1) % n];
    const double turn = std::atan2((b.cx() - a.cx()) * (c.cy() - b.cy()) - (b.cy() - a.cy()) * (c.cx() - b.cx()),
                                   (b.cx() - a.cx()) * (c.cx() - b.cx()) + (b.cy() - a.cy()) * (c.cy() - b.cy()));
    left += turn > 0.3 ? 1 : 0;
    right += turn < -0.3 ? 1 : 0;
    // The way through each gate leads on toward the next one.
    EXPECT_GT(pastGate(b, c.cx(), c.cy()), 0.0) << "gate " << i;
  }
  EXPECT_GE(left, 3);
  EXPECT_GE(right, 1);
  const Gate& finish = gates.back();
  const Gate& before = gates[n - 2];
  std::map<int, std::pair<double, double>> slots;  // start path: its last point
  std::istringstream lines(text(*lumber_, "misc/3.LevelInfo.txt"));
  std::string line;
  while (std::getline(lines, line)) {
    int record, path;
    double x, y, z;
    if (std::sscanf(line.c_str(), "%d %d %lf %lf %lf", &record, &path, &x, &y, &z) == 5 && record == 1) slots[path] = {x, y};
  }
  ASSERT_EQ(slots.size(), 8u);
  for (const auto& [path, at] : slots) {
    EXPECT_LT(pastGate(finish, at.first, at.second), -100.0) << "start path " << path;
    EXPECT_GT(pastGate(before, at.first, at.second), 100.0) << "start path " << path;
    const double across = acrossGate(finish, at.first, at.second);
    EXPECT_GT(across, 0.1) << "start path " << path;
    EXPECT_LT(across, 0.9) << "start path " << path;
  }
}

// The recorded laps: each starts past the start/finish line and ahead of every grid slot, short of the
// first gate, and ends where it started; together they spread over the way; each passes every gate
// between its posts in race order, with a mark for each, and keeps clear of the trees and log piles.
TEST_F(SampleVenues, LumberRunsRecordedLapsStartAheadOfTheGridSpreadOverTheWayAndPassEveryGate) {
  const std::vector<Gate> gates = gatesOf(*lumber_);
  ASSERT_EQ(gates.size(), static_cast<size_t>(lr::kGates));
  const auto objects = placements(*lumber_);
  const Gate& finish = gates.back();
  std::set<float> durations;
  double leftmost = 1.0, rightmost = 0.0;
  int laps = 0;
  for (const std::string& name : namesIn(*lumber_, "aidata\\Laps")) {
    const std::vector<uint8_t>& bytes = lumber_->at("aidata\\Laps/" + name);
    RunFileHeader h;
    ASSERT_EQ(readRunFileHeader(bytes.data(), bytes.size(), false, &h), RunFileError::kNone) << name;
    ++laps;
    durations.insert(h.time);
    EXPECT_EQ(h.marks, lr::kGates) << name;
    std::vector<RunSample> samples;
    for (int32_t i = 0; i < h.samples; ++i) {
      samples.push_back(decodeRunSample(bytes.data() + h.headerBytes + static_cast<size_t>(i) * kRunSampleBytes));
    }
    ASSERT_GE(samples.size(), 2u);
    const RunSample& first = samples.front();
    EXPECT_GT(pastGate(finish, first.x, first.y), 150.0) << name;       // ahead of the line and the grid
    EXPECT_LT(pastGate(gates[0], first.x, first.y), -150.0) << name;    // short of the first gate
    EXPECT_LT(std::hypot(samples.back().x - first.x, samples.back().y - first.y), 5.0) << name;
    const double across = acrossGate(finish, first.x, first.y);
    leftmost = std::min(leftmost, across);
    rightmost = std::max(rightmost, across);
    // Through the gates in order: each step that crosses the next gate's line does so between its posts.
    size_t next = 0;
    for (size_t i = 1; i < samples.size() && next < gates.size(); ++i) {
      const Gate& g = gates[next];
      const double a = pastGate(g, samples[i - 1].x, samples[i - 1].y), b = pastGate(g, samples[i].x, samples[i].y);
      if (a > 0.0 || b <= 0.0) continue;
      const double t = a / (a - b);
      const double share = acrossGate(g, samples[i - 1].x + (samples[i].x - samples[i - 1].x) * t,
                                      samples[i - 1].y + (samples[i].y - samples[i - 1].y) * t);
      if (share < -0.5 || share > 1.5) continue;  // the line's far continuation, elsewhere on the course
      EXPECT_GT(share, 0.1) << name << " gate " << next;
      EXPECT_LT(share, 0.9) << name << " gate " << next;
      ++next;
    }
    EXPECT_EQ(next, gates.size()) << name;
    double nearest = 1e9;
    for (const RunSample& s : samples) {
      for (const auto& [x, y] : objects) nearest = std::min(nearest, std::hypot(s.x - x, s.y - y));
    }
    EXPECT_GT(nearest, 350.0) << name;
  }
  EXPECT_GE(laps, 8);
  EXPECT_EQ(durations.size(), static_cast<size_t>(laps)) << "every lap of its own duration";
  EXPECT_GT((rightmost - leftmost) * 800.0, 300.0) << "the laps' spread over the way";
}

}  // namespace
