/*
 * Runs HTTP transfers on one network thread and reports back to the loop thread. start() keeps the
 * callbacks in a table, puts the plain request in a locked inbox and wakes the network thread;
 * run() turns each inbox entry into a libcurl handle, drives them all together and posts progress
 * and results to LoopQueue. The posted callables carry only a generation and an id, with which
 * reportProgress() and reportDone() find the callbacks again. The mutex guards the inbox and the
 * stop flag; the callback table needs no lock because only the loop thread touches it.
 */
#include "platform/net/HttpWorker.h"

#include "platform/app/LoopQueue.h"
#include "platform/net/URLRequest.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/RuntimeContext.h"

#include <curl/curl.h>

namespace platform::net {

namespace {

// Progress is coalesced: at most one progress callable waits in the loop queue per transfer, and it reads the
// latest counts when it runs.
struct ProgressState {
    std::atomic<uint64_t> loaded{0};
    std::atomic<uint64_t> total{0};
    std::atomic<bool> queued{false};
};

// Network thread only; holds nothing of the program but the id its reports carry.
struct Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    uint64_t generation = 0;
    uint64_t id = 0;
    bool wantsProgress = false;
    HttpRequest request;
    std::string body;
    // Shared with the queued progress callable, which may run after this Transfer has been
    // deleted.
    std::shared_ptr<ProgressState> progress = std::make_shared<ProgressState>();
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

// libcurl calls this from curl_multi_perform() for each piece of the reply body, so it runs on the
// network thread and must not touch callbacks.
size_t onData(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    t->body.append(data, n);
    auto& p = *t->progress;
    curl_off_t length = -1;
    if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) length = -1;
    p.loaded.store(t->body.size());
    // A total of 0 means the length is unknown, as with a reply that has no Content-Length.
    p.total.store(length > 0 ? static_cast<uint64_t>(length) : 0);
    // exchange() returns the old value, so only the piece that finds the flag clear posts a
    // callable. If three pieces arrive before the loop runs, one callable reports the sum of them.
    if (t->wantsProgress && !p.queued.exchange(true)) {
        platform::app::LoopQueue::post([state = t->progress, generation = t->generation, id = t->id] {
            // Cleared before the counts are read: a piece arriving after the read then queues a
            // new report. Clearing it afterwards could lose the last update.
            state->queued.store(false);
            HttpWorker::reportProgress(generation, id, state->loaded.load(), state->total.load());
        });
    }
    // Any other number than n would make libcurl abort the transfer with a write error.
    return n;
}

// libcurl's own message may quote the address; the query never leaves this file.
std::string scrubbed(std::string text, const std::string& url)
{
    size_t q = url.find_first_of("?#");
    if (q == std::string::npos) return text;
    std::string secret = url.substr(q);
    for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at))
        text.erase(at, secret.size());
    // The query without its "?" too; a very short one is no secret and would only mangle the text.
    std::string bare = secret.substr(1);
    if (bare.size() >= 6)
        for (size_t at = text.find(bare); at != std::string::npos; at = text.find(bare, at))
            text.erase(at, bare.size());
    return text;
}

// Sets up the easy handle. libcurl keeps the pointers to t, its error buffer and its request body,
// so the Transfer must stay at one address until release(); that is why run() allocates it on the
// heap.
void configure(Transfer& t)
{
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, t.request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirect targets are limited separately, so a reply cannot lead the transfer to another
    // scheme such as file.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, HttpWorker::MAX_REDIRECTS);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, HttpWorker::CONNECT_SECONDS);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, HttpWorker::STALL_SECONDS);
    curl_easy_setopt(e, CURLOPT_TIMEOUT, HttpWorker::TOTAL_SECONDS);
    // Keeps libcurl from using signals for time-outs, which is not workable in a program with
    // several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    if (t.request.post) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // The explicit size lets a body contain zero bytes; without it libcurl would measure the
        // body with strlen().
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.request.body.size()));
        // libcurl does not copy this data, so request.body must not change while the transfer
        // runs.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.request.body.data());
        if (!t.request.contentType.empty())
            t.headers = curl_slist_append(t.headers, ("Content-Type: " + t.request.contentType).c_str());
        // Without this libcurl waits for "100 Continue" before sending a large body.
        t.headers = curl_slist_append(t.headers, "Expect:");
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
    }
}

// Must run before release(), since it reads the status from the handle and moves the body out of
// the Transfer. An HTTP error such as 404 still counts as transportOk, with its status and body;
// only a libcurl failure takes the second path.
HttpResult resultOf(Transfer& t, CURLcode code)
{
    HttpResult r;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    if (code == CURLE_OK) {
        r.transportOk = true;
        r.status = static_cast<int>(status);
        r.body = std::move(t.body);
        return r;
    }
    // Stays 0 even if a status line had arrived before the failure, for instance when the
    // connection broke in mid-body.
    r.status = 0;
    std::string detail = t.errorBuffer[0] ? std::string(t.errorBuffer) : std::string(curl_easy_strerror(code));
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r')) detail.pop_back();
    r.errorText = scrubbed(detail, t.request.url);
    return r;
}

// The handle must already be out of the multi handle. The header list is freed after the easy
// handle that refers to it.
void release(Transfer* t)
{
    curl_easy_cleanup(t->easy);
    curl_slist_free_all(t->headers);
    delete t;
}

} // namespace

HttpWorker& HttpWorker::instance()
{
    return runtime::RuntimeContext::current().get<HttpWorker>();
}

HttpWorker::HttpWorker()
    : _generation(runtime::RuntimeContext::current().generation()), _loopThread(std::this_thread::get_id())
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    _multi = curl_multi_init();
    // Started last, because run() uses _multi at once.
    _thread = std::thread([this] { run(); });
}

HttpWorker::~HttpWorker()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    // Cuts short a poll that could otherwise sleep for up to a second. The join must come before
    // the cleanup, as the network thread uses the multi handle until it returns.
    curl_multi_wakeup(static_cast<CURLM*>(_multi));
    if (_thread.joinable()) _thread.join();
    curl_multi_cleanup(static_cast<CURLM*>(_multi));
}

void HttpWorker::start(HttpRequest request, ProgressFn onProgress, DoneFn onDone)
{
    if (std::this_thread::get_id() != _loopThread) {
        // The callbacks must never be destroyed here: they travel to the loop, which starts the transfer.
        ++_active;
        platform::app::LoopQueue::post([generation = _generation, request = std::move(request),
                                        onProgress = std::move(onProgress), onDone = std::move(onDone)]() mutable {
            HttpWorker* worker = liveWorker(generation);
            if (!worker) return;
            --worker->_active;
            worker->start(std::move(request), std::move(onProgress), std::move(onDone));
        });
        return;
    }
    uint64_t id = ++_nextId;
    // Read before the next line moves onProgress away.
    bool wantsProgress = static_cast<bool>(onProgress);
    _callbacks.emplace(id, Callbacks{std::move(onProgress), std::move(onDone)});
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _inbox.push_back({id, std::move(request), wantsProgress});
        // Counted under the lock: the network thread cannot take the entry, and so cannot count it
        // down, before this.
        ++_active;
    }
    curl_multi_wakeup(static_cast<CURLM*>(_multi));
}

HttpWorker* HttpWorker::liveWorker(uint64_t generation)
{
    auto* worker = runtime::RuntimeContext::findLive<HttpWorker>();
    // Ids start again at 1 in each worker, so an old report for id 3 could match a new transfer 3;
    // the generation tells them apart.
    return worker && worker->_generation == generation ? worker : nullptr;
}

void HttpWorker::reportProgress(uint64_t generation, uint64_t id, uint64_t loaded, uint64_t total)
{
    HttpWorker* worker = liveWorker(generation);
    if (!worker) return;
    auto it = worker->_callbacks.find(id);
    if (it == worker->_callbacks.end() || !it->second.onProgress) return;
    // A copy: the callback may start transfers (the table grows) or end the context.
    ProgressFn fn = it->second.onProgress;
    fn(loaded, total);
}

void HttpWorker::reportDone(uint64_t generation, uint64_t id, HttpResult result)
{
    HttpWorker* worker = liveWorker(generation);
    if (!worker) return;
    auto it = worker->_callbacks.find(id);
    if (it == worker->_callbacks.end()) return;
    Callbacks callbacks = std::move(it->second);
    // Taken out of the table before the call, so the callback may start new transfers or end the
    // context, and a second report for this id finds nothing.
    worker->_callbacks.erase(it);
    if (callbacks.onDone) callbacks.onDone(result);
}

// Body of the network thread. Each round takes new requests, lets libcurl do what it can without
// blocking, reports finished transfers and then sleeps until there is something to do.
void HttpWorker::run()
{
    auto* multi = static_cast<CURLM*>(_multi);
    std::vector<Transfer*> running;
    for (;;) {
        std::vector<Pending> incoming;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_stopping) break;
            // Swapping empties the inbox in one step, so the lock is not held while handles are
            // set up.
            incoming.swap(_inbox);
        }
        for (auto& p : incoming) {
            auto* t = new Transfer;
            t->generation = _generation;
            t->id = p.id;
            t->wantsProgress = p.wantsProgress;
            t->request = std::move(p.request);
            t->easy = curl_easy_init();
            // With no handle the failure still goes through the loop queue, so onDone runs as for
            // any other failed transfer.
            if (!t->easy) {
                HttpResult r;
                r.errorText = "no transfer handle";
                platform::app::LoopQueue::post(
                    [generation = _generation, id = t->id, r = std::move(r)] { reportDone(generation, id, r); });
                --_active;
                delete t;
                continue;
            }
            configure(*t);
            curl_multi_add_handle(multi, t->easy);
            running.push_back(t);
        }

        int stillRunning = 0;
        curl_multi_perform(multi, &stillRunning);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            // Copied out now, because removing the handle makes msg invalid.
            CURLcode code = msg->data.result;
            curl_multi_remove_handle(multi, msg->easy_handle);
            HttpResult r = resultOf(*t, code);
            platform::app::LoopQueue::post(
                [generation = _generation, id = t->id, r = std::move(r)] { reportDone(generation, id, r); });
            std::erase(running, t);
            release(t);
            // Lowered after the result is posted, so a count of zero does not mean that onDone has
            // run; waitingCallbacks() shows that.
            --_active;
        }
        // Returns on socket activity, on curl_multi_wakeup(), or after 1000 ms at the latest.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Shutting down: transfers still running are dropped without a callback.
    for (Transfer* t : running) {
        curl_multi_remove_handle(multi, t->easy);
        release(t);
    }
}

} // namespace platform::net
