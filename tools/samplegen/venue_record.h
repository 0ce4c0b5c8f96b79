// A venue archive's info record ("misc\54.LevelBalls.dat") for the sample venues: the record of a
// name, version and venue-id field, and its addition to an archive with the byte sum balanced on the
// archive's finished bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/world/venue_info_codec.h"
#include "tools/samplegen/sample_root.h"

namespace samplegen {

VenueInfo venueRecord(const char* name, const char* version, const char* venueId);
// Stores the record with a byte sum that balances: the sum of all bytes, the record's included.
void balanceByteSum(std::vector<uint8_t>& bytes, const VenueInfo& info);
// Adds (or replaces) the archive's record and the finisher that balances its byte sum.
void addVenueRecord(SampleRoot& root, const std::string& archivePath, const VenueInfo& info);

}  // namespace samplegen
