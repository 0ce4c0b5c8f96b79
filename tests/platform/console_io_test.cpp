// The console's reader on a pipe: whole lines only, CR LF, over-long lines cut, nothing blocks, and the
// end of the input reported once the last line is out.
#include "platform/console_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void put(int fd, const std::string& text) {
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

TEST(ConsoleReader, ReadsWholeLinesWithoutBlockingUntilTheInputEnds) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  const int flagsBefore = fcntl(p[0], F_GETFL);
  platform::ConsoleReader reader(p[0]);
  std::vector<std::string> lines;
  EXPECT_TRUE(reader.poll(lines));  // nothing there: no wait
  EXPECT_TRUE(lines.empty());
  put(p[1], "status\r\nset venue Ce");
  EXPECT_TRUE(reader.poll(lines));
  EXPECT_EQ(lines, std::vector<std::string>{"status"});
  put(p[1], "dar Pass\n" + std::string(1000, 'x') + "\nhelp");
  EXPECT_TRUE(reader.poll(lines));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "set venue Cedar Pass");
  EXPECT_EQ(lines[2], std::string(platform::ConsoleReader::kLineCap, 'x'));
  close(p[1]);
  EXPECT_FALSE(reader.poll(lines));
  EXPECT_EQ(lines.back(), "help");  // the last line needs no end
  EXPECT_FALSE(reader.open());
  EXPECT_FALSE(reader.poll(lines));
  EXPECT_EQ(lines.size(), 4u);
  EXPECT_EQ(fcntl(p[0], F_GETFL), flagsBefore);  // the descriptor's mode is as it was
  close(p[0]);
}

TEST(ConsoleReader, AnAbsentInputEndsTheReading) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  close(p[0]);
  close(p[1]);
  platform::ConsoleReader reader(p[0]);  // a closed descriptor
  std::vector<std::string> lines;
  EXPECT_FALSE(reader.poll(lines));
  EXPECT_TRUE(lines.empty());
}

}  // namespace
