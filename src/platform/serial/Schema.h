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
#include <optional>
#include <string>
#include <type_traits>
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

    // Not inlined: a record's fields are known only at run time, and a switch inlined where the record is a small
    // local would make the compiler warn of the array members the record does not have.
    [[gnu::noinline]] void write(const T& record, ByteWriter& out) const
    {
        for (const auto& field : _fields) {
            switch (field.info.type) {
            case FieldType::Int:
                out.writeInt(record.*field.integer);
                break;
            case FieldType::Float:
                out.writeFloat(record.*field.floating);
                break;
            case FieldType::Bool:
                out.writeBool(record.*field.boolean);
                break;
            case FieldType::Bytes:
                out.writeBytes(record.*field.bytes);
                break;
            case FieldType::IntArray:
                out.writeIntArray(record.*field.intArray);
                break;
            case FieldType::FloatArray:
                out.writeFloatArray(record.*field.floatArray);
                break;
            }
        }
    }

    [[gnu::noinline]] void read(T& record, ByteReader& in) const
    {
        for (const auto& field : _fields) {
            switch (field.info.type) {
            case FieldType::Int:
                record.*field.integer = in.readInt();
                break;
            case FieldType::Float:
                record.*field.floating = in.readFloat();
                break;
            case FieldType::Bool:
                record.*field.boolean = in.readBool();
                break;
            case FieldType::Bytes:
                in.readBytes(record.*field.bytes);
                break;
            case FieldType::IntArray:
                present(in.readIntArray(record.*field.intArray), field.info.name);
                break;
            case FieldType::FloatArray:
                present(in.readFloatArray(record.*field.floatArray), field.info.name);
                break;
            }
        }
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
    // A field's member, of the one pointer its type uses; records are written and read every tick, so a field
    // is a switch on its type rather than a call through a function object.
    struct Field {
        FieldInfo info;
        int32_t T::*integer = nullptr;
        double T::*floating = nullptr;
        bool T::*boolean = nullptr;
        std::optional<Bytes> T::*bytes = nullptr;
        std::vector<int32_t> T::*intArray = nullptr;
        std::vector<double> T::*floatArray = nullptr;
    };

    template <class M> Schema& add(std::string name, FieldType type, M T::*member)
    {
        Field field{FieldInfo{std::move(name), type}};
        if constexpr (std::is_same_v<M, int32_t>)
            field.integer = member;
        else if constexpr (std::is_same_v<M, double>)
            field.floating = member;
        else if constexpr (std::is_same_v<M, bool>)
            field.boolean = member;
        else if constexpr (std::is_same_v<M, std::optional<Bytes>>)
            field.bytes = member;
        else if constexpr (std::is_same_v<M, std::vector<int32_t>>)
            field.intArray = member;
        else
            field.floatArray = member;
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
