#pragma once
// The download service of the virtual PC: fetches a batch of HTTP and HTTPS addresses,
// several at once, and hands each answer back as it completes. It is the only place that
// talks to the network; the communications program asks it for the addresses of its data
// service, and tests put a fake in its place.
//
// What every fetch does: only "http" and "https" addresses (a redirect of an https address
// only to https), TLS certificates and host names verified (against the system's store or
// the CA file named), the proxy variables of the environment (http_proxy, https_proxy,
// no_proxy, all_proxy) honoured, a body larger than the limit refused. An answer of 429
// or 5xx is tried again after a back-off that doubles each time, or after the wait that
// its Retry-After header asks for. Nothing about an address (which may carry a key) is
// ever put into a reason text.
#include <cstddef>
#include <string>
#include <vector>

namespace tw {

struct HttpFetchSettings {
    int concurrency = 4;               // transfers at once (1 to HTTP_FETCH_MAX_CONCURRENCY)
    int timeout_seconds = 30;          // to connect, and the longest time without a byte received
    std::string ca_file;               // host path of the CA certificates; empty: the system's store
    int retries = 3;                   // further tries after a 429 or 5xx answer
    int backoff_ms = 1000;             // the first wait before a retry; doubled for each further one
    int retry_after_max_seconds = 60;  // a longer Retry-After ends the retries
    size_t max_body_bytes = 32u << 20;
};

constexpr int HTTP_FETCH_MAX_CONCURRENCY = 16;

enum class HttpOutcome {
    ok,           // a 2xx answer; the body is complete
    http_error,   // any other status (after the retries)
    timeout,      // no connection, or no byte, within the timeout
    too_large,    // the body passed max_body_bytes
    failed,       // no answer: name not found, refused, TLS not verified, bad address ...
    not_started,  // the batch was stopped before this address was fetched
};

struct HttpAnswer {
    HttpOutcome outcome = HttpOutcome::failed;
    long status = 0;  // the HTTP status of the last try (0 when none came)
    std::string body;
    std::string reason;  // why there is no answer, never holding the address
    int attempts = 0;
    long retried_status = 0;  // the status of the last try that was made again (0: none)
};

// What a batch tells its caller while it runs. All calls come from the thread that called
// fetch, from inside it.
class HttpFetchEvents {
public:
    virtual ~HttpFetchEvents() = default;
    // The first try of address `index` starts.
    virtual void started(size_t /*index*/) {}
    // `bytes` more bytes of the body of `index` came in.
    virtual void received(size_t /*index*/, size_t /*bytes*/) {}
    // The answer of `index` is final (it may be moved from).
    virtual void finished(size_t index, HttpAnswer& answer) = 0;
    // Asked several times a second while the batch runs: false starts no further address
    // (the transfers under way are completed, those not begun end as not_started).
    virtual bool keep_going() { return true; }
};

class HttpFetcher {
public:
    virtual ~HttpFetcher() = default;
    // Fetches every address once (with its retries); returns when each has been finished.
    virtual void fetch(const std::vector<std::string>& urls, const HttpFetchSettings& settings,
                       HttpFetchEvents& events) = 0;
};

// The process-wide download service (libcurl).
HttpFetcher& http_fetcher();
// Puts another service in its place (tests); nullptr brings back the libcurl one.
void set_http_fetcher(HttpFetcher* fetcher);

// The seconds a Retry-After value asks for (a number of seconds, or an HTTP date), -1
// when it is neither. `now` is the time of the answer in seconds since 1970.
long retry_after_seconds(const std::string& value, long long now);

}  // namespace tw
