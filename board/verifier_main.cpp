// torvak-board-verify --data DIR: verifies the replay on standard input in
// its sandbox and writes the verdict on standard output. Started by
// torvak-board for each run, with its limits already set; a program of its
// own, so that the child links the game alone, none of the server's.
#include "board/verifier_child.h"

int main(int argc, char** argv) { return runVerifierChild(argc, argv); }
