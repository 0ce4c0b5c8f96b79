// The intro video ".\intro\intro.mpg" (tools/samplegen/intro_frames.h): its pictures and sound encoded
// into an MPEG-1 system stream by Debian's ffmpeg (tools/video/mpeg_writer.h).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/samplegen/intro_frames.h"
#include "tools/samplegen/sample_root.h"
#include "tools/video/mpeg_writer.h"

// Renders the intro's pictures one after another, flattens each into plain RGB bytes and hands
// them with the mono tone to the MPEG encoder in a single MpegSource. All 50 pictures are held in
// memory until the encoder has run. The result goes straight into the game root as a file of its
// own, not into an archive, and a failed encode ends the whole program before the folder is made.
SAMPLE_CONTENT(introVideo, 40) {
  tools::video::MpegSource source;
  source.width = samplegen::kIntroWidth;
  source.height = samplegen::kIntroHeight;
  source.frameRate = samplegen::kIntroFrameRate;
  for (int i = 0; i < samplegen::kIntroPictures; ++i) {
    const samplegen::Image picture = samplegen::introPicture(i);
    std::vector<uint8_t> rgb;
    // Three bytes a pixel, row after row without padding if the picture stores them so: 320 x 240
    // x 3 = 230400 bytes, reserved once so that the inserts below need not reallocate.
    rgb.reserve(picture.pixels.size() * 3);
    for (const samplegen::Rgb& c : picture.pixels) rgb.insert(rgb.end(), {c.r, c.g, c.b});
    source.pictures.push_back(std::move(rgb));
  }
  source.sampleRate = samplegen::kIntroSampleRate;
  source.channels = 1;
  // 44100 * 50 / 25 = 88200 samples, two seconds, the same as 50 pictures at 25 a second; both
  // lengths come from the constants in intro_frames.h, so sound and pictures stay in step when
  // those change.
  source.sound = samplegen::introSound();
  std::vector<uint8_t> bytes;
  std::string why;
  if (!tools::video::encodeMpeg(source, bytes, &why)) {
    std::fprintf(stderr, "samplegen: the intro video could not be made: %s\n", why.c_str());
    std::exit(1);
  }
  // The folder comes first, since the file is written into it; either call ends the program with
  // status 1 if it fails.
  root.makeFolder("intro");
  root.writeFile("intro\\intro.mpg", bytes);
}
