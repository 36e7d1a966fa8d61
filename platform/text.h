// The text side, called by the kit core. Only platform/ includes this.
#pragma once

namespace kit::detail {

void closeText();  // at EndKit: the font and the cached texts go

}  // namespace kit::detail
