/* The floor for a whole short run: the work no program that keeps the program's contracts can
 * skip. It reads the name file and the keyword file from the working directory and the word
 * file from beside its own executable, reads its input to the end, writes as many bytes as the
 * program wrote, one write per byte, and saves the name file as the program does: a temporary
 * file in the same folder, written, synced and renamed over the old one.
 *   dorvish_run_floor BYTES
 * Plain C and libc only, so starting it costs no more than starting any small program. */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static char buffer[65536];

/* Reads the whole file; returns the bytes read, or -1 when it cannot be opened. */
static long ReadAll(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  long total = 0;
  if (fd < 0) return -1;
  for (;;) {
    ssize_t r = read(fd, buffer, sizeof buffer);
    if (r > 0) {
      total += r;
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    break;
  }
  close(fd);
  return total;
}

int main(int argc, char** argv) {
  char words[4096];
  char temp[] = "Dorvish.Nam.XXXXXX";
  const char name[] = "Bob\r\n";
  const char byte = '>';
  long long bytes, i;
  ssize_t n;
  int fd;
  if (argc != 2) return 2;
  bytes = atoll(argv[1]);

  if (ReadAll("Dorvish.Nam") < 0 || ReadAll("Dorvish.dat") < 0) return 3;
  n = readlink("/proc/self/exe", words, sizeof words - sizeof "ai_words.dat");
  if (n <= 0) return 4;
  while (n > 0 && words[n - 1] != '/') --n;
  memcpy(words + n, "ai_words.dat", sizeof "ai_words.dat");
  if (ReadAll(words) < 0) return 5;

  for (;;) {
    ssize_t r = read(STDIN_FILENO, buffer, sizeof buffer);
    if (r > 0) continue;
    if (r < 0 && errno == EINTR) continue;
    break;
  }
  for (i = 0; i < bytes; ++i) {
    while (write(STDOUT_FILENO, &byte, 1) != 1) {
      if (errno != EINTR) return 1;
    }
  }

  fd = mkstemp(temp);
  if (fd < 0) return 6;
  if (write(fd, name, sizeof name - 1) != (ssize_t)(sizeof name - 1) || fsync(fd) != 0 || close(fd) != 0 ||
      rename(temp, "Dorvish.Nam") != 0) {
    unlink(temp);
    return 7;
  }
  return 0;
}
