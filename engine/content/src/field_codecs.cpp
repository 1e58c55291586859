// The field codecs of the plain field types.

#include <cmath>
#include <limits>

#include <glm/gtc/type_ptr.hpp>

#include "engine/transform.h"
#include "engine/type_registry.h"

namespace engine {
namespace {

// Elements go into a local array first and reach `out` only when all of them were read, so [1,
// "x", 3] returns false and leaves `out` as it was. The length has to match `count` exactly, and
// `count` may not exceed 4, the size of that array.
bool ReadFloats(const nlohmann::json& value, float* out, std::size_t count, ReadContext& context) {
    const std::string what = "an array of " + std::to_string(count) + " numbers";
    if (!value.is_array() || value.size() != count) {
        context.Expected(what, value);
        return false;
    }
    float staged[4] = {};
    for (std::size_t i = 0; i < count; ++i) {
        auto scope = context.EnterIndex(i);
        if (!FieldCodec<float>::Read(value[i], staged[i], context)) return false;
    }
    for (std::size_t i = 0; i < count; ++i) out[i] = staged[i];
    return true;
}

}  // namespace

bool FieldCodec<bool>::Read(const nlohmann::json& value, bool& out, ReadContext& context) {
    if (!value.is_boolean()) {
        context.Expected("true or false", value);
        return false;
    }
    out = value.get<bool>();
    return true;
}

bool FieldCodec<int>::Read(const nlohmann::json& value, int& out, ReadContext& context) {
    // Both limits of a 32-bit int are exact as doubles, so the comparisons below lose nothing to
    // rounding.
    constexpr double kMin = std::numeric_limits<int>::min();
    constexpr double kMax = std::numeric_limits<int>::max();
    if (!value.is_number()) {
        context.Expected("an integer", value);
        return false;
    }
    // This test comes before is_number_integer, which is true for unsigned values too. Read as a
    // signed 64-bit number, 18446744073709551615 would turn into -1 and pass the range check.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(kMax)) {
            context.Error("integer " + value.dump() + " is out of range");
            return false;
        }
        out = static_cast<int>(u);
        return true;
    }
    if (value.is_number_integer()) {
        const auto i = value.get<std::int64_t>();
        if (i < static_cast<std::int64_t>(kMin) || i > static_cast<std::int64_t>(kMax)) {
            context.Error("integer " + value.dump() + " is out of range");
            return false;
        }
        out = static_cast<int>(i);
        return true;
    }
    // 3.0 is an integer an editor happened to write with a fraction.
    const double number = value.get<double>();
    // 2.5 stops here, and so would NaN, which is unequal to itself; 3.0 and 1e10 go on. The range
    // check then has to refuse 1e10 before the cast, because converting a double that does not fit
    // an int is undefined.
    if (std::trunc(number) != number) {
        context.Expected("an integer", value);
        return false;
    }
    if (number < kMin || number > kMax) {
        context.Error("integer " + value.dump() + " is out of range");
        return false;
    }
    out = static_cast<int>(number);
    return true;
}

// Takes the mask either as one number or as a list of bit numbers: [0, 3] gives 1 | 8 = 9, [3, 3]
// gives 8 and [] gives 0. The mask is built in a local, so `out` keeps its value when a later
// entry is refused.
bool FieldCodec<std::uint32_t>::Read(const nlohmann::json& value, std::uint32_t& out,
                                     ReadContext& context) {
    // A negative number, a fraction or one above 32 bits fails this test and is reported by the
    // array check below.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() <= 0xFFFFFFFFull) {
        out = static_cast<std::uint32_t>(value.get<std::uint64_t>());
        return true;
    }
    if (!value.is_array()) {
        context.Expected("an array of bit numbers (0 to 31) or an integer from 0 to 4294967295",
                         value);
        return false;
    }
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        auto scope = context.EnterIndex(i);
        int bit = 0;
        if (!FieldCodec<int>::Read(value[i], bit, context)) return false;
        // Checked before the shift, since shifting a 32-bit value by a negative count or by 32 or
        // more is undefined.
        if (bit < 0 || bit > 31) {
            context.Error("bit number " + value[i].dump() + " is out of range (0 to 31)");
            return false;
        }
        mask |= std::uint32_t{1} << bit;
    }
    out = mask;
    return true;
}

bool FieldCodec<double>::Read(const nlohmann::json& value, double& out, ReadContext& context) {
    if (!value.is_number()) {
        context.Expected("a number", value);
        return false;
    }
    out = value.get<double>();
    return true;
}

bool FieldCodec<float>::Read(const nlohmann::json& value, float& out, ReadContext& context) {
    double number = 0;
    if (!FieldCodec<double>::Read(value, number, context)) return false;
    // Tested before narrowing, because casting a double beyond float's range is undefined: 1e39 is
    // refused here.
    if (std::abs(number) > std::numeric_limits<float>::max()) {
        context.Error("number " + value.dump() + " is out of range");
        return false;
    }
    out = static_cast<float>(number);
    return true;
}

bool FieldCodec<std::string>::Read(const nlohmann::json& value, std::string& out,
                                   ReadContext& context) {
    if (!value.is_string()) {
        context.Expected("a string", value);
        return false;
    }
    out = value.get<std::string>();
    return true;
}

bool FieldCodec<glm::vec2>::Read(const nlohmann::json& value, glm::vec2& out,
                                 ReadContext& context) {
    return ReadFloats(value, glm::value_ptr(out), 2, context);
}

bool FieldCodec<glm::vec3>::Read(const nlohmann::json& value, glm::vec3& out,
                                 ReadContext& context) {
    return ReadFloats(value, glm::value_ptr(out), 3, context);
}

bool FieldCodec<glm::vec4>::Read(const nlohmann::json& value, glm::vec4& out,
                                 ReadContext& context) {
    return ReadFloats(value, glm::value_ptr(out), 4, context);
}

// A rotation is written as three Euler angles, not as quaternion components, so an array of four
// numbers is refused. `out` is set only after all three were read.
bool FieldCodec<glm::quat>::Read(const nlohmann::json& value, glm::quat& out,
                                 ReadContext& context) {
    glm::vec3 degrees{0.f};
    if (!ReadFloats(value, glm::value_ptr(degrees), 3, context)) return false;
    out = EulerToQuat(degrees);
    return true;
}

}  // namespace engine
