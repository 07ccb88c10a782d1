#pragma once

#include "ExpressionNode.h"
#include "StyleWarnings.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include <expected>
#include <utility>
#include <vector>

namespace map::detail {

using ParseResult = std::expected<NodePtr, QString>;
using ExpressionType = StyleExpression::Type;

// Reads one expression or filter from JSON into a tree of nodes (see StyleExpression for the
// forms), computing constant parts as it goes. A parser counts the array items it has read, so
// one parser reads one expression.
class ExpressionParser {
public:
    ParseResult parse(const QJsonValue& json, ExpressionType expected);
    ParseResult parseFilter(const QJsonValue& json);

    // A JSON value taken as it is, as a literal of the expected type (for the classic forms).
    ParseResult literal(const QJsonValue& json, ExpressionType expected);
    // Counts `items` against kMaxItems; false once beyond.
    bool spend(qsizetype items);

    static bool isOperator(const QString& name) { return find(name) != nullptr; }

private:
    using Handler = ParseResult (ExpressionParser::*)(const QJsonArray&, ExpressionType, int);
    struct Operator;
    static const Operator* find(const QString& name);

    ParseResult expression(const QJsonValue& json, ExpressionType expected, int depth);
    ParseResult filter(const QJsonValue& json, int depth);
    ParseResult classicFilter(const QJsonArray& array, int depth);
    std::expected<Nodes, QString> all(const QJsonArray& array, qsizetype from, ExpressionType expected, int depth);

    ParseResult literalOperator(const QJsonArray& array, ExpressionType expected, int depth);
    ParseResult zoom(const QJsonArray& array, ExpressionType expected, int depth);
    ParseResult geometryType(const QJsonArray& array, ExpressionType expected, int depth);
    ParseResult id(const QJsonArray& array, ExpressionType expected, int depth);
    ParseResult get(const QJsonArray& array, ExpressionType expected, int depth);
    ParseResult has(const QJsonArray& array, ExpressionType expected, int depth);
    ParseResult let(const QJsonArray& array, ExpressionType expected, int depth);
    ParseResult var(const QJsonArray& array, ExpressionType expected, int depth);
    ParseResult equals(const QJsonArray& array, ExpressionType expected, int depth);
    ParseResult order(const QJsonArray& array, ExpressionType expected, int depth);
    ParseResult negation(const QJsonArray& array, ExpressionType expected, int depth);
    ParseResult junction(const QJsonArray& array, ExpressionType expected, int depth);
    ParseResult in(const QJsonArray& array, ExpressionType expected, int depth);
    ParseResult match(const QJsonArray& array, ExpressionType expected, int depth);
    ParseResult cases(const QJsonArray& array, ExpressionType expected, int depth);
    ParseResult coalesce(const QJsonArray& array, ExpressionType expected, int depth);
    ParseResult step(const QJsonArray& array, ExpressionType expected, int depth);
    ParseResult interpolate(const QJsonArray& array, ExpressionType expected, int depth);
    ParseResult conversion(const QJsonArray& array, ExpressionType expected, int depth);
    ParseResult concat(const QJsonArray& array, ExpressionType expected, int depth);
    ParseResult caseChange(const QJsonArray& array, ExpressionType expected, int depth);
    ParseResult format(const QJsonArray& array, ExpressionType expected, int depth);
    ParseResult image(const QJsonArray& array, ExpressionType expected, int depth);
    ParseResult arithmetic(const QJsonArray& array, ExpressionType expected, int depth);
    ParseResult math(const QJsonArray& array, ExpressionType expected, int depth);

    int m_items = 0;
    // The variables of the enclosing "let"s, innermost last.
    std::vector<std::pair<QString, const ExpressionNode*>> m_scope;
};

} // namespace map::detail
