// A path that only Linux has: the check of what the mac kind compiles must find it in the code
// below, and pass over comments such as this one, which names "/proc/self/status" too.
#include <fcntl.h>

int linuxOnlyProbe() {
  return ::open("/proc/self/status", O_RDONLY);
}
