// The program from its first line on the screen to its last.
#pragma once

namespace driver {

// Starts the parts in order, holds the conversation and shuts down; returns the exit status of
// a normal end. Abnormal ends leave the process from inside.
int RunProgram();
void StartUp();
void MainLoop();
void ShutDown();

}  // namespace driver
