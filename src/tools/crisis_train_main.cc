/*
 * Passes the arguments after the program name to the trainer and returns its status.
 */
#include <string>
#include <vector>

#include "tools/crisis_trainer.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return trainer::RunTrainer(args);
}
