#pragma once
// The result of an asynchronous load, completed on the loop thread in a later iteration than the call that
// made it. Handlers added after completion run at once. A future is shared: copies see the same result.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::assets {

template <typename T> class Future {
public:
    using CompleteFn = std::function<void(const T&)>;
    using ErrorFn = std::function<void(const std::string&)>;

    Future() : _state(std::make_shared<State>()) { }

    Future& onComplete(CompleteFn fn)
    {
        if (_state->value)
            fn(*_state->value);
        else if (!_state->error)
            _state->onComplete.push_back(std::move(fn));
        return *this;
    }
    Future& onError(ErrorFn fn)
    {
        if (_state->error)
            fn(*_state->error);
        else if (!_state->value)
            _state->onError.push_back(std::move(fn));
        return *this;
    }

    bool isComplete() const { return _state->value.has_value(); }
    bool isError() const { return _state->error.has_value(); }
    const std::optional<T>& value() const { return _state->value; }

    // Completes once; later calls are ignored.
    void complete(T value)
    {
        if (_state->value || _state->error) return;
        _state->value = std::move(value);
        auto handlers = std::move(_state->onComplete);
        _state->onError.clear();
        for (auto& fn : handlers) fn(*_state->value);
    }
    void fail(std::string error)
    {
        if (_state->value || _state->error) return;
        _state->error = std::move(error);
        auto handlers = std::move(_state->onError);
        _state->onComplete.clear();
        for (auto& fn : handlers) fn(*_state->error);
    }

private:
    struct State {
        std::optional<T> value;
        std::optional<std::string> error;
        std::vector<CompleteFn> onComplete;
        std::vector<ErrorFn> onError;
    };
    std::shared_ptr<State> _state;
};

} // namespace platform::assets
