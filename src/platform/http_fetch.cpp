// The download service on libcurl's multi interface: one loop drives every transfer of a
// batch, so the caller's events all come from its own thread.
#include "platform/http_fetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/installation.h"

namespace tw {

namespace {

using Clock = std::chrono::steady_clock;

// One address of the batch between its tries.
struct Waiting {
    size_t index = 0;
    int attempts = 0;  // tries made so far
    Clock::time_point not_before;
    HttpAnswer last;  // the answer of the last try, given when no retry follows
};

// One try under way. libcurl keeps a raw pointer to it for both callbacks, so it sits on the heap
// at a fixed address, owned by `running`, until its handle is cleaned up. A retry gets a fresh
// one, so no body or header of the failed try leaks into the next.
struct Transfer {
    size_t index = 0;
    int attempts = 0;
    // Status of the try before this one, 0 on the first try; answer_of copies it into the answer.
    long retried_status = 0;
    CURL* easy = nullptr;
    std::string body;
    std::string retry_after;
    bool too_large = false;
    size_t limit = 0;
    HttpFetchEvents* events = nullptr;
};

// `name` must be given in lower case, since only the received bytes are folded. The length is
// tested before data[n] is read because libcurl does not end header data with a null.
bool header_is(const char* data, size_t length, const char* name) {
    const size_t n = std::char_traits<char>::length(name);
    if (length <= n || data[n] != ':') return false;
    for (size_t i = 0; i < n; ++i) {
        char c = data[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != name[i]) return false;
    }
    return true;
}

std::string trimmed(const char* data, size_t length) {
    size_t a = 0, b = length;
    while (a < b && (data[a] == ' ' || data[a] == '\t')) ++a;
    while (b > a && (data[b - 1] == ' ' || data[b - 1] == '\t' || data[b - 1] == '\r' || data[b - 1] == '\n')) --b;
    return std::string(data + a, b - a);
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t length = size * count;
    // A new status line (a redirect, a 100 Continue) starts a new set of headers.
    if (length >= 5 && std::char_traits<char>::compare(data, "HTTP/", 5) == 0) t->retry_after.clear();
    // 12 is the length of "retry-after" plus its colon, so "Retry-After: 120" with its line end
    // leaves "120".
    if (header_is(data, length, "retry-after")) t->retry_after = trimmed(data + 12, length - 12);
    return length;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t length = size * count;
    // Tested before the append, so the body never grows past the limit; a body of exactly `limit`
    // bytes still passes.
    if (t->body.size() + length > t->limit) {
        t->too_large = true;
        // A return value other than `length` makes libcurl abort with a write error; the flag set
        // above lets answer_of tell this from a real failure.
        return 0;  // ends the transfer
    }
    t->body.append(data, length);
    t->events->received(t->index, length);
    return length;
}

void global_init() {
    // curl_global_init has to come before the first handle, and call_once keeps that true when
    // several threads make their first fetch together.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

class CurlFetcher final : public HttpFetcher {
public:
    void fetch(const std::vector<std::string>& urls, const HttpFetchSettings& settings,
               HttpFetchEvents& events) override;
};

CURL* new_easy(const std::string& url, const HttpFetchSettings& s, Transfer& t) {
    CURL* e = curl_easy_init();
    if (!e) return nullptr;
    const bool secure = url.compare(0, 8, "https://") == 0;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // A secure address never goes on in the clear through a redirect.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    // Keeps libcurl from using signals for its timeouts, as these would affect the whole process.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!s.ca_file.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, s.ca_file.c_str());
    // At least 1, because libcurl reads 0 in these options as its default or as no limit. A
    // setting of 30 gives 30 s to connect, 30 s of silence and 300 s in all.
    const long timeout = std::max(1, s.timeout_seconds);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, timeout);
    // A body that stops coming times out; one that keeps coming slowly may take longer,
    // up to ten timeouts in all.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, timeout);
    curl_easy_setopt(e, CURLOPT_TIMEOUT, timeout * 10);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    static const std::string agent = version_line("tele.exe");
    curl_easy_setopt(e, CURLOPT_USERAGENT, agent.c_str());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    return e;
}

// The answer of a finished try.
HttpAnswer answer_of(Transfer& t, CURLcode code) {
    HttpAnswer a;
    a.attempts = t.attempts;
    a.retried_status = t.retried_status;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &a.status);
    // Must come before the tests of `code`: the aborted write arrives as an error code too and
    // would otherwise be reported as `failed`.
    if (t.too_large) {
        a.outcome = HttpOutcome::too_large;
        a.reason = "the answer is too large";
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        a.outcome = HttpOutcome::timeout;
        a.reason = "timed out";
    } else if (code != CURLE_OK) {
        a.outcome = HttpOutcome::failed;
        // libcurl's short text for the code names no address.
        a.reason = curl_easy_strerror(code);
    } else if (a.status >= 200 && a.status < 300) {
        a.outcome = HttpOutcome::ok;
        a.body = std::move(t.body);
    } else {
        a.outcome = HttpOutcome::http_error;
        a.reason = "HTTP " + std::to_string(a.status);
    }
    return a;
}

// Each address moves from `waiting` to `running`, then either back to `waiting` for a retry or out
// through `finish`. The loop ends when both are empty, so each address is finished exactly once.
void CurlFetcher::fetch(const std::vector<std::string>& urls, const HttpFetchSettings& s,
                        HttpFetchEvents& events) {
    global_init();
    // At least 1, or nothing could ever start and the loop would not end.
    const int limit = std::clamp(s.concurrency, 1, HTTP_FETCH_MAX_CONCURRENCY);
    std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(), curl_multi_cleanup);
    std::deque<Waiting> waiting;
    for (size_t i = 0; i < urls.size(); ++i) waiting.push_back({i, 0, Clock::now(), {}});
    std::vector<std::unique_ptr<Transfer>> running;
    bool going = true;

    auto finish = [&](size_t index, HttpAnswer& answer) { events.finished(index, answer); };
    auto give_up_waiting = [&] {
        for (Waiting& w : waiting) {
            // An address that was already tried keeps the answer of its last try, such as an HTTP
            // 503; just those without a try become not_started.
            if (w.attempts == 0) {
                w.last.outcome = HttpOutcome::not_started;
                w.last.reason = "not fetched";
            }
            finish(w.index, w.last);
        }
        waiting.clear();
    };
    if (!multi) {
        for (Waiting& w : waiting) w.last.reason = "the download service cannot start";
        give_up_waiting();
        return;
    }

    while (!waiting.empty() || !running.empty()) {
        // Going false is final: the caller is not asked again, and the retry test below then
        // refuses further tries while running transfers complete.
        if (going && !events.keep_going()) going = false;
        if (!going && !waiting.empty()) give_up_waiting();
        // Start what may start: the earliest of the addresses whose wait is over.
        const auto now = Clock::now();
        while (going && static_cast<int>(running.size()) < limit) {
            // Searches the whole queue because retries are appended with a later time and may
            // stand in front of entries that are already due.
            auto ready = std::find_if(waiting.begin(), waiting.end(),
                                      [&](const Waiting& w) { return w.not_before <= now; });
            if (ready == waiting.end()) break;
            auto t = std::make_unique<Transfer>();
            t->index = ready->index;
            t->attempts = ready->attempts + 1;
            t->retried_status = ready->attempts ? ready->last.status : 0;
            t->limit = s.max_body_bytes;
            t->events = &events;
            // Read before the erase, which invalidates `ready`.
            const bool first = ready->attempts == 0;
            waiting.erase(ready);
            t->easy = new_easy(urls[t->index], s, *t);
            if (first) events.started(t->index);
            if (!t->easy || curl_multi_add_handle(multi.get(), t->easy) != CURLM_OK) {
                // A handle that cannot be set up is final without a retry. The outcome stays at
                // its default, `failed`, and the caller has already seen `started`, so the two
                // events still pair up.
                HttpAnswer a;
                a.attempts = t->attempts;
                a.reason = "the download service cannot start";
                if (t->easy) curl_easy_cleanup(t->easy);
                finish(t->index, a);
                continue;
            }
            running.push_back(std::move(t));
        }
        if (running.empty()) {
            if (waiting.empty()) break;
            // Only retries waiting for their time: sleep a little, still asking the caller.
            curl_multi_poll(multi.get(), nullptr, 0, 100, nullptr);
            continue;
        }
        int still = 0;
        curl_multi_perform(multi.get(), &still);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            // Handle and result are copied out first, as removing the handle from the multi
            // invalidates `message`.
            CURL* easy = message->easy_handle;
            const CURLcode code = message->data.result;
            auto it = std::find_if(running.begin(), running.end(),
                                   [&](const std::unique_ptr<Transfer>& t) { return t->easy == easy; });
            curl_multi_remove_handle(multi.get(), easy);
            if (it == running.end()) {
                curl_easy_cleanup(easy);
                continue;
            }
            Transfer& t = **it;
            HttpAnswer a = answer_of(t, code);
            const bool again_status = a.outcome == HttpOutcome::http_error && (a.status == 429 || a.status >= 500);
            long wait_ms = -1;
            // `retries` counts further tries: with 3, tries 1 to 3 may be repeated and the fourth
            // is final.
            if (again_status && t.attempts <= s.retries && going) {
                const long asked = t.retry_after.empty()
                                       ? -1
                                       : retry_after_seconds(t.retry_after,
                                                             static_cast<long long>(std::time(nullptr)));
                // The answer becomes final here, with a reason such as "HTTP 503, Retry-After 120
                // s is too long" for a maximum of 60.
                if (asked > s.retry_after_max_seconds) {
                    a.reason += ", Retry-After " + std::to_string(asked) + " s is too long";
                } else if (asked >= 0) {
                    wait_ms = asked * 1000;
                } else {
                    // With backoff_ms 1000 the waits are 1000, 2000, 4000 ms and so on; the shift
                    // stops at 10, a factor of 1024.
                    wait_ms = static_cast<long>(s.backoff_ms) << std::min(t.attempts - 1, 10);
                }
            }
            if (wait_ms >= 0) {
                // The answer travels with the entry, so give_up_waiting can still deliver it if
                // the batch is stopped during the wait.
                waiting.push_back(
                    {t.index, t.attempts, Clock::now() + std::chrono::milliseconds(wait_ms), std::move(a)});
            } else {
                finish(t.index, a);
            }
            // The handle goes before its Transfer, to which it still holds pointers; `t` is
            // dangling after the erase.
            curl_easy_cleanup(easy);
            running.erase(it);
        }
        // Wakes early on network activity; the 100 ms bound keeps keep_going asked regularly while
        // nothing arrives.
        if (!running.empty()) curl_multi_poll(multi.get(), nullptr, 0, 100, nullptr);
    }
}

// Returns a reference so that set_http_fetcher can assign through it. The pointer is not owned:
// whoever installs a service must keep it alive while it is in use.
HttpFetcher*& installed() {
    static HttpFetcher* fetcher = nullptr;
    return fetcher;
}

}  // namespace

HttpFetcher& http_fetcher() {
    static CurlFetcher curl;
    HttpFetcher* f = installed();
    return f ? *f : curl;
}

void set_http_fetcher(HttpFetcher* fetcher) { installed() = fetcher; }

long retry_after_seconds(const std::string& value, long long now) {
    if (value.empty()) return -1;
    if (value.find_first_not_of("0123456789") == std::string::npos) {
        // Ten or more digits might overflow a 32-bit long, so they become a fixed huge wait.
        if (value.size() > 9) return 1000000000L;
        return std::strtol(value.c_str(), nullptr, 10);
    }
    const time_t when = curl_getdate(value.c_str(), nullptr);
    if (when == -1) return -1;
    const long long seconds = static_cast<long long>(when) - now;
    // A date already past means no wait; one 90 s after `now` gives 90. The cap keeps the result
    // within a 32-bit long.
    return seconds < 0 ? 0 : static_cast<long>(std::min<long long>(seconds, 1000000000LL));
}

}  // namespace tw
