#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

// A small HTTP/1.1 server for tests on 127.0.0.1 at a port the system picks,
// optionally over TLS with a self-signed certificate for 127.0.0.1 that it makes
// itself. Routes are scripted per test (an unknown path answers 404); every
// request is recorded. One thread per connection; one request per connection.
struct HttpRequestRecord
{
    std::string method;
    std::string target; // path and query as sent
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first field of that name (ASCII case ignored); empty when absent.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
    std::string Path() const { return target.substr(0, target.find('?')); }
};

class HttpExchange
{
public:
    const HttpRequestRecord& request;

    // Raw bytes to the client; false once the client is gone.
    bool Write(const std::string& bytes);
    // A whole response with Content-Length and "Connection: close".
    bool Respond(int status, const std::string& body,
                 const std::vector<std::pair<std::string, std::string>>& headers = {});
    // True once the server is stopping: handlers that stall end then.
    bool Stopping() const;
    // Sleeps in small steps until the time passed or the server stops.
    void Stall(double seconds) const;
    // Ends the connection with a reset instead of an orderly close.
    void Reset();

private:
    friend class TestHttpServer;
    HttpExchange(const HttpRequestRecord& record, class TestHttpServer& server, int socket, SSL* ssl)
        : request(record), m_Server(server), m_Socket(socket), m_SSL(ssl)
    {
    }
    class TestHttpServer& m_Server;
    int m_Socket;
    SSL* m_SSL;
    bool m_Reset = false;
};

using HttpHandler = std::function<void(HttpExchange&)>;

// A protected resource: a request without an "Authorization" field is answered
// 401 with "WWW-Authenticate: Basic realm=\"test\""; one with it goes to the handler.
HttpHandler RequiringAuthentication(HttpHandler handler);

// A port on 127.0.0.1 that nothing listens on: bound by the system's choice, then
// closed again. Tests that need a refused connection use it rather than a fixed
// port that something on the machine might serve.
uint16_t ClosedLocalPort();

class TestHttpServer
{
public:
    explicit TestHttpServer(bool tls = false);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    bool IsRunning() const { return m_ListenSocket >= 0; }
    uint16_t GetPort() const { return m_Port; }
    // "http://127.0.0.1:<port><path>" (https with TLS).
    std::string URL(const std::string& path) const;
    // The self-signed certificate in PEM, for a client to trust (TLS only).
    const std::string& GetCertificatePath() const { return m_CertificatePath; }

    void Route(const std::string& path, HttpHandler handler);
    // Serves the bytes as a 200 with a length.
    void RouteBytes(const std::string& path, const std::string& body, const std::string& contentType = "text/plain");

    std::vector<HttpRequestRecord> GetRequests();
    size_t GetRequestCount();
    int GetActiveHandlers() const { return m_ActiveHandlers.load(); }
    int GetMostActiveHandlers() const { return m_MostActiveHandlers.load(); }
    void Stop();

private:
    friend class HttpExchange;
    void AcceptLoop();
    void Serve(int socket);
    bool MakeCertificate();

    int m_ListenSocket = -1;
    uint16_t m_Port = 0;
    bool m_TLS;
    SSL_CTX* m_Context = nullptr;
    std::string m_Folder;
    std::string m_CertificatePath;
    std::atomic<bool> m_Stopping{false};
    std::thread m_AcceptThread;
    std::mutex m_Mutex;
    std::map<std::string, HttpHandler> m_Routes;
    std::vector<HttpRequestRecord> m_Requests;
    std::vector<std::thread> m_Connections;
    std::atomic<int> m_ActiveHandlers{0};
    std::atomic<int> m_MostActiveHandlers{0};
};
