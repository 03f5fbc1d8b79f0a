// The floor for a key's echo: a terminal in raw mode, each byte read and written back as it
// comes, with nothing in between. Ends at Ctrl+D with the terminal's settings as found.
#include <termios.h>
#include <unistd.h>

int main() {
  termios found{};
  if (tcgetattr(STDIN_FILENO, &found) != 0) return 1;
  termios raw = found;
  cfmakeraw(&raw);
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return 1;
  char byte = 0;
  while (read(STDIN_FILENO, &byte, 1) == 1 && byte != '\x04') {
    if (write(STDOUT_FILENO, &byte, 1) != 1) break;
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &found);
  return 0;
}
