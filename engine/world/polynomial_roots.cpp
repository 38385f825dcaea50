#include "engine/world/polynomial_roots.h"

#include <cmath>

// The solvers work in double precision and hand back floats: in single precision the zero test of 1e-9 is
// finer than the rounding of the intermediate values, so a quartic with plain real roots (a ray onto a torus
// tube) lost them all when a square root's argument came out as -1e-7 instead of 0.

namespace
{

constexpr double kZero = 1e-9;
constexpr double kPi = 3.14159265358979323846;

bool IsZero(double x)
{
    return x > -kZero && x < kZero;
}

// acos of a value that rounding may have carried just past [-1, 1].
double ClampedAcos(double x)
{
    return std::acos(x < -1.0 ? -1.0 : (x > 1.0 ? 1.0 : x));
}

int Linear(double c0, double c1, double* roots)
{
    if (IsZero(c1))
        return 0;
    roots[0] = -c0 / c1;
    return 1;
}

int Quadratic(double c0, double c1, double c2, double* roots)
{
    if (IsZero(c2))
        return Linear(c0, c1, roots);
    const double p = c1 / (2.0 * c2);
    const double q = c0 / c2;
    const double discriminant = p * p - q;
    if (IsZero(discriminant))
    {
        roots[0] = roots[1] = -p;
        return 1;
    }
    if (discriminant < 0.0)
        return 0;
    const double root = std::sqrt(discriminant);
    roots[0] = root - p;
    roots[1] = -root - p;
    return 2;
}

int Cubic(double c0, double c1, double c2, double c3, double* roots)
{
    if (IsZero(c3))
        return Quadratic(c0, c1, c2, roots);
    // x^3 + a x^2 + b x + c, and with x = y - a/3 the depressed y^3 + 3p y + 2q.
    const double a = c2 / c3;
    const double b = c1 / c3;
    const double c = c0 / c3;
    const double aa = a * a;
    const double p = (-aa / 3.0 + b) / 3.0;
    const double q = (2.0 / 27.0 * a * aa - a * b / 3.0 + c) / 2.0;
    const double ppp = p * p * p;
    const double discriminant = q * q + ppp;

    int count = 0;
    if (IsZero(discriminant))
    {
        if (IsZero(q))
        {
            roots[0] = 0.0;
            count = 1;
        }
        else
        {
            const double u = std::cbrt(-q);
            roots[0] = 2.0 * u;
            roots[1] = -u;
            count = 2;
        }
    }
    else if (discriminant < 0.0)
    {
        // Three real roots, through the angle of the trigonometric form; the first is the largest.
        const double phi = ClampedAcos(-q / std::sqrt(-ppp)) / 3.0;
        const double scale = 2.0 * std::sqrt(-p);
        roots[0] = scale * std::cos(phi);
        roots[1] = -scale * std::cos(phi + kPi / 3.0);
        roots[2] = -scale * std::cos(phi - kPi / 3.0);
        count = 3;
    }
    else
    {
        const double root = std::sqrt(discriminant);
        roots[0] = std::cbrt(root - q) - std::cbrt(root + q);
        count = 1;
    }
    for (int i = 0; i < count; ++i)
        roots[i] -= a / 3.0;
    return count;
}

int Quartic(double c0, double c1, double c2, double c3, double c4, double* roots)
{
    if (IsZero(c4))
        return Cubic(c0, c1, c2, c3, roots);
    // x^4 + a x^3 + b x^2 + c x + d, and with x = y - a/4 the depressed y^4 + p y^2 + q y + r.
    const double a = c3 / c4;
    const double b = c2 / c4;
    const double c = c1 / c4;
    const double d = c0 / c4;
    const double aa = a * a;
    const double p = -3.0 / 8.0 * aa + b;
    const double q = aa * a / 8.0 - a * b / 2.0 + c;
    const double r = -3.0 / 256.0 * aa * aa + aa * b / 16.0 - a * c / 4.0 + d;

    int count = 0;
    if (IsZero(r))
    {
        // y (y^3 + p y + q) = 0.
        count = Cubic(q, p, 0.0, 1.0, roots);
        roots[count++] = 0.0;
    }
    else
    {
        // One root z of the resolvent cubic splits the quartic into two quadratics.
        double resolvent[3];
        Cubic(r * p / 2.0 - q * q / 8.0, -r, -p / 2.0, 1.0, resolvent);
        const double z = resolvent[0];
        double u = z * z - r;
        double v = 2.0 * z - p;
        if (IsZero(u))
            u = 0.0;
        else if (u > 0.0)
            u = std::sqrt(u);
        else
            return 0;
        if (IsZero(v))
            v = 0.0;
        else if (v > 0.0)
            v = std::sqrt(v);
        else
            return 0;
        count = Quadratic(z - u, q < 0.0 ? -v : v, 1.0, roots);
        count += Quadratic(z + u, q < 0.0 ? v : -v, 1.0, roots + count);
    }
    for (int i = 0; i < count; ++i)
        roots[i] -= a / 4.0;
    return count;
}

int ToFloats(const double* roots, int count, float* out)
{
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<float>(roots[i]);
    return count;
}

} // namespace

int RootsOfLinear(float c0, float c1, float* roots)
{
    double found[1];
    return ToFloats(found, Linear(c0, c1, found), roots);
}

int RootsOfQuadratic(float c0, float c1, float c2, float* roots)
{
    double found[2];
    const int count = Quadratic(c0, c1, c2, found);
    // A double root stands in both places.
    const bool doubleRoot = count == 1 && !IsZero(c2);
    ToFloats(found, doubleRoot ? 2 : count, roots);
    return count;
}

int RootsOfCubic(float c0, float c1, float c2, float c3, float* roots)
{
    double found[3];
    return ToFloats(found, Cubic(c0, c1, c2, c3, found), roots);
}

int RootsOfQuartic(float c0, float c1, float c2, float c3, float c4, float* roots)
{
    double found[4];
    return ToFloats(found, Quartic(c0, c1, c2, c3, c4, found), roots);
}
