#pragma once
// A mutable width and height of integers, also readable as x and y.

#include <string>

namespace math {

class Size {
public:
    Size(int w = 0, int h = 0) : _x(w), _y(h) { }

    int get_w() const { return _x; }
    int get_x() const { return _x; }
    int get_h() const { return _y; }
    int get_y() const { return _y; }
    int set_w(int v) { return _x = v; }
    int set_x(int v) { return _x = v; }
    int set_h(int v) { return _y = v; }
    int set_y(int v) { return _y = v; }

    bool equals(int w, int h) const { return _x == w && _y == h; }
    void update(int w, int h)
    {
        _x = w;
        _y = h;
    }
    std::string toString() const { return "[Size] w:" + std::to_string(_x) + " h:" + std::to_string(_y); }

private:
    int _x;
    int _y;
};

} // namespace math
