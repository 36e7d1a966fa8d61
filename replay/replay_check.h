// Whether a replay file loads, without letting the loader's error out: the
// browser build catches exceptions only in the files compiled for it, and
// the replay session, which sleeps in the page, cannot be one of them.
#pragma once

#include <string>

// The loader's message for a file that does not load, else empty.
std::string replayFileProblem(const std::string& path);
