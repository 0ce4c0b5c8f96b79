// The program's one quit point. The game's fatal exit (FatalClientError) and the engine's other
// fatal paths end by throwing QuitProgram; main catches it and runs the exit path (release, relaunch).
// It deliberately does not derive from std::exception, so that a `catch (const std::exception&)`
// cannot swallow it; a `catch (...)` must rethrow it. Tests catch it to prove a fatal path was taken.
#pragma once

#include <string>
#include <utility>

class QuitProgram {
 public:
  explicit QuitProgram(int exitCode = 0, std::string message = {})
      : exitCode_(exitCode), message_(std::move(message)) {}

  int exitCode() const { return exitCode_; }
  // The text of the fatal report that caused the quit ("" for none).
  const std::string& message() const { return message_; }

 private:
  int exitCode_;
  std::string message_;
};
