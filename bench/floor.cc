// The floor for the pipe benchmark: reads its whole input and writes as many bytes as the
// program wrote for it, with one write per byte, the program's own output contract. No program
// that keeps that contract can be faster than this.
//   dorvish_floor BYTES
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  long long bytes = std::atoll(argv[1]);
  char buffer[65536];
  for (;;) {
    ssize_t r = read(STDIN_FILENO, buffer, sizeof buffer);
    if (r > 0) continue;
    if (r < 0 && errno == EINTR) continue;
    break;
  }
  // Prompt characters, so the start-up figure can time the floor's first output like the
  // program's first prompt.
  const char byte = '>';
  for (long long i = 0; i < bytes; ++i) {
    while (write(STDOUT_FILENO, &byte, 1) != 1) {
      if (errno != EINTR) return 1;
    }
  }
  return 0;
}
