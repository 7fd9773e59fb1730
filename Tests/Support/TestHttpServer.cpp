/*
 * Answers each connection with one scripted HTTP response. The constructor binds and listens, one
 * thread accepts, and each connection gets a thread that reads a request, records it, runs the
 * handler found for its path and closes. m_Mutex guards the routes, the recorded requests and the
 * list of connection threads, and handlers run without it. The read loops, the handshake and
 * stalled handlers look at m_Stopping, so that Stop can join their threads; the destructor does
 * this before it frees the TLS context.
 */
#include "Tests/Support/TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace
{
std::string LowerCase(std::string text)
{
    for (char& c : text)
    {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return text;
}

const char* ReasonPhrase(int status)
{
    switch (status)
    {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    // A status not listed still gets a phrase: the 401 of RequiringAuthentication goes out as
    // "HTTP/1.1 401 Status".
    default:
        return "Status";
    }
}
} // namespace

// ---- Records and exchanges ----

std::string HttpRequestRecord::Header(const std::string& name) const
{
    for (const auto& [key, value] : headers)
    {
        if (LowerCase(key) == LowerCase(name))
            return value;
    }
    return std::string();
}

bool HttpRequestRecord::HasHeader(const std::string& name) const
{
    for (const auto& field : headers)
    {
        if (LowerCase(field.first) == LowerCase(name))
            return true;
    }
    return false;
}

bool HttpExchange::Write(const std::string& bytes)
{
    size_t written = 0;
    // One call may take only part of the bytes, so the loop goes on behind them. An empty string
    // makes no call and counts as success.
    while (written < bytes.size())
    {
        const ssize_t n = m_SSL != nullptr ? SSL_write(m_SSL, bytes.data() + written, int(bytes.size() - written))
                                           : ::send(m_Socket, bytes.data() + written, bytes.size() - written,
                                                    MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        written += size_t(n);
    }
    return true;
}

bool HttpExchange::Respond(int status, const std::string& body,
                           const std::vector<std::pair<std::string, std::string>>& headers)
{
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + ReasonPhrase(status) + "\r\n";
    for (const auto& [name, value] : headers)
        head += name + ": " + value + "\r\n";
    // Both fields are added to every response, so headers must not hold them too or they would be
    // sent twice. The length counts bytes: "no route" gives 8.
    head += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    return Write(head) && Write(body);
}

bool HttpExchange::Stopping() const
{
    return m_Server.m_Stopping.load();
}

void HttpExchange::Stall(double seconds) const
{
    // The steady clock keeps the wait right when the system time changes. Short steps let Stop,
    // which joins the handler's thread, go on long before a stall would end.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!Stopping() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void HttpExchange::Reset()
{
    // A zero linger turns the close into a reset.
    const linger abortive = {1, 0};
    ::setsockopt(m_Socket, SOL_SOCKET, SO_LINGER, &abortive, sizeof(abortive));
    // The reset goes out when Serve closes the socket after the handler returned. The flag makes
    // Serve leave out the TLS closing alert and the half close, which would end the stream in an
    // orderly way first.
    m_Reset = true;
}

HttpHandler RequiringAuthentication(HttpHandler handler)
{
    return [handler = std::move(handler)](HttpExchange& exchange)
    {
        if (!exchange.request.HasHeader("Authorization"))
        {
            exchange.Respond(401, "who are you?", {{"WWW-Authenticate", "Basic realm=\"test\""}});
            return;
        }
        handler(exchange);
    };
}

uint16_t ClosedLocalPort()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    uint16_t port = 0;
    // The port in the address is still 0, which asks the system to choose a free one; getsockname
    // then tells which. The result is 0 when either call fails.
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(socket);
    return port;
}

// ---- Server ----

TestHttpServer::TestHttpServer(bool tls) : m_TLS(tls)
{
    // Each early return leaves m_ListenSocket at -1, so IsRunning answers false and Stop has no
    // thread to join.
    if (tls && !MakeCertificate())
        return;
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(listener, 64) != 0)
    {
        ::close(listener);
        return;
    }
    socklen_t length = sizeof(address);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_Port = ntohs(address.sin_port);
    m_ListenSocket = listener;
    m_AcceptThread = std::thread(&TestHttpServer::AcceptLoop, this);
}

TestHttpServer::~TestHttpServer()
{
    Stop();
    if (m_Context != nullptr)
        SSL_CTX_free(m_Context);
    if (!m_Folder.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }
}

void TestHttpServer::Stop()
{
    // The first call does the work; a later one, such as the destructor's after a test stopped the
    // server itself, returns at once.
    if (m_Stopping.exchange(true))
        return;
    // The shutdown wakes the thread blocked in accept. The descriptor is closed only after the
    // join, or accept could run on a number the system had given out again.
    if (m_ListenSocket >= 0)
        ::shutdown(m_ListenSocket, SHUT_RDWR);
    if (m_AcceptThread.joinable())
        m_AcceptThread.join();
    if (m_ListenSocket >= 0)
        ::close(m_ListenSocket);
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The accept thread is gone, so no connection is added after this. The threads are joined
        // without the lock because Serve takes it to record a request: joining under it could
        // deadlock.
        connections.swap(m_Connections);
    }
    for (std::thread& connection : connections)
        connection.join();
}

std::string TestHttpServer::URL(const std::string& path) const
{
    return std::string(m_TLS ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_Port) + path;
}

void TestHttpServer::Route(const std::string& path, HttpHandler handler)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Replaces an earlier handler for the path; a request already being handled keeps the copy it
    // took. The path has no query, since Serve looks up "/a" for the target "/a?b=1".
    m_Routes[path] = std::move(handler);
}

void TestHttpServer::RouteBytes(const std::string& path, const std::string& body, const std::string& contentType)
{
    Route(path, [body, contentType](HttpExchange& exchange)
          { exchange.Respond(200, body, {{"Content-Type", contentType}}); });
}

std::vector<HttpRequestRecord> TestHttpServer::GetRequests()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests;
}

size_t TestHttpServer::GetRequestCount()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests.size();
}

void TestHttpServer::AcceptLoop()
{
    for (;;)
    {
        const int socket = ::accept(m_ListenSocket, nullptr, nullptr);
        if (socket < 0)
            return;
        if (m_Stopping.load())
        {
            ::close(socket);
            return;
        }
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Connections.emplace_back(&TestHttpServer::Serve, this, socket);
    }
}

void TestHttpServer::Serve(int socket)
{
    // The TLS library writes to the socket itself (its handshake, a response, the
    // closing alert), without the no-signal flag the plain writes pass. A client
    // that already hung up, as a cancelled transfer does, would then end the whole
    // test process with a broken pipe; blocked here, the write fails with EPIPE.
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
    // A read gives up after 200000 microseconds, 0.2 s, so the loops below look at the stop flag
    // even when the client sends nothing.
    timeval timeout = {0, 200000};
    ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    SSL* ssl = nullptr;
    if (m_TLS)
    {
        ssl = SSL_new(m_Context);
        SSL_set_fd(ssl, socket);
        // A client that refuses the certificate ends the handshake: nothing to serve.
        int accepted = -1;
        // A silent client makes each attempt time out after 0.2 s, so 50 of them give it about 10
        // s. A result other than a wish for more data ends the loop.
        for (int attempt = 0; attempt < 50 && !m_Stopping.load(); ++attempt)
        {
            accepted = SSL_accept(ssl);
            if (accepted > 0 || SSL_get_error(ssl, accepted) != SSL_ERROR_WANT_READ)
                break;
        }
        if (accepted <= 0)
        {
            SSL_free(ssl);
            ::close(socket);
            return;
        }
    }
    auto readSome = [&](char* buffer, size_t size) -> ssize_t
    { return ssl != nullptr ? SSL_read(ssl, buffer, int(size)) : ::recv(socket, buffer, size, 0); };

    std::string data;
    bool reset = false;
    size_t headEnd = std::string::npos;
    char buffer[16384];
    while (headEnd == std::string::npos && !m_Stopping.load())
    {
        const ssize_t n = readSome(buffer, sizeof(buffer));
        if (n == 0)
            break;
        if (n < 0)
            continue; // time-out: look at the stop flag again
        data.append(buffer, size_t(n));
        headEnd = data.find("\r\n\r\n");
    }
    if (headEnd != std::string::npos)
    {
        HttpRequestRecord record;
        const std::string head = data.substr(0, headEnd);
        size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const size_t firstSpace = requestLine.find(' ');
        const size_t secondSpace = requestLine.find(' ', firstSpace + 1);
        record.method = requestLine.substr(0, firstSpace);
        // In "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is the 6 characters
        // from 4 on: "/a?b=1".
        record.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        while (lineEnd != std::string::npos && lineEnd < head.size())
        {
            const size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            const size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            size_t valueStart = colon + 1;
            while (valueStart < line.size() && line[valueStart] == ' ')
                ++valueStart;
            record.headers.emplace_back(line.substr(0, colon), line.substr(valueStart));
        }
        // The first bytes of the body may have come with the head. Without a Content-Length field
        // atoll reads an empty string as 0 and nothing more is awaited.
        record.body = data.substr(headEnd + 4);
        const size_t contentLength = size_t(std::atoll(record.Header("Content-Length").c_str()));
        while (record.body.size() < contentLength && !m_Stopping.load())
        {
            const ssize_t n = readSome(buffer, sizeof(buffer));
            if (n == 0)
                break;
            if (n > 0)
                record.body.append(buffer, size_t(n));
        }
        HttpHandler handler;
        {
            // The request is recorded before its handler runs, so a test can see it while the
            // handler still stalls. The handler is copied out to run without the lock: requests
            // can overlap, and a handler may itself call Route or GetRequests.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Requests.push_back(record);
            auto route = m_Routes.find(record.Path());
            if (route != m_Routes.end())
                handler = route->second;
        }
        const int active = ++m_ActiveHandlers;
        int most = m_MostActiveHandlers.load();
        // Raises the maximum without a lock. A failed exchange loads the current value into most:
        // with active 3 and most 2, another thread that stores 4 first makes most 4 and ends the
        // loop.
        while (active > most && !m_MostActiveHandlers.compare_exchange_weak(most, active))
        {
        }
        HttpExchange exchange(record, *this, socket, ssl);
        if (handler)
            handler(exchange);
        else
            exchange.Respond(404, "no route", {{"Content-Type", "text/plain"}});
        reset = exchange.m_Reset;
        --m_ActiveHandlers;
    }
    if (ssl != nullptr)
    {
        if (!reset)
            SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    if (!reset)
        ::shutdown(socket, SHUT_WR);
    ::close(socket);
}

bool TestHttpServer::MakeCertificate()
{
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array.
    // m_Folder is set right after it succeeds, which lets the destructor remove the folder even
    // when a later step fails.
    char pattern[] = "/tmp/roved-https-XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        return false;
    m_Folder = pattern;
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* certificate = X509_new();
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 86400);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(certificate, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    // Clients compare the host in the URL with the alternative name, which therefore has to be the
    // address that URL() puts there.
    const std::pair<int, const char*> extensions[] = {{NID_subject_alt_name, "IP:127.0.0.1"},
                                                       {NID_basic_constraints, "critical,CA:TRUE"},
                                                       {NID_key_usage, "critical,digitalSignature,keyCertSign"}};
    for (const auto& [nid, value] : extensions)
    {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        X509_add_ext(certificate, extension, -1);
        X509_EXTENSION_free(extension);
    }
    // Signed last, because the signature covers the fields and extensions set above.
    X509_sign(certificate, key, EVP_sha256());

    m_CertificatePath = m_Folder + "/server.pem";
    FILE* file = std::fopen(m_CertificatePath.c_str(), "w");
    const bool written = file != nullptr && PEM_write_X509(file, certificate) == 1;
    if (file != nullptr)
        std::fclose(file);

    m_Context = SSL_CTX_new(TLS_server_method());
    // The context takes its own references to the certificate and the key, so both are released
    // below whatever the result.
    const bool ready = written && SSL_CTX_use_certificate(m_Context, certificate) == 1 &&
                       SSL_CTX_use_PrivateKey(m_Context, key) == 1;
    X509_free(certificate);
    EVP_PKEY_free(key);
    return ready;
}
