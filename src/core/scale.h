#pragma once

// A design length v (one unit is one pixel at 96 dpi) in pixels at `dpi`:
// (v * dpi + 48) / 96 in integer arithmetic.
constexpr int scaleByDpi(int v, int dpi)
{
    return (v * dpi + 48) / 96;
}

// a * b / c rounded half away from zero; c / 2 is taken by an arithmetic shift.
constexpr int mulDivRound(int a, int b, int c)
{
    const long long magnitude = (a < 0 ? -(long long)a : (long long)a) * b + (c >> 1);
    const int result = int(magnitude / c);
    return a < 0 ? -result : result;
}
