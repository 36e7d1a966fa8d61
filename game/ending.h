// The death fade at the end of the battle and the epitaph screen after it.
#pragma once

#include <cstdint>
#include <functional>

struct Giant;

void updateDeathFade();

// Shows the epitaph and waits for a key. onPresented, if given, hears the
// number of each epitaph frame once it is presented. True when it came to the
// wait for a key, false when the keyboard or window test ended it before.
// inEnglish shows the epitaph in English.
bool runEpitaphScreen(int32_t frameNumber, Giant& giant,
                      const std::function<void(int)>& onPresented = {}, bool inEnglish = false);
