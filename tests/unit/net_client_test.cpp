// The socket layer and the HTTP client against servers on 127.0.0.1: the
// test support server for ordinary exchanges, and a raw server written
// here for what a well-behaved server never does (split lines, silence,
// endless headers, garbage).

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/application.h"
#include "framework/scripted.h"
#include "http_server.h"
#include "net/http_client.h"
#include "net/socket_client.h"

using namespace net;

namespace {

// ---------------------------------------------------------------------------
// The event pump of these tests: each turn runs a hook where a test plays
// the user, gives the socket a moment of real time, and when it is not
// ready moves the manual clock on by at most 40 ms, so time-outs end
// quickly while a server thread still has real time to answer.
class NetPump : public framework::EventPump {
public:
    explicit NetPump(framework::ManualClock& clock) : clock_(clock) {}
    void waitForEvents(int maxMs, int fd, bool forWrite) override
    {
        ++pumped;
        if (hook)
            hook();
        if (fd >= 0) {
            pollfd p{fd, static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
            if (::poll(&p, 1, 1) > 0)
                return;
        }
        clock_.advance(static_cast<uint64_t>(std::min(maxMs, 40)));
    }
    std::function<void()> hook;
    long pumped = 0;

private:
    framework::ManualClock& clock_;
};

class RawServer;

// One accepted connection, handled on the server thread.
class RawConnection {
public:
    RawConnection(int fd, RawServer& server) : fd_(fd), server_(server) {}
    // The request head and, per Content-Length, its body. Recorded.
    std::string readRequest();
    // Up to and including the next '\n'.
    std::string readLine();
    // False once the client has gone or the server stops.
    bool send(const std::string& data);
    // Until the client closes or the server stops.
    void waitForClose();
    // Closes with a reset instead of an orderly close.
    void reset();
    bool stopping() const;
    RawServer& server() { return server_; }

private:
    // Receives more into buffer_; false when the client closed or we stop.
    bool receiveMore();
    int fd_;
    RawServer& server_;
    std::string buffer_;
};

// Accepts `connections` connections one after another on 127.0.0.1 and
// runs the script for each, then closes it.
class RawServer {
public:
    using Script = std::function<void(RawConnection&, int index)>;

    RawServer(int connections, Script script) : script_(std::move(script))
    {
        const testsupport::LoopbackListener listener = testsupport::listenOnLoopback("raw server");
        listenFd_ = listener.fd;
        port_ = listener.port;
        thread_ = std::thread([this, connections] { run(connections); });
    }

    ~RawServer()
    {
        stopping_ = true;
        thread_.join();
        ::close(listenFd_);
    }

    int port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::vector<std::string> requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    int accepted() const { return accepted_; }
    bool stopping() const { return stopping_; }
    void record(const std::string& request)
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    // Bumped by scripts to tell the test how far they got.
    std::atomic<int> progress{0};

private:
    void run(int connections)
    {
        for (int index = 0; index < connections && !stopping_; ++index) {
            int fd = -1;
            while (!stopping_ && fd < 0) {
                pollfd p{listenFd_, POLLIN, 0};
                if (::poll(&p, 1, 10) > 0)
                    fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            }
            if (fd < 0)
                return;
            ++accepted_;
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            timeval interval{0, 20000};
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &interval, sizeof interval);
            RawConnection connection(fd, *this);
            script_(connection, index);
            ::close(fd);
        }
    }

    Script script_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> accepted_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

bool RawConnection::stopping() const
{
    return server_.stopping();
}

bool RawConnection::receiveMore()
{
    char chunk[4096];
    while (!stopping()) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0)
            continue;
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        buffer_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
    return false;
}

std::string RawConnection::readRequest()
{
    std::size_t headEnd;
    while ((headEnd = buffer_.find("\r\n\r\n")) == std::string::npos)
        if (!receiveMore())
            break;
    std::size_t total = headEnd == std::string::npos ? buffer_.size() : headEnd + 4;
    if (headEnd != std::string::npos) {
        const std::size_t lengthPos = buffer_.find("Content-Length: ");
        if (lengthPos != std::string::npos && lengthPos < headEnd)
            total += std::stoul(buffer_.substr(lengthPos + 16));
        while (buffer_.size() < total)
            if (!receiveMore())
                break;
    }
    std::string request = buffer_.substr(0, total);
    buffer_.erase(0, total);
    server_.record(request);
    return request;
}

std::string RawConnection::readLine()
{
    std::size_t end;
    while ((end = buffer_.find('\n')) == std::string::npos)
        if (!receiveMore())
            return std::exchange(buffer_, {});
    std::string line = buffer_.substr(0, end + 1);
    buffer_.erase(0, end + 1);
    return line;
}

bool RawConnection::send(const std::string& data)
{
    std::size_t offset = 0;
    while (offset < data.size()) {
        if (stopping())
            return false;
        const ssize_t n = ::send(fd_, data.data() + offset, data.size() - offset, MSG_NOSIGNAL);
        if (n > 0)
            offset += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;
    }
    return true;
}

void RawConnection::waitForClose()
{
    while (receiveMore())
        buffer_.clear();
}

void RawConnection::reset()
{
    linger hard{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
}

// Waits in real time for a server thread; never an assertion on its own.
bool waitUntil(const std::function<bool()>& condition)
{
    for (int i = 0; i < 5000 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return condition();
}

// The message of the expected exception, or a note that none came.
template <class E, class F> std::string errorOf(F&& action)
{
    try {
        action();
    } catch (const E& e) {
        return e.what();
    }
    return "<no error>";
}

class NetFixture : public ::testing::Test {
protected:
    NetFixture()
    {
        pump = std::make_shared<NetPump>(*scripted.clock);
        framework::Services services = scripted.services();
        services.pump = pump;
        app = std::make_unique<framework::Application>(services);
    }

    uint64_t now() const { return scripted.clock->tickCount(); }

    framework::ScriptedServices scripted;
    std::shared_ptr<NetPump> pump;
    std::unique_ptr<framework::Application> app;
};

class SocketClientTest : public NetFixture {
protected:
    void aim(SocketClient& client, const RawServer& server)
    {
        client.Host = "127.0.0.1";
        client.Port = server.port();
    }
};

class HttpClientTest : public NetFixture {};

// ---------------------------------------------------------------------------
// Socket layer

TEST_F(SocketClientTest, ReadLnReturnsWholeLinesAcrossPackets)
{
    RawServer server(1, [](RawConnection& c, int) {
        c.send("hel");
        // The rest only after the client has read the first piece, so the
        // line really arrives in two packets.
        c.readLine();
        c.send("lo\r\nwor");
        c.readLine();
        c.send("ld\nend without line end");
    });
    SocketClient client;
    aim(client, server);
    client.TimeOut = 0;
    int packets = 0;
    client.OnPacketRecvd = [&] {
        ++packets;
        if (packets <= 2)
            client.Writeln("more");
    };
    client.Connect();
    EXPECT_EQ(client.ReadLn(), "hello\r\n");
    EXPECT_EQ(client.ReadLn(), "world\n");
    EXPECT_GE(packets, 3);
    EXPECT_EQ(client.ReadLn(), "end without line end");
    EXPECT_EQ(client.ReadLn(), "");
    EXPECT_TRUE(client.PeerClosed());
    EXPECT_EQ(client.BytesRecvd, std::string("hello\r\nworld\nend without line end").size());
    EXPECT_EQ(client.BytesSent, 12u);
}

TEST_F(SocketClientTest, ReadAndCaptureShareWhatReadLnBuffered)
{
    RawServer server(1, [](RawConnection& c, int) { c.send("first\nsecond part and the rest"); });
    SocketClient client;
    aim(client, server);
    client.Connect();
    EXPECT_EQ(client.ReadLn(), "first\n");
    EXPECT_EQ(client.Read(6), "second");
    EXPECT_TRUE(client.DataAvailable());
    std::string text = "old";
    client.CaptureString(text, 5);
    EXPECT_EQ(text, " part");
    EXPECT_EQ(client.BytesRecvd, 5u);
    client.CaptureString(text);
    EXPECT_EQ(text, " and the rest");
    EXPECT_FALSE(client.DataAvailable());
    client.Disconnect();
}

TEST_F(SocketClientTest, SilentServerWithoutTimeOutWaitsUntilCancel)
{
    RawServer server(1, [](RawConnection& c, int) { c.waitForClose(); });
    SocketClient client;
    aim(client, server);
    client.TimeOut = 0;
    client.Connect();
    const uint64_t start = now();
    // Far longer than any time-out we configure: the wait must still be
    // running when the user cancels.
    pump->hook = [&] {
        if (now() - start >= 20000)
            client.Cancel();
    };
    EXPECT_EQ(errorOf<AbortError>([&] { client.ReadLn(); }), "Socket readln aborted");
    EXPECT_GE(now() - start, 20000u);
    EXPECT_TRUE(client.Connected());
    client.Disconnect();
    EXPECT_FALSE(client.Connected());
}

TEST_F(SocketClientTest, SilentServerRunsIntoTheTimeOut)
{
    RawServer server(2, [](RawConnection& c, int) { c.waitForClose(); });
    SocketClient client;
    aim(client, server);
    client.TimeOut = 1000;

    client.Connect();
    uint64_t start = now();
    std::string text = "stale";
    EXPECT_EQ(errorOf<AbortError>([&] { client.CaptureString(text); }), "Socket capture aborted");
    EXPECT_GE(now() - start, 1000u);
    EXPECT_EQ(text, "");
    client.Disconnect();

    client.Connect();
    start = now();
    EXPECT_EQ(errorOf<AbortError>([&] { client.ReadLn(); }), "Socket readln aborted");
    EXPECT_GE(now() - start, 1000u);
    client.Disconnect();
}

TEST_F(SocketClientTest, EveryChunkRestartsTheTimeOut)
{
    // Three chunks, each sent only when the client asks for it after 600 ms
    // of silence: 1800 ms in all, but never 1000 ms without data.
    RawServer server(1, [](RawConnection& c, int) {
        for (int i = 0; i < 3; ++i) {
            if (c.readLine().empty())
                return;
            c.send("chunk" + std::to_string(i) + ";");
            ++c.server().progress;
        }
    });
    SocketClient client;
    aim(client, server);
    client.TimeOut = 1000;
    client.Connect();
    uint64_t lastData = now();
    uint64_t seen = 0;
    int asked = 0;
    pump->hook = [&] {
        if (client.BytesRecvd != seen) {
            seen = client.BytesRecvd;
            lastData = now();
        }
        if (asked < 3 && now() - lastData >= 600 && server.progress == asked) {
            client.Writeln("next");
            ++asked;
            // Let the chunk reach our socket before time moves on.
            waitUntil([&] { return server.progress == asked; });
        }
    };
    const uint64_t start = now();
    std::string text;
    client.CaptureString(text);
    EXPECT_EQ(text, "chunk0;chunk1;chunk2;");
    EXPECT_GE(now() - start, 1800u);
    EXPECT_EQ(client.BytesRecvd, text.size());
}

TEST_F(SocketClientTest, RefusedConnectionReportsTheSocketError)
{
    // Bound but not listening: connecting is refused, and nobody else can
    // take the port while the test runs.
    const int blocker = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(blocker, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(blocker, reinterpret_cast<sockaddr*>(&address), &length);

    SocketClient client;
    client.Host = "127.0.0.1";
    client.Port = ntohs(address.sin_port);
    std::vector<std::string> events;
    client.OnError = [&](int number, const std::string& text) {
        events.push_back(std::to_string(number) + " " + text);
    };
    client.OnConnectionFailed = [&] { events.push_back("failed"); };
    client.OnConnect = [&] { events.push_back("connected"); };
    try {
        client.Connect();
        ADD_FAILURE() << "connected to a refusing port";
    } catch (const SocketError& e) {
        EXPECT_STREQ(e.what(), "Connection Failed");
        EXPECT_EQ(e.code(), 10061);
        events.push_back("raised");
    }
    ::close(blocker);
    EXPECT_EQ(events, (std::vector<std::string>{"10061 10061:Connection refused", "failed", "raised"}));
    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(client.LastError(), 10061);
}

TEST_F(SocketClientTest, InvalidHostIsOfferedToTheHandlerOnce)
{
    RawServer server(1, [](RawConnection& c, int) { c.send("hi\n"); });
    SocketClient client;
    client.Port = server.port();
    int offered = 0;

    // Not handled: no address to connect to.
    client.OnInvalidHost = [&](bool&) { ++offered; };
    EXPECT_EQ(errorOf<SocketError>([&] { client.Connect(); }), "Null Remote Address");
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(client.RemoteAddress(), 0u);

    // Handled after naming a host: resolved again and connected.
    bool resolved = false;
    client.OnHostResolved = [&] { resolved = true; };
    client.OnInvalidHost = [&](bool& handled) {
        ++offered;
        client.Host = "127.0.0.1";
        handled = true;
    };
    client.Connect();
    EXPECT_EQ(offered, 2);
    EXPECT_TRUE(resolved);
    EXPECT_EQ(client.RemoteAddressText(), "127.0.0.1");
    EXPECT_EQ(client.ReadLn(), "hi\n");
}

TEST_F(SocketClientTest, NamesAreLookedUpOffTheWindowsThreadUnderTheTimeOut)
{
    RawServer server(2, [](RawConnection& c, int) { c.send("hi\n"); });
    SocketClient client;
    client.Port = server.port();
    int resolved = 0;
    client.OnHostResolved = [&] { ++resolved; };

    // A dotted address needs no lookup and reports none.
    client.Host = "127.0.0.1";
    client.Connect();
    EXPECT_EQ(resolved, 0);
    client.Disconnect();

    // A name is resolved once, by the resolver, off this thread.
    std::thread::id lookupThread;
    setNameResolver([&](const std::string& host, int& error) -> uint32_t {
        lookupThread = std::this_thread::get_id();
        if (host == "words.test")
            return 0x7f000001;
        error = 11001;
        return 0;
    });
    client.Host = "words.test";
    client.Connect();
    EXPECT_EQ(resolved, 1);
    EXPECT_NE(lookupThread, std::this_thread::get_id());
    EXPECT_EQ(client.ReadLn(), "hi\n");
    client.Disconnect();

    // A resolver that hangs: the windows go on being served and the
    // time-out ends the lookup. The given-up lookup thread outlives this
    // test, so the flag it polls must too.
    auto release = std::make_shared<std::atomic<bool>>(false);
    setNameResolver([release](const std::string&, int&) -> uint32_t {
        while (!*release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return 0x7f000001;
    });
    client.TimeOut = 3000;
    const long turnsBefore = pump->pumped;
    const uint64_t start = now();
    EXPECT_EQ(errorOf<SocketError>([&] { client.Connect(); }), "Host Lookup Timed Out");
    EXPECT_GE(now() - start, 3000u);
    EXPECT_GT(pump->pumped - turnsBefore, 10);
    EXPECT_EQ(resolved, 1);
    *release = true;
    setNameResolver(nullptr);
}

TEST_F(SocketClientTest, ReconnectsAfterDisconnect)
{
    RawServer server(2, [](RawConnection& c, int index) {
        const std::string line = c.readLine();
        c.send(std::to_string(index) + ":" + line);
    });
    SocketClient client;
    aim(client, server);
    int connects = 0;
    int disconnects = 0;
    client.OnConnect = [&] { ++connects; };
    client.OnDisconnect = [&] { ++disconnects; };

    client.Connect();
    EXPECT_EQ(errorOf<SocketError>([&] { client.Connect(); }), "Already connected");
    client.Writeln("one");
    EXPECT_EQ(client.ReadLn(), "0:one\r\n");
    client.Disconnect();
    client.Disconnect(); // nothing open any more: no second event
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(errorOf<SocketError>([&] { client.ReadLn(); }), "10057:Socket is not connected");

    client.Connect();
    client.Writeln("two");
    EXPECT_EQ(client.ReadLn(), "1:two\r\n");
    client.Disconnect();
    EXPECT_EQ(connects, 2);
    EXPECT_EQ(disconnects, 2);
}

TEST_F(SocketClientTest, AbortInsideAWaitClosesTheConnection)
{
    RawServer server(1, [](RawConnection& c, int) { c.waitForClose(); });
    SocketClient client;
    aim(client, server);
    client.TimeOut = 0;
    bool disconnected = false;
    client.OnDisconnect = [&] { disconnected = true; };
    client.Connect();
    pump->hook = [&] {
        if (pump->pumped == 50)
            client.Abort();
    };
    std::string text;
    EXPECT_EQ(errorOf<AbortError>([&] { client.CaptureString(text); }), "Socket capture aborted");
    EXPECT_TRUE(disconnected);
    EXPECT_FALSE(client.Connected());
    EXPECT_TRUE(client.Canceled());
}

TEST_F(SocketClientTest, OverlongLineAndResetAreErrors)
{
    RawServer server(2, [](RawConnection& c, int index) {
        if (index == 0) {
            // A line that never ends.
            c.send(std::string(SocketClient::kMaxLineLength + 10, 'x'));
            c.waitForClose();
        } else {
            c.send("partial");
            c.readLine();
            c.reset();
        }
    });
    SocketClient client;
    aim(client, server);
    client.Connect();
    EXPECT_EQ(errorOf<SocketError>([&] { client.ReadLn(); }), "Line too long");
    client.Disconnect();

    client.Connect();
    std::vector<int> errors;
    client.OnError = [&](int number, const std::string&) { errors.push_back(number); };
    EXPECT_EQ(client.Read(7), "partial");
    client.Writeln("bye");
    std::string text;
    EXPECT_EQ(errorOf<SocketError>([&] { client.CaptureString(text); }), "10054:Connection reset by peer");
    EXPECT_EQ(errors, std::vector<int>{10054});
    client.Disconnect();
}

TEST_F(SocketClientTest, StatusMessagesFollowTheReportLevel)
{
    RawServer server(2, [](RawConnection& c, int) { c.send("x\n"); });
    SocketClient client;
    aim(client, server);
    std::vector<std::string> heard;
    client.OnStatus = [&](const std::string& text) { heard.push_back(text); };

    client.ReportLevel = 1;
    client.Connect();
    client.ReadLn();
    client.Disconnect();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(client.Status(), "Disconnecting");

    client.ReportLevel = 8;
    client.Connect();
    client.ReadLn();
    std::string rest;
    client.CaptureString(rest);
    client.Disconnect();
    EXPECT_EQ(heard, (std::vector<std::string>{"Connecting", "ReadLn", "Capture String", "Disconnecting"}));
}

// ---------------------------------------------------------------------------
// Addresses and request headers

TEST_F(HttpClientTest, ParseUrlCompletesPathAndPort)
{
    HttpClient http;
    http.ParseURL("http://example.invalid");
    EXPECT_EQ(http.Host, "example.invalid");
    EXPECT_EQ(http.Port, 80);
    EXPECT_EQ(http.Path, "/");
    EXPECT_EQ(http.URL, "http://example.invalid/");

    http.ParseURL("HTTP://files.example.invalid:8081/lists/words.txt?v=2");
    EXPECT_EQ(http.Host, "files.example.invalid");
    EXPECT_EQ(http.Port, 8081);
    EXPECT_EQ(http.Path, "/lists/words.txt?v=2");
    EXPECT_EQ(http.URL, "HTTP://files.example.invalid:8081/lists/words.txt?v=2");

    // A path alone stays on the previous host and port.
    http.ParseURL("/other/page.html");
    EXPECT_EQ(http.Host, "files.example.invalid");
    EXPECT_EQ(http.Port, 8081);
    EXPECT_EQ(http.Path, "/other/page.html");

    http.ParseURL("ftp://mirror.invalid/pub");
    EXPECT_EQ(http.Port, 21);
    http.ParseURL("gopher://hole.invalid");
    EXPECT_EQ(http.Port, 70);
    EXPECT_EQ(http.Path, "/");

    // Without "//": the host is what comes before the first "/".
    http.ParseURL("plain.invalid:99/x");
    EXPECT_EQ(http.Host, "plain.invalid");
    EXPECT_EQ(http.Port, 99);
    EXPECT_EQ(http.Path, "/x");

    http.ParseURL("http://h.invalid/" + std::string(400, 'p'));
    EXPECT_EQ(http.Path.size(), HttpClient::kMaxPathLength);
}

TEST_F(HttpClientTest, BadAddressesFailBeforeAnyConnection)
{
    HttpClient http;
    http.ReportLevel = 8;
    std::vector<std::string> heard;
    http.OnStatus = [&](const std::string& text) { heard.push_back(text); };
    bool aboutToSend = false;
    http.OnAboutToSend = [&] { aboutToSend = true; };
    EXPECT_EQ(errorOf<HttpError>([&] { http.Get("https://127.0.0.1:9/secure"); }),
              "HTTP Secure Socket is not supported");
    EXPECT_EQ(errorOf<HttpError>([&] { http.Get("HTTPS://127.0.0.1/"); }), "HTTP Secure Socket is not supported");
    EXPECT_EQ(errorOf<HttpError>([&] { http.Get(""); }), "Empty URL");
    EXPECT_FALSE(aboutToSend);
    EXPECT_TRUE(heard.empty());
}

TEST_F(HttpClientTest, RequestHeadersForTheOtherCommands)
{
    HttpClient http;
    http.ParseURL("http://site.invalid:8080/dav/a.txt");
    EXPECT_EQ(http.RequestHeader("COPY", "", "http://site.invalid/dav/b.txt"),
              "COPY /dav/a.txt HTTP/1.0\r\n"
              "Host: site.invalid\r\n"
              "Accept: www/source, text/html, video/mpeg, image/jpeg, image/x-tiff\r\n"
              "Accept: image/x-rgb, image/x-xbm, image/gif, */*, application/postscript\r\n"
              "Content-type: application/x-www-form-urlencoded\r\n"
              "URI-header: http://site.invalid/dav/b.txt\r\n"
              "\r\n");
    EXPECT_NE(http.RequestHeader("UNLINK", "", "<x>").find("\r\nLink: <x>\r\n"), std::string::npos);
    EXPECT_NE(http.RequestHeader("PUT", "12345").find("\r\nContent-Length: 5\r\n\r\n"), std::string::npos);

    // Through a proxy the request line names the whole address.
    http.Proxy = "proxy.invalid";
    http.ProxyPort = 3128;
    const std::string viaProxy = http.RequestHeader("GET", "");
    EXPECT_EQ(viaProxy.substr(0, viaProxy.find("Accept:")), "GET http://site.invalid:8080/dav/a.txt HTTP/1.0\r\n"
                                                            "Proxy-Connection: Keep-Alive\r\n"
                                                            "Host: site.invalid\r\n");

    // Values from a server never add header lines of their own.
    http.Proxy.clear();
    http.HeaderInfo.Cookie = "a=1\rInjected: yes";
    EXPECT_EQ(http.RequestHeader("GET", "").find("\rInjected"), std::string::npos);
}

TEST_F(HttpClientTest, GetSendsTheExactRequestHeader)
{
    RawServer server(1, [](RawConnection& c, int) {
        c.readRequest();
        c.send("HTTP/1.0 200 OK\r\nContent-Length: 5\r\nSet-Cookie: id=7; path=/\r\n\r\nhello");
    });
    HttpClient http;
    http.HeaderInfo.LocalProgram = "Vantrel/0.1";
    http.HeaderInfo.LocalMailAddress = "user@example.invalid";
    http.HeaderInfo.Referer = "http://127.0.0.1/start";
    http.HeaderInfo.UserId = "Aladdin";
    http.HeaderInfo.Password = "open sesame";
    http.Get(server.url("/updates/list.txt"));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], "GET /updates/list.txt HTTP/1.0\r\n"
                           "Host: 127.0.0.1\r\n"
                           "Accept: www/source, text/html, video/mpeg, image/jpeg, image/x-tiff\r\n"
                           "Accept: image/x-rgb, image/x-xbm, image/gif, */*, application/postscript\r\n"
                           "User-Agent: Vantrel/0.1\r\n"
                           "From: user@example.invalid\r\n"
                           "Referer: http://127.0.0.1/start\r\n"
                           "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n"
                           "Content-type: application/x-www-form-urlencoded\r\n"
                           "\r\n");
    EXPECT_EQ(http.ReplyNumber, 200);
    EXPECT_EQ(http.Body, "hello");
    EXPECT_EQ(http.Header, "HTTP/1.0 200 OK\r\nContent-Length: 5\r\nSet-Cookie: id=7; path=/\r\n\r\n");
    EXPECT_EQ(http.CookieIn, "id=7; path=/");
    EXPECT_EQ(http.ExpectedLength, 5);
    EXPECT_EQ(http.Location, "");
    EXPECT_FALSE(http.Connected());
}

TEST_F(HttpClientTest, PostSendsTheFormEncodedBodyWithItsLength)
{
    RawServer server(1, [](RawConnection& c, int) {
        c.readRequest();
        c.send("HTTP/1.0 201 Created\r\n\r\n");
    });
    HttpClient http;
    http.HeaderInfo.UserId = "only-user"; // no password: no Authorization
    http.Post(server.url("/form"), "q=word list&x=1");

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], "POST /form HTTP/1.0\r\n"
                           "Host: 127.0.0.1\r\n"
                           "Accept: www/source, text/html, video/mpeg, image/jpeg, image/x-tiff\r\n"
                           "Accept: image/x-rgb, image/x-xbm, image/gif, */*, application/postscript\r\n"
                           "Content-type: application/x-www-form-urlencoded\r\n"
                           "Content-Length: 21\r\n"
                           "\r\n"
                           "q%3dword+list%26x%3d1");
    EXPECT_EQ(http.ReplyNumber, 201);
    EXPECT_EQ(http.Body, "");
}

// ---------------------------------------------------------------------------
// Replies

TEST_F(HttpClientTest, SimpleGetFiresItsEventsInOrder)
{
    testsupport::HttpServer server;
    server.handle("/words.txt",
                  [](const testsupport::HttpRequest&) { return testsupport::HttpResponse::text("alpha\nbeta\n"); });
    server.start();

    HttpClient http;
    http.ReportLevel = 2;
    std::vector<std::string> events;
    auto note = [&events](const std::string& name) {
        // Packets come in as many pieces as the network likes.
        if (events.empty() || events.back() != name)
            events.push_back(name);
    };
    http.OnAboutToSend = [&] { note("AboutToSend"); };
    http.OnConnect = [&] { note("Connect"); };
    http.OnPacketSent = [&] { note("PacketSent"); };
    http.OnPacketRecvd = [&] { note("PacketRecvd"); };
    http.OnSuccess = [&](const std::string& command) { note("Success " + command); };
    http.OnFailure = [&](const std::string& command) { note("Failure " + command); };
    http.OnStatus = [&](const std::string& text) { note("Status " + text); };
    http.OnDisconnect = [&] { note("Disconnect"); };

    http.Get(server.url("/words.txt"));
    EXPECT_EQ(events, (std::vector<std::string>{"AboutToSend", "Connect", "PacketSent", "PacketRecvd", "Success GET",
                                                "Status Transaction Completed", "Disconnect"}));
    EXPECT_EQ(http.ReplyNumber, 200);
    EXPECT_EQ(http.Body, "alpha\nbeta\n");
    EXPECT_EQ(server.requestLog(), std::vector<std::string>{"/words.txt"});
    server.stop();
}

TEST_F(HttpClientTest, NotFoundFiresFailureAndKeepsThePage)
{
    testsupport::HttpServer server;
    server.handle("/missing.txt", [](const testsupport::HttpRequest&) {
        testsupport::HttpResponse response = testsupport::HttpResponse::html("<p>No such list</p>");
        response.status = 404;
        return response;
    });
    server.start();

    HttpClient http;
    std::vector<std::string> outcome;
    http.OnSuccess = [&](const std::string& command) { outcome.push_back("success " + command); };
    http.OnFailure = [&](const std::string& command) { outcome.push_back("failure " + command); };
    bool authentication = false;
    http.OnAuthenticationNeeded = [&] { authentication = true; };
    http.Get(server.url("/missing.txt"));
    EXPECT_EQ(outcome, std::vector<std::string>{"failure GET"});
    EXPECT_FALSE(authentication);
    EXPECT_EQ(http.ReplyNumber, 404);
    EXPECT_EQ(http.Body, "<p>No such list</p>");
    EXPECT_EQ(http.Header.substr(0, 12), "HTTP/1.1 404");
    server.stop();
}

TEST_F(HttpClientTest, UnauthorizedAsksForCredentials)
{
    RawServer server(1, [](RawConnection& c, int) {
        c.readRequest();
        c.send("HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"lists\"\r\n\r\nlogin first");
    });
    HttpClient http;
    std::vector<std::string> events;
    http.OnFailure = [&](const std::string&) { events.push_back("failure"); };
    http.OnDisconnect = [&] { events.push_back("disconnect"); };
    http.OnAuthenticationNeeded = [&] { events.push_back("authentication"); };
    http.Get(server.url("/private/"));
    EXPECT_EQ(events, (std::vector<std::string>{"failure", "disconnect", "authentication"}));
    EXPECT_EQ(http.Body, "login first");
}

TEST_F(HttpClientTest, RedirectCarriesTheCookieAndKeepsTheHost)
{
    RawServer server(2, [](RawConnection& c, int index) {
        c.readRequest();
        if (index == 0)
            c.send("HTTP/1.0 302 Found\r\nSet-Cookie: session=42\r\nLocation: /next/page.html\r\n\r\nmoved");
        else
            c.send("HTTP/1.0 200 OK\r\n\r\ndone");
    });
    HttpClient http;
    std::vector<std::string> redirects;
    http.OnRedirect = [&](bool&) { redirects.push_back(http.URL); };
    int successes = 0;
    http.OnSuccess = [&](const std::string&) { ++successes; };
    http.Get(server.url("/start"));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].find("Cookie:"), std::string::npos);
    EXPECT_EQ(requests[1].substr(0, requests[1].find("\r\n")), "GET /next/page.html HTTP/1.0");
    EXPECT_NE(requests[1].find("\r\nCookie: session=42\r\n"), std::string::npos);
    EXPECT_EQ(redirects, std::vector<std::string>{"/next/page.html"});
    EXPECT_EQ(http.HeaderInfo.Cookie, "session=42");
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(http.ReplyNumber, 200);
    EXPECT_EQ(http.Body, "done");
    EXPECT_EQ(http.Port, server.port());
}

TEST_F(HttpClientTest, RedirectToABareNameStaysOnTheSite)
{
    RawServer server(2, [](RawConnection& c, int index) {
        c.readRequest();
        c.send(index == 0 ? "HTTP/1.0 301 Moved\r\nLocation: words.txt\r\n\r\n" : "HTTP/1.0 200 OK\r\n\r\nw");
    });
    HttpClient http;
    http.Get(server.url("/dir/"));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].substr(0, requests[1].find("\r\n")), "GET /words.txt HTTP/1.0");
    EXPECT_EQ(http.URL, server.url("/words.txt"));
    EXPECT_EQ(http.Body, "w");
}

TEST_F(HttpClientTest, HandledRedirectStopsAndLoopsAreBounded)
{
    RawServer handled(1, [](RawConnection& c, int) {
        c.readRequest();
        c.send("HTTP/1.0 302 Found\r\nLocation: http://elsewhere.invalid/\r\n\r\nhere");
    });
    HttpClient http;
    http.OnRedirect = [](bool& stop) { stop = true; };
    http.Get(handled.url("/a"));
    EXPECT_EQ(http.ReplyNumber, 302);
    EXPECT_EQ(http.URL, "http://elsewhere.invalid/");
    EXPECT_EQ(http.Body, "here");
    EXPECT_EQ(handled.requests().size(), 1u);

    RawServer looping(10, [](RawConnection& c, int) {
        c.readRequest();
        c.send("HTTP/1.0 302 Found\r\nLocation: /again\r\n\r\n");
    });
    HttpClient loop;
    loop.MaxRedirects = 3;
    EXPECT_EQ(errorOf<HttpError>([&] { loop.Get(looping.url("/again")); }), "Too many redirects");
    EXPECT_TRUE(waitUntil([&] { return looping.requests().size() == 4u; }));
    EXPECT_EQ(looping.requests().size(), 4u);
}

TEST_F(HttpClientTest, OtherRedirectCodesEndTheExchange)
{
    RawServer server(1, [](RawConnection& c, int) {
        c.readRequest();
        c.send("HTTP/1.0 304 Not Modified\r\nLocation: /elsewhere\r\n\r\n");
    });
    HttpClient http;
    int redirects = 0;
    int outcomes = 0;
    http.OnRedirect = [&](bool&) { ++redirects; };
    http.OnSuccess = [&](const std::string&) { ++outcomes; };
    http.OnFailure = [&](const std::string&) { ++outcomes; };
    http.Get(server.url("/cached"));
    EXPECT_EQ(http.ReplyNumber, 304);
    EXPECT_EQ(redirects, 0);
    EXPECT_EQ(outcomes, 0);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(HttpClientTest, StatusLineSplitAcrossPacketsIsReadWhole)
{
    RawServer server(1, [](RawConnection& c, int) {
        c.readRequest();
        c.send("HTTP/1.0 2");
        c.readLine(); // the client has seen the first piece
        c.send("00 OK\r\nX-Pa");
        c.readLine();
        c.send("rt: yes\r\n\r\nbody");
    });
    HttpClient http;
    http.TimeOut = 0;
    int packets = 0;
    http.OnPacketRecvd = [&] {
        if (++packets <= 2)
            http.Writeln("more");
    };
    http.Get(server.url("/split"));
    EXPECT_EQ(http.ReplyNumber, 200);
    EXPECT_EQ(http.Header, "HTTP/1.0 200 OK\r\nX-Part: yes\r\n\r\n");
    EXPECT_EQ(http.Body, "body");
    EXPECT_GE(packets, 3);
}

TEST_F(HttpClientTest, SilentServerIsCancelledOrTimedOut)
{
    RawServer server(2, [](RawConnection& c, int index) {
        c.readRequest();
        if (index == 1)
            c.send("HTTP/1.0 200 OK\r\n\r\nfirst part, then nothing");
        c.waitForClose();
    });

    // No time-out: only the user ends the wait.
    HttpClient http;
    http.TimeOut = 0;
    bool disconnected = false;
    http.OnDisconnect = [&] { disconnected = true; };
    const uint64_t start = now();
    pump->hook = [&] {
        if (now() - start >= 20000)
            http.Cancel();
    };
    EXPECT_EQ(errorOf<AbortError>([&] { http.Get(server.url("/silent")); }), "Socket readln aborted");
    EXPECT_GE(now() - start, 20000u);
    EXPECT_TRUE(disconnected);
    EXPECT_FALSE(http.Connected());

    // With a time-out the body capture gives up.
    pump->hook = nullptr;
    http.TimeOut = 2000;
    bool succeeded = false;
    http.OnSuccess = [&](const std::string&) { succeeded = true; };
    EXPECT_EQ(errorOf<AbortError>([&] { http.Get(server.url("/slow")); }), "Socket capture aborted");
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(http.ReplyNumber, 200);
    EXPECT_FALSE(http.Connected());
}

TEST_F(HttpClientTest, ATricklingServerRunsIntoTheExchangeDeadline)
{
    RawServer server(1, [](RawConnection& c, int) {
        c.readRequest();
        c.send("HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n");
        // One byte every few milliseconds: never silent for a whole
        // time-out, never done either.
        while (!c.stopping() && c.send("x"))
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
    });
    HttpClient http;
    http.TimeOut = 1000;
    http.ExchangeTimeOut = 4000;
    const uint64_t start = now();
    EXPECT_EQ(errorOf<SocketError>([&] { http.Get(server.url("/trickle")); }), "Connection Timed out");
    EXPECT_GE(now() - start, 4000u);
    EXPECT_LT(now() - start, 4500u);
    EXPECT_FALSE(http.Connected());
}

TEST_F(HttpClientTest, ShortBodiesAndSecondRequestsAreRefused)
{
    RawServer server(2, [](RawConnection& c, int index) {
        c.readRequest();
        if (index == 0)
            c.send("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nonly ten b");
        else
            c.send("HTTP/1.0 200 OK\r\nContent-Length: 11\r\n\r\nhello");
        if (index == 1) {
            // The rest once the client has tried its second request.
            while (!c.stopping() && c.server().progress == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            c.send(" world");
        }
    });
    HttpClient http;
    bool succeeded = false;
    http.OnSuccess = [&](const std::string&) { succeeded = true; };
    EXPECT_EQ(errorOf<HttpError>([&] { http.Get(server.url("/cut")); }),
              "The connection closed before the whole reply arrived (10 of 100 bytes)");
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(http.Body, "");

    // A second request from inside the first (an event handler that
    // fetches) is refused; the first goes on undisturbed.
    std::string refused;
    http.OnPacketRecvd = [&] {
        if (!refused.empty())
            return;
        refused = errorOf<HttpError>([&] { http.Get(server.url("/second")); });
        ++server.progress;
    };
    http.Get(server.url("/first"));
    EXPECT_EQ(refused.rfind("A download is still running", 0), 0u) << refused;
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(http.Body, "hello world");
    EXPECT_EQ(server.accepted(), 2);
}

TEST_F(HttpClientTest, LargeBodiesArriveWholeWhateverTheirLengthSays)
{
    // More than one receive and more than the room an announcement makes.
    std::string data(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 131 + i / 977);
    const std::vector<std::string> lengths = {std::to_string(data.size()), "", "1000", "1099511627776"};
    RawServer server(static_cast<int>(lengths.size()), [&](RawConnection& c, int index) {
        c.readRequest();
        const std::string& length = lengths[static_cast<std::size_t>(index)];
        c.send("HTTP/1.0 200 OK\r\n" + (length.empty() ? "" : "Content-Length: " + length + "\r\n") + "\r\n");
        // In pieces, so the client also catches up and waits.
        for (std::size_t sent = 0; sent < data.size(); sent += 100000)
            c.send(data.substr(sent, 100000));
    });
    HttpClient http;
    http.MaxBodyLength = 0;
    for (const char* path : {"/exact", "/unannounced", "/understated"}) {
        http.Body.clear();
        http.Body.shrink_to_fit();
        http.Get(server.url(path));
        EXPECT_EQ(http.Body.size(), data.size()) << path;
        EXPECT_TRUE(http.Body == data) << path;
    }
    // An announcement far beyond any body reserves no more than the limit.
    EXPECT_EQ(errorOf<HttpError>([&] { http.Get(server.url("/overstated")); }),
              "The connection closed before the whole reply arrived (" + std::to_string(data.size()) +
                  " of 1099511627776 bytes)");
}

TEST_F(HttpClientTest, HostileRepliesEndWithAnError)
{
    enum Kind { EndlessHeader, HugeLine, Garbage, Nothing, HugeBody, Count };
    RawServer server(Count, [](RawConnection& c, int index) {
        c.readRequest();
        switch (index) {
        case EndlessHeader:
            c.send("HTTP/1.0 200 OK\r\n");
            for (int i = 0; c.send("X-Filler-" + std::to_string(i) + ": more and more\r\n"); ++i) {
            }
            break;
        case HugeLine:
            c.send("HTTP/1.0 200 OK\r\nX-Long: ");
            while (c.send(std::string(8192, 'y'))) {
            }
            break;
        case Garbage:
            c.send("\x16\x03\x01 garbage \x01\x02\r\n\r\n");
            break;
        case Nothing:
            break;
        case HugeBody:
            c.send("HTTP/1.0 200 OK\r\n\r\n");
            while (c.send(std::string(8192, 'z'))) {
            }
            break;
        }
    });
    HttpClient http;
    http.MaxBodyLength = 100000;
    int disconnects = 0;
    http.OnDisconnect = [&] { ++disconnects; };

    EXPECT_EQ(errorOf<HttpError>([&] { http.Get(server.url("/endless")); }), "Reply header too large");
    EXPECT_EQ(errorOf<SocketError>([&] { http.Get(server.url("/long")); }), "Line too long");
    EXPECT_EQ(errorOf<HttpError>([&] { http.Get(server.url("/garbage")); }),
              "Invalid reply from the server: ??? garbage ??");
    EXPECT_EQ(http.ReplyNumber, 0);
    EXPECT_EQ(errorOf<HttpError>([&] { http.Get(server.url("/nothing")); }),
              "The server closed the connection without a reply");
    EXPECT_EQ(errorOf<HttpError>([&] { http.Get(server.url("/flood")); }), "Reply body too large");
    EXPECT_EQ(http.Body, "");
    EXPECT_EQ(disconnects, Count);
    EXPECT_FALSE(http.Connected());
}

} // namespace
