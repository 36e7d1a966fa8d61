#include "state/battle_state.h"

#include "assets/asset_lifetime.h"

namespace {
std::optional<Battle> noBattleYet() {
  initAssetCaches();  // the registries must outlive every record
  return std::nullopt;
}
}  // namespace

std::optional<Battle> battle = noBattleYet();

void resetBattleState() {
  // The old value goes first: the image registry shares a picture by its
  // path, and the old one may belong to a kit that has since ended.
  battle.reset();
  battle = Battle{};
}
