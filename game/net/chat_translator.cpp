// The chat translator: modes, the form post to the translation page and the page's scrape.
#include "game/net/chat_translator.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/net/online_endpoints.h"
#include "game/net/socket_connection.h"

ChatTranslator gChatTranslator;

namespace {

// One row per mode: the menu text and the pair codes for the two directions, both null when
// nothing is translated.
struct TranslationMode {
  const char* text;
  const char* outgoing;
  const char* incoming;
};

// The row index is the mode number, so the order matters. Rows 6 to 10 repeat rows 1 to 5 with the
// two codes swapped, for a player whose own language is not English.
constexpr TranslationMode kModes[kTranslationModeCount] = {
    {"Translation mode: Off", nullptr, nullptr},
    {"Translation mode: English <-> French", "en_fr", "fr_en"},
    {"Translation mode: English <-> German", "en_de", "de_en"},
    {"Translation mode: English <-> Italian", "en_it", "it_en"},
    {"Translation mode: English <-> Portuguese", "en_pt", "pt_en"},
    {"Translation mode: English <-> Spanish", "en_es", "es_en"},
    {"Translation mode: French <-> English", "fr_en", "en_fr"},
    {"Translation mode: German <-> English", "de_en", "en_de"},
    {"Translation mode: Italian <-> English", "it_en", "en_it"},
    {"Translation mode: Portuguese <-> English", "pt_en", "en_pt"},
    {"Translation mode: Spanish <-> English", "es_en", "en_es"},
};

constexpr const char* kUnknownModeText = "Translation mode: Unknown (should never happen)";
constexpr const char* kTranslationPath = "translate.dyn";
constexpr int32_t kTranslationReceiveTimeoutSec = 8;

// setMode stores whatever number it is given, so modeText needs this test before it indexes
// kModes.
bool knownMode(int32_t mode) { return mode >= 0 && mode < kTranslationModeCount; }

// Copies `source` into the caller's buffer, cut to fit.
void copyInto(char* text, size_t capacity, const char* source, size_t length) {
  if (capacity == 0) return;
  // One byte is kept for the terminator. The test for capacity 0 has to come first, because
  // capacity - 1 would wrap to a huge size.
  const size_t n = std::min(length, capacity - 1);
  std::memmove(text, source, n);
  text[n] = '\0';
}

// Takes an unsigned char and compares plain ranges, so bytes above 127 fail whatever the locale
// and are escaped by the caller.
bool formSafe(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '*';
}

}  // namespace

// translate uses both buffers without testing them, so the mode has to be changed here and not by
// writing the field. Setting the current mode again does nothing.
void ChatTranslator::setMode(int32_t newMode) {
  if (newMode == mode) return;
  mode = newMode;
  if (mode == 0) {
    requestBuffer.reset();
    replyBuffer.reset();
    return;
  }
  // Going from one language pair to another keeps the buffers already held; they are allocated
  // only when coming from mode 0.
  if (requestBuffer == nullptr) requestBuffer = std::make_unique<char[]>(kTranslationRequestBufferSize);
  if (replyBuffer == nullptr) replyBuffer = std::make_unique<char[]>(kTranslationReplyBufferSize);
}

void ChatTranslator::nextMode() { setMode(mode >= 0 && mode < 10 ? mode + 1 : 0); }

const char* ChatTranslator::languagePair(bool outgoing) const {
  if (mode < 1 || mode > 10) return nullptr;
  return outgoing ? kModes[mode].outgoing : kModes[mode].incoming;
}

const char* ChatTranslator::modeText() const { return knownMode(mode) ? kModes[mode].text : kUnknownModeText; }

// The limit covers the prefix too: "lp=en_fr&urltext=" takes 17 of the 199 characters, which
// leaves 182 plain characters of text, or 60 escaped ones.
std::string translationFormBody(const char* pair, const char* text) {
  std::string body = std::string("lp=") + (pair != nullptr ? pair : "") + "&urltext=";
  for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
    // Without the unsigned cast a byte such as 0xE9 could be sign-extended in the %02X below and
    // no longer print as the two digits E9.
    const auto c = static_cast<unsigned char>(*p);
    // Room for the longest piece, "%XX", and its terminator.
    char piece[4];
    if (c == ' ') {
      std::strcpy(piece, "+");
    } else if (formSafe(c)) {
      piece[0] = static_cast<char>(c);
      piece[1] = '\0';
    } else {
      std::snprintf(piece, sizeof piece, "%%%02X", c);
    }
    // The whole piece is measured before it is added. At 197 characters "%3F" would make 200, so
    // the body ends at 197, and no shorter character further on is tried.
    if (body.size() + std::strlen(piece) > static_cast<size_t>(kTranslationBodyMax)) break;
    body += piece;
  }
  // The loop never passes the limit, so this cuts only when the prefix with a long pair code was
  // over it from the start.
  if (body.size() > static_cast<size_t>(kTranslationBodyMax)) body.resize(kTranslationBodyMax);
  return body;
}

// Walks the page line by line and remembers only whether the previous line held the word.
// "<textarea>\nBonjour\n</textarea>" yields "Bonjour". The page needs no terminator, since the
// search stays within `length`.
bool takeTranslatedLine(const char* page, size_t length, std::string* line) {
  const char* end = page + length;
  const char* start = page;
  bool afterTextArea = false;
  while (start < end) {
    const char* stop = std::find(start, end, '\n');
    const std::string_view current(start, static_cast<size_t>(stop - start));
    const bool holdsTextArea = current.find("textarea") != std::string_view::npos;
    if (afterTextArea) {
      if (holdsTextArea) return false;
      line->assign(current);
      return true;
    }
    afterTextArea = holdsTextArea;
    // The last line has no newline; stepping on would put start beyond end.
    if (stop == end) break;
    start = stop + 1;
  }
  return false;
}

bool ChatTranslator::translate(bool outgoing, char* text, size_t capacity) {
  if (mode == 0) return true;
  if (text == nullptr || capacity == 0) return false;
  // A terminated line is unchanged by this; one that fills the buffer without a terminator loses
  // its last byte to it, so the later reads stay inside the buffer.
  text[strnlen(text, capacity - 1)] = '\0';
  const char* pair = languagePair(outgoing);
  if (pair == nullptr) return false;

  const OnlineEndpoint endpoint = onlineEndpoints().translation;
  SocketConnection connection =
      clientTcpConnection(endpoint.host.c_str(), endpoint.port, false, kTranslationReceiveTimeoutSec);
  // Stays 0 on every failed step below, so the scrape finds no line and all those failures end in
  // the same failure text.
  size_t replyLength = 0;
  if (connection.ok) {
    const std::string body = translationFormBody(pair, text);
    // Content-Length counts the body alone, without the two line ends that follow it.
    const int written = std::snprintf(
        requestBuffer.get(), kTranslationRequestBufferSize,
        "POST /%s HTTP/1.1\nAccept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/msword, "
        "application/x-comet, */*\nAccept-Language: en-us,sv;q=0.5\nContent-type: "
        "application/x-www-form-urlencoded\nAccept-encoding: gzip, deflate\nUser-Agent: Mozilla/4.0 (compatible; "
        "MSIE 5.01; Windows NT 5.0)\nHost: computer\nContent-Length: %d\nConnection: Keep-Alive\n\n%s\n\n",
        kTranslationPath, static_cast<int>(body.size()), body.c_str());
    // snprintf returns the length it wanted to write, which can exceed the buffer; the minimum
    // keeps the send to what is really there.
    connection.send(requestBuffer.get(), std::min(written, kTranslationRequestBufferSize - 1), nullptr);
    int32_t received = 0;
    if (connection.ok &&
        connection.receive(replyBuffer.get(), kTranslationReplyBufferSize, &received, kTranslationReceiveTimeoutSec) ==
            kSocketReceiveDone &&
        received >= 2) {
      // The test for at least 2 bytes keeps this difference from going negative and turning into a
      // huge size_t.
      replyLength = static_cast<size_t>(received - 2);  // the page's last two bytes are cut off
    }
  }
  connection.close();

  std::string line;
  if (takeTranslatedLine(replyBuffer.get(), replyLength, &line)) {
    copyInto(text, capacity, line.data(), line.size());
    return true;
  }
  copyInto(text, capacity, kTranslationFailedText, std::strlen(kTranslationFailedText));
  return false;
}
