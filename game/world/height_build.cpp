// The height array from the vertex list, gap filling, smoothing and the cache file's bytes.
#include "game/world/height_build.h"

#include <cmath>
#include <cstring>

#include "game/settings/text_utils.h"

namespace {

// Nearest integer, a fractional part of 0.5 or more going up (the fractional part by fmod with 1).
int32_t roundGridPosition(float value) {
  const float fraction = std::fmod(value, 1.0f);
  return static_cast<int32_t>(fraction >= 0.5f ? std::ceil(value) : std::floor(value));
}

// Grid position of a coordinate, or -1 when it lies outside 0 .. G - 1 (tested on the float first).
int32_t gridPosition(float coordinate, float cell, int32_t gridSize) {
  const float position = coordinate / cell;
  if (!(position >= 0.0f) || !(position < static_cast<float>(gridSize))) return -1;
  const int32_t rounded = roundGridPosition(position);
  return rounded < gridSize ? rounded : -1;
}

// Three numbers "x y z" at the start of a line; false when the line holds fewer or one overflows a float.
bool readPoint(const char* line, float point[3]) {
  const char* cursor = line;
  for (int i = 0; i < 3; ++i) {
    double value = 0.0;
    if (!scanDecimalNumber(cursor, &value, &cursor)) return false;
    point[i] = static_cast<float>(value);
    if (!std::isfinite(point[i])) return false;
  }
  return true;
}

// ---- Gap filling ---------------------------------------------------------------------------------

// One bit set per line (a column or a row of the array) marking its known elements.
class LineBits {
 public:
  LineBits(int32_t lines, int32_t length)
      : words_((length + 63) / 64), length_(length), bits_(static_cast<size_t>(lines) * words_, 0) {}

  void set(int32_t line, int32_t pos) { word(line)[pos >> 6] |= uint64_t{1} << (pos & 63); }

  // The largest known position below pos, or -1.
  int32_t previous(int32_t line, int32_t pos) const {
    const uint64_t* w = word(line);
    int32_t i = pos >> 6;
    uint64_t bits = w[i] & ((uint64_t{1} << (pos & 63)) - 1);
    while (true) {
      if (bits != 0) return i * 64 + 63 - __builtin_clzll(bits);
      if (--i < 0) return -1;
      bits = w[i];
    }
  }
  // The smallest known position above pos (0 .. length - 1), or -1.
  int32_t next(int32_t line, int32_t pos) const {
    const uint64_t* w = word(line);
    int32_t i = pos >> 6;
    uint64_t bits = (pos & 63) == 63 ? 0 : w[i] & ~((uint64_t{2} << (pos & 63)) - 1);
    while (true) {
      if (bits != 0) {
        const int32_t found = i * 64 + __builtin_ctzll(bits);
        return found < length_ ? found : -1;
      }
      if (++i >= words_) return -1;
      bits = w[i];
    }
  }

 private:
  uint64_t* word(int32_t line) { return &bits_[static_cast<size_t>(line) * words_]; }
  const uint64_t* word(int32_t line) const { return &bits_[static_cast<size_t>(line) * words_]; }

  int32_t words_;
  int32_t length_;
  std::vector<uint64_t> bits_;
};

struct Run {
  int32_t line;
  int32_t first;  // the known element before the run
  int32_t last;   // the known element after it
};

class GapFiller {
 public:
  GapFiller(float* heights, int32_t gridSize)
      : h_(heights),
        g_(gridSize),
        columns_(gridSize, gridSize),
        rows_(gridSize, gridSize),
        knownCount_(2 * static_cast<size_t>(gridSize), 0),
        firstKnown_(2 * static_cast<size_t>(gridSize), gridSize),
        columnRuns_(gridSize),
        rowRuns_(gridSize) {}

  void run() {
    for (int32_t a = 0; a < g_; ++a) {
      for (int32_t b = 0; b < g_; ++b) {
        if (value(a, b) != kUnknownHeight) markKnown(a, b);
      }
    }
    addInitialRuns(true);
    addInitialRuns(false);
    for (pass_ = 2; pass_ < g_; ++pass_) {
      if (openLines_ == 0) break;  // no line would open a run: the pass ends the filling
      std::vector<Run>& columnRuns = columnRuns_[pass_];
      for (size_t i = 0; i < columnRuns.size(); ++i) fillColumnRun(columnRuns[i]);
      std::vector<Run>& rowRuns = rowRuns_[pass_];
      for (size_t i = 0; i < rowRuns.size(); ++i) fillRowRun(rowRuns[i]);
      std::vector<Run>().swap(columnRuns);
      std::vector<Run>().swap(rowRuns);
    }
  }

 private:
  float& value(int32_t a, int32_t b) { return h_[a + static_cast<size_t>(b) * g_]; }

  // The runs as they stand: between consecutive known elements of each line.
  void addInitialRuns(bool columns) {
    for (int32_t line = 0; line < g_; ++line) {
      int32_t previous = -1;
      for (int32_t pos = 0; pos < g_; ++pos) {
        const float v = columns ? value(line, pos) : value(pos, line);
        if (v == kUnknownHeight) continue;
        if (previous >= 0 && pos - previous >= 2)
          (columns ? columnRuns_ : rowRuns_)[pos - previous].push_back(Run{line, previous, pos});
        previous = pos;
      }
    }
  }

  // Open lines: a line with a known element and an unknown one after its first known element.
  bool open(size_t line) const {
    return knownCount_[line] > 0 && g_ - firstKnown_[line] - knownCount_[line] > 0;
  }
  void countKnown(size_t line, int32_t pos) {
    const bool before = open(line);
    ++knownCount_[line];
    if (pos < firstKnown_[line]) firstKnown_[line] = pos;
    const bool after = open(line);
    openLines_ += static_cast<int32_t>(after) - static_cast<int32_t>(before);
  }
  void markKnown(int32_t a, int32_t b) {
    columns_.set(a, b);
    rows_.set(b, a);
    countKnown(static_cast<size_t>(a), b);
    countKnown(static_cast<size_t>(g_) + b, a);
  }

  // Element (a, b) has become known by a fill along one direction: the run it lay in along the other
  // direction splits. New runs go into their buckets while their pass (and phase) is still to come.
  void splitAcross(const LineBits& bits, int32_t line, int32_t pos, std::vector<std::vector<Run>>& buckets,
                   int32_t firstUsefulLength) {
    const int32_t before = bits.previous(line, pos);
    const int32_t after = bits.next(line, pos);
    if (before >= 0 && pos - before >= 2 && pos - before >= firstUsefulLength)
      buckets[pos - before].push_back(Run{line, before, pos});
    if (after >= 0 && after - pos >= 2 && after - pos >= firstUsefulLength)
      buckets[after - pos].push_back(Run{line, pos, after});
  }

  // A run is still what it was when it was bucketed when its ends are consecutive known elements.
  static bool stillRun(const LineBits& bits, const Run& run) { return bits.next(run.line, run.first) == run.last; }

  float interpolate(float from, float to, int32_t k) const {
    return from + static_cast<float>(k) * (to - from) / static_cast<float>(pass_);
  }

  void fillColumnRun(const Run& run) {
    if (!stillRun(columns_, run)) return;
    const int32_t a = run.line;
    const float from = value(a, run.first), to = value(a, run.last);
    for (int32_t b = run.first + 1; b < run.last; ++b) {
      const float v = interpolate(from, to, b - run.first);
      value(a, b) = v;
      if (v == kUnknownHeight) continue;
      markKnown(a, b);
      // Row runs of this pass's length are still to be filled in its row phase.
      splitAcross(rows_, b, a, rowRuns_, pass_);
    }
  }

  void fillRowRun(const Run& run) {
    if (!stillRun(rows_, run)) return;
    const int32_t b = run.line;
    const float from = value(run.first, b), to = value(run.last, b);
    for (int32_t a = run.first + 1; a < run.last; ++a) {
      const float v = interpolate(from, to, a - run.first);
      value(a, b) = v;
      if (v == kUnknownHeight) continue;
      markKnown(a, b);
      // This pass's column phase is over: only longer column runs can still be filled.
      splitAcross(columns_, a, b, columnRuns_, pass_ + 1);
    }
  }

  float* h_;
  int32_t g_;
  LineBits columns_;  // line a: the known b of array column a
  LineBits rows_;     // line b: the known a of array row b
  std::vector<int32_t> knownCount_;  // columns 0 .. G - 1, then rows
  std::vector<int32_t> firstKnown_;
  int32_t openLines_ = 0;
  std::vector<std::vector<Run>> columnRuns_;  // by length
  std::vector<std::vector<Run>> rowRuns_;
  int32_t pass_ = 2;
};

}  // namespace

int32_t readVertexList(const uint8_t* bytes, size_t length, int32_t gridSize, float cell, float* heights) {
  std::vector<char> text(bytes, bytes + length);
  text.push_back('\0');
  fixDecimalPoint(text.data());
  bool inList = false;
  int32_t landed = 0;
  size_t i = 0;
  while (i < length) {
    size_t end = i;
    while (end < length && text[end] != '\r' && text[end] != '\n' && text[end] != '\0') ++end;
    if (end > i) {
      const char saved = text[end];
      text[end] = '\0';
      const char* line = &text[i];
      if (!inList) {
        inList = std::strncmp(line, "VERTEX local", 12) == 0;
      } else {
        float point[3];
        if (!readPoint(line, point)) break;
        const int32_t column = gridPosition(point[0], cell, gridSize);
        const int32_t row = gridPosition(point[1], cell, gridSize);
        if (column >= 0 && row >= 0) {
          heights[heightIndex(gridSize, column, row)] = point[2];
          ++landed;
        }
      }
      text[end] = saved;
    }
    i = end + 1;
  }
  return landed;
}

void fillHeightGaps(float* heights, int32_t gridSize) {
  if (gridSize < 3) return;
  GapFiller filler(heights, gridSize);
  filler.run();
}

void smoothLockedHeights(float* heights, int32_t gridSize, const uint8_t* locked) {
  const int32_t g = gridSize;
  struct Neighbour {
    int32_t da, db;
    int32_t weight;
  };
  static constexpr Neighbour kNeighbours[] = {
      {-1, 0, 3}, {1, 0, 3},  {0, -1, 3}, {0, 1, 3},  {-1, -1, 2}, {1, -1, 2},
      {-1, 1, 2}, {1, 1, 2},  {-2, 0, 1}, {2, 0, 1},  {0, -2, 1},  {0, 2, 1},
  };
  for (int32_t a = 0; a <= g - 2; ++a) {
    for (int32_t b = 0; b <= g - 2; ++b) {
      if (locked[a + static_cast<size_t>(b) * (g - 1)] == 0) continue;
      float sum = 0.0f;
      int32_t weights = 0;
      for (const Neighbour& n : kNeighbours) {
        const int32_t na = a + n.da, nb = b + n.db;
        if (na < 0 || na >= g || nb < 0 || nb >= g) continue;
        sum += static_cast<float>(n.weight) * heights[na + static_cast<size_t>(nb) * g];
        weights += n.weight;
      }
      float& h = heights[a + static_cast<size_t>(b) * g];
      h = (5.0f * h + sum) / static_cast<float>(5 + weights);
    }
  }
}

bool decodeHeightCache(const uint8_t* bytes, size_t length, int32_t gridSize, float* heights) {
  const size_t count = static_cast<size_t>(gridSize) * gridSize;
  if (bytes == nullptr || length / 4 < count) return false;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = bytes + 4 * i;
    const uint32_t word = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                          static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    std::memcpy(&heights[i], &word, 4);
  }
  return true;
}

std::vector<uint8_t> encodeHeightCache(const float* heights, int32_t gridSize) {
  const size_t count = static_cast<size_t>(gridSize) * gridSize;
  std::vector<uint8_t> bytes(4 * count);
  for (size_t i = 0; i < count; ++i) {
    uint32_t word;
    std::memcpy(&word, &heights[i], 4);
    for (int k = 0; k < 4; ++k) bytes[4 * i + k] = static_cast<uint8_t>(word >> (8 * k));
  }
  return bytes;
}
