/*
 * Writes a number in base 32 with its own alphabet, lowest digit first, then reorders the digits.
 */
#include "demo/demo_reference_code.h"

namespace {

const char kAlphabet[] = "7K3QX9MDA5RWH2TFZ8CJ4NVGE6LSUYPB";
const int kEmissionOrder[] = {3, 6, 1, 4, 2, 5};

}  // namespace

QString demoReferenceCode(int number)
{
    QString digits;
    unsigned rest = number < 0 ? 0u : unsigned(number);
    do {
        digits += QLatin1Char(kAlphabet[rest % 32]);
        rest /= 32;
    } while (rest != 0);
    // Positions past the end are skipped: three digits come out as 3, 1, 2.
    QString code;
    for (const int position : kEmissionOrder)
        if (position <= digits.size()) code += digits[position - 1];
    return code;
}
