// Any line speed on a tty, standard or not. Kept apart from the termios code because the
// kernel's termios2 header cannot be included beside <termios.h>.
#pragma once

#include <cstdint>

// Sets input and output speed to `bitsPerSecond`; false when the device refuses the request.
[[nodiscard]] bool SetTtySpeed(int fd, uint32_t bitsPerSecond);
// The output speed the device runs at, or 0 when it cannot be read.
uint32_t TtySpeed(int fd);
