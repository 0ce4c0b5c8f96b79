// Fuzz entry point of the online reply reader: any bytes a service sends give either no reply line or
// one line without a line feed, and its classification and field list stay within their limits.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/net/online_request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string line;
  if (!readOnlineReplyLine(std::string_view(reinterpret_cast<const char*>(data), size), &line)) return 0;
  if (line.find('\n') != std::string::npos) __builtin_trap();
  OnlineReplyField* fields = nullptr;
  const int32_t result = classifyOnlineReply(line.c_str(), true, 0, &fields);
  if (result != 1 && fields != nullptr) __builtin_trap();
  if (result == 1 && fields == nullptr) __builtin_trap();
  for (const OnlineReplyField* f = fields; f != nullptr; f = f->next) {
    if (f->name.size() > kReplyFieldNameLimit || f->value.size() > kReplyFieldValueLimit) __builtin_trap();
    replyIntValue(fields, f->name.c_str(), 0);
  }
  freeReplyFields(fields);
  return 0;
}
