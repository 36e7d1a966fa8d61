// torvak-page-options FILE: writes the page's list of the player's options
// (program/page_options.h) into FILE, for the browser build's site.
#include <fstream>
#include <iostream>

#include "program/page_options.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: torvak-page-options FILE\n";
    return 2;
  }
  const std::string script = pageOptionsScript();
  std::ofstream file(argv[1], std::ios::binary);
  file << script;
  file.close();
  if (!file) {
    std::cerr << "torvak-page-options: " << argv[1] << ": cannot write\n";
    return 1;
  }
  return 0;
}
