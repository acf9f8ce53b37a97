#include "driver/lifecycle.h"
#include "platform/platform.h"

int main() { platform::ExitProgram(driver::RunProgram()); }
