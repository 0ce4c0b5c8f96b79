// The texts of the records pages and the network pages' host line, for the sample text table: the
// sled models' names in the record lines and the kinds of game the host line names.
#pragma once

namespace samplegen {

inline constexpr const char* kRecordsTextLines[] = {
    "SetupPlayerRNV440;L9;440",
    "SetupPlayerRNV600;L9;600",
    "SetupPlayerRNV800;L9;800",
    "ChatLANOnly;L31;LAN only",
    "ChatNotRegisteredOnMS;L31;not listed on the server list",
};

}  // namespace samplegen
