// The kit core's state that its other files read: which backend runs and
// whether the kit is running. Only platform/ includes this.
#pragma once

namespace kit::detail {

bool isHeadless();
bool isRunning();  // between a successful InitKit and EndKit
bool isStateOnly();  // the headless kit keeps the battle's state alone

}  // namespace kit::detail
