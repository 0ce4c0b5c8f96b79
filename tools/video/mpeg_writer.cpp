/*
 * Turns raw RGB pictures and optional 16-bit sound into an MPEG program stream by running ffmpeg
 * on files in a temporary folder. The source is checked before anything touches the disk; then the
 * raw inputs are written, the command line is built, and the result is read back into memory. When
 * encoding returns false, `out` is empty and `why`, if given, holds the reason.
 */
#include "tools/video/mpeg_writer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/process/run_program.h"

namespace tools::video {
namespace {

bool writeBytes(const std::string& path, const void* data, size_t size) {
  std::ofstream file(path, std::ios::binary);
  file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(file);
}

bool fail(std::string* why, const char* text) {
  if (why) *why = text;
  return false;
}

}  // namespace

bool encodeMpeg(const MpegSource& source, std::vector<uint8_t>& out, std::string* why) {
  out.clear();
  // Three bytes per pixel: a 320 x 240 picture must hold exactly 230400 bytes.
  const size_t pictureBytes = static_cast<size_t>(source.width) * static_cast<size_t>(source.height) * 3;
  // Sides must be even because MPEG-1 video stores colour at half the width and height.
  if (source.width <= 0 || source.height <= 0 || source.width % 2 != 0 || source.height % 2 != 0 ||
      source.pictures.empty() || source.frameRate <= 0) {
    return fail(why, "no pictures, or an odd or empty picture size");
  }
  for (const auto& picture : source.pictures) {
    if (picture.size() != pictureBytes) return fail(why, "a picture of the wrong size");
  }
  const bool withSound = !source.sound.empty();
  if (withSound && (source.channels < 1 || source.channels > 2 || source.sampleRate <= 0)) {
    return fail(why, "a sound format MPEG audio does not take");
  }
  // mkdtemp replaces the X's in place, so the file paths can be built only after it succeeds.
  std::string folder = (std::filesystem::temp_directory_path() / "mpegwriter-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return fail(why, "no temporary folder");
  const std::string pictures = folder + "/pictures.rgb";
  const std::string sound = folder + "/sound.raw";
  const std::string mpeg = folder + "/out.mpg";
  bool ok = true;
  {
    // The block's end closes the file, which flushes the last pictures before ffmpeg reads them.
    std::ofstream file(pictures, std::ios::binary);
    for (const auto& picture : source.pictures) {
      file.write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
    }
    ok = static_cast<bool>(file);
  }
  if (ok && withSound) ok = writeBytes(sound, source.sound.data(), source.sound.size() * sizeof(int16_t));
  // Raw input has no header, so its format, size and rate must stand before the `-i` they
  // describe.
  std::vector<std::string> args = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
                                   "-f", "rawvideo", "-pix_fmt", "rgb24",
                                   "-s", std::to_string(source.width) + "x" + std::to_string(source.height),
                                   "-r", std::to_string(source.frameRate), "-i", pictures};
  if (withSound) {
    for (const char* a : {"-f", "s16le", "-ar"}) args.emplace_back(a);
    args.push_back(std::to_string(source.sampleRate));
    args.emplace_back("-ac");
    args.push_back(std::to_string(source.channels));
    args.emplace_back("-i");
    args.push_back(sound);
  }
  // After the last input, options apply to the output: a group is at most 12 pictures, half a
  // second at 24 per second.
  for (const char* a : {"-c:v", source.mpeg2 ? "mpeg2video" : "mpeg1video", "-q:v"}) args.emplace_back(a);
  args.push_back(std::to_string(source.quality));
  for (const char* a : {"-g", "12", "-bf", "2"}) args.emplace_back(a);
  if (withSound) {
    for (const char* a : {"-c:a", "mp2", "-b:a", "128k"}) args.emplace_back(a);
  }
  for (const char* a : {"-f", "mpeg"}) args.emplace_back(a);
  args.push_back(mpeg);
  if (ok) ok = tools::runProgram(args);
  if (ok) {
    std::ifstream file(mpeg, std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    ok = !out.empty();
  }
  std::error_code ignored;
  // Every path since the folder was made comes through here; the error code keeps a failed removal
  // from throwing or changing the result.
  std::filesystem::remove_all(folder, ignored);
  return ok || fail(why, "ffmpeg could not encode the video (is it installed?)");
}

}  // namespace tools::video
