// The platform layer of the WebAssembly build, running inside the page. The page's script
// (web/dorvish-web.js) gives this module an object `dorvishPage` that holds the keys typed, the
// files, and the place the output goes; everything here is a thin call into it. The one call
// that waits, for the next key, is made asynchronous by Asyncify, so the page keeps running
// while the program waits for a key.
#include <emscripten.h>
#include <emscripten/heap.h>
#include <malloc.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "platform/platform.h"

namespace {

// Page side of the key queue: the next key byte, kNoKeyYet when none has been typed yet, or
// kInterrupted once Ctrl-C was pressed. Taken without waiting, so that keys already typed (a
// pasted line) cost no round trip through the browser's event loop.
constexpr int kNoKeyYet = -3;
constexpr int kInterrupted = -4;

// A key taken from the page's queue by InputByteWaiting and not yet read, or kNoKeyYet.
int peeked_key = kNoKeyYet;

// clang-format off
EM_JS(int, page_take_key, (), {
  return Module.dorvishPage.takeKey();
});

// Waits for the next key: resolves once the visitor types one (or presses Ctrl-C). The output
// written so far is shown first, since the program is about to wait for an answer to it.
EM_ASYNC_JS(int, page_wait_for_key, (), {
  return await Module.dorvishPage.waitForKey();
});

EM_JS(void, page_write_byte, (int byte), {
  Module.dorvishPage.writeByte(byte);
});

EM_JS(void, page_write_error_line, (const char* line, int length), {
  Module.dorvishPage.writeErrorLine(UTF8ToString(line, length));
});

// The file's size, or -1 when the page holds no file of that name.
EM_JS(int, page_file_size, (const char* name), {
  return Module.dorvishPage.fileSize(UTF8ToString(name));
});

EM_JS(void, page_read_file, (const char* name, char* into), {
  HEAPU8.set(Module.dorvishPage.file(UTF8ToString(name)), into);
});

// Replaces the file; the page keeps the name file in the browser's storage when it may.
EM_JS(void, page_replace_file, (const char* name, const char* contents, int length), {
  Module.dorvishPage.replaceFile(UTF8ToString(name), HEAPU8.slice(contents, contents + length));
});

EM_JS(void, page_program_ends, (int status), {
  Module.dorvishPage.programEnds(status);
});
// clang-format on

// The page keeps its files in one flat folder: a path names the file by its last part, so the
// word file found "beside the program" and the name file of the working folder are both there.
std::string FileName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Bytes of the heap not in use: the part never yet handed out plus the blocks malloc holds
// free. The module's memory does not grow, so this is all it can ever have.
uint64_t UnusedHeapBytes() {
  const uintptr_t top = reinterpret_cast<uintptr_t>(sbrk(0));
  const uint64_t untouched = emscripten_get_heap_size() - top;
  return untouched + static_cast<uint64_t>(mallinfo().fordblks);
}

}  // namespace

namespace platform {

// The page has no terminal to set up: it shows the bytes as they come and sends the keys as
// typed. Ctrl-C reaches ReadInputByte as an interrupt instead of a signal.
void EnterConsoleMode() {}
void RestoreConsole() {}

void ExitProgram(int status) {
  page_program_ends(status & 0xff);
  // Ends the module's run here, whatever was on the stack: nothing after this point runs.
  emscripten_force_exit(status & 0xff);
  std::abort();  // not reached; emscripten_force_exit does not return
}

int ReadInputByte() {
  int key = peeked_key;
  peeked_key = kNoKeyYet;
  if (key == kNoKeyYet) key = page_take_key();
  if (key == kNoKeyYet) key = page_wait_for_key();
  // Ctrl-C ends the program at once, as the interrupt key does on a terminal: no goodbye and
  // no name saved.
  if (key == kInterrupted) ExitProgram(255);
  return key;
}

// The page hands over what one key or a paste typed all at once, so a byte already in its queue
// arrived together with the one before it. A byte taken to look is kept for the next read.
bool InputByteWaiting() {
  if (peeked_key == kNoKeyYet) peeked_key = page_take_key();
  return peeked_key != kNoKeyYet;
}

int WriteOutputByte(uint8_t byte) {
  page_write_byte(byte);
  return 0;
}

void WriteErrorLine(std::string_view line) { page_write_error_line(line.data(), static_cast<int>(line.size())); }

std::string ExecutablePath() { return "/dorvish"; }

uint64_t FreeMemoryBytes() { return UnusedHeapBytes(); }

// What is surely free in one piece: the part of the heap never handed out.
uint64_t LargestFreeBlockBytes() { return emscripten_get_heap_size() - reinterpret_cast<uintptr_t>(sbrk(0)); }

int ReadWholeFile(const std::string& path, std::string& contents) {
  contents.clear();
  const std::string name = FileName(path);
  const int size = page_file_size(name.c_str());
  if (size < 0) return ENOENT;
  contents.resize(static_cast<size_t>(size));
  if (size > 0) page_read_file(name.c_str(), contents.data());
  return 0;
}

bool CanOpenForReading(const std::string& path) { return page_file_size(FileName(path).c_str()) >= 0; }

int ReplaceFile(const std::string& path, std::string_view contents) {
  page_replace_file(FileName(path).c_str(), contents.data(), static_cast<int>(contents.size()));
  return 0;
}

}  // namespace platform
