// The speed answer read as a whole number: optional blanks and sign, then decimal digits or '$' and
// hexadecimal digits, with nothing after them; anything else is 0.
#include "game/flow/speed_answer.h"

#include <cstddef>
#include <optional>

namespace {

constexpr uint32_t largestDecimal = 0x7FFFFFFF; // 2^31 - 1
constexpr std::size_t mostHexDigits = 8;        // one 32-bit pattern

std::optional<uint32_t> hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return static_cast<uint32_t>(c - '0');
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<uint32_t>(c - 'A' + 10);
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<uint32_t>(c - 'a' + 10);
    }
    return std::nullopt;
}

// Every character a decimal digit and the value at most 2^31 - 1; leading zeros are allowed.
std::optional<uint32_t> decimalMagnitude(std::string_view digits) {
    if (digits.empty()) {
        return std::nullopt;
    }
    uint32_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const auto digit = static_cast<uint32_t>(c - '0');
        if (value > (largestDecimal - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

// One to eight hexadecimal digits, taken as a 32-bit pattern (eight F digits are -1).
std::optional<uint32_t> hexPattern(std::string_view digits) {
    if (digits.empty() || digits.size() > mostHexDigits) {
        return std::nullopt;
    }
    uint32_t value = 0;
    for (char c : digits) {
        const std::optional<uint32_t> digit = hexDigitValue(c);
        if (!digit) {
            return std::nullopt;
        }
        value = (value << 4) | *digit;
    }
    return value;
}

} // namespace

int32_t parseSpeedAnswer(std::string_view answer) {
    std::size_t at = 0;
    while (at < answer.size() && answer[at] == ' ') {
        ++at;
    }
    bool negative = false;
    if (at < answer.size() && (answer[at] == '+' || answer[at] == '-')) {
        negative = answer[at] == '-';
        ++at;
    }
    const std::string_view rest = answer.substr(at);
    const std::optional<uint32_t> magnitude =
        !rest.empty() && rest.front() == '$' ? hexPattern(rest.substr(1)) : decimalMagnitude(rest);
    if (!magnitude) {
        return 0;
    }
    // The sign works on the 32-bit pattern, so -$FFFFFFFF is 1.
    return static_cast<int32_t>(negative ? 0U - *magnitude : *magnitude);
}
