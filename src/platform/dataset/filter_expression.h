#pragma once

#include "field.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace ds {

// A compiled filter expression: comparisons (= <> != < > <= >=), AND, OR, NOT, parentheses,
// LIKE with % and _, IN (...), IS [NOT] NULL and "= NULL", UPPER(), LOWER() (one for one, as
// db::upperWin1252 / db::lowerWin1252), TRIM(), + - * /,
// quoted literals with doubled quotes, numbers, TRUE/FALSE. A literal compared with a field is
// read as that field's type ('12' against an integer field, '31/01/2014' against a date).
// Texts compare without their trailing blanks; a text literal ending in '*' matches by prefix.
class FilterExpression {
  public:
    struct Node;

    // Throws DatasetError: InvalidFilter naming the expression, or FieldNotFound.
    static std::unique_ptr<FilterExpression> parse(const QString& text, const std::vector<FieldDef>& defs,
                                                   const QString& datasetName = {});
    ~FilterExpression();

    const QString& text() const { return text_; }
    // True when the row passes; `valueOf` gives the row's value of a field by index.
    bool matches(const std::function<QVariant(int)>& valueOf, bool caseInsensitive) const;
    bool empty() const { return !root_; }

  private:
    FilterExpression() = default;
    QString text_;
    std::unique_ptr<Node> root_;
    std::vector<FieldDef> defs_;
};

// Three-way comparison of two values of the dataset (null sorts first); texts without
// trailing blanks. Used by indexes, locate and filters.
int compareValues(const QVariant& a, const QVariant& b, bool caseInsensitive);

}  // namespace ds
