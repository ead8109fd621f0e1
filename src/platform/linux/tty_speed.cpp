/*
 * Sets and reads a tty's line speed as a plain number through the kernel's termios2 ioctls.
 */
#include "platform/linux/tty_speed.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>

bool SetTtySpeed(int fd, uint32_t bitsPerSecond) {
  struct termios2 settings;
  if (::ioctl(fd, TCGETS2, &settings) != 0) return false;
  settings.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
  // BOTHER makes the kernel take the rate from c_ispeed and c_ospeed instead of a coded one.
  settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  settings.c_ispeed = bitsPerSecond;
  settings.c_ospeed = bitsPerSecond;
  return ::ioctl(fd, TCSETS2, &settings) == 0;
}

uint32_t TtySpeed(int fd) {
  struct termios2 settings;
  if (::ioctl(fd, TCGETS2, &settings) != 0) return 0;
  return settings.c_ospeed;
}
