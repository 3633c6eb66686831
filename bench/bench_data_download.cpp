// bench-libs: tw_tele tw_tui tw_storage tw_platform
// The downloads of a data update: 1,000 tickers fetched from a local data service into the
// inbox (the address filled in, the transfers, the check of each answer, the file written
// and put in place), with the default concurrency and with one transfer at a time; the
// answers a daily update gets (5 rows) and a new ticker's history (280 rows). The service
// is a small HTTP/1.1 server on 127.0.0.1 in a thread of this program, answering every
// request with the same CSV and keeping connections open.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos.h"
#include "storage/calendar.h"
#include "tele/data_download.h"

namespace {

namespace fs = std::filesystem;

constexpr int TICKERS = 1000;
const tw::DayNumber MARKET = tw::parse_date_text("12/18/26");

class LocalService {
public:
    explicit LocalService(std::string body) : body_(std::move(body)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 64) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
            std::abort();
        }
        port_ = ntohs(a.sin_port);
        acceptor_ = std::thread([this] { accept_loop(); });
    }
    ~LocalService() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        acceptor_.join();
        std::lock_guard<std::mutex> lock(mutex_);
        for (std::thread& t : connections_) t.join();
    }
    int port() const { return port_; }

private:
    void accept_loop() {
        for (;;) {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) return;
            std::lock_guard<std::mutex> lock(mutex_);
            connections_.emplace_back([this, fd] { serve(fd); });
        }
    }
    // Answers each request of the connection until the client closes it.
    void serve(int fd) {
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/csv\r\nContent-Length: " +
                                 std::to_string(body_.size()) + "\r\n\r\n";
        const std::string answer = head + body_;
        std::string pending;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            pending.append(buffer, static_cast<size_t>(n));
            for (size_t end; (end = pending.find("\r\n\r\n")) != std::string::npos;) {
                pending.erase(0, end + 4);
                for (size_t sent = 0; sent < answer.size();) {
                    const ssize_t w = ::write(fd, answer.data() + sent, answer.size() - sent);
                    if (w <= 0) break;
                    sent += static_cast<size_t>(w);
                }
            }
        }
        ::close(fd);
    }

    std::string body_;
    int listener_ = -1;
    int port_ = 0;
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> connections_;
};

// `rows` weekdays up to the market date as the services write them.
std::string prices_csv(int rows) {
    std::vector<tw::DayNumber> days;
    for (tw::DayNumber d = MARKET; static_cast<int>(days.size()) < rows; --d) {
        if (tw::is_trading_day(d)) days.insert(days.begin(), d);
    }
    std::string csv = "Date,Open,High,Low,Close,Volume\n";
    for (size_t i = 0; i < days.size(); ++i) {
        int m = 0, dom = 0, y = 0;
        tw::split_day_number(days[i], m, dom, y);
        char line[96];
        std::snprintf(line, sizeof line, "%04d-%02d-%02d,%.2f,%.2f,%.2f,%.2f,%d\n", y + 1900, m, dom, 20.0 + i % 9,
                      21.0 + i % 9, 19.0 + i % 9, 20.5 + i % 9, 150000 + static_cast<int>(i) * 10);
        csv += line;
    }
    return csv;
}

void BM_Download1000Tickers(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const int concurrency = static_cast<int>(state.range(1));
    LocalService service(prices_csv(rows));
    char pattern[] = "/tmp/twbench-download-XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    const std::string home = pattern;
    tw::dos_set_drive('C', home);
    std::vector<std::string> tickers;
    for (int i = 0; i < TICKERS; ++i) {
        char t[16];
        std::snprintf(t, sizeof t, "D%05d", i);
        tickers.emplace_back(t);
    }
    tw::DataService data;
    data.url_template = "http://127.0.0.1:" + std::to_string(service.port()) +
                        "/eod/{ticker}.csv?from={from}&to={to}&key={key}";
    data.fetch.concurrency = concurrency;
    tw::DownloadRun run;
    run.data_path = "C:\\DATA\\";
    run.market_date = MARKET;
    run.key = "BENCHKEY";
    long problems = 0;
    run.log = [&](const std::string&) { ++problems; };
    long long bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(home + "/INBOX");
        state.ResumeTiming();
        const tw::DownloadCounts c = tw::download_missing_days(data, tickers, run);
        if (c.downloaded != TICKERS) state.SkipWithError("not every ticker was downloaded");
        bytes += c.bytes;
    }
    if (problems) state.SkipWithError("problems logged");
    state.counters["tickers/s"] = benchmark::Counter(
        static_cast<double>(TICKERS) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(bytes);
    fs::remove_all(home);
}

BENCHMARK(BM_Download1000Tickers)
    ->ArgNames({"rows", "concurrency"})
    ->Args({5, tw::DATA_CONCURRENCY_DEFAULT})
    ->Args({280, tw::DATA_CONCURRENCY_DEFAULT})
    ->Args({5, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
