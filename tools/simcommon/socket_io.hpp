#pragma once

#include <chrono>
#include <cstdint>

namespace varlo::sim {

// A connected socket of a server library (a descriptor, or a Winsock SOCKET), driven directly
// once the connection has been taken over from the library.
using SocketHandle = std::intptr_t;

// Reads and writes on the socket return at once (or fail with "would block") instead of waiting.
void makeNonBlocking(SocketHandle socket, bool nonBlocking);

// Waits until the socket can be read (or written), up to `timeout`; the end of the connection and
// its errors count as readable.
bool waitReadable(SocketHandle socket, std::chrono::milliseconds timeout);
bool waitWritable(SocketHandle socket, std::chrono::milliseconds timeout);

// Ends both directions of the connection at once: the peer sees the end, and a wait on it ends.
void shutdownBoth(SocketHandle socket);

}  // namespace varlo::sim
