// The board's API under /api/v1, and the page at / when one is served: one
// answer for one request. Every error is a status with {"error": sentence}.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "board/http_server.h"
#include "board/rate_limit.h"
#include "board/store.h"

struct ApiConfig {
  int64_t queueLimit = 1000;
  std::vector<std::string> allowedOrigins;  // CORS, none unless named
  std::string siteDir;                      // empty: no page
  std::string version;
};

struct Api {
  Store store;
  ApiConfig config;
  RateLimit byAddress;
  RateLimit byKey;
  std::function<void()> runQueued;  // wakes this process's verifiers
};

HttpResponse answerRequest(Api& api, const HttpRequest& request, const std::string& address);
HttpResponse errorResponse(http::status status, const std::string& sentence);
