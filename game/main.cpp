#include "game/entry.h"

int main() { return runTorvak(); }
