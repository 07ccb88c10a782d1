/*
 * Compiles a predicate format string and its arguments into an SQL condition plus an ordered list
 * of bound values. tokenize splits the text into identifiers, numbers, quoted texts, format
 * specifiers, parentheses and operators. Compiler parses these tokens by recursive descent, with
 * OR binding loosest, then AND, then NOT, then comparisons. Every literal and argument becomes a ?
 * placeholder whose value is appended to the bindings in textual order. Property names are checked
 * against the schema and then quoted. Compilation fails with invalidPredicate on text the grammar
 * rejects, or when the arguments don't match the specifiers one for one.
 */
#include "store/Predicate.h"

#include "Connection.h"
#include "store/StoreError.h"

namespace store {

namespace {

// The end kind closes every token list, so the parser always finds a last token to stop at.
struct Token {
    enum class Kind { end, identifier, number, text, specifier, op, open, close };
    Kind kind = Kind::end;
    QString text;
};

// Appends the first of `candidates` that the text holds at `i` as a token and moves past it.
template <size_t N>
bool takeFirstOf(const QString& s, qsizetype& i, const char* const (&candidates)[N], Token::Kind kind, QList<Token>& tokens)
{
    // The order of the candidates matters: the operator table lists "==" before "=", so "==" is
    // never read as two "=" tokens.
    for (const char* candidate : candidates) {
        const QLatin1String l(candidate);
        if (QStringView(s).sliced(i).startsWith(l)) {
            tokens.append({kind, l});
            i += l.size();
            return true;
        }
    }
    return false;
}

// Splits the format text into tokens; nothing when it holds a character the grammar lacks.
std::optional<QList<Token>> tokenize(const QString& s)
{
    QList<Token> tokens;
    qsizetype i = 0;
    const qsizetype n = s.size();
    // Returning a null QChar past the end lets the ".5" lookahead skip its own bounds check.
    auto at = [&](qsizetype k) { return k < n ? s[k] : QChar(); };
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype j = i + 1;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_')))
                ++j;
            tokens.append({Token::Kind::identifier, s.mid(i, j - i)});
            i = j;
        } else if (c.isDigit() || (c == QLatin1Char('.') && at(i + 1).isDigit())) {
            qsizetype j = i;
            // Digits and dots are gathered together, so "1.2.3" becomes one number token that
            // later fails both conversions.
            while (j < n && (s[j].isDigit() || s[j] == QLatin1Char('.')))
                ++j;
            // The exponent is taken only when a digit follows it: "1e-3" is one token, but in "2e"
            // the "e" starts an identifier.
            if (j < n && (s[j] == QLatin1Char('e') || s[j] == QLatin1Char('E'))) {
                qsizetype k = j + 1;
                if (k < n && (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-')))
                    ++k;
                if (k < n && s[k].isDigit()) {
                    while (k < n && s[k].isDigit())
                        ++k;
                    j = k;
                }
            }
            tokens.append({Token::Kind::number, s.mid(i, j - i)});
            i = j;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString text;
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                // A backslash keeps the next character literally, so 'it\'s' gives it's and \n
                // gives just n.
                if (s[j] == QLatin1Char('\\') && j + 1 < n) {
                    text.append(s[j + 1]);
                    j += 2;
                } else if (s[j] == c) {
                    closed = true;
                    ++j;
                    break;
                } else {
                    text.append(s[j++]);
                }
            }
            // A quote that is never closed fails the whole text.
            if (!closed)
                return std::nullopt;
            tokens.append({Token::Kind::text, text});
            i = j;
        } else if (c == QLatin1Char('%')) {
            // Only the listed specifiers are accepted, so for example %s fails tokenizing.
            static const char* const specifiers[] = {"%lld", "%lli", "%llu", "%ld", "%li", "%lu", "%lf", "%d", "%i", "%u", "%f", "%g", "%@"};
            if (!takeFirstOf(s, i, specifiers, Token::Kind::specifier, tokens))
                return std::nullopt;
        } else if (c == QLatin1Char('(')) {
            tokens.append({Token::Kind::open, QStringLiteral("(")});
            ++i;
        } else if (c == QLatin1Char(')')) {
            tokens.append({Token::Kind::close, QStringLiteral(")")});
            ++i;
        } else {
            // Two-character operators are tried before one-character ones, so "<=" isn't split
            // into "<" and "=". Any character outside this table fails tokenizing.
            static const char* const operators[] = {"==", "!=", "<>", "<=", ">=", "=<", "=>", "&&", "||", "=", "<", ">", "!", "-"};
            if (!takeFirstOf(s, i, operators, Token::Kind::op, tokens))
                return std::nullopt;
        }
    }
    tokens.append({Token::Kind::end, {}});
    return tokens;
}

bool isKeyword(const Token& t, const char* word)
{
    // Matching ignores case, so and, And and AND are all the same keyword.
    return t.kind == Token::Kind::identifier && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

class Compiler {
public:
    Compiler(const ObjectSchema& schema, QList<Token> tokens, const QList<Value>& arguments)
        : m_schema(schema), m_tokens(std::move(tokens)), m_arguments(arguments)
    {
    }

    std::optional<Predicate::Compiled> run()
    {
        auto sql = orExpression();
        // The parse must consume every token and use every argument; for example, one argument too
        // many makes compilation fail.
        if (!sql || peek().kind != Token::Kind::end || m_nextArgument != m_arguments.size())
            return std::nullopt;
        return Predicate::Compiled{*sql, m_bindings};
    }

private:
    const Token& peek() const { return m_tokens[m_pos]; }
    const Token& take() { return m_tokens[m_pos++]; }

    bool takeJoiner(const char* keyword, const char* symbol)
    {
        if (isKeyword(peek(), keyword) || (peek().kind == Token::Kind::op && peek().text == QLatin1String(symbol))) {
            take();
            return true;
        }
        return false;
    }

    // Terms read by `term`, joined left to right by the keyword or its symbol.
    std::optional<QString> joined(std::optional<QString> (Compiler::*term)(), const char* keyword, const char* symbol)
    {
        auto left = (this->*term)();
        while (left && takeJoiner(keyword, symbol)) {
            auto right = (this->*term)();
            if (!right)
                return std::nullopt;
            // Every join gets its own parentheses and is spelled with the keyword, even when the
            // text used the symbol. For example, a == 1 && b == 2 || c == 3 gives ((("a" = ?) AND
            // ("b" = ?)) OR ("c" = ?)).
            left = QStringLiteral("(%1 %2 %3)").arg(*left, QLatin1String(keyword), *right);
        }
        return left;
    }

    std::optional<QString> orExpression() { return joined(&Compiler::andExpression, "OR", "||"); }
    std::optional<QString> andExpression() { return joined(&Compiler::notExpression, "AND", "&&"); }

    std::optional<QString> notExpression()
    {
        // NOT recurses into itself, so NOT NOT a == 1 becomes (NOT (NOT ("a" = ?))).
        if (takeJoiner("NOT", "!")) {
            auto inner = notExpression();
            if (!inner)
                return std::nullopt;
            return QStringLiteral("(NOT %1)").arg(*inner);
        }
        return primary();
    }

    std::optional<QString> primary()
    {
        if (peek().kind == Token::Kind::open) {
            take();
            auto inner = orExpression();
            // A missing closing parenthesis fails the parse.
            if (!inner || take().kind != Token::Kind::close)
                return std::nullopt;
            return inner;
        }
        if (isKeyword(peek(), "TRUEPREDICATE")) {
            take();
            // TRUEPREDICATE and FALSEPREDICATE become the SQL constants 1 and 0.
            return QStringLiteral("1");
        }
        if (isKeyword(peek(), "FALSEPREDICATE")) {
            take();
            return QStringLiteral("0");
        }
        return comparison();
    }

    // isNil marks NIL, NULL or a null %@ argument; such an operand has no SQL of its own.
    struct Operand {
        QString sql;
        bool isNil = false;
    };

    std::optional<QString> comparison()
    {
        auto left = operand();
        if (!left)
            return std::nullopt;
        const Token op = take();
        if (op.kind != Token::Kind::op)
            return std::nullopt;
        QString sqlOp;
        if (op.text == QLatin1String("=") || op.text == QLatin1String("=="))
            sqlOp = QStringLiteral("=");
        else if (op.text == QLatin1String("!=") || op.text == QLatin1String("<>"))
            sqlOp = QStringLiteral("<>");
        else if (op.text == QLatin1String("<"))
            sqlOp = QStringLiteral("<");
        else if (op.text == QLatin1String("<=") || op.text == QLatin1String("=<"))
            sqlOp = QStringLiteral("<=");
        else if (op.text == QLatin1String(">"))
            sqlOp = QStringLiteral(">");
        else if (op.text == QLatin1String(">=") || op.text == QLatin1String("=>"))
            sqlOp = QStringLiteral(">=");
        else
            return std::nullopt;
        auto right = operand();
        if (!right)
            return std::nullopt;
        // Comparisons with nil become IS NULL or IS NOT NULL, because = NULL is never true in SQL.
        // For example, name == nil gives ("name" IS NULL), while an ordering comparison such as <
        // nil fails.
        if (left->isNil || right->isNil) {
            if (sqlOp != QLatin1String("=") && sqlOp != QLatin1String("<>"))
                return std::nullopt;
            const Operand& other = left->isNil ? *right : *left;
            return QStringLiteral("(%1 %2)").arg(other.sql, sqlOp == QLatin1String("=") ? QStringLiteral("IS NULL") : QStringLiteral("IS NOT NULL"));
        }
        return QStringLiteral("(%1 %2 %3)").arg(left->sql, sqlOp, right->sql);
    }

    Operand bound(Value value)
    {
        // Operands are compiled left to right, so the bindings line up with the ? placeholders in
        // the SQL text.
        m_bindings.append(std::move(value));
        return {QStringLiteral("?")};
    }

    std::optional<Operand> operand()
    {
        bool negative = false;
        // A minus sign is accepted only directly before a number, so -x fails.
        if (peek().kind == Token::Kind::op && peek().text == QLatin1String("-")) {
            take();
            negative = true;
            if (peek().kind != Token::Kind::number)
                return std::nullopt;
        }
        const Token t = take();
        switch (t.kind) {
        case Token::Kind::number: {
            const QString text = negative ? QLatin1Char('-') + t.text : t.text;
            bool ok = false;
            // Integer conversion is tried first: "-5" binds qint64 -5, while "3.0" or "1e3" bind
            // as double.
            if (const qint64 i = text.toLongLong(&ok); ok)
                return bound(i);
            if (const double d = text.toDouble(&ok); ok)
                return bound(d);
            return std::nullopt;
        }
        case Token::Kind::text:
            return bound(t.text);
        case Token::Kind::specifier:
            return argument(t.text);
        case Token::Kind::identifier: {
            // These keywords are matched before the schema is consulted. TRUE/YES and FALSE/NO
            // bind as the integers 1 and 0.
            if (isKeyword(t, "NIL") || isKeyword(t, "NULL"))
                return Operand{QString(), true};
            if (isKeyword(t, "TRUE") || isKeyword(t, "YES"))
                return bound(qint64(1));
            if (isKeyword(t, "FALSE") || isKeyword(t, "NO"))
                return bound(qint64(0));
            // An unknown property name fails compilation instead of reaching SQL.
            if (m_schema.indexOf(t.text) < 0)
                return std::nullopt;
            return Operand{detail::quoted(t.text)};
        }
        default:
            return std::nullopt;
        }
    }

    std::optional<Operand> argument(const QString& specifier)
    {
        // A specifier with no argument left for it fails compilation.
        if (m_nextArgument >= m_arguments.size())
            return std::nullopt;
        const Value& value = m_arguments[m_nextArgument++];
        // %@ binds the argument as it is, and a null argument counts as nil.
        if (specifier == QLatin1String("%@")) {
            if (value.isNull())
                return Operand{QString(), true};
            return bound(value);
        }
        // The f and g specifiers bind value.real(), or the integer converted to double. They fail
        // when the value gives neither.
        if (specifier.endsWith(QLatin1Char('f')) || specifier.endsWith(QLatin1Char('g'))) {
            if (auto d = value.real())
                return bound(*d);
            if (auto i = value.integer())
                return bound(double(*i));
            return std::nullopt;
        }
        // The remaining specifiers, such as %d or %lld, bind value.integer() and fail when it
        // gives nothing.
        if (auto i = value.integer())
            return bound(*i);
        return std::nullopt;
    }

    const ObjectSchema& m_schema;
    QList<Token> m_tokens;
    // Held by reference, so a Compiler must not outlive the arguments it was given; compile uses
    // its Compiler at once.
    const QList<Value>& m_arguments;
    qsizetype m_pos = 0;
    // Index of the next argument to use, advanced each time a specifier consumes one.
    qsizetype m_nextArgument = 0;
    QList<Value> m_bindings;
};

} // namespace

base::Result<Predicate::Compiled> Predicate::compile(const ObjectSchema& schema) const
{
    auto tokens = tokenize(m_format);
    if (!tokens)
        return base::failure(makeError(ErrorCode::invalidPredicate));
    // Both a tokenizing failure and a parse failure give the same invalidPredicate error.
    auto compiled = Compiler(schema, std::move(*tokens), m_arguments).run();
    if (!compiled)
        return base::failure(makeError(ErrorCode::invalidPredicate));
    return std::move(*compiled);
}

} // namespace store
