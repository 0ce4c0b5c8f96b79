#include "engine/base/matrix3d.h"

#include <cmath>

namespace {

constexpr double kDegreesPerRadian = 57.29578;

// Rows first and second of m turned by the angle: first := c first - s second, second := c second + s first.
void turnRows(double m[9], int first, int second, double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  for (int column = 0; column < 3; ++column) {
    const double a = m[first * 3 + column];
    const double b = m[second * 3 + column];
    m[first * 3 + column] = c * a - s * b;
    m[second * 3 + column] = c * b + s * a;
  }
}

}  // namespace

void Matrix3d::setIdentity() { *this = Matrix3d{}; }

void Matrix3d::rotateX(double angle) { turnRows(m, 1, 2, angle); }
void Matrix3d::rotateY(double angle) { turnRows(m, 2, 0, angle); }
void Matrix3d::rotateZ(double angle) { turnRows(m, 0, 1, angle); }

void Matrix3d::toEulerDegrees(double out[3]) const {
  const double cosPitch = std::sqrt(m[6] * m[6] + m[8] * m[8]);
  out[0] = std::atan2(-m[1], m[4]) * kDegreesPerRadian;
  out[1] = std::atan2(m[7], cosPitch) * kDegreesPerRadian;
  out[2] = std::atan2(-m[6], m[8]) * kDegreesPerRadian;
}
