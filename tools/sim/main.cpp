/*
 * Parses the options and runs the simulation; bad input exits with 2, a help request with 0.
 */
#include <cstdio>

#include "tools/sim/sim.h"
#include "tools/sim/sim_error.h"

int main(int argc, char** argv) {
  try {
    const auto options = parseSimOptions(argc, argv);
    if (!options) return 0;
    return runSim(*options);
  } catch (const SimInputError& error) {
    std::fprintf(stderr, "torvak-sim: %s\n", error.what());
    return 2;
  }
}
