/*
 * Hands a record's frame to its current state's table entry.
 */
#include "enemies/enemy_states.h"

// A number outside the table draws nothing and keeps the record.
bool Enemy::update() { return enemyState(state).update(*this); }
