// TEMPORARY STAND-IN for the network session's close, which the fatal exit calls. The network session
// (sockets, lobby, server list) replaces this file; until then there is never anything to close.
#pragma once

// Closes the UDP socket, cleans up the sockets and frees the LAN server list; safe when nothing is open.
void CloseGameSession();
