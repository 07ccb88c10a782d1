// Type conversions and assertions, text operators and arithmetic.
#include "ExpressionNodes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace map::detail {

namespace {

// Marks a string that is not a number; toNumber turns it into no value, so NaN never leaves the
// string path.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Besides what QChar counts as space, U+FEFF, the byte order mark, is trimmed as well.
bool isJavaScriptSpace(QChar c)
{
    return c.isSpace() || c == QChar(0xfeff);
}

// Reads the unsigned digits after a 0x, 0o or 0b prefix: 0-9, then a-z as 10-35 with case ignored;
// any other character maps to base and fails the check. "1F" in base 16 gives 1*16+15 = 31, while
// "" or "19" in base 8 give NaN.
double digitsInBase(QStringView digits, int base)
{
    if (digits.isEmpty())
        return kNaN;
    double value = 0;
    for (const QChar c : digits) {
        const char16_t u = c.toLower().unicode();
        const int digit = u >= u'0' && u <= u'9' ? u - u'0' : (u >= u'a' && u <= u'z' ? u - u'a' + 10 : base);
        if (digit >= base)
            return kNaN;
        value = value * base + digit;
    }
    return value;
}

// A string as JavaScript's Number() reads it: blank is 0, "Infinity" and 0x, 0o and 0b
// prefixes count, anything besides the number makes NaN.
double javaScriptNumber(const QString& text)
{
    // Trims spaces at both ends; what is left empty, as for "" or "  ", reads as 0.
    QStringView view(text);
    while (!view.isEmpty() && isJavaScriptSpace(view.front()))
        view = view.mid(1);
    while (!view.isEmpty() && isJavaScriptSpace(view.back()))
        view.chop(1);
    if (view.isEmpty())
        return 0;
    // Needs a digit after the prefix, so "0x" alone skips this and fails below at the 'x'. A sign
    // before the prefix is not taken: "-0x10" reaches the decimal scan, which stops at 'x' and
    // gives NaN.
    if (view.size() > 2 && view[0] == u'0') {
        const char16_t prefix = QChar(view[1]).toLower().unicode();
        if (prefix == u'x' || prefix == u'o' || prefix == u'b')
            return digitsInBase(view.mid(2), prefix == u'x' ? 16 : (prefix == u'o' ? 8 : 2));
    }
    // One leading sign is taken; "Infinity" must match in exactly that case, so "+Infinity" works
    // and "infinity" is NaN.
    const bool negative = view.front() == u'-';
    QStringView magnitude = view.front() == u'-' || view.front() == u'+' ? view.mid(1) : view;
    if (magnitude == u"Infinity")
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    // Digits, at most one point with digits on a side, and an exponent with digits.
    bool digits = false;
    bool point = false;
    qsizetype i = 0;
    // Scans digits and the first point; a second point or any other character ends the scan. ".5"
    // and "5." pass, while "." has no digit and is NaN.
    for (; i < magnitude.size(); ++i) {
        const QChar c = magnitude[i];
        if (c >= u'0' && c <= u'9')
            digits = true;
        else if (c == u'.' && !point)
            point = true;
        else
            break;
    }
    if (!digits)
        return kNaN;
    // An exponent needs at least one digit after the e and an optional sign: "1e5" passes, "1e"
    // and "1e+" are NaN.
    if (i < magnitude.size() && (magnitude[i] == u'e' || magnitude[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < magnitude.size() && (magnitude[j] == u'+' || magnitude[j] == u'-'))
            ++j;
        const qsizetype exponentStart = j;
        while (j < magnitude.size() && magnitude[j] >= u'0' && magnitude[j] <= u'9')
            ++j;
        if (j == exponentStart)
            return kNaN;
        i = j;
    }
    // Anything left over, such as "12px" or "1.2.3", makes the whole string NaN.
    if (i != magnitude.size())
        return kNaN;
    // Every character left is an ASCII digit, point, e, E or sign, so Latin-1 keeps them intact;
    // the leading sign was stripped and is applied at the end.
    const QByteArray latin = magnitude.toLatin1().toLower();
    double value = 0;
    const auto read = std::from_chars(latin.constData(), latin.constData() + latin.size(), value);
    if (read.ec == std::errc::result_out_of_range) {
        // Beyond the doubles: too small when the exponent is negative or no digit before the
        // point is above zero, too large otherwise.
        const bool tiny = latin.contains("e-") || latin.split('.').front().count('0') == latin.split('.').front().size();
        // For "1e400" the part before the point is "1e400", neither all zeros nor holding "e-", so
        // the value becomes infinity; "0." followed by hundreds of zeros and a 1 has "0" before
        // the point and becomes 0.
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (read.ec != std::errc()) {
        return kNaN;
    }
    return negative ? -value : value;
}

// Null reads as 0 and booleans as 1 or 0; a number passes as it is, NaN included, while a string
// that reads as NaN and any other type give no value.
std::optional<double> toNumber(const ExpressionValue& value)
{
    switch (value.type()) {
    case ExpressionValue::Type::Null:
        return 0.0;
    case ExpressionValue::Type::Boolean:
        return *value.boolean() ? 1.0 : 0.0;
    case ExpressionValue::Type::Number:
        return *value.number();
    case ExpressionValue::Type::String: {
        const double number = javaScriptNumber(*value.string());
        return std::isnan(number) ? std::nullopt : std::optional<double>(number);
    }
    default:
        return std::nullopt;
    }
}

// Besides a colour or CSS string, accepts an array of three or four numbers: red, green and blue
// in 0-255 and alpha in 0-1, with alpha 1 when left out. [255, 0, 0, 0.5] gives half-transparent
// red; [256, 0, 0] or a non-number item gives no value.
std::optional<QColor> toColor(const ExpressionValue& value)
{
    if (auto colour = colorOf(value))
        return colour;
    const auto* items = value.array();
    if (!items || items->size() < 3 || items->size() > 4)
        return std::nullopt;
    double channels[4] = {0, 0, 0, 1};
    for (std::size_t i = 0; i < items->size(); ++i) {
        const double* number = (*items)[i].number();
        if (!number || *number < 0 || *number > (i < 3 ? 255 : 1))
            return std::nullopt;
        channels[i] = *number;
    }
    return QColor::fromRgbF(float(channels[0] / 255), float(channels[1] / 255), float(channels[2] / 255),
                            float(channels[3]));
}

// Failures give the error value. ToString and ToBoolean succeed for any input but an error, which
// they pass on; the assertions return the value unchanged only when it already has the asserted
// type.
ExpressionValue convert(Conversion conversion, const ExpressionValue& value)
{
    switch (conversion) {
    case Conversion::ToNumber:
        if (auto number = toNumber(value))
            return *number;
        break;
    case Conversion::ToString:
        return value.isError() ? value : ExpressionValue(value.toString());
    case Conversion::ToBoolean:
        return value.isError() ? value : ExpressionValue(value.isTruthy());
    case Conversion::ToColor:
        if (auto colour = toColor(value))
            return *colour;
        break;
    case Conversion::AssertNumber:
        if (value.number())
            return value;
        break;
    case Conversion::AssertString:
        if (value.string())
            return value;
        break;
    case Conversion::AssertBoolean:
        if (value.boolean())
            return value;
        break;
    }
    return ExpressionValue::error();
}

// Tries each operand in turn; the first that converts is the value.
class Converting final : public ExpressionNode {
public:
    Converting(Conversion conversion, Nodes operands)
        : ExpressionNode(dependenceOf(operands)), m_conversion(conversion), m_operands(std::move(operands))
    {
    }
    // An operand whose conversion fails is skipped, not reported; with no operands, or none that
    // converts, the result is the error value.
    ExpressionValue evaluate(const ExpressionContext& context) const override
    {
        for (const auto& operand : m_operands) {
            ExpressionValue value = convert(m_conversion, operand->evaluate(context));
            if (!value.isError())
                return value;
        }
        return ExpressionValue::error();
    }

private:
    Conversion m_conversion;
    Nodes m_operands;
};

class Concat final : public ExpressionNode {
public:
    explicit Concat(Nodes operands) : ExpressionNode(dependenceOf(operands)), m_operands(std::move(operands)) {}
    // Operands are evaluated left to right and the first error stops the join; no operands give an
    // empty string.
    ExpressionValue evaluate(const ExpressionContext& context) const override
    {
        QString text;
        for (const auto& operand : m_operands) {
            const ExpressionValue value = operand->evaluate(context);
            if (value.isError())
                return value;
            text += value.toString();
        }
        return text;
    }

private:
    Nodes m_operands;
};

class CaseChange final : public ExpressionNode {
public:
    CaseChange(NodePtr operand, bool upper) : ExpressionNode(operand->dependence()), m_operand(std::move(operand)), m_upper(upper)
    {
    }
    ExpressionValue evaluate(const ExpressionContext& context) const override
    {
        const ExpressionValue value = m_operand->evaluate(context);
        // Only strings change case; a number or null is an error rather than being converted
        // first.
        if (!value.string())
            return ExpressionValue::error();
        return m_upper ? value.string()->toUpper() : value.string()->toLower();
    }

private:
    NodePtr m_operand;
    bool m_upper;
};

class Calculation final : public ExpressionNode {
public:
    Calculation(Arithmetic arithmetic, Nodes operands)
        : ExpressionNode(dependenceOf(operands)), m_arithmetic(arithmetic), m_operands(std::move(operands))
    {
    }
    // Every operand must evaluate to a number, or the error value is returned. The first seeds the
    // result and the rest fold into it left to right: Subtract over 10, 3, 2 gives (10-3)-2 = 5,
    // and over 5 alone gives -5. No operands give 0.
    ExpressionValue evaluate(const ExpressionContext& context) const override
    {
        double result = 0;
        for (std::size_t i = 0; i < m_operands.size(); ++i) {
            const ExpressionValue value = m_operands[i]->evaluate(context);
            const double* number = value.number();
            if (!number)
                return ExpressionValue::error();
            result = i == 0 ? first(*number) : combine(result, *number);
        }
        return result;
    }

private:
    // Only a lone Subtract operand is negated; every other operator starts from the value itself.
    double first(double x) const
    {
        return m_arithmetic == Arithmetic::Subtract && m_operands.size() == 1 ? -x : x;
    }

    // Plain IEEE arithmetic: 1/0 is infinity, 0/0 and fmod by 0 are NaN, and no error value is
    // raised.
    double combine(double a, double b) const
    {
        switch (m_arithmetic) {
        case Arithmetic::Add:
            return a + b;
        case Arithmetic::Subtract:
            return a - b;
        case Arithmetic::Multiply:
            return a * b;
        case Arithmetic::Divide:
            return a / b;
        case Arithmetic::Remainder:
            return std::fmod(a, b);
        case Arithmetic::Power:
            return std::pow(a, b);
        case Arithmetic::Min:
            return std::min(a, b);
        case Arithmetic::Max:
            return std::max(a, b);
        }
        return a;
    }

    Arithmetic m_arithmetic;
    Nodes m_operands;
};

class Math final : public ExpressionNode {
public:
    Math(MathFunction function, NodePtr operand) : ExpressionNode(operand->dependence()), m_function(function), m_operand(std::move(operand))
    {
    }
    ExpressionValue evaluate(const ExpressionContext& context) const override
    {
        const ExpressionValue value = m_operand->evaluate(context);
        const double* number = value.number();
        if (!number)
            return ExpressionValue::error();
        switch (m_function) {
        case MathFunction::Abs:
            return std::abs(*number);
        case MathFunction::Floor:
            return std::floor(*number);
        case MathFunction::Ceil:
            return std::ceil(*number);
        // std::round rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3; Sqrt of a
        // negative number gives NaN.
        case MathFunction::Round:
            return std::round(*number);
        case MathFunction::Sqrt:
            return std::sqrt(*number);
        }
        return ExpressionValue::error();
    }

private:
    MathFunction m_function;
    NodePtr m_operand;
};

} // namespace

NodePtr makeConversion(Conversion conversion, Nodes operands)
{
    return std::make_unique<Converting>(conversion, std::move(operands));
}

NodePtr makeConcat(Nodes operands)
{
    return std::make_unique<Concat>(std::move(operands));
}

NodePtr makeCaseChange(NodePtr operand, bool upper)
{
    return std::make_unique<CaseChange>(std::move(operand), upper);
}

NodePtr makeArithmetic(Arithmetic arithmetic, Nodes operands)
{
    return std::make_unique<Calculation>(arithmetic, std::move(operands));
}

NodePtr makeMath(MathFunction function, NodePtr operand)
{
    return std::make_unique<Math>(function, std::move(operand));
}

} // namespace map::detail
