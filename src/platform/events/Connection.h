#pragma once
// The handle addEventListener returns: it removes the registration it stands for, whatever the listener is (a
// lambda needs no tag of its own to be removed). A Connection removes nothing by itself; a ScopedConnection
// removes its registration when it is dropped. Neither keeps the dispatcher or anything the handler captured
// alive.

#include "platform/events/Listener.h"
#include "platform/runtime/WeakRef.h"

#include <string>
#include <utility>

namespace platform::events {

class EventDispatcher;

class Connection {
public:
    Connection() = default;

    // Removes the registration if the dispatcher still exists; afterwards and on an empty handle it does nothing.
    void disconnect();
    // Whether the registration is still in place (its dispatcher lives and nothing removed it).
    bool connected() const;
    const std::string& type() const { return _type; }

private:
    friend class EventDispatcher;
    Connection(EventDispatcher* dispatcher, std::string type, const Listener& listener, bool useCapture);

    runtime::WeakRef<EventDispatcher> _dispatcher;
    std::string _type;
    Listener _listener; // identity only
    bool _useCapture = false;
};

class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection connection) : _connection(std::move(connection)) { }
    ~ScopedConnection() { _connection.disconnect(); }
    ScopedConnection(ScopedConnection&& other) noexcept : _connection(std::exchange(other._connection, {})) { }
    ScopedConnection& operator=(ScopedConnection&& other) noexcept
    {
        if (this != &other) {
            _connection.disconnect();
            _connection = std::exchange(other._connection, {});
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;

    void disconnect() { _connection.disconnect(); }
    bool connected() const { return _connection.connected(); }
    // Lets the registration stay for good; the returned handle can still remove it.
    Connection release() { return std::exchange(_connection, {}); }

private:
    Connection _connection;
};

} // namespace platform::events
