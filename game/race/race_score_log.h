// The dedicated host's race results: one block per race appended to "<configuration name>-scores.txt"
// (the ranking pane's rows under a time stamp and a header), and the same content in the host window's
// log list box.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A local wall-clock time to the millisecond.
struct ScoreLogTime {
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  int32_t millisecond = 0;
};
ScoreLogTime scoreLogTimeNow();

// The block of one race: dashes, the time stamp, the header between two rows of dashes, then the
// ranking rows from the last to the first, each on its own line.
std::string scoreLogBlock(const ScoreLogTime& time, const std::vector<std::string>& rankingRows);
// "<name>-scores.txt" from the configuration name with every folder part and separator dropped
// ("dedicated" without one).
std::string scoreLogFileName(const std::string& configName);
// Appends the block in one write; false (and a log line) when the file cannot be opened or written.
bool appendScoreLog(const std::string& fileName, const std::string& block);
// The lines of the host window's log list box, each inserted at the top, in insertion order: an empty
// line, the ranking rows from the last to the first, dashes, the header, dashes, the venue, an empty line.
std::vector<std::string> hostResultLines(const char* venue, const std::vector<std::string>& rankingRows);
// The ranking pane's rows (through the network seam).
std::vector<std::string> raceRankingRows();
// The score log appended and the result put into list box 122 of the host window.
void showDedicatedHostResult();
