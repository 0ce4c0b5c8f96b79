// Fuzz entry point of the advert picture server's request: any request is answered with the name
// listing, a picture of the served folder, or the not-found text, never with another file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "game/net/ad_pictures.h"
#include "platform/paths.h"
#include "tests/support/test_paths.h"

namespace {

constexpr char kPicture[] = "\xFF\xD8picture\xFF\xD9";

AdPictures& store() {
  static std::unique_ptr<AdPictures> s = [] {
    const std::string root = testing_support::scratchBase() + "/ad_picture_request_fuzz";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    platform::setGameRoot(root);
    platform::createFolder(kAdPictureFolder);
    platform::writeWholeFile("secret.jpg", "secret", 6);
    platform::writeWholeFile("Levels\\a.jpg", kPicture, sizeof kPicture - 1);
    platform::writeWholeFile("Levels\\secret.jpg", kPicture, sizeof kPicture - 1);
    return std::make_unique<AdPictures>(kAdPictureFolder, false);
  }();
  return *s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string answer = store().answerRequest(reinterpret_cast<const char*>(data), size);
  const bool known = answer == "a.jpg secret.jpg " || answer == std::string(kPicture, sizeof kPicture - 1) ||
                     (answer.rfind("Picture '", 0) == 0 && answer.size() >= 20 &&
                      answer.compare(answer.size() - 11, 11, "' not found") == 0);
  if (!known || answer.find("secret") == 0) __builtin_trap();
  return 0;
}
