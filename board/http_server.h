// HTTP/1.1 over Boost.Beast, held by itself against a hostile client: the
// headers and the body are capped before they are read, a whole request must
// arrive within a timeout, connections are bounded in all and per address,
// and an idle keep-alive connection is only a socket waiting in the
// io_context, never a thread.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace http = boost::beast::http;
using HttpRequest = http::request<http::string_body>;
using HttpResponse = http::response<http::string_body>;

struct HttpLimits {
  size_t maxConnections = 4096;
  size_t maxConnectionsPerAddress = 256;
  uint32_t headerLimit = 16 * 1024;
  uint64_t bodyLimit = 1024 * 1024;
  // From the first byte of a request (or the end of the last answer, on a
  // kept-alive connection) to its last byte; also for writing an answer.
  std::chrono::milliseconds requestTimeout{10'000};
};

struct HttpHandlers {
  // The answer to a request; address is the client's, for the rate limits.
  std::function<HttpResponse(const HttpRequest&, const std::string& address)> answer;
  // The answer to a request refused before it was read whole (413, 431, 400).
  std::function<HttpResponse(http::status, const std::string& sentence)> refusal;
};

struct HttpServer;

// Listens on endpoint; throws boost::system::system_error when it cannot.
std::shared_ptr<HttpServer> startHttpServer(boost::asio::io_context& io,
                                            const boost::asio::ip::tcp::endpoint& endpoint,
                                            const HttpLimits& limits, HttpHandlers handlers);
// The port listened on (the one the system chose for port 0).
uint16_t listeningPort(const HttpServer& server);
// Takes no new connections; those open finish their request.
void stopAccepting(HttpServer& server);
