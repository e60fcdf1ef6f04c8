#include "platform/net/HttpWorker.h"

#include "platform/app/LoopQueue.h"
#include "platform/net/URLRequest.h"
#include "platform/runtime/Log.h"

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

struct Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    HttpRequest request;
    HttpWorker::ProgressFn onProgress;
    HttpWorker::DoneFn onDone;
    std::string body;
    std::shared_ptr<ProgressState> progress = std::make_shared<ProgressState>();
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

size_t onData(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    t->body.append(data, n);
    auto& p = *t->progress;
    curl_off_t length = -1;
    if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) length = -1;
    p.loaded.store(t->body.size());
    p.total.store(length > 0 ? static_cast<uint64_t>(length) : 0);
    if (t->onProgress && !p.queued.exchange(true)) {
        platform::app::LoopQueue::post([state = t->progress, fn = t->onProgress] {
            state->queued.store(false);
            fn(state->loaded.load(), state->total.load());
        });
    }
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

void configure(Transfer& t)
{
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, t.request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, HttpWorker::MAX_REDIRECTS);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, HttpWorker::CONNECT_SECONDS);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, HttpWorker::STALL_SECONDS);
    curl_easy_setopt(e, CURLOPT_TIMEOUT, HttpWorker::TOTAL_SECONDS);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    if (t.request.post) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.request.body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.request.body.data());
        if (!t.request.contentType.empty())
            t.headers = curl_slist_append(t.headers, ("Content-Type: " + t.request.contentType).c_str());
        // Without this libcurl waits for "100 Continue" before sending a large body.
        t.headers = curl_slist_append(t.headers, "Expect:");
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
    }
}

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
    r.status = 0;
    std::string detail = t.errorBuffer[0] ? std::string(t.errorBuffer) : std::string(curl_easy_strerror(code));
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r')) detail.pop_back();
    r.errorText = scrubbed(detail, t.request.url);
    return r;
}

void release(Transfer* t)
{
    curl_easy_cleanup(t->easy);
    curl_slist_free_all(t->headers);
    delete t;
}

} // namespace

HttpWorker& HttpWorker::instance()
{
    static HttpWorker worker;
    return worker;
}

HttpWorker::HttpWorker()
{
    // The loop queue's storage must outlive this object (statics die in reverse order of construction).
    platform::app::LoopQueue::pending();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    _multi = curl_multi_init();
    _thread = std::thread([this] { run(); });
}

HttpWorker::~HttpWorker()
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    curl_multi_wakeup(static_cast<CURLM*>(_multi));
    if (_thread.joinable()) _thread.join();
    curl_multi_cleanup(static_cast<CURLM*>(_multi));
}

void HttpWorker::start(HttpRequest request, ProgressFn onProgress, DoneFn onDone)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _inbox.push_back({std::move(request), std::move(onProgress), std::move(onDone)});
        ++_active;
    }
    curl_multi_wakeup(static_cast<CURLM*>(_multi));
}

void HttpWorker::run()
{
    auto* multi = static_cast<CURLM*>(_multi);
    std::vector<Transfer*> running;
    for (;;) {
        std::vector<Pending> incoming;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_stopping) break;
            incoming.swap(_inbox);
        }
        for (auto& p : incoming) {
            auto* t = new Transfer;
            t->request = std::move(p.request);
            t->onProgress = std::move(p.onProgress);
            t->onDone = std::move(p.onDone);
            t->easy = curl_easy_init();
            if (!t->easy) {
                HttpResult r;
                r.errorText = "no transfer handle";
                platform::app::LoopQueue::post([fn = std::move(t->onDone), r] { fn(r); });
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
            CURLcode code = msg->data.result;
            curl_multi_remove_handle(multi, msg->easy_handle);
            HttpResult r = resultOf(*t, code);
            platform::app::LoopQueue::post([fn = std::move(t->onDone), r = std::move(r)] { fn(r); });
            std::erase(running, t);
            release(t);
            --_active;
        }
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Shutting down: transfers still running are dropped without a callback.
    for (Transfer* t : running) {
        curl_multi_remove_handle(multi, t->easy);
        release(t);
    }
}

} // namespace platform::net
