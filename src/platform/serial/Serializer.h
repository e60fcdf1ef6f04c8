#pragma once
// Writes and reads one object record of the peer-message format: the object id, then (for classes of a
// family) the two-byte class id, then the fields of the record's Schema. Every call starts afresh, so any
// Serializer may be used for any message. A record class T provides
//     int32_t uid;                                   the object id, written first
//     static constexpr const char* CLASS_NAME;       full name, e.g. "server.PeerMsgEvent"
//     static const Schema<T>& schema();
//     static const ClassFamily* family();            nullptr when its records carry no class id
//
// Reading refuses anything short, long or wrong: an empty record, a class id of another or of no member of
// the family, fields beyond the input, bytes left over after the record. `tryUnserialize` logs the reason and
// gives nullopt, so a malformed message is dropped whole. Each input holds exactly one record, so the table of
// objects already read that a back-reference would need is never used and not kept.

#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"
#include "platform/serial/ByteReader.h"
#include "platform/serial/ByteWriter.h"
#include "platform/serial/ClassFamily.h"
#include "platform/serial/ObjectIds.h"
#include "platform/serial/Schema.h"

#include <optional>
#include <span>
#include <string>

namespace platform::serial {

class Serializer {
public:
    explicit Serializer(ObjectIds& ids = ObjectIds::shared()) : _ids(&ids) { }

    template <class T> Bytes serialize(const T& record) const { return serialize(record, Bytes()); }

    // The same, written into `storage` (emptied first, its room kept): a caller that hands the result back in
    // next time allocates nothing once the buffer has grown to the record's size.
    template <class T> Bytes serialize(const T& record, Bytes storage) const
    {
        if (record.uid == 0) throw runtime::Error(std::string("A ") + T::CLASS_NAME + " without an object id");
        ByteWriter out(std::move(storage));
        out.writeInt(record.uid);
        if (const ClassFamily* family = T::family()) out.writeClassId(requireClassId<T>(*family));
        T::schema().write(record, out);
        return out.take();
    }

    // Raises platform::runtime::Error for malformed input.
    template <class T> T unserialize(std::span<const uint8_t> bytes) const
    {
        T record{};
        unserializeInto(bytes, record);
        return record;
    }

    // The same into `record`, whose fields are all overwritten and whose arrays keep their room, for a reader
    // that takes a record of the same kind every tick. On an error the record holds part of the input.
    template <class T> void unserializeInto(std::span<const uint8_t> bytes, T& record) const
    {
        ByteReader in(bytes);
        int32_t id = in.readInt();
        if (id == 0) throw runtime::Error(std::string("Empty record where a ") + T::CLASS_NAME + " was expected");
        _ids->observe(id);
        if (const ClassFamily* family = T::family()) {
            uint16_t clid = in.readClassId();
            uint16_t expected = requireClassId<T>(*family);
            if (clid != expected) {
                auto name = family->nameOf(clid);
                throw runtime::Error("Class id " + std::to_string(clid) + " (" + (name ? *name : "no known class") +
                                     ") where a " + T::CLASS_NAME + " was expected");
            }
        }
        record.uid = id;
        T::schema().read(record, in);
        if (in.remaining() != 0)
            throw runtime::Error(std::to_string(in.remaining()) + " bytes left over after a " + T::CLASS_NAME);
    }

    // The record, or nullopt after logging why the input was refused.
    template <class T> std::optional<T> tryUnserialize(std::span<const uint8_t> bytes) const
    {
        try {
            return unserialize<T>(bytes);
        } catch (const runtime::Error& e) {
            QLOG("ERROR: dropped a malformed ", T::CLASS_NAME, " record: ", e.what());
            return std::nullopt;
        }
    }

    // unserializeInto; false after logging why the input was refused.
    template <class T> bool tryUnserializeInto(std::span<const uint8_t> bytes, T& record) const
    {
        try {
            unserializeInto(bytes, record);
            return true;
        } catch (const runtime::Error& e) {
            QLOG("ERROR: dropped a malformed ", T::CLASS_NAME, " record: ", e.what());
            return false;
        }
    }

private:
    // A family is fixed once made, so the id of T is looked up by name once per family, not per record.
    template <class T> static uint16_t requireClassId(const ClassFamily& family)
    {
        thread_local const ClassFamily* known = nullptr;
        thread_local uint16_t knownId = 0;
        if (&family == known) return knownId;
        auto clid = family.classIdOf(T::CLASS_NAME);
        if (!clid) throw runtime::Error(std::string(T::CLASS_NAME) + " is not a member of its class family");
        known = &family;
        knownId = *clid;
        return knownId;
    }

    ObjectIds* _ids;
};

} // namespace platform::serial
