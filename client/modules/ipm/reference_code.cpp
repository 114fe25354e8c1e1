/*
 * Turns a number into a short code: its base-32 digits, mapped through an alphabet and put out in
 * a fixed order, with negative numbers treated as 0.
 */
#include "modules/ipm/reference_code.h"

QString MakeReferenceCode(qint32 n) {
    std::array<char, 7> digits{};  // position 1 first; unused places stay 0
    std::uint32_t rest = n < 0 ? 0u : static_cast<std::uint32_t>(n);
    int count = 0;
    do {
        const char symbol = reference_code::kAlphabet[rest % 32];
        if (count < 6) digits[count] = symbol;
        ++count;
        rest /= 32;
    } while (rest != 0);

    QString code;
    for (int position : reference_code::kEmissionOrder) {
        if (position <= count) code += QLatin1Char(digits[position - 1]);
    }
    return code;
}
