#pragma once

// A position in tiles: x and y on the map, z the height (0 on the ground).
// Coordinates may be whole or fractional, so they are held as doubles.
class vector {
public:
    double x = 0;
    double y = 0;
    double z = 0;

    vector() = default;
    vector(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    friend bool operator==(const vector&, const vector&) = default;
};
