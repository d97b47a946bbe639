// The speed answer against a reference written another way: validate the whole answer first, then let
// the C library convert it. Any bytes at all are an answer; most of them give 0.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "game/flow/speed_answer.h"

namespace {

// The cast matters: the <cctype> functions take an int that is an unsigned char value or EOF, so a
// plain negative char would be undefined. An empty text gives true, so the callers test for empty
// first.
bool allOf(std::string_view text, int (*isClass)(int)) {
    for (const char c : text) {
        if (!isClass(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

// Accepts blanks, then at most one sign, then either `$` with hex digits or plain decimal digits
// up to the very end. Anything else gives 0.
int32_t referenceSpeed(std::string_view answer) {
    const std::size_t firstNonBlank = answer.find_first_not_of(' ');
    if (firstNonBlank == std::string_view::npos) {
        return 0;
    }
    std::string_view rest = answer.substr(firstNonBlank);
    const bool negative = rest.front() == '-';
    if (rest.front() == '-' || rest.front() == '+') {
        rest.remove_prefix(1);
    }
    uint64_t magnitude = 0;
    if (!rest.empty() && rest.front() == '$') {
        rest.remove_prefix(1);
        // Eight hex digits fill exactly 32 bits, so the conversion below cannot overflow. The
        // count includes leading zeros, unlike the decimal branch.
        if (rest.empty() || rest.size() > 8 || !allOf(rest, std::isxdigit)) {
            return 0;
        }
        magnitude = std::stoull(std::string(rest), nullptr, 16);
    } else {
        if (rest.empty() || !allOf(rest, std::isdigit)) {
            return 0;
        }
        // Leading zeros are dropped before counting, so "000000000012" is 12 and "000" becomes
        // "0". More than ten remaining digits exceed the limit anyway, and ten fit std::stoull
        // without an exception.
        const std::size_t firstDigit = rest.find_first_not_of('0');
        const std::string_view digits = firstDigit == std::string_view::npos ? "0" : rest.substr(firstDigit);
        if (digits.size() > 10) {
            return 0;
        }
        magnitude = std::stoull(std::string(digits));
        if (magnitude > 2147483647) {
            return 0;
        }
    }
    // The low 32 bits are kept as two's complement: "-5" gives 0xFFFFFFFB, which is -5,
    // "$FFFFFFFF" gives -1 and "-$FFFFFFFF" gives 1.
    const uint32_t pattern = static_cast<uint32_t>(negative ? 0 - magnitude : magnitude);
    return static_cast<int32_t>(pattern);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string answer(reinterpret_cast<const char*>(data), size);
    const int32_t speed = parseSpeedAnswer(answer);
    fuzzcheck::require(speed == referenceSpeed(answer), "the speed differs from the reference", answer);
    fuzzcheck::require(parseSpeedAnswer("  " + answer) == speed, "leading blanks change the speed", answer);
    fuzzcheck::require(parseSpeedAnswer(answer + " ") == 0, "an answer with a trailing blank is not 0",
                       answer);
    return 0;
}
