/*
 * Turns a race's ranking rows into two texts, one appended to a file and one put line by line into
 * the host window's list. showDedicatedHostResult drives this: it fetches the rows once, so both
 * texts show the same ranking, writes the file, then inserts the lines if that hook is set. A
 * failed write does not stop the list from being filled.
 */
#include "game/race/race_score_log.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "game/race/race_hooks.h"
#include "game/racer/race_params.h"
#include "game/settings/startup_flags.h"
#include "platform/paths.h"

namespace {

constexpr int32_t kHostLogList = 122;
constexpr int32_t kMaxRankingRows = 64;

}  // namespace

ScoreLogTime scoreLogTimeNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // Taken from the same clock reading as the seconds, so the two cannot come from different
  // moments.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  ScoreLogTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  t.millisecond = static_cast<int32_t>(ms);
  return t;
}

std::string scoreLogBlock(const ScoreLogTime& t, const std::vector<std::string>& rows) {
  std::string block(74, '-');
  block += "\n";
  char stamp[96];
  std::snprintf(stamp, sizeof stamp, "Timestamp: %d-%02d-%02d   %2d.%02d.%02d:%03d\n", t.year, t.month, t.day, t.hour,
                t.minute, t.second, t.millisecond);
  block += stamp;
  const std::string dashes = std::string(93, '-') + "\n";
  block += dashes;
  block += "# Name             Model   Lap      Race    Lap  CP  Stunts Race Status   \n";
  block += dashes;
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) block += *row + "\n";
  return block;
}

std::string scoreLogFileName(const std::string& configName) {
  std::string base = configName;
  // Only the text after the last separator is kept: "cfg/night" gives "night-scores.txt", while
  // "cfg/" leaves nothing and gives "dedicated-scores.txt".
  const size_t cut = base.find_last_of("/\\:");
  if (cut != std::string::npos) base = base.substr(cut + 1);
  if (base.empty() || base == "." || base == "..") base = "dedicated";
  return base + "-scores.txt";
}

bool appendScoreLog(const std::string& fileName, const std::string& block) {
  const std::string path = platform::resolvePath(fileName);
  std::FILE* file = std::fopen(path.c_str(), "ab");
  bool ok = file != nullptr;
  if (ok) {
    ok = std::fwrite(block.data(), 1, block.size(), file) == block.size();
    // fclose stands first in the expression so that the file is closed even after a short write.
    // Its own failure counts too, as buffered data may only be written out then.
    ok = std::fclose(file) == 0 && ok;
  }
  if (!ok) std::fprintf(stderr, "score log: could not append to %s\n", fileName.c_str());
  return ok;
}

std::vector<std::string> hostResultLines(const char* venue, const std::vector<std::string>& rows) {
  std::vector<std::string> lines;
  lines.emplace_back("");
  // Because each line goes in above the one before, the list reads in reverse: venue, header, then
  // the rows with the first at the top.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) lines.push_back(*row);
  const std::string dashes(99, '-');
  lines.push_back(dashes);
  lines.emplace_back("# Name             Model       Lap         Race   Lap  CP   Stunts RaceStatus   ");
  lines.push_back(dashes);
  lines.emplace_back(venue != nullptr ? venue : "");
  lines.emplace_back("");
  return lines;
}

std::vector<std::string> raceRankingRows() {
  std::vector<std::string> rows;
  if (gRaceHooks.rankingRows == nullptr) return rows;
  // Static storage is overwritten by the next call, so each row is copied into a string before
  // returning.
  static char buffer[kMaxRankingRows][81];
  int32_t n = gRaceHooks.rankingRows(buffer, kMaxRankingRows);
  // The hook's count may exceed the rows it was offered, so it is held to the buffer. Zero or a
  // negative count gives no rows.
  if (n > kMaxRankingRows) n = kMaxRankingRows;
  for (int32_t i = 0; i < n; ++i) {
    buffer[i][80] = 0;
    rows.emplace_back(buffer[i]);
  }
  return rows;
}

void showDedicatedHostResult() {
  const std::vector<std::string> rows = raceRankingRows();
  appendScoreLog(scoreLogFileName(gConfigName), scoreLogBlock(scoreLogTimeNow(), rows));
  if (gRaceHooks.insertHostListLine == nullptr) return;
  for (const std::string& line : hostResultLines(gSessionRaceParams.venue, rows)) {
    gRaceHooks.insertHostListLine(kHostLogList, line.c_str());
  }
}
