#pragma once
// The one network thread: runs every HTTP transfer through a libcurl multi handle and hands progress and
// results to the loop thread through LoopQueue, so callbacks only ever run there, in a later loop iteration
// than the call that started the transfer. A transfer belongs to the worker from start to finish: whoever
// started it may be gone long before it ends (callbacks hold weak links to their owners).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform::net {

struct HttpRequest {
    std::string url;
    bool post = false;
    std::string body;
    std::string contentType;
};

struct HttpResult {
    // The final HTTP status after redirects; 0 when no reply came (refused, unknown host, time-out).
    int status = 0;
    // False when the transfer itself failed (no usable reply).
    bool transportOk = false;
    std::string body;
    // Why the transport failed; names the URL without its query.
    std::string errorText;
};

class HttpWorker {
public:
    using ProgressFn = std::function<void(uint64_t loaded, uint64_t total)>;
    using DoneFn = std::function<void(const HttpResult&)>;

    // Redirects followed before a transfer fails.
    static constexpr long MAX_REDIRECTS = 5;
    // A connection must be up within this time; a transfer that receives under 1 byte per second for
    // STALL_SECONDS, or runs longer than TOTAL_SECONDS, fails.
    static constexpr long CONNECT_SECONDS = 30;
    static constexpr long STALL_SECONDS = 120;
    static constexpr long TOTAL_SECONDS = 600;

    static HttpWorker& instance();

    // Any thread. Both callbacks run on the loop thread (LoopQueue::drain): progress zero or more times while
    // data arrives, then done exactly once. The URL must be http or https (checked by the caller).
    void start(HttpRequest request, ProgressFn onProgress, DoneFn onDone);

    // Transfers started and not finished yet (for tests and diagnostics).
    size_t activeTransfers() const { return _active.load(); }

    ~HttpWorker();

private:
    HttpWorker();
    HttpWorker(const HttpWorker&) = delete;
    HttpWorker& operator=(const HttpWorker&) = delete;

    struct Pending {
        HttpRequest request;
        ProgressFn onProgress;
        DoneFn onDone;
    };

    void run();

    std::mutex _mutex;
    std::vector<Pending> _inbox;
    bool _stopping = false;
    void* _multi = nullptr;
    std::thread _thread;
    std::atomic<size_t> _active{0};
};

} // namespace platform::net
