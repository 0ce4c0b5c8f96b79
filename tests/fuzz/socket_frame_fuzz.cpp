// Fuzz entry point of the framed receive: any bytes from a peer that then closes give a message no
// longer than the buffer offered (with nothing written past it), an error or a closed connection.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/net/socket_connection.h"
#include "platform/tcp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::TcpSocket listener;
  if (!platform::tcpIsOpen(&listener)) {
    platform::tcpCreate(&listener);
    if (!platform::tcpListen(&listener, {0x7F000001u, 0}, 4)) __builtin_trap();
  }
  platform::TcpSocket sender, receiver;
  platform::tcpCreate(&sender);
  platform::tcpStartConnect(&sender, platform::tcpLocalEndpoint(&listener));
  if (!platform::tcpAccept(&listener, &receiver, nullptr)) __builtin_trap();
  platform::tcpSetNonBlocking(&receiver);
  const size_t cut = size > 65536 ? 65536 : size;
  if (cut > 0) platform::tcpSendAll(&sender, data, cut, 1000);
  platform::tcpClose(&sender);

  constexpr int32_t kCapacity = 64;
  std::vector<uint8_t> buffer(kCapacity + 16, 0x5A);
  int32_t length = 0;
  SocketPeerAddress peer;
  int32_t outcome;
  do {
    outcome = SocketConnection::receiveMessage(kSocketProtocolTcp, receiver.fd, buffer.data(), kCapacity, &length, 0,
                                               &peer, true, 1);
  } while (outcome == kSocketReceiveWouldBlock);
  if (outcome == kSocketReceiveDone && (length < 0 || length > kCapacity)) __builtin_trap();
  for (size_t i = kCapacity; i < buffer.size(); ++i) {
    if (buffer[i] != 0x5A) __builtin_trap();
  }
  platform::tcpClose(&receiver);
  return 0;
}
