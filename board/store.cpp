/*
 * Picks the backend by the URL's prefix: SQLite gets the bare path, PostgreSQL the whole URL.
 */
#include "board/store.h"

Store openStore(const std::string& url) {
  if (url.rfind("sqlite:", 0) == 0) return openSqliteStore(url.substr(7));
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) {
    return openPostgresStore(url);
  }
  throw StoreUnavailable("--database is sqlite:PATH or postgresql://...");
}
