#pragma once

// Real roots of polynomials of degree 1 to 4 in closed form, in single precision: the cone and torus ray
// tests rest on them. Each writes the roots of c0 + c1 x + c2 x^2 + ... = 0 to roots and returns how many
// there are; a coefficient counts as zero when it lies strictly between -1e-9 and 1e-9. A zero leading
// coefficient falls back to the solver of the next lower degree.

// roots: room for 1.
int RootsOfLinear(float c0, float c1, float* roots);
// roots: room for 2. A double root is returned once (count 1) and written to both places.
int RootsOfQuadratic(float c0, float c1, float c2, float* roots);
// roots: room for 3 (Cardano).
int RootsOfCubic(float c0, float c1, float c2, float c3, float* roots);
// roots: room for 4 (Ferrari).
int RootsOfQuartic(float c0, float c1, float c2, float c3, float c4, float* roots);
