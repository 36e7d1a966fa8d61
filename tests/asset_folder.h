// The game's asset folder: every picture with the row of frames the game cuts
// it into, and every sound.
#pragma once

#include <cstdint>

struct PictureAsset {
  const char* name;
  int frames;  // side by side in one row; 1: a picture the game loads whole
  uint32_t frameWidth;
  uint32_t frameHeight;
};

inline constexpr PictureAsset kPictures[] = {
    {"bg.png", 1, 640, 240},
    {"bg_ed.png", 1, 640, 240},
    {"player_wait.png", 1, 256, 256},
    {"player_p.png", 6, 512, 256},
    {"player_needle.png", 6, 512, 256},
    {"player_beam.png", 6, 256, 256},
    {"player_beam_effect.png", 6, 256, 256},
    {"player_clap.png", 6, 256, 256},
    {"player_beam_bom.png", 6, 256, 256},
    {"soul.png", 4, 32, 32},
    {"enemy_run.png", 6, 16, 16},
    {"enemy_attack.png", 6, 16, 16},
    {"enemy2_run.png", 1, 24, 24},
    {"enemy2_damage.png", 4, 16, 16},
    {"enemy3.png", 6, 16, 16},
    {"u_run.png", 6, 32, 32},
    {"u_jump.png", 1, 48, 48},
    {"u_n_jump.png", 1, 48, 48},
    {"u_attack.png", 10, 128, 128},
    {"u_damage.png", 1, 48, 48},
};

inline constexpr const char* kEffectSounds[] = {
    "sen_ge_gun_syouon01.mp3", "sen_ka_ya01.mp3",           "sen_ka_hamono_syupin01.mp3",
    "ta_ta_warekie02.mp3",     "sen_mi_lasergun01.mp3",     "sen_mi_lasergun04.mp3",
    "sen_ge_sgun01.mp3",       "sen_ka_daiken_utiai01.mp3", "sen_ge_hasai02.mp3",
};

inline constexpr const char* kMusic = "hisou.ogg";
