// Gamepads on the real window kit, driven by SDL's virtual joysticks on SDL's
// dummy video driver: face buttons read as the attack keys, hot-plugging, two
// pads, the "press any key" wait, SDL's own mapping settings, and a game
// played on a pad against the same presses on the keyboard.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "input/key_script.h"
#include "platform/kit.h"
#include "platform/kit_control.h"
#include "tests/test_support.h"

namespace {

using Keys = std::array<uint8_t, 256>;

// The DirectInput codes that are down.
std::vector<int> down(const Keys& keys) {
  std::vector<int> codes;
  for (int code = 0; code < 256; ++code) {
    if (keys[code]) codes.push_back(code);
  }
  return codes;
}

Keys readKeys() {
  Keys keys{};
  EXPECT_EQ(ReadKeyboardState(keys.data()), 0);
  return keys;
}

// Scripted changes to pads' buttons, made from inside SDL's joystick update of
// one pad, on the kit's own thread, counted in that pad's updates.
struct Timeline {
  struct Change {
    SDL_Joystick** joystick;
    int button;
    bool down;
  };
  std::map<int, Change> changes;  // by update
  int updates = 0;
  int closeAt = 0;  // closes the window then, so a wait that misses a press ends
};

void onUpdate(void* data) {
  Timeline& timeline = *static_cast<Timeline*>(data);
  if (++timeline.updates == timeline.closeAt) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  }
  const auto change = timeline.changes.find(timeline.updates);
  if (change != timeline.changes.end()) {
    const Timeline::Change& c = change->second;
    SDL_JoystickSetVirtualButton(*c.joystick, c.button, c.down);
  }
}

struct VirtualPad {
  SDL_Joystick* joystick = nullptr;
  SDL_JoystickID id = -1;
};

// A pad SDL maps by itself (button n is SDL_GameControllerButton n), or a bare
// joystick with four buttons that needs a mapping.
VirtualPad plug(bool gamepad = true, Timeline* timeline = nullptr) {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = gamepad ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN;
  desc.nbuttons = gamepad ? SDL_CONTROLLER_BUTTON_MAX : 4;
  desc.naxes = gamepad ? SDL_CONTROLLER_AXIS_MAX : 0;
  desc.name = gamepad ? "Torvak test pad" : "Torvak test stick";
  // SDL matches mappings to a joystick with a maker and model only.
  desc.vendor_id = 0x1209;
  desc.product_id = gamepad ? 0x0001 : 0x0002;
  if (timeline) {
    desc.userdata = timeline;
    desc.Update = onUpdate;
  }
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  EXPECT_GE(index, 0) << SDL_GetError();
  VirtualPad pad;
  pad.joystick = SDL_JoystickOpen(index);
  EXPECT_NE(pad.joystick, nullptr) << SDL_GetError();
  pad.id = SDL_JoystickInstanceID(pad.joystick);
  return pad;
}

void press(const VirtualPad& pad, int button, bool down = true) {
  ASSERT_EQ(SDL_JoystickSetVirtualButton(pad.joystick, button, down), 0) << SDL_GetError();
}

void unplug(VirtualPad& pad) {
  for (int index = 0; index < SDL_NumJoysticks(); ++index) {
    if (SDL_JoystickGetDeviceInstanceID(index) == pad.id) {
      SDL_JoystickClose(pad.joystick);
      SDL_JoystickDetachVirtual(index);
      pad = {};
      return;
    }
  }
  ADD_FAILURE() << "pad " << pad.id << " is not plugged in";
}

// The real window kit on SDL's dummy video driver. Presses on a pad count
// only while the game has the keyboard's focus, which no window on the dummy
// driver ever gets; SDL's own setting lets them through.
class GamepadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setEnv("SDL_VIDEODRIVER", "dummy");
    setEnv("SDL_AUDIODRIVER", "dummy");
    setEnv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
    // The joysticks live as long as the test, across starts of the kit.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  }
  void TearDown() override {
    endKit();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    for (const auto& [name, value] : savedEnv_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  void setEnv(const std::string& name, const std::string& value) {
    if (!savedEnv_.count(name)) {
      const char* old = std::getenv(name.c_str());
      savedEnv_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    setenv(name.c_str(), value.c_str(), 1);
  }
  void startKit() {
    kit::UseHeadless(false);
    ASSERT_EQ(InitKit(), 0);
    ASSERT_EQ(SetDrawTarget(-2), 0);
    started_ = true;
  }
  void endKit() {
    if (started_) EndKit();
    started_ = false;
  }

 private:
  std::map<std::string, std::optional<std::string>> savedEnv_;
  bool started_ = false;
};

TEST_F(GamepadTest, FaceButtonsAreTheAttackKeysAcrossPlugsAndTwoPads) {
  // One pad plugged in before the game starts, one while it runs.
  VirtualPad first = plug();
  startKit();
  EXPECT_EQ(down(readKeys()), std::vector<int>{});

  const struct {
    int button;
    int key;
  } faces[] = {{SDL_CONTROLLER_BUTTON_A, kKeyZ},
               {SDL_CONTROLLER_BUTTON_B, kKeyX},
               {SDL_CONTROLLER_BUTTON_X, kKeyC},
               {SDL_CONTROLLER_BUTTON_Y, kKeyV}};
  for (const auto& face : faces) {
    press(first, face.button);
    EXPECT_EQ(down(readKeys()), std::vector<int>{face.key}) << "button " << face.button;
    press(first, face.button, false);
    EXPECT_EQ(down(readKeys()), std::vector<int>{});
  }
  // The other buttons are no keys of the game's.
  for (const int button : {SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_BACK,
                           SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_LEFTSHOULDER}) {
    press(first, button);
    EXPECT_EQ(down(readKeys()), std::vector<int>{}) << "button " << button;
    press(first, button, false);
  }

  VirtualPad second = plug();
  press(first, SDL_CONTROLLER_BUTTON_A);
  press(second, SDL_CONTROLLER_BUTTON_Y);
  EXPECT_EQ(down(readKeys()), (std::vector<int>{kKeyZ, kKeyV}));
  // The same button on both pads, one let go: still held.
  press(second, SDL_CONTROLLER_BUTTON_A);
  press(first, SDL_CONTROLLER_BUTTON_A, false);
  EXPECT_EQ(down(readKeys()), (std::vector<int>{kKeyZ, kKeyV}));

  // Pulled out while held: its buttons are let go, the other pad plays on.
  unplug(second);
  EXPECT_EQ(down(readKeys()), std::vector<int>{});
  press(first, SDL_CONTROLLER_BUTTON_B);
  EXPECT_EQ(down(readKeys()), std::vector<int>{kKeyX});

  // Plugged back in, it is picked up again.
  second = plug();
  press(second, SDL_CONTROLLER_BUTTON_X);
  EXPECT_EQ(down(readKeys()), (std::vector<int>{kKeyX, kKeyC}));
  unplug(first);
  unplug(second);
  EXPECT_EQ(down(readKeys()), std::vector<int>{});
}

TEST_F(GamepadTest, AnyKeyWaitsForEveryButtonLetGoThenAFreshPress) {
  Timeline timeline;
  VirtualPad scripted = plug(true, &timeline);
  VirtualPad other = plug();
  startKit();
  // Held from play on two pads.
  press(scripted, SDL_CONTROLLER_BUTTON_A);
  press(other, SDL_CONTROLLER_BUTTON_B);
  EXPECT_EQ(down(readKeys()), (std::vector<int>{kKeyZ, kKeyX}));
  timeline.updates = 0;
  timeline.changes = {
      {40, {&scripted.joystick, SDL_CONTROLLER_BUTTON_A, false}},     // B still held
      {80, {&scripted.joystick, SDL_CONTROLLER_BUTTON_START, true}},  // pressed while B is
      {120, {&other.joystick, SDL_CONTROLLER_BUTTON_B, false}},
      {160, {&scripted.joystick, SDL_CONTROLLER_BUTTON_START, false}},  // all let go
      {200, {&other.joystick, SDL_CONTROLLER_BUTTON_DPAD_UP, true}},    // the fresh press
  };
  timeline.closeAt = 1000;
  EXPECT_EQ(WaitForAnyKey(), 0) << "the fresh press did not answer";
  EXPECT_GE(timeline.updates, 200) << "answered before the fresh press";
  EXPECT_LE(timeline.updates, 220) << "the fresh press was not seen at once";
  unplug(scripted);
  unplug(other);
}

TEST_F(GamepadTest, SdlsMappingSettingsMakeABareJoystickAGamepad) {
  // The bare joystick's identity, as SDL writes it in a mapping.
  VirtualPad probe = plug(false);
  char guid[33] = {};
  SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(probe.joystick), guid, sizeof guid);
  unplug(probe);
  // Wired in reverse: its button 3 is the south face button. (SDL takes a
  // line from a file only for the platform it names.)
  const std::string mapping =
      std::string(guid) + ",Torvak test stick,a:b3,b:b2,x:b1,y:b0,platform:Linux,";
  const std::string file = makeTempDir() + "/mappings.txt";
  std::ofstream(file) << mapping << "\n";

  const struct {
    const char* variable;
    std::string value;
  } settings[] = {{"SDL_GAMECONTROLLERCONFIG", mapping}, {"SDL_GAMECONTROLLERCONFIG_FILE", file}};
  // SDL reads them when its joysticks start.
  const auto restartJoysticks = [] {
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  };
  for (const auto& setting : settings) {
    SCOPED_TRACE(setting.variable);
    setEnv(setting.variable, setting.value);
    restartJoysticks();
    startKit();
    VirtualPad stick = plug(false);
    press(stick, 3);
    EXPECT_EQ(down(readKeys()), std::vector<int>{kKeyZ});
    press(stick, 3, false);
    press(stick, 0);
    EXPECT_EQ(down(readKeys()), std::vector<int>{kKeyV});
    unplug(stick);
    endKit();
    unsetenv(setting.variable);
  }
  // Without a mapping it is no gamepad, and nothing is reported.
  restartJoysticks();
  startKit();
  VirtualPad stick = plug(false);
  press(stick, 3);
  EXPECT_EQ(down(readKeys()), std::vector<int>{});
  unplug(stick);
  std::filesystem::remove_all(std::filesystem::path(file).parent_path());
}

// What the game sees of a pad is exactly what it sees of the same presses on
// Z, X, C and V, read by read; the runner's key script feeds that same read,
// so a game played on pads reaches the same frames.
TEST_F(GamepadTest, AGameOnTwoPadsReachesTheSameFramesAsOnTheKeyboard) {
  const std::string keyboard = "30-80 Z\n100-104 X\n150-190 C\n220-230 V\n260-300 Z,V\n";
  const KeyScript script = parseKeyScript(keyboard, "keys.txt");
  constexpr int kFrames = 320;
  VirtualPad first = plug();   // Z and C
  VirtualPad second = plug();  // X and V
  startKit();
  std::string padScript;
  for (int frame = 1; frame <= kFrames; ++frame) {
    Keys wanted{};
    script.fill(frame, wanted.data());
    press(first, SDL_CONTROLLER_BUTTON_A, wanted[kKeyZ]);
    press(first, SDL_CONTROLLER_BUTTON_X, wanted[kKeyC]);
    press(second, SDL_CONTROLLER_BUTTON_B, wanted[kKeyX]);
    press(second, SDL_CONTROLLER_BUTTON_Y, wanted[kKeyV]);
    const Keys read = readKeys();
    ASSERT_EQ(down(read), down(wanted)) << "frame " << frame;
    std::string held;
    for (const int code : down(read)) {
      if (!held.empty()) held += ',';
      held += std::to_string(code);
    }
    if (!held.empty()) padScript += std::to_string(frame) + " " + held + "\n";
  }
  unplug(first);
  unplug(second);
  endKit();

  const SimRun onKeyboard = runSim("", keyboard, kFrames);
  const SimRun onPads = runSim("", padScript, kFrames);
  ASSERT_EQ(onKeyboard.exitCode, 0) << onKeyboard.errors;
  ASSERT_EQ(onPads.exitCode, 0) << onPads.errors;
  EXPECT_TRUE(onPads.lines == onKeyboard.lines);
  // The presses mattered: without them the game differs.
  EXPECT_FALSE(runSim("", "", kFrames).lines == onKeyboard.lines);
}

}  // namespace
