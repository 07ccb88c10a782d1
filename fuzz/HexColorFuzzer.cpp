// A colour from hexadecimal text, as the interface reads colour values; the input is taken as
// UTF-8 and, for odd surrogate arrangements UTF-8 cannot carry, as UTF-16.

#include "FuzzTarget.h"

#include "ui/Colors.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    fuzz::require(ui::colorFromHex(QString::fromUtf8(input)).isValid(), "a colour from UTF-8 text is valid");
    QString utf16(input.size() / 2, Qt::Uninitialized);
    std::memcpy(utf16.data(), input.constData(), std::size_t(utf16.size()) * sizeof(QChar));
    fuzz::require(ui::colorFromHex(utf16).isValid(), "a colour from UTF-16 text is valid");
    return 0;
}
