// What a blow does to an enemy, whoever strikes it: the giant's close blows,
// the blasts, the shock wave and the deflected arrows. Each sets the record's
// new state and counts the kill when the enemy falls; how the struck body
// then moves is the striker's own, and it sets vx and vy after the call.
#pragma once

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
