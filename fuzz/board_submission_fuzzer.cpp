// A submission to the board on hostile bytes, from the request to the queue:
// the Authorization header (the input's first line), then the JSON body, its
// name and its replay, through the API's own answer into a real SQLite file.
// Every answer is a status of the contract with a JSON body, and a run
// answered 202 is stored, queued, under the name as checked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

#include "board/api.h"
#include "board/player_key.h"

namespace {

char folder[] = "/tmp/torvak-board-fuzz-XXXXXX";

void removeFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

Api& fuzzApi() {
  static Api* api = [] {
    if (!mkdtemp(folder)) std::abort();
    std::atexit(removeFolder);
    auto* made = new Api;
    made->store = openStore(std::string("sqlite:") + folder + "/board.sqlite");
    made->config.queueLimit = 1'000'000'000;
    made->byAddress.perMinute = 1'000'000'000;
    made->byKey.perMinute = 1'000'000'000;
    return made;
  }();
  return *api;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t lineEnd = input.find('\n');
  HttpRequest request{http::verb::post, "/api/v1/runs", 11};
  std::string authorization;
  if (lineEnd != std::string::npos) {
    authorization = input.substr(0, lineEnd);
    // A header value holds no line break or NUL; Beast's parser refuses them.
    if (authorization.find_first_of(std::string("\r\0", 2)) == std::string::npos) {
      request.set(http::field::authorization, authorization);
    }
  }
  request.body() = lineEnd == std::string::npos ? input : input.substr(lineEnd + 1);
  request.prepare_payload();
  Api& api = fuzzApi();
  const HttpResponse response = answerRequest(api, request, "127.0.0.1");
  const unsigned status = response.result_int();
  if (status != 200 && status != 202 && status != 400 && status != 401 && status != 422 &&
      status != 503) {
    std::abort();
  }
  const nlohmann::json body = nlohmann::json::parse(response.body());
  if (status >= 400) {
    if (!body.at("error").is_string() || body.at("error").get<std::string>().empty()) std::abort();
    return 0;
  }
  const std::optional<StoredRun> run = api.store.run(std::stoll(body.at("run").get<std::string>()));
  if (!run) std::abort();
  if (status == 202) {
    const nlohmann::json sent = nlohmann::json::parse(request.body());
    const CheckedName name = checkName(sent.at("name").get<std::string>());
    if (run->status != "queued" || !name.refusal.empty() || run->name != name.name) std::abort();
  }
  return 0;
}
