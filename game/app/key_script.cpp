/*
 * Feeds scripted keys and clicks into the platform's input queue, pass by pass. The file named by
 * an environment variable is parsed into steps, and stepKeyScript plays those that are due. Wait
 * steps cut the list into blocks, and pass numbers within a block count from the pass in which its
 * wait was met. A key goes down in one pass and up in the next, while clicks line up and are
 * worked off one at a time against the menu's mouse polls.
 */
#include "game/app/key_script.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <sstream>

#include "game/frontend/menu_input.h"
#include "game/frontend/menu_state.h"
#include "game/settings/startup_flags.h"
#include "platform/key_events.h"
#include "platform/paths.h"

namespace {

// A key that is down, with the first pass in which it may be let go.
struct PendingRelease {
  uint32_t pass;
  int scanCode;
};

struct Point {
  int16_t x;
  int16_t y;
};

// A click's course: the pointer moved aside (only where it already stood on the target), then the move
// onto the target with the press and release of the left button, until the menu has polled the mouse.
enum class ClickPhase : uint8_t { None, SteppedAside, Queued };

std::vector<ScriptStep> gSteps;
size_t gBlockBegin = 0;   // the first step after the last wait met
uint32_t gBlockBase = 0;  // the pass the running block counts from
std::vector<PendingRelease> gReleases;
std::deque<Point> gWaitingClicks;
ClickPhase gClickPhase = ClickPhase::None;
Point gClickAt = {0, 0};
float gClickPollTime = 0.0f;  // the menu's next poll time when the click was queued

bool isWait(const ScriptStep& step) {
  return step.kind == ScriptStep::Kind::WaitScreen || step.kind == ScriptStep::Kind::WaitFile;
}

// Takes digits only, so signs are refused. The digit limits keep results within the target types:
// 3 or 4 digits give at most 9999, which fits int16_t, and 9 digits fit uint32_t. The value is
// left alone on failure.
bool readNumber(const std::string& text, size_t maxDigits, uint32_t* value) {
  if (text.empty() || text.size() > maxDigits || text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  *value = static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
  return true;
}

// One line's step; false when the line does not read as one.
bool parseLine(std::istringstream& words, const std::string& first, ScriptStep* step) {
  std::string second, third, fourth, extra;
  words >> second;
  uint32_t number = 0;
  if (first == "screen" || first == "file") {
    // A further word makes the line invalid, so a path containing a blank cannot be waited for.
    if (second.empty() || (words >> extra)) return false;
    if (first == "file") {
      step->kind = ScriptStep::Kind::WaitFile;
      step->path = second;
      return true;
    }
    if (!readNumber(second, 3, &number)) return false;
    step->kind = ScriptStep::Kind::WaitScreen;
    step->screen = static_cast<int16_t>(number);
    return true;
  }
  if (!readNumber(first, 9, &step->pass)) return false;
  if (second == "click") {
    uint32_t x = 0, y = 0;
    if (!(words >> third >> fourth) || (words >> extra) || !readNumber(third, 4, &x) || !readNumber(fourth, 4, &y)) {
      return false;
    }
    step->kind = ScriptStep::Kind::Click;
    step->x = static_cast<int16_t>(x);
    step->y = static_cast<int16_t>(y);
    return true;
  }
  step->kind = ScriptStep::Kind::Key;
  step->scanCode = second.empty() ? 0 : platform::scanCodeFromKeyName(second);
  // Scan code 0 stands for a missing or unknown key name and refuses the line.
  return step->scanCode != 0 && !(words >> extra);
}

bool waitMet(const ScriptStep& wait) {
  if (wait.kind == ScriptStep::Kind::WaitScreen) return gGameScreen == wait.screen;
  return platform::fileExists(wait.path);
}

// The waits that hold after this pass, each after the one before it.
void meetWaits(uint32_t pass) {
  // Goes round again after each wait met, so two waits in a row that both hold are passed in the
  // same pass.
  for (;;) {
    size_t next = gBlockBegin;
    while (next < gSteps.size() && !isWait(gSteps[next])) ++next;
    if (next >= gSteps.size() || !waitMet(gSteps[next])) return;
    const ScriptStep& wait = gSteps[next];
    if (wait.kind == ScriptStep::Kind::WaitScreen) {
      std::fprintf(stderr, "key script: screen %d at pass %u\n", wait.screen, pass);
    } else {
      std::fprintf(stderr, "key script: file %s at pass %u\n", wait.path.c_str(), pass);
    }
    // Moving on drops whatever the old block had not yet played, including clicks still in line. A
    // click already under way and keys still to be let go are not touched and finish normally.
    gBlockBegin = next + 1;
    gBlockBase = pass;
    gWaitingClicks.clear();
  }
}

// Moves the pointer onto the click's target and presses and lets go of the left button there: the
// menu's next mouse poll takes the move and the click together.
void clickAtTarget() {
  // The motion is relative: from (100, 50) to a target at (320, 240) it queues 220 and 190.
  platform::queueMouseMotion(gClickAt.x - gMenuPointer.x, gClickAt.y - gMenuPointer.y);
  platform::queueLeftButton(true);
  platform::queueLeftButton(false);
  gClickPollTime = gMenuPollTime;
  gClickPhase = ClickPhase::Queued;
}

void stepClick() {
  switch (gClickPhase) {
    case ClickPhase::None: {
      if (gWaitingClicks.empty()) return;
      gClickAt = gWaitingClicks.front();
      gWaitingClicks.pop_front();
      // A pointer already on the target would get a motion of 0, 0. It is first moved one step
      // left, or right when the target is at x 0, where there is no room on the left.
      if (gMenuPointer.x == gClickAt.x && gMenuPointer.y == gClickAt.y) {
        platform::queueMouseMotion(gClickAt.x > 0 ? -1 : 1, 0);
        gClickPhase = ClickPhase::SteppedAside;
        return;
      }
      clickAtTarget();
      return;
    }
    case ClickPhase::SteppedAside:
      // The queued step aside may not have been taken yet; the click waits until the pointer has
      // really left the target.
      if (gMenuPointer.x == gClickAt.x && gMenuPointer.y == gClickAt.y) return;
      clickAtTarget();
      return;
    case ClickPhase::Queued:
      // A changed poll time shows that the menu has polled since the click was queued. Only then
      // may the next click start, or the two could fall into one poll.
      if (gMenuPollTime != gClickPollTime) gClickPhase = ClickPhase::None;
      return;
  }
}

}  // namespace

std::vector<ScriptStep> parseKeyScript(const std::string& text, int* skippedLines) {
  std::vector<ScriptStep> steps;
  int skipped = 0;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t comment = line.find('#');
    if (comment != std::string::npos) line.erase(comment);
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) continue;
    ScriptStep step;
    // Steps beyond the limit count as skipped, like lines that do not read. Blank and comment-only
    // lines do not count.
    if (!parseLine(words, first, &step) || steps.size() >= kKeyScriptMaxSteps) {
      ++skipped;
      continue;
    }
    steps.push_back(step);
  }
  if (skippedLines != nullptr) *skippedLines = skipped;
  return steps;
}

void loadKeyScriptFromEnvironment() {
  // Clearing first means that an unset variable or an unreadable file leaves no script behind.
  resetKeyScript();
  const char* path = std::getenv("RACING_KEY_SCRIPT");
  if (path == nullptr || *path == '\0') return;
  const int64_t size = platform::fileSize(path);
  std::vector<uint8_t> bytes;
  // The size is tested before the read, so a file over the limit is not loaded.
  if (size < 0 || static_cast<uint64_t>(size) > kKeyScriptMaxBytes || !platform::readWholeFile(path, bytes)) {
    std::fprintf(stderr, "The key script %s cannot be read\n", path);
    return;
  }
  int skipped = 0;
  gSteps = parseKeyScript(std::string(bytes.begin(), bytes.end()), &skipped);
  if (skipped > 0) {
    std::fprintf(stderr, "The key script %s has %d lines that name no pass and key, click or wait\n", path, skipped);
  }
}

// Call it for each pass in turn: a step plays only when its pass number matches exactly, so a pass
// left out loses its steps. Releases go first, so a key pressed in two passes running comes up in
// between.
void stepKeyScript(uint32_t pass) {
  if (gSteps.empty()) return;
  for (size_t i = 0; i < gReleases.size();) {
    if (gReleases[i].pass <= pass) {
      platform::queueKeyEvent(gReleases[i].scanCode, false);
      // The next entry moves into this place, so the index stays.
      gReleases.erase(gReleases.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  meetWaits(pass);
  for (size_t i = gBlockBegin; i < gSteps.size() && !isWait(gSteps[i]); ++i) {
    const ScriptStep& step = gSteps[i];
    // With a wait met at pass 500, a step numbered 30 plays in pass 530. One numbered 0 plays in
    // pass 500 itself, because meetWaits has already run.
    if (gBlockBase + step.pass != pass) continue;
    if (step.kind == ScriptStep::Kind::Key) {
      platform::queueKeyEvent(step.scanCode, true);
      gReleases.push_back({pass + 1, step.scanCode});
    } else {
      gWaitingClicks.push_back({step.x, step.y});
    }
  }
  stepClick();
}

const std::vector<ScriptStep>& keyScript() { return gSteps; }

void resetKeyScript() {
  gSteps.clear();
  gBlockBegin = 0;
  gBlockBase = 0;
  gReleases.clear();
  gWaitingClicks.clear();
  // The click's target and poll time need no reset: both are set again before a later phase reads
  // them.
  gClickPhase = ClickPhase::None;
}
