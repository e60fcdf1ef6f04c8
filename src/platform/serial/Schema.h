#pragma once
// The fields of one record class in wire order, each bound to a member, so that writing and reading a record
// follow the same list and cannot drift apart. A record class builds its schema once:
//
//     static const Schema<PeerMsgEvent>& schema()
//     {
//         static const auto s = Schema<PeerMsgEvent>().integer("event", &PeerMsgEvent::event)
//                                                     .integer("value", &PeerMsgEvent::value);
//         return s;
//     }
//
// Arrays are always present in these records: an absent array on input is an error. A check added with
// `check` runs after the fields are read and raises platform::runtime::Error for content it refuses.

#include "platform/runtime/Error.h"
#include "platform/serial/ByteReader.h"
#include "platform/serial/ByteWriter.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform::serial {

enum class FieldType { Int, Float, Bool, Bytes, IntArray, FloatArray };

struct FieldInfo {
    std::string name;
    FieldType type;
};

template <class T> class Schema {
public:
    Schema& integer(std::string name, int32_t T::*member) { return add(std::move(name), FieldType::Int, member); }
    Schema& floating(std::string name, double T::*member) { return add(std::move(name), FieldType::Float, member); }
    Schema& boolean(std::string name, bool T::*member) { return add(std::move(name), FieldType::Bool, member); }
    Schema& bytes(std::string name, std::optional<Bytes> T::*member)
    {
        return add(std::move(name), FieldType::Bytes, member);
    }
    Schema& intArray(std::string name, std::vector<int32_t> T::*member)
    {
        return add(std::move(name), FieldType::IntArray, member);
    }
    Schema& floatArray(std::string name, std::vector<double> T::*member)
    {
        return add(std::move(name), FieldType::FloatArray, member);
    }
    Schema& check(std::function<void(const T&)> validate)
    {
        _check = std::move(validate);
        return *this;
    }

    void write(const T& record, ByteWriter& out) const
    {
        for (const auto& field : _fields) field.write(record, out);
    }

    void read(T& record, ByteReader& in) const
    {
        for (const auto& field : _fields) field.read(record, in);
        if (_check) _check(record);
    }

    // Names and types in wire order (what the record writes; nothing of it is sent).
    std::vector<FieldInfo> fields() const
    {
        std::vector<FieldInfo> infos;
        for (const auto& field : _fields) infos.push_back(field.info);
        return infos;
    }

private:
    struct Field {
        FieldInfo info;
        std::function<void(const T&, ByteWriter&)> write;
        std::function<void(T&, ByteReader&)> read;
    };

    // Each field gets a writer and a reader for its own member type only.
    template <class M> Schema& add(std::string name, FieldType type, M T::*member)
    {
        Field field{FieldInfo{name, type}, {}, {}};
        field.write = [member](const T& record, ByteWriter& out) {
            if constexpr (std::is_same_v<M, int32_t>)
                out.writeInt(record.*member);
            else if constexpr (std::is_same_v<M, double>)
                out.writeFloat(record.*member);
            else if constexpr (std::is_same_v<M, bool>)
                out.writeBool(record.*member);
            else if constexpr (std::is_same_v<M, std::optional<Bytes>>)
                out.writeBytes(record.*member);
            else if constexpr (std::is_same_v<M, std::vector<int32_t>>)
                out.writeIntArray(record.*member);
            else
                out.writeFloatArray(record.*member);
        };
        field.read = [member, name](T& record, ByteReader& in) {
            if constexpr (std::is_same_v<M, int32_t>)
                record.*member = in.readInt();
            else if constexpr (std::is_same_v<M, double>)
                record.*member = in.readFloat();
            else if constexpr (std::is_same_v<M, bool>)
                record.*member = in.readBool();
            else if constexpr (std::is_same_v<M, std::optional<Bytes>>)
                in.readBytes(record.*member);
            else if constexpr (std::is_same_v<M, std::vector<int32_t>>)
                present(in.readIntArray(record.*member), name);
            else
                present(in.readFloatArray(record.*member), name);
        };
        _fields.push_back(std::move(field));
        return *this;
    }

    static void present(bool read, const std::string& name)
    {
        if (!read) throw runtime::Error("Array field '" + name + "' is absent");
    }

    std::vector<Field> _fields;
    std::function<void(const T&)> _check;
};

} // namespace platform::serial
