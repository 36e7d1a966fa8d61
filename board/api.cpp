/*
 * Maps one HTTP request to one response. answerRequest splits the target into path and query,
 * sends API paths to answerApi and other GETs to the site folder, and turns a store that is not
 * answering into a 503. answerApi routes by path to the health answer, the daily seed, a stored
 * run, a ranked board, or submit, which checks a game and hands it to the store to wait for
 * verification. Finished boards are kept as text in api.boards for a short period, under that
 * cache's own lock.
 */
#include "board/api.h"

#include <boost/asio/ip/address.hpp>
#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>

#include "board/player_key.h"
#include "board/sha256.h"
#include "board/site_files.h"
#include "board/utc_day.h"
#include "board/verify.h"
#include "replay/replay_file.h"

namespace {

using json = nlohmann::json;

std::string_view view(boost::beast::string_view text) { return {text.data(), text.size()}; }

constexpr int64_t kRetryAfterFullQueue = 30;
constexpr int64_t kRetryAfterDatabase = 5;

// Text that is not valid UTF-8 is written with replacement characters; in its default strict mode
// dump would throw instead. The 11 is Beast's form of HTTP/1.1.
HttpResponse jsonResponse(http::status status, const json& body) {
  HttpResponse response{status, 11};
  response.set(http::field::content_type, "application/json");
  response.set(http::field::cache_control, "no-store");
  response.body() = body.dump(-1, ' ', false, json::error_handler_t::replace);
  return response;
}

HttpResponse retryLater(http::status status, const std::string& sentence, int64_t seconds) {
  HttpResponse response = errorResponse(status, sentence);
  response.set(http::field::retry_after, std::to_string(seconds));
  return response;
}

// Accepts a whole text of digits and nothing around it: "12x", "+5" and "-3" are refused. The
// limit of 18 characters keeps every accepted value inside int64_t.
std::optional<int64_t> parseNumber(std::string_view text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// The value of name in a query string, percent signs not decoded (the
// board's parameters are numbers).
std::optional<std::string_view> queryValue(std::string_view query, std::string_view name) {
  // For "limit=5&offset=40" and the name "offset", the first pass compares "limit", drops the text
  // up to and including the '&', and the second returns "40". The first match wins. A name without
  // '=' gives an empty value, not an absent one, so parseNumber refuses it and the caller answers
  // 400 rather than using its default.
  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    const size_t eq = pair.find('=');
    if (pair.substr(0, eq) == name) {
      return eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

// Ids go out as text because a reader that holds JSON numbers as doubles would round those above
// 2^53. The results appear only for an accepted run and the reason only for a rejected one, so a
// client must look at status first.
json runJson(const StoredRun& run) {
  json body = {{"run", std::to_string(run.id)},
               {"status", run.status},
               {"name", run.name},
               {"tag", run.tag},
               {"seed", run.seed},
               {"daily", run.daily ? json(*run.daily) : json(nullptr)},
               {"submitted", isoTime(run.submittedMs)}};
  if (run.status == "accepted") {
    body["frames"] = run.frames;
    body["days"] = run.days;
    body["kills"] = run.kills;
  }
  if (run.status == "rejected") body["reason"] = run.reason;
  return body;
}

// Serves the board of one day, or of all runs when day is empty. Both parameters are checked
// before the cache is consulted, so a bad limit or offset gets a 400 and never becomes part of a
// cache key.
HttpResponse board(Api& api, const std::optional<std::string>& day, std::string_view query) {
  int64_t limit = 20;
  int64_t offset = 0;
  if (auto text = queryValue(query, "limit")) {
    const std::optional<int64_t> value = parseNumber(*text);
    if (!value || *value < 1 || *value > 100) {
      return errorResponse(http::status::bad_request, "limit is a number from 1 to 100");
    }
    limit = *value;
  }
  if (auto text = queryValue(query, "offset")) {
    const std::optional<int64_t> value = parseNumber(*text);
    if (!value || *value > 1'000'000'000) {
      return errorResponse(http::status::bad_request, "offset is a number from 0");
    }
    offset = *value;
  }
  // The defaults on the overall board give "all 20 0". The key is built from the parsed numbers,
  // so "limit=020" shares the entry of "limit=20".
  const std::string cacheKey =
      (day ? *day : "all") + " " + std::to_string(limit) + " " + std::to_string(offset);
  const int64_t now = nowMs();
  if (api.config.boardCacheMs > 0) {
    std::lock_guard lock(api.boards.lock);
    auto found = api.boards.answers.find(cacheKey);
    if (found != api.boards.answers.end() && now - found->second.madeMs < api.config.boardCacheMs) {
      // The null body only gets the usual headers set; the stored text then replaces it without
      // being serialised again.
      HttpResponse response = jsonResponse(http::status::ok, nullptr);
      response.body() = found->second.body;
      return response;
    }
  }
  json body;
  body["board"] = day ? "daily/" + *day : "all";
  body["seed"] = nullptr;
  if (day) {
    // A day without a stored seed keeps the null set above; reading a board does not draw one.
    if (std::optional<uint32_t> seed = api.store.findDailySeed(*day)) body["seed"] = *seed;
  }
  json entries = json::array();
  // Ranks continue across pages: with offset 40 the first entry is incremented to 41 before it is
  // written.
  int64_t rank = offset;
  // The cache lock is not held during this query, so a slow database does not block cached
  // answers. Two requests that miss together therefore both query, and the later one overwrites
  // the entry.
  for (const BoardEntry& entry : api.store.board(day, int(limit), int(offset))) {
    entries.push_back({{"rank", ++rank},
                       {"run", std::to_string(entry.run)},
                       {"name", entry.name},
                       {"tag", entry.tag},
                       {"frames", entry.frames},
                       {"days", entry.days},
                       {"kills", entry.kills},
                       {"submitted", isoTime(entry.submittedMs)}});
  }
  body["entries"] = std::move(entries);
  HttpResponse response = jsonResponse(http::status::ok, body);
  if (api.config.boardCacheMs > 0) {
    std::lock_guard lock(api.boards.lock);
    // Outdated entries are not removed one by one; the whole map is emptied once it has passed
    // 10,000, so it never holds more than 10,001. The time stored is the one taken before the
    // query, so an answer's age includes the time spent making it.
    if (api.boards.answers.size() > 10'000) api.boards.answers.clear();
    api.boards.answers[cacheKey] = {now, response.body()};
  }
  return response;
}

uint32_t freshSeed() {
  std::random_device entropy;  // the kernel's getrandom
  return entropy();
}

// Whose submissions these are for the rate limits: the peer, or the client a
// proxy on this machine names.
std::string clientAddress(const Api& api, const HttpRequest& request, const std::string& peer) {
  // With no header configured, or one that is absent, empty or over 64 characters, the peer's own
  // address is counted. The header of a peer outside the loopback is ignored, since such a client
  // could otherwise choose the name it is counted under.
  if (api.config.clientAddressHeader.empty()) return peer;
  boost::system::error_code error;
  const auto address = boost::asio::ip::make_address(peer, error);
  if (error || !address.is_loopback()) return peer;
  const auto named = request.find(api.config.clientAddressHeader);
  if (named == request.end() || named->value().empty() || named->value().size() > 64) return peer;
  return std::string(view(named->value()));
}

// Takes a game through its checks in a fixed order: the address limit, the key, the body's shape,
// the name, the key limit, the replay's precheck, then the store. The address limit comes first so
// that a refused sender costs no JSON parsing, and the key limit is consulted only once the body
// and name have passed.
HttpResponse submit(Api& api, const HttpRequest& request, const std::string& peer) {
  const int64_t now = nowMs();
  const std::string address = clientAddress(api, request, peer);
  if (std::optional<int64_t> wait = overRateLimit(api.byAddress, address, now)) {
    return retryLater(http::status::too_many_requests,
                      "too many games sent from this address; try again later", *wait);
  }
  const auto authorization = request.find(http::field::authorization);
  const std::optional<std::string> key =
      authorization == request.end() ? std::nullopt : bearerKey(view(authorization->value()));
  if (!key) {
    return errorResponse(http::status::unauthorized,
                         "a game needs the player's key: Authorization: Bearer and 43 base64url "
                         "characters");
  }
  const std::string hash = keyHash(*key);
  json body;
  try {
    body = json::parse(request.body());
  } catch (const json::exception&) {
    return errorResponse(http::status::bad_request, "the body is not JSON in UTF-8");
  }
  // The type checks must precede the get_ref calls below: on a value that is not a string those
  // throw, and neither this function's catch nor the one in answerRequest takes that exception.
  if (!body.is_object() || !body.contains("name") || !body["name"].is_string() ||
      !body.contains("replay") || !body["replay"].is_string()) {
    return errorResponse(http::status::bad_request,
                         "the body must be {\"name\": text, \"replay\": text}");
  }
  const CheckedName name = checkName(body["name"].get_ref<const std::string&>());
  if (!name.refusal.empty()) return errorResponse(http::status::bad_request, name.refusal);
  if (std::optional<int64_t> wait = overRateLimit(api.byKey, hash, now)) {
    return retryLater(http::status::too_many_requests,
                      "too many games sent with this key; try again later", *wait);
  }
  // This refers into body, which has to stay unchanged until the replay has been copied into the
  // run.
  const std::string& replay = body["replay"].get_ref<const std::string&>();
  const Precheck precheck = precheckReplay(replay);
  // Status 0 means the replay passed; anything else is itself the HTTP status to answer with.
  if (precheck.status != 0) {
    return errorResponse(http::status(precheck.status), precheck.reason);
  }
  NewRun run;
  // Only the hash goes into the run; the player's key itself is not handed to the store. The tag
  // is derived from that same hash.
  run.keyHash = hash;
  run.tag = tagOfHash(hash);
  run.name = name.name;
  run.replaySha = sha256Hex(replay);
  run.replay = replay;
  run.seed = precheck.seed;
  run.submittedMs = now;
  const SubmitResult result = api.store.submit(run, api.config.queueLimit);
  switch (result.outcome) {
    case SubmitOutcome::QueueFull:
      return retryLater(http::status::service_unavailable,
                        "too many games wait for verification; try again later",
                        kRetryAfterFullQueue);
    case SubmitOutcome::Duplicate:
      // Nothing new was queued, so the answer is 200 with the id and present status the store
      // reports, and the verifiers are not woken.
      return jsonResponse(http::status::ok,
                          {{"run", std::to_string(result.run)}, {"status", result.status}});
    case SubmitOutcome::Queued:
      break;
  }
  // The callback may be unset, and calling an empty std::function would throw. It runs after the
  // store has reported the run queued.
  if (api.runQueued) api.runQueued();
  return jsonResponse(http::status::accepted,
                      {{"run", std::to_string(result.run)}, {"status", "queued"}});
}

// The answer of the API's paths; none for a path outside it.
HttpResponse answerApi(Api& api, const HttpRequest& request, const std::string& address,
                       std::string_view path, std::string_view query) {
  const bool get = request.method() == http::verb::get;
  // The answer is passed as a callable so that a method that is not allowed gets its 405 before
  // any store access or other work is done.
  const auto only = [&](bool allowed, auto&& answer) -> HttpResponse {
    if (!allowed) return errorResponse(http::status::method_not_allowed, "not allowed here");
    return answer();
  };
  if (path == "/api/v1/health") {
    return only(get, [&] {
      return jsonResponse(http::status::ok, {{"ok", true},
                                             {"version", api.config.version},
                                             {"rules", kReplayFormatVersion}});
    });
  }
  if (path == "/api/v1/daily") {
    return only(get, [&] {
      const std::string day = dayOf(nowMs());
      // A new seed is drawn for each request as a candidate, but the client is told the one the
      // store returns.
      return jsonResponse(http::status::ok,
                          {{"date", day}, {"seed", api.store.dailySeed(day, freshSeed())}});
    });
  }
  if (path == "/api/v1/runs") {
    return only(request.method() == http::verb::post,
                [&] { return submit(api, request, address); });
  }
  constexpr std::string_view kRuns = "/api/v1/runs/";
  if (path.substr(0, kRuns.size()) == kRuns) {
    std::string_view rest = path.substr(kRuns.size());
    constexpr std::string_view kReplay = "/replay";
    // The strict comparison asks for at least one character before the suffix: "12/replay" leaves
    // "12", while a bare "/replay" is kept whole and then fails as a number.
    const bool wantsReplay =
        rest.size() > kReplay.size() && rest.substr(rest.size() - kReplay.size()) == kReplay;
    if (wantsReplay) rest.remove_suffix(kReplay.size());
    const std::optional<int64_t> id = parseNumber(rest);
    // The id is parsed before the method is checked, so a POST to a malformed id gets 404 and one
    // to a well-formed id gets 405.
    if (!id) return errorResponse(http::status::not_found, "there is no such run");
    return only(get, [&] {
      const std::optional<StoredRun> run = api.store.run(*id);
      // A hidden run is answered exactly like one that does not exist, for its replay as well as
      // its details.
      if (!run || run->hidden) return errorResponse(http::status::not_found, "there is no such run");
      if (!wantsReplay) return jsonResponse(http::status::ok, runJson(*run));
      if (run->status != "accepted") {
        return errorResponse(http::status::not_found, "only an accepted run's replay is shown");
      }
      HttpResponse response{http::status::ok, 11};
      response.set(http::field::content_type, "text/plain; charset=utf-8");
      response.body() = api.store.replayOf(*id).value_or("");
      return response;
    });
  }
  if (path == "/api/v1/boards/all") return only(get, [&] { return board(api, std::nullopt, query); });
  constexpr std::string_view kDaily = "/api/v1/boards/daily/";
  if (path.substr(0, kDaily.size()) == kDaily) {
    return only(get, [&] {
      const int64_t now = nowMs();
      std::string day(path.substr(kDaily.size()));
      // Replacing "today" with the date lets both spellings share one cache entry, and the board
      // names the real day in its answer.
      if (day == "today") day = dayOf(now);
      // Only whether the text is a day matters here; the start time itself is not needed.
      const std::optional<int64_t> start = dayStartMs(day);
      if (!start) return errorResponse(http::status::not_found, "a day is YYYY-MM-DD or today");
      return board(api, day, query);
    });
  }
  return errorResponse(http::status::not_found, "there is no such path in the API");
}

// Without a match no header is added, and the browser then withholds the answer from the calling
// page. A match echoes the request's own origin, even when the list holds "*", hence the Vary
// header telling caches that the answer depends on it.
void allowOrigin(const Api& api, const HttpRequest& request, HttpResponse& response) {
  const auto origin = request.find(http::field::origin);
  if (origin == request.end()) return;
  for (const std::string& allowed : api.config.allowedOrigins) {
    if (allowed == view(origin->value()) || allowed == "*") {
      response.set(http::field::access_control_allow_origin, origin->value());
      response.set(http::field::vary, "Origin");
      return;
    }
  }
}

}  // namespace

HttpResponse errorResponse(http::status status, const std::string& sentence) {
  return jsonResponse(status, {{"error", sentence}});
}

void forgetBoards(Api& api) {
  std::lock_guard lock(api.boards.lock);
  api.boards.answers.clear();
}

HttpResponse answerRequest(Api& api, const HttpRequest& request, const std::string& address) {
  const std::string_view target = view(request.target());
  const size_t mark = target.find('?');
  const std::string_view path = target.substr(0, mark);
  const std::string_view query =
      mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
  // The trailing slash matters: "/apiary" belongs to the site, not to the API.
  const bool inApi = path.substr(0, 5) == "/api/" || path == "/api";
  HttpResponse response;
  try {
    // A browser's preflight is settled before routing, so it gets 204 on any API path, even one
    // that answerApi would not know.
    if (inApi && request.method() == http::verb::options) {
      response = HttpResponse{http::status::no_content, 11};
      response.set(http::field::access_control_allow_methods, "GET, POST");
      response.set(http::field::access_control_allow_headers, "Authorization, Content-Type");
      response.set(http::field::access_control_max_age, "86400");
    } else if (inApi) {
      response = answerApi(api, request, address, path, query);
    } else if (!api.config.siteDir.empty() &&
               request.method() == http::verb::get) {
      if (std::optional<SiteFile> file = siteFile(api.config.siteDir, path)) {
        response = HttpResponse{http::status::ok, 11};
        response.set(http::field::content_type, file->contentType);
        response.body() = std::move(file->body);
      } else {
        response = errorResponse(http::status::not_found, "there is no such page");
      }
    } else {
      response = errorResponse(http::status::not_found, "there is no such page");
    }
  } catch (const StoreUnavailable& error) {
    // The detail goes to the log, while the client gets a general sentence and a time to retry.
    // Other exceptions pass through to the caller.
    std::fprintf(stderr, "database: %s\n", error.what());
    response = retryLater(http::status::service_unavailable,
                          "the board's database is not answering; try again shortly",
                          kRetryAfterDatabase);
  }
  // This comes after the catch so that errors carry the header too; without it a page on an
  // allowed origin could not read why its request failed.
  if (inApi) allowOrigin(api, request, response);
  return response;
}
