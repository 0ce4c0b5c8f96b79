// Fuzz entry point of the advert list reply: any reply leaves a table of plain names within its size,
// slots that name entries of the table, and nothing written outside the level folder of a scratch root.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "game/net/ad_pictures.h"
#include "platform/paths.h"
#include "tests/support/test_paths.h"

namespace {

AdPictures& store() {
  static std::unique_ptr<AdPictures> s = [] {
    const std::string root = testing_support::scratchBase() + "/ad_server_list_fuzz";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    platform::setGameRoot(root);
    platform::createFolder(kAdPictureFolder);
    platform::writeWholeFile("Levels\\local.jpg", "\xFF\xD8\xFF\xD9", 4);
    return std::make_unique<AdPictures>(kAdPictureFolder, false);
  }();
  return *s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  AdPictures& s = store();
  if (s.count > kAdPictureTableSize / 2) s.readLocalList();
  s.parseServerList(reinterpret_cast<const char*>(data), size);
  if (s.count < 0 || s.count > kAdPictureTableSize) __builtin_trap();
  for (int32_t i = 0; i < s.count; ++i) {
    if (!isPlainAdPictureName(s.entries[i].name)) __builtin_trap();
  }
  for (int32_t slot = 1; slot <= kAdSlotCount; ++slot) {
    if (s.slotEntry[slot] < -1 || s.slotEntry[slot] >= s.count) __builtin_trap();
  }
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(platform::gameRoot(), error)) {
    if (entry.path().filename() != "Levels") __builtin_trap();
  }
  return 0;
}
