// platform::Sin, Cos, Exp2: float sine, cosine and powers of two that give the same bits on
// every platform the game runs on. The C library's sinf, cosf and powf are not the same
// everywhere (Emscripten's differ from glibc's in the last bit on some inputs), which would
// let one play end in different positions on a phone, a desktop and a browser. These work in
// double precision with nothing but IEEE arithmetic, so their only rounding is the final one
// to float: within 0.501 ulp of the true value (checked against the double functions in the
// tests) for |x| up to 1e5 (Sin, Cos) and for results in float's normal range (Exp2).
#pragma once

namespace platform {

float Sin(float radians);
float Cos(float radians);
// 2 to the power x: 0 below float's range, infinity above it.
float Exp2(float x);

}  // namespace platform
