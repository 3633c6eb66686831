/*
 * Runs the handler script as a python3 child process and learns its port from the first line the
 * child prints into a pipe. The constructor forks, waits for that line and leaves port_ at 0 when
 * none arrives; the destructor kills and reaps the child. A helper makes the certificate that
 * turns the service to HTTPS.
 */
#include "support/data_server.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/host_run.h"

namespace tw::testing {

DataServer::DataServer(const std::filesystem::path& script, const DataServerOptions& o) : tls_(!o.cert.empty()) {
    int out[2];
    if (::pipe(out) != 0) return;
    std::vector<std::string> args{"python3", script.string()};
    // Leaves out an option whose value is empty, so the script sees only what was set.
    auto add = [&](const char* name, const std::string& value) {
        if (value.empty()) return;
        args.push_back(name);
        args.push_back(value);
    };
    add("--cert", o.cert);
    add("--certkey", o.cert_key);
    add("--log", o.log);
    if (o.rows) add("--rows", std::to_string(o.rows));
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("DATA_SERVER_SECRET", o.secret.c_str(), 1);
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        // The pointers refer into the strings of args, which must stay unchanged until execvp; the
        // null marks the end of the list.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execvp("python3", argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // After a failed fork this is -1; the pipe then has no writer, the read below ends at once and
    // port_ stays 0.
    pid_ = pid;
    // The first line, "PORT <n>", within ten seconds.
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && ::poll(&p, 1, 10000) > 0) {
        char buffer[64];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, static_cast<size_t>(n));
    }
    ::close(out[0]);
    if (line.compare(0, 5, "PORT ") == 0) port_ = std::atoi(line.c_str() + 5);
}

DataServer::~DataServer() {
    // kill with -1 would signal every process the user may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
}

std::string DataServer::base() const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

bool make_test_certificate(const std::filesystem::path& folder) {
    const RunResult r = run_program(
        "/usr/bin/openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                             "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout",
                             (folder / "key.pem").string(), "-out", (folder / "cert.pem").string()});
    return r.code == 0 && std::filesystem::exists(folder / "cert.pem");
}

}  // namespace tw::testing
