// What a blow does, whoever strikes it. Against an enemy: the giant's close
// blows, the blasts, the shock wave and the deflected arrows; each sets the
// record's new state and counts the kill when the enemy falls; how the struck
// body then moves is the striker's own, and it sets vx and vy after the call.
// Against the giant: an arrow, the brute's slash and its body blow.
#pragma once

#include <cstdint>

#include "enemies/enemy.h"

// A soldier or summoner on the ground becomes a flung body: one kill.
void flingEnemy(Enemy& enemy);
// A flyer starts to fall: one kill.
void bringDownFlyer(Enemy& flyer);
// The brute loses a hit point and is knocked back; the kill counts once its
// hit points drop below 0.
void woundBrute(Enemy& brute);
// The arrow goes: its own next update removes it.
void sendArrowAway(Enemy& arrow);

// The giant loses hit points; nothing in play gives them back.
void woundGiant(int32_t hitPoints);

// A speed in pixels a frame that a struck body takes, drawn at random: from
// `from`, up to |spread| further on, upwards or leftwards when spread < 0.
struct SpeedDraw {
  int32_t from;
  int32_t spread;
};
int32_t drawSpeed(SpeedDraw draw);
