// UnitFloat: a float that always lies within 0..1 (NaN becomes 0). Image fill
// amounts use it so that no write, from code, a scene file or the driver, can
// leave a bar over-full or negative. It reads and writes like a plain float.
#pragma once

#include <cmath>

#include "engine/data/codec.h"

namespace engine {

class UnitFloat {
public:
    constexpr UnitFloat(float v = 0) : v_(Clamp(v)) {}
    UnitFloat& operator=(float v) { v_ = Clamp(v); return *this; }
    UnitFloat& operator+=(float d) { return *this = v_ + d; }
    UnitFloat& operator-=(float d) { return *this = v_ - d; }
    constexpr operator float() const { return v_; }
    constexpr float value() const { return v_; }

    static constexpr float Clamp(float v) {
        if (!(v > 0)) return 0;  // NaN, negative and zero
        return v < 1 ? v : 1;
    }

private:
    float v_;
};

template <>
struct Codec<UnitFloat> {
    static FieldType Type() { return {FieldKind::Float}; }
    static json Write(UnitFloat v) { return v.value(); }
    static bool Read(const json& j, UnitFloat& v, LoadContext&, std::string&) {
        if (!j.is_number()) return false;
        v = j.get<float>();
        return true;
    }
    static void Release(UnitFloat&) {}
};

}  // namespace engine
