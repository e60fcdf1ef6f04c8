#pragma once
// The network thread: runs every HTTP transfer through a libcurl multi handle and hands progress and results to
// the loop thread through LoopQueue, so callbacks only ever run there, in a later loop iteration than the call
// that started the transfer. The thread sees only a transfer id and plain data; the callbacks wait in a table
// of the loop thread keyed by that id (and the context's generation), where they are called and destroyed. A
// transfer belongs to the worker from start to finish: whoever started it may be gone long before it ends
// (callbacks hold weak links to their owners).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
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

    // The runtime context's worker (its thread stops when the context ends; transfers still running are
    // dropped without a callback).
    static HttpWorker& instance();
    HttpWorker();
    ~HttpWorker();

    // Both callbacks run on the loop thread (LoopQueue::drain): progress zero or more times while data arrives,
    // then done exactly once. They are kept, called and destroyed on the loop thread only: the network thread
    // sees the transfer's id and plain data, never a callback. Called on another thread, the start itself is
    // handed to the loop. The URL must be http or https (checked by the caller).
    void start(HttpRequest request, ProgressFn onProgress, DoneFn onDone);

    // Transfers started and not finished yet (for tests and diagnostics).
    size_t activeTransfers() const { return _active.load(); }
    // Callbacks kept for transfers whose result has not been delivered yet (loop thread).
    size_t waitingCallbacks() const { return _callbacks.size(); }

    // Loop thread: the network thread's posted reports, by id. A report of another context's worker, or of a
    // transfer whose callbacks are gone, finds nothing and does nothing.
    static void reportProgress(uint64_t generation, uint64_t id, uint64_t loaded, uint64_t total);
    static void reportDone(uint64_t generation, uint64_t id, HttpResult result);

private:
    HttpWorker(const HttpWorker&) = delete;
    HttpWorker& operator=(const HttpWorker&) = delete;

    // What the network thread gets of a transfer.
    struct Pending {
        uint64_t id;
        HttpRequest request;
        bool wantsProgress;
    };
    // Loop thread only.
    struct Callbacks {
        ProgressFn onProgress;
        DoneFn onDone;
    };

    void run();
    static HttpWorker* liveWorker(uint64_t generation);

    const uint64_t _generation; // the runtime context's
    const std::thread::id _loopThread;
    uint64_t _nextId = 0;
    std::unordered_map<uint64_t, Callbacks> _callbacks; // loop thread only

    std::mutex _mutex;
    std::vector<Pending> _inbox;
    bool _stopping = false;
    void* _multi = nullptr;
    std::thread _thread;
    std::atomic<size_t> _active{0};
};

} // namespace platform::net
