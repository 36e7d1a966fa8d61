/*
 * Accepts TCP connections within a total and a per-address limit and carries HTTP requests over
 * them to the caller's handlers. accept admits a socket, counts it and starts a Connection, then
 * waits for the next one. A Connection reads a header, then the body, calls the answer handler,
 * writes the response and starts over while the client keeps the connection alive. Pending
 * operations hold shared pointers to the connection and the server, and the counts are shared
 * under the server's lock.
 */
#include "board/http_server.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

// The lock guards open and openByAddress, which are changed on admission and by the destructors of
// connections. An address has an entry only while it has connections open.
struct HttpServer {
  asio::io_context& io;
  tcp::acceptor acceptor;
  HttpLimits limits;
  HttpHandlers handlers;
  asio::steady_timer retryTimer;
  std::mutex lock;
  size_t open = 0;
  std::unordered_map<std::string, size_t> openByAddress;

  HttpServer(asio::io_context& io, const HttpLimits& limits, HttpHandlers handlers)
      : io(io), acceptor(io), limits(limits), handlers(std::move(handlers)), retryTimer(io) {}
};

namespace {

// Control characters become '?' so that a target cannot break the log line or steer a terminal,
// and long targets are cut after 200 bytes.
void logRequest(const HttpRequest& request, unsigned status, size_t bytes,
                std::chrono::steady_clock::time_point start) {
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // The target only: never a header, so never a key.
  std::string target(request.target());
  if (target.size() > 200) target = target.substr(0, 200) + "...";
  for (char& c : target) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  std::fprintf(stderr, "request %s %s %u %zu bytes %.1f ms\n",
               std::string(request.method_string()).c_str(), target.c_str(), status, bytes, ms);
}

// Lives as long as some pending handler holds self; when the last one finishes without starting
// another operation, the object is destroyed. Construct it only after accept has raised both
// counts, because the destructor lowers them.
struct Connection : std::enable_shared_from_this<Connection> {
  std::shared_ptr<HttpServer> server;
  beast::tcp_stream stream;
  std::string address;
  beast::flat_buffer buffer;
  std::optional<http::request_parser<http::string_body>> parser;
  HttpResponse response;
  std::chrono::steady_clock::time_point start;

  Connection(std::shared_ptr<HttpServer> server, tcp::socket socket, std::string address)
      : server(std::move(server)), stream(std::move(socket)), address(std::move(address)) {}

  ~Connection() {
    std::lock_guard lock(server->lock);
    server->open -= 1;
    auto found = server->openByAddress.find(address);
    if (found != server->openByAddress.end() && --found->second == 0) {
      server->openByAddress.erase(found);
    }
  }

  void readRequest() {
    // A parser handles a single message, so each request needs a new one. The buffer is kept,
    // since it may already hold the first bytes of the next request.
    parser.emplace();
    parser->header_limit(server->limits.headerLimit);
    parser->body_limit(server->limits.bodyLimit);
    buffer.max_size(server->limits.headerLimit + 4096);
    // Set once for header and body together, so a client sending slowly cannot extend its time by
    // sending a little more.
    stream.expires_after(server->limits.requestTimeout);
    http::async_read_header(stream, buffer, *parser,
                            [self = shared_from_this()](beast::error_code error, size_t) {
                              self->headerRead(error);
                            });
  }

  // A client that asks leave to send its body (curl does, past 1 KiB) is
  // given it at once rather than after its own wait; the whole request
  // stays under the one timeout.
  void headerRead(beast::error_code error) {
    if (error) return requestRead(error);
    const auto expect = parser->get().find(http::field::expect);
    if (expect == parser->get().end() || !beast::iequals(expect->value(), "100-continue")) {
      return readBody();
    }
    // async_write keeps only a reference to the message, so the handler's copy of the pointer
    // keeps it alive until the write is done.
    auto goAhead = std::make_shared<http::response<http::empty_body>>(http::status::continue_, 11);
    http::async_write(stream, *goAhead,
                      [self = shared_from_this(), goAhead](beast::error_code error, size_t) {
                        if (error) return self->close();
                        self->readBody();
                      });
  }

  void readBody() {
    http::async_read(stream, buffer, *parser,
                     [self = shared_from_this()](beast::error_code error, size_t) {
                       self->requestRead(error);
                     });
  }

  void requestRead(beast::error_code error) {
    start = std::chrono::steady_clock::now();
    if (error == http::error::body_limit) return refuse(http::status::payload_too_large,
                                                        "the body is over 1 MiB");
    if (error == http::error::header_limit || error == http::error::buffer_overflow) {
      return refuse(http::status::request_header_fields_too_large, "the headers are too long");
    }
    // What remains in this category are parse errors, which deserve a 400. The two exceptions mean
    // that the client closed between requests or partway through one, where there is nobody left
    // to answer.
    if (error && error.category() == beast::error_code(http::error::end_of_stream).category() &&
        error != http::error::end_of_stream && error != http::error::partial_message) {
      return refuse(http::status::bad_request, "this is not an HTTP request");
    }
    if (error) return close();  // gone, timed out, or stopped halfway
    const HttpRequest request = parser->release();
    // The handler runs right here, so the thread is occupied until it returns.
    response = server->handlers.answer(request, address);
    response.keep_alive(request.keep_alive());
    response.prepare_payload();
    logRequest(request, response.result_int(), response.body().size(), start);
    write();
  }

  void refuse(http::status status, const std::string& sentence) {
    response = server->handlers.refusal(status, sentence);
    // Part of the refused request may still be unread, and on a connection kept open it would be
    // taken for the start of the next request.
    response.keep_alive(false);
    response.prepare_payload();
    HttpRequest header;
    // If the header never finished parsing, the log line is made from an empty request instead.
    if (parser && parser->is_header_done()) header = HttpRequest(parser->get().base(), "");
    logRequest(header, response.result_int(), response.body().size(), start);
    write();
  }

  void write() {
    // The response gets a period of its own, whatever the request and its handler have used up.
    stream.expires_after(server->limits.requestTimeout);
    http::async_write(stream, response,
                      [self = shared_from_this()](beast::error_code error, size_t) {
                        if (error || !self->response.keep_alive()) return self->close();
                        self->readRequest();
                      });
  }

  void close() {
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream.close();
  }
};

void accept(const std::shared_ptr<HttpServer>& server) {
  server->acceptor.async_accept(
      asio::make_strand(server->io), [server](beast::error_code error, tcp::socket socket) {
        if (error == asio::error::operation_aborted || !server->acceptor.is_open()) return;
        if (error) {
          // Out of file descriptors, most likely: wait a little, not spin.
          server->retryTimer.expires_after(std::chrono::milliseconds(50));
          // A cancelled wait calls accept as well; if the acceptor has been closed by then, the
          // check above ends the loop.
          server->retryTimer.async_wait([server](beast::error_code) { accept(server); });
          return;
        }
        beast::error_code ignored;
        const std::string address = socket.remote_endpoint(ignored).address().to_string();
        bool admitted = false;
        {
          std::lock_guard lock(server->lock);
          // This creates an entry at 0 for a new address. If the server is full, the entry is
          // erased again below, so refused addresses do not pile up in the map.
          size_t& fromAddress = server->openByAddress[address];
          admitted = server->open < server->limits.maxConnections &&
                     fromAddress < server->limits.maxConnectionsPerAddress;
          if (admitted) {
            server->open += 1;
            fromAddress += 1;
          } else if (fromAddress == 0) {
            server->openByAddress.erase(address);
          }
        }
        if (admitted) {
          std::make_shared<Connection>(server, std::move(socket), address)->readRequest();
        } else {
          socket.close(ignored);
        }
        accept(server);
      });
}

}  // namespace

std::shared_ptr<HttpServer> startHttpServer(asio::io_context& io, const tcp::endpoint& endpoint,
                                            const HttpLimits& limits, HttpHandlers handlers) {
  // The calls below are the throwing overloads, so a port in use reaches the caller as an
  // exception before any connection is accepted.
  auto server = std::make_shared<HttpServer>(io, limits, std::move(handlers));
  server->acceptor.open(endpoint.protocol());
  server->acceptor.set_option(asio::socket_base::reuse_address(true));
  server->acceptor.bind(endpoint);
  server->acceptor.listen(asio::socket_base::max_listen_connections);
  accept(server);
  return server;
}

// Tells the caller which port the system chose when the endpoint asked for port 0.
uint16_t listeningPort(const HttpServer& server) {
  beast::error_code ignored;
  return server.acceptor.local_endpoint(ignored).port();
}

// Closing is posted to the io_context, so it happens only while that runs, and the server must
// still exist then. Connections already open are left to finish.
void stopAccepting(HttpServer& server) {
  asio::post(server.io, [&server] {
    beast::error_code ignored;
    server.acceptor.close(ignored);
    server.retryTimer.cancel();
  });
}
