// The runner's inputs: key scripts, scenarios and options, and how it
// refuses bad ones before anything runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "input/key_script.h"
#include "tests/test_support.h"
#include "tools/sim/scenario.h"
#include "tools/sim/sim_error.h"

namespace {

// Checks the runner's inputs from the inside and the outside. Key scripts and scenarios are parsed
// in this process and their values or exceptions inspected, while options, exit codes and logs are
// tested by starting the runner itself. The helper here turns a script's key state for one frame
// into a sorted list of held scan codes, so overlapping rules can be compared at a glance. The
// later tests run the game for a few frames and read its log, one JSON line per frame and one for
// the end.
std::vector<int> keysDown(const KeyScript& script, int64_t frame) {
  // Left uninitialised, so the script has to write all 256 entries, released keys included. Frames
  // with no rule come out empty only because of that.
  uint8_t keys[256];
  script.fill(frame, keys);
  std::vector<int> down;
  for (int i = 0; i < 256; ++i) {
    if (keys[i]) down.push_back(i);
  }
  return down;
}

TEST(KeyScript, RulesHoldTheirKeysOverTheirFramesAndAddUp) {
  // Unlike the rules of a replay, these may overlap and come in any order: the rule for frame 5
  // stands after those for 10 to 20.
  const KeyScript script = parseKeyScript(
      "# attack plan\n"
      "1 C\n"
      "\n"
      "10-12 ZX   # both\n"
      "11-20 C,V\n"
      "5 57\n",
      "plan.txt");
  EXPECT_EQ(keysDown(script, 1), (std::vector<int>{46}));
  EXPECT_EQ(keysDown(script, 2), (std::vector<int>{}));
  EXPECT_EQ(keysDown(script, 5), (std::vector<int>{57}));
  EXPECT_EQ(keysDown(script, 10), (std::vector<int>{44, 45}));
  // Frame 12 is the last of 10-12 and also lies within 11-20, so the keys of both rules are down.
  // Both ends of a range count, which is why C and V are still held at 20 and gone at 21.
  EXPECT_EQ(keysDown(script, 12), (std::vector<int>{44, 45, 46, 47}));
  EXPECT_EQ(keysDown(script, 20), (std::vector<int>{46, 47}));
  EXPECT_EQ(keysDown(script, 21), (std::vector<int>{}));
}

TEST(KeyScript, MalformedLinesNameTheFileAndLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1 Q\n", "keys.txt:1:"},        {"\n\nZ\n", "keys.txt:3:"}, {"5-3 Z\n", "keys.txt:1:"},
      {"1 256\n", "keys.txt:1:"},      {"1\n", "keys.txt:1:"},     {"-1 Z\n", "keys.txt:1:"},
      {"1 Z\nx-2 Z\n", "keys.txt:2:"}, {"1 ,\n", "keys.txt:1:"},
  };
  for (const auto& [text, where] : cases) {
    try {
      parseKeyScript(text, "keys.txt");
      ADD_FAILURE() << "accepted: " << text;
    } catch (const SimInputError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(where, 0), 0u) << error.what();
    }
  }
}

TEST(Scenario, ReadsNamesNumbersAndLeavesMissingFieldsAlone) {
  const Scenario scenario = parseScenario(R"({
      "frameNumber": 1600, "giantHp": 3, "spawnSchedule": false,
      "enemies": [{"state": "BruteHop", "x": 300, "y": 150, "vx": -2},
                  {"state": 42}],
      "effects": [{"kind": "Blast", "delay": 60}, {"kind": 3, "vx": 5}]})",
                                          "s.json");
  EXPECT_EQ(scenario.frameNumber, 1600);
  EXPECT_EQ(scenario.giantHp, 3);
  EXPECT_FALSE(scenario.killCount.has_value());
  EXPECT_FALSE(scenario.spawnSchedule);
  ASSERT_EQ(scenario.enemies.size(), 2u);
  // The name BruteHop is turned into its number, 8, while the second enemy's state is given as 42
  // and taken as it is.
  EXPECT_EQ(scenario.enemies[0].state, 8);
  EXPECT_EQ(scenario.enemies[0].vx, -2);
  // A timer that was not given stays unset and can be told from one given as 0. A missing x, by
  // contrast, simply reads as 0.
  EXPECT_FALSE(scenario.enemies[0].timer.has_value());
  EXPECT_EQ(scenario.enemies[1].state, 42);
  EXPECT_EQ(scenario.enemies[1].x, 0);
  ASSERT_EQ(scenario.effects.size(), 2u);
  EXPECT_EQ(scenario.effects[0].kind, 1u);
  EXPECT_EQ(scenario.effects[0].delay, 60);
  EXPECT_EQ(scenario.effects[1].kind, 3u);
}

TEST(Scenario, MalformedInputNamesTheFileAndPosition) {
  // Mistakes in the content are located by a path into the JSON, with list entries counted from 0,
  // so /enemies/1/x is the second enemy. For the top level that path is empty, hence "at :". The
  // last case is written like a valid number, but its exponent is beyond any double, so it fails
  // in parsing and not in a range check.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"giantHp": 1,)", "s.json: byte"},
      {R"([1, 2])", "s.json: at : expected an object"},
      {R"({"giantHp": "many"})", "s.json: at /giantHp:"},
      {R"({"killCount": -1})", "s.json: at /killCount: out of range"},
      {R"({"giantHp": 4294967296})", "s.json: at /giantHp: out of range"},
      {R"({"enemies": [{"state": "Dragon"}]})", "s.json: at /enemies/0/state: unknown name"},
      {R"({"enemies": [{}, {"x": 1.5}]})", "s.json: at /enemies/1/x:"},
      {R"({"effects": {"kind": 0}})", "s.json: at /effects:"},
      {R"({"effects": [{"kind": "Soul", "speed": 2}]})", "s.json: at /effects/0/speed: unknown"},
      {R"({"frameNumber": -5})", "s.json: at /frameNumber: negative"},
      {R"({"giantHp": -214E7483648})", "s.json: malformed JSON"},
  };
  for (const auto& [text, message] : cases) {
    try {
      parseScenario(text, "s.json");
      ADD_FAILURE() << "accepted: " << text;
    } catch (const SimInputError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(message, 0), 0u) << error.what();
    }
  }
}

TEST(SimRunner, BadOptionsAndInputsExitWithTwoBeforeRunning) {
  const std::string dir = makeTempDir();
  const std::string sim = quoted(TORVAK_SIM_PATH);
  // Besides bad values, the list holds output paths that cannot be written. The screenshots are
  // due at frame 1 of 2, yet a bad target has to be refused before the first frame is played.
  const std::vector<std::string> commands = {
      sim + " --frames -3",
      sim + " --seed x",
      sim + " --no-such-option",
      sim + " --keys " + dir + "/missing.txt",
      sim + " --keys " + dir,
      sim + " --scenario " + dir + "/missing.json",
      sim + " --shot 12",
      sim + " --shot e:out.png",
      sim + " --data " + dir + "/nowhere",
      sim + " --log " + dir + "/no/such/dir/log.jsonl",
      sim + " --shot 1:" + dir + "/no/such/dir/x.png --frames 2",
      sim + " --shot 1:" + dir + " --frames 2",
  };
  for (const std::string& command : commands) {
    const std::string errors = dir + "/errors.txt";
    EXPECT_EQ(runCommand(command + " > " + dir + "/out.txt 2> " + errors), 2) << command;
    std::ifstream text(errors);
    std::string first, second;
    std::getline(text, first);
    EXPECT_EQ(first.rfind("torvak-sim: ", 0), 0u) << command;
    // The second read has to fail, which shows that the refusal is a single line with no usage
    // text after it.
    EXPECT_FALSE(std::getline(text, second)) << "more than one line: " << command;
  }
  std::filesystem::remove_all(dir);
}

TEST(SimRunner, OutOfRangeNumbersGiveTheOptionsRange) {
  const std::string dir = makeTempDir();
  // The upper limits are the largest signed 64-bit and unsigned 32-bit numbers. The seed
  // 4294967296 is one too many and must be refused, not wrapped round to 0.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {" --frames -1", "torvak-sim: --frames: Value -1 not in range 0 to 9223372036854775807\n"},
      {" --seed -5", "torvak-sim: --seed: Value -5 not in range 0 to 4294967295\n"},
      {" --seed 4294967296", "torvak-sim: --seed: Value 4294967296 not in range 0 to 4294967295\n"},
  };
  for (const auto& [options, message] : cases) {
    EXPECT_EQ(runCommand(quoted(TORVAK_SIM_PATH) + options + " 2>" + dir + "/errors.txt"), 2);
    std::ifstream errors(dir + "/errors.txt");
    // The whole of stderr is compared, line end included, so nothing may be printed before or
    // after the message.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(errors), {}), message);
  }
  std::filesystem::remove_all(dir);
}

TEST(SimRunner, LogsEveryFrameAndTheEnd) {
  const SimRun run = runSim("", "", 3);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  // Three frames give three lines, and the closing summary is the fourth.
  ASSERT_EQ(run.lines.size(), 4u);
  const auto& first = run.lines[0];
  EXPECT_EQ(first["frame"], 1);
  EXPECT_EQ(first["sky"], 1);
  EXPECT_EQ(first["hp"], 640);
  EXPECT_EQ(first["kills"], 0);
  EXPECT_EQ(first["fade"], 655);
  EXPECT_EQ(first["giant"], nlohmann::json({0, 0, 0, 0}));
  EXPECT_TRUE(first["queue"].is_array());
  EXPECT_TRUE(first["effects"].is_array());
  EXPECT_EQ(run.end()["end"], nlohmann::json({{"frames", 3}, {"epitaphFrames", 0}, {"exit", 0}}));
}

TEST(SimRunner, ScenarioFrameNumberSetsTheSkyAndTheKeyScriptCountsFromIt) {
  // The scenario's number counts as the frame already played, so the first one run is 3060. The
  // key rule uses the same numbering, and its C is therefore down in the very first frame of the
  // run.
  const SimRun run = runSim(R"({"frameNumber": 3059, "spawnSchedule": false})", "3060 C\n", 2);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.lines[0]["frame"], 3060);
  EXPECT_EQ(run.lines[0]["sky"], 0);       // 3060 is two whole sky days
  EXPECT_EQ(run.lines[0]["giant"][2], 1);  // the beam started in that frame
  // With the spawn schedule off and no enemies in the scenario, the list has to stay empty.
  EXPECT_EQ(run.lines[0]["enemies"].size(), 0u);
}

TEST(SimRunner, ZeroFramesRunsNothing) {
  // Zero is taken as a real limit, not as no limit: the log holds only its closing line.
  const SimRun run = runSim("", "", 0);
  ASSERT_EQ(run.exitCode, 0);
  ASSERT_EQ(run.lines.size(), 1u);
  EXPECT_EQ(run.end()["end"]["frames"], 0);
}

}  // namespace
