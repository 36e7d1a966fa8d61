// The page's list of the player's options: the entries of program/options.h
// that its settings panel takes, as a script for the page
// (tools/page_options writes it into the browser build's site).
#pragma once

#include <string>

// An ES module that exports playerOptions, a list of objects, one an option
// the page takes, in the table's order: name (the option's), kind
// ("switch", "percent" or "keys"), page (the page's settings key), label (a
// switch's, in the panel), help, and default (the value of a plain start:
// true or false, a number or the keys as "KeyZ,KeyX,KeyC,KeyV").
std::string pageOptionsScript();
