// The advert steps of an Internet race start (the race hooks' advert entries): the advert list request
// to the advert list endpoint, the reply handed to gAdPictures, the download from the picture endpoint
// and the install once the racers are set up.
#pragma once

#include <cstdint>

// One advert list request: `line` sent with its NUL to the advert list endpoint (5 s to connect, 8 s
// for the reply), the reply (at most `capacity` bytes) into `reply`; its length, or -1 on failure.
int32_t requestAdvertList(const char* line, char* reply, int32_t capacity);
// Fills the race hooks' advert entries.
void installAdvertRaceHooks();
