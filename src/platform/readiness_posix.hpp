#pragma once

namespace varlo::platform {

// How a wait for input asks the system. macOS's poll() answers POLLNVAL for devices such as a
// terminal or /dev/null, so that nothing but the stop signal could wake a console read there;
// select() waits on them as it should.
enum class WaitCall { poll, select };
#ifdef __APPLE__
inline constexpr WaitCall kConsoleWaitCall = WaitCall::select;
#else
inline constexpr WaitCall kConsoleWaitCall = WaitCall::poll;
#endif

// Which of two descriptors can be read without blocking (the end of input and errors count).
struct Readable {
  bool input = false;
  bool wake = false;
};

// Blocks until `input` or `wake` can be read. Fails with errno set, EINTR included.
bool waitReadable(WaitCall call, int input, int wake, Readable& ready);

}  // namespace varlo::platform
