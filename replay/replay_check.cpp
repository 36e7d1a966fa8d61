/*
 * Loads the replay only for its errors: the result is dropped, an InputError becomes text.
 */
#include "replay/replay_check.h"

#include "input/input_error.h"
#include "replay/replay_file.h"

std::string replayFileProblem(const std::string& path) {
  try {
    loadReplay(path);
  } catch (const InputError& error) {
    return error.what();
  }
  return "";
}
