#pragma once
// A 32-bit ARGB colour (0xAARRGGBB) held by value, with each channel as an integer 0-255 and as a fraction 0-1.
// Building a colour neither clamps nor masks: a channel above 255 spills into the channel above it; only the
// getters mask.

#include <cstdint>
#include <string>

namespace util {

class Color {
public:
    static const Color TRANSPARENT;
    static const Color BLACK;
    static const Color WHITE;
    static const Color RED;
    static const Color GREEN;
    static const Color BLUE;
    static const Color CYAN;
    static const Color MAGENTA;
    static const Color YELLOW;

    constexpr Color() = default;
    constexpr Color(uint32_t value) : _value(value) { }
    static constexpr Color _new(uint32_t value) { return Color(value); }
    constexpr operator uint32_t() const { return _value; }
    constexpr uint32_t value() const { return _value; }

    static constexpr Color fromARGBi(int a, int r, int g, int b)
    {
        return Color((static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) |
                     (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b));
    }
    static Color fromARGBf(double a, double r, double g, double b);
    // "0x…" hexadecimal (32 bits, larger gives 0xFFFFFFFF), otherwise signed decimal saturated to 32 bits; a
    // text without digits (or no text) gives 0.
    static Color fromString(const std::string* text);
    static Color fromString(const std::string& text) { return fromString(&text); }

    constexpr int get_ai() const { return static_cast<int>((_value >> 24) & 0xFF); }
    constexpr int get_ri() const { return static_cast<int>((_value >> 16) & 0xFF); }
    constexpr int get_gi() const { return static_cast<int>((_value >> 8) & 0xFF); }
    constexpr int get_bi() const { return static_cast<int>(_value & 0xFF); }
    double get_af() const { return get_ai() / 255.0; }
    double get_rf() const { return get_ri() / 255.0; }
    double get_gf() const { return get_gi() / 255.0; }
    double get_bf() const { return get_bi() / 255.0; }

    int set_ai(int v);
    int set_ri(int v);
    int set_gi(int v);
    int set_bi(int v);
    double set_af(double v);
    double set_rf(double v);
    double set_gf(double v);
    double set_bf(double v);

private:
    uint32_t _value = 0;
};

} // namespace util
