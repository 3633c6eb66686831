#pragma once
// A local data service for the download tests: the handler script tests/tele/data_server.py
// run by python3 on an ephemeral port of 127.0.0.1, plain or with TLS, ended with its
// scope. And a certificate made for it with openssl.
#include <filesystem>
#include <string>

namespace tw::testing {

struct DataServerOptions {
    std::string cert;  // PEM certificate and key: serve HTTPS
    std::string cert_key;
    std::string secret;  // the key the requests must carry
    std::string log;     // one line per request
    int rows = 0;        // answer only the last rows of each range (0: all)
};

class DataServer {
public:
    DataServer(const std::filesystem::path& script, const DataServerOptions& options);
    ~DataServer();
    DataServer(const DataServer&) = delete;
    DataServer& operator=(const DataServer&) = delete;
    // 0 when the server did not start.
    int port() const { return port_; }
    // "http://127.0.0.1:<port>" (https with a certificate).
    std::string base() const;

private:
    int pid_ = -1;
    int port_ = 0;
    bool tls_ = false;
};

// Makes a self-signed certificate for 127.0.0.1 and localhost in `folder` (cert.pem and
// key.pem); false when openssl failed.
bool make_test_certificate(const std::filesystem::path& folder);

}  // namespace tw::testing
