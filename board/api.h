// The board's API under /api/v1, and the page at / when one is served: one
// answer for one request. Every error is a status with {"error": sentence}.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "board/http_server.h"
#include "board/rate_limit.h"
#include "board/store.h"

struct ApiConfig {
  int64_t queueLimit = 1000;
  std::vector<std::string> allowedOrigins;  // CORS, none unless named
  std::string siteDir;                      // empty: no page
  std::string version;
  // A header naming the client's address, as a proxy on this machine sets
  // it (nginx: X-Real-IP); taken only from a peer on the loopback.
  std::string clientAddressHeader;
  // How long an answered board is answered again as it was: reads of a busy
  // board cost one query a period. 0 for none.
  int64_t boardCacheMs = 1000;
};

struct BoardCache {
  std::mutex lock;
  struct Answer {
    int64_t madeMs = 0;
    std::string body;
  };
  std::unordered_map<std::string, Answer> answers;  // by board, limit and offset
};

struct Api {
  Store store;
  ApiConfig config;
  RateLimit byAddress;
  RateLimit byKey;
  BoardCache boards;
  std::function<void()> runQueued;  // wakes this process's verifiers
};

HttpResponse answerRequest(Api& api, const HttpRequest& request, const std::string& address);
HttpResponse errorResponse(http::status status, const std::string& sentence);
// Forgets the boards answered: a run of this process has been written.
void forgetBoards(Api& api);
