// A whole run of the program, start-up to shut-down, driven by the fuzz input: its first four
// bytes set the clock (and so every seed), the rest are keystrokes of any kind. Whatever is
// typed, the program must end when the keystrokes end, write only CR LF line breaks, never an
// escape byte, and leave a name file that holds one line.
#include <cstdlib>
#include <string>

#include "driver/lifecycle.h"
#include "platform/fake_platform.h"

namespace {

const std::string& Shipped(const char* name) {
  static std::string nam = fake::DiskFile(std::string(DORVISH_DATA_DIR) + "/Dorvish.Nam");
  static std::string dat = fake::DiskFile(std::string(DORVISH_DATA_DIR) + "/Dorvish.dat");
  static std::string words = fake::DiskFile(std::string(DORVISH_DATA_DIR) + "/ai_words.dat");
  std::string n(name);
  return n == "Dorvish.Nam" ? nam : n == "Dorvish.dat" ? dat : words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  fake::Reset();
  fake::SetExitMode(fake::ExitMode::kThrow);
  fake::SetClock({2000 + data[0] % 100, 1 + data[0] % 12, 1 + data[1] % 28, data[1] % 24, data[2] % 60, data[3] % 60,
                  data[2] % 100});
  fake::SetVolatileByte(data[3]);
  fake::Files()["Dorvish.Nam"] = Shipped("Dorvish.Nam");
  fake::Files()["Dorvish.dat"] = Shipped("Dorvish.dat");
  fake::Files()["/opt/dorvish/ai_words.dat"] = Shipped("ai_words.dat");
  fake::SetInput(std::string(reinterpret_cast<const char*>(data) + 4, size - 4));

  int status = -1;
  try {
    status = driver::RunProgram();
  } catch (const fake::ProgramEnded& ended) {
    status = ended.status;
  }
  // A normal end, or the end of the keystrokes; nothing else may stop a conversation.
  if (status != 0 && status != 255) std::abort();

  const std::string& out = fake::Output();
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == 27) std::abort();
    if (out[i] == '\n' && (i == 0 || out[i - 1] != '\r')) std::abort();
    if (out[i] == '\r' && (i + 1 >= out.size() || out[i + 1] != '\n')) std::abort();
  }
  const std::string& saved = fake::Files()["Dorvish.Nam"];
  if (status == 0 && (saved.size() < 2 || saved.compare(saved.size() - 2, 2, "\r\n") != 0)) std::abort();
  return 0;
}
