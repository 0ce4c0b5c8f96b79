// Where the level log's lines go (tests catch them here).
#pragma once

#include <functional>
#include <string>

using LevelLogSink = std::function<void(const std::string&)>;
// An empty function sends the lines back to the standard error stream.
void setLevelLogSink(LevelLogSink sink);
