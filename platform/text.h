// The text side, called by the kit core. Only platform/ includes this.
#pragma once

namespace kit::detail {

// Opens the font now rather than at the first text: the page opens it
// while it loads, between its hand-overs to the browser.
void openText();
void closeText();  // at EndKit: the font and the cached texts go

}  // namespace kit::detail
