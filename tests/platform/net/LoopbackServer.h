/*
 * Answers requests on background threads while the test thread reads back what arrived. The
 * handlers and the accessors share the last echo, the counters, the served files and the release
 * flag under one mutex. A /slow handler parks on the condition variable until the flag is set, and
 * the destructor sets it before stopping so the threads can be joined. The constructor returns
 * once the server is running, so a test can send requests straight away.
 */
#pragma once
// A loopback HTTP server for the network tests, started on a free port by the test itself.
//   /echo            200 "hello"; records method, query, body and content type
//   /status/<n>      status n with body "body-<n>"; /bare/<n> the same without a body
//   /redirect/<n>    redirects n times, then lands on /echo
//   /slow            answers "late" only once release() was called
//   /big             200 with BIG_SIZE bytes
//   /file/<name>     200 with the bytes given to serve(name, bytes)

#include <httplib.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace nettest {

// One request as the /echo handler saw it. query is the raw text after the question mark, while
// params is httplib's decoded view, a multimap because a name may repeat.
struct Received {
    std::string method;
    std::string path;
    std::string query;
    std::string body;
    std::string contentType;
    std::multimap<std::string, std::string> params;
};

class LoopbackServer {
public:
    static constexpr size_t BIG_SIZE = 300000;

    LoopbackServer()
    {
        _server.Get("/echo", [this](const httplib::Request& req, httplib::Response& res) { echo(req, res); });
        _server.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) { echo(req, res); });
        // The group matches digits alone, so std::stoi has a number to parse; n must still fit an
        // int.
        _server.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("body-" + std::string(req.matches[1]), "text/plain");
        });
        _server.Get(R"(/bare/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
        });
        _server.Get(R"(/redirect/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            int n = std::stoi(req.matches[1]);
            // /redirect/2 points to /redirect/1, which points to /echo: two hops. Zero also takes
            // one hop.
            res.set_redirect(n > 1 ? "/redirect/" + std::to_string(n - 1) : "/echo");
        });
        _server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(_mutex);
            ++_slowArrived;
            _cv.notify_all();
            // Waiting gives up the mutex, so other handlers and the accessors go on meanwhile. If
            // release() came first, the predicate holds and the reply goes out at once.
            _cv.wait(lock, [this] { return _released; });
            ++_slowAnswered;
            res.set_content("late", "text/plain");
        });
        _server.Get(R"(/file/([^?]+))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard<std::mutex> lock(_mutex);
            auto it = _files.find(req.matches[1]);
            if (it == _files.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second, "application/octet-stream");
        });
        _server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(BIG_SIZE, 'x'), "application/octet-stream");
        });
        // One request per connection: the client keeps idle connections, which would hold stop() up.
        _server.set_keep_alive_max_count(1);
        // Binding before the thread starts fixes the port first, so url() can read it without the
        // lock. listen_after_bind() blocks until stop(), hence the separate thread.
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
        while (!_server.is_running()) std::this_thread::yield();
    }

    ~LoopbackServer()
    {
        // Must come before stop() and join(): a handler still parked on /slow would keep the
        // listening thread from ending.
        release();
        _server.stop();
        _thread.join();
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }

    Received last()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _last;
    }
    int echoCount()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _echoCount;
    }
    int slowArrived()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _slowArrived;
    }
    int slowAnswered()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _slowAnswered;
    }
    // May be called while the server runs. A repeated name replaces the earlier bytes.
    void serve(const std::string& name, std::string bytes)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _files[name] = std::move(bytes);
    }
    // The flag is not cleared again, so later /slow requests do not wait and repeated calls do no
    // harm.
    void release()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _released = true;
        _cv.notify_all();
    }

private:
    // Overwrites the previous record, so read last() before sending the next echo.
    void echo(const httplib::Request& req, httplib::Response& res)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _last.method = req.method;
        _last.path = req.path;
        _last.body = req.body;
        _last.contentType = req.get_header_value("Content-Type");
        _last.params.clear();
        for (auto& p : req.params) _last.params.insert(p);
        // Taken from the raw target to keep the escapes: "/echo?name=a%20b" records "name=a%20b",
        // where params holds "a b".
        auto q = req.target.find('?');
        _last.query = q == std::string::npos ? "" : req.target.substr(q + 1);
        ++_echoCount;
        res.set_content("hello", "text/plain");
    }

    httplib::Server _server;
    std::thread _thread;
    int _port = 0;
    std::mutex _mutex;
    std::condition_variable _cv;
    bool _released = false;
    int _slowArrived = 0;
    int _slowAnswered = 0;
    int _echoCount = 0;
    Received _last;
    std::map<std::string, std::string> _files;
};

} // namespace nettest
