// The name file reader over any bytes: the name is the first line, at most 255 bytes, and
// saving it gives back a file that reads as the same name.
#include <cstdlib>
#include <string>

#include "driver/name_file.h"
#include "platform/fake_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fake::Reset();
  fake::SetExitMode(fake::ExitMode::kThrow);
  fake::Files()["Dorvish.Nam"] = std::string(reinterpret_cast<const char*>(data), size);
  text::Text255 name = driver::LoadUserName();
  if (name.Length() > 255) std::abort();
  if (name.View().find_first_of(std::string_view("\r\x1a", 2)) != std::string_view::npos) std::abort();
  driver::SaveUserName(name);
  const std::string& saved = fake::Files()["Dorvish.Nam"];
  if (saved != name.Str() + "\r\n") std::abort();
  if (!(driver::LoadUserName() == name)) std::abort();
  return 0;
}
