/*
 * Turns a filter text into a tree of nodes and tests records against it. The text is cut into
 * tokens, then a recursive descent builds the tree, converting literals to the type of the field
 * they are compared with; LIKE patterns are compiled last. A test walks the tree, fetching field
 * values through a callback by their index in the definitions given at parse time, and compares
 * them with the same routine that orders two values. Errors in the text surface while parsing, as
 * DatasetError. Null operands make comparisons false, and a null result counts as no match.
 */
#include "filter_expression.h"

#include "dataset_error.h"
#include "platform/db/win1252_case.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace ds {

namespace {

using convert::withoutTrailingBlanks;

// End closes the token list, so the parser can look at the current token without checking for the
// end of the list.
enum class Tok { End, Ident, String, Number, Op, LParen, RParen, Comma };

// pos is the offset in the text, or -1 - offset for a name in brackets or double quotes. The shift
// by one keeps a quoted name at offset 0 negative too (-1), which is how isKeyword tells [Not]
// from NOT.
struct Token {
    Tok type = Tok::End;
    QString text;
    int pos = 0;
};

// The variant types that compare by value as numbers. Bool is left out on purpose of the list:
// compareValues gives it a branch of its own.
bool isNumberVariant(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<db::Decimal>()) return true;
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Short:
        case QMetaType::UInt:
        case QMetaType::Long:
            return true;
        default:
            return false;
    }
}

// Compares instead of subtracting, since the difference of two 64-bit values may overflow or not
// fit an int.
int cmpInt(qint64 a, qint64 b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Takes the most exact path both operands allow: integers as 64-bit values, decimals (or a decimal
// and an integer) as Decimal, and double as soon as one side is floating point. Both arguments
// must satisfy isNumberVariant.
int compareNumbers(const QVariant& a, const QVariant& b) {
    const bool ad = a.typeId() == QMetaType::Double || a.typeId() == QMetaType::Float;
    const bool bd = b.typeId() == QMetaType::Double || b.typeId() == QMetaType::Float;
    if (!ad && !bd) {
        const bool adec = a.metaType() == QMetaType::fromType<db::Decimal>();
        const bool bdec = b.metaType() == QMetaType::fromType<db::Decimal>();
        // Two integers never pass through double, which cannot tell apart neighbouring values
        // beyond 2^53.
        if (!adec && !bdec) return cmpInt(a.toLongLong(), b.toLongLong());
        auto x = convert::toDecimal(a), y = convert::toDecimal(b);
        if (x && y) {
            auto o = *x <=> *y;
            return o < 0 ? -1 : (o > 0 ? 1 : 0);
        }
    }
    double x =
        a.metaType() == QMetaType::fromType<db::Decimal>() ? a.value<db::Decimal>().toDouble() : a.toDouble();
    double y =
        b.metaType() == QMetaType::fromType<db::Decimal>() ? b.value<db::Decimal>().toDouble() : b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

// Gives -1, 0 or 1. The branches run from the most specific pair of types to the least; when a
// branch cannot convert one of its sides, control falls on to the later ones and at worst both
// values are compared as text. Their order therefore decides how mixed types compare.
int compareValues(const QVariant& a, const QVariant& b, bool ci) {
    // Null sorts before any value and equals null. That suits ordering; Evaluator tests for null
    // itself before calling, so a filter comparison does not see this rule.
    const bool an = !a.isValid(), bn = !b.isValid();
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    const int at = a.typeId(), bt = b.typeId();
    if (isNumberVariant(a) && isNumberVariant(b)) return compareNumbers(a, b);
    if (at == QMetaType::QString && bt == QMetaType::QString) {
        // Blanks at the end do not count, so a fixed text padded to 'AB   ' equals 'AB'.
        QString x = withoutTrailingBlanks(a.toString()), y = withoutTrailingBlanks(b.toString());
        int r = ci ? QString::compare(x, y, Qt::CaseInsensitive) : QString::compare(x, y, Qt::CaseSensitive);
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    if (at == QMetaType::QDate || at == QMetaType::QDateTime || bt == QMetaType::QDate ||
        bt == QMetaType::QDateTime) {
        // A plain date stands for its midnight, so it is below 10:00 of the same day and equal to
        // 00:00. Text that does not parse as a date gives nullopt, and the comparison goes on to
        // the branches below.
        auto toDt = [](const QVariant& v) -> std::optional<QDateTime> {
            if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
            if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
            if (v.typeId() == QMetaType::QString) return convert::parseDateTime(v.toString());
            return std::nullopt;
        };
        auto x = toDt(a), y = toDt(b);
        if (x && y) return *x < *y ? -1 : (*x > *y ? 1 : 0);
    }
    if (at == QMetaType::QTime && bt == QMetaType::QTime) {
        return a.toTime() < b.toTime() ? -1 : (a.toTime() > b.toTime() ? 1 : 0);
    }
    if (at == QMetaType::Bool || bt == QMetaType::Bool) {
        // Text counts as true when, trimmed and in upper case, it is TRUE, T, S or 1; other text
        // is false. Values of other types follow QVariant::toBool.
        auto toB = [](const QVariant& v) {
            if (v.typeId() == QMetaType::QString) {
                const QString u = v.toString().trimmed().toUpper();
                return u == QLatin1String("TRUE") || u == QLatin1String("T") || u == QLatin1String("S") ||
                       u == QLatin1String("1");
            }
            return v.toBool();
        };
        return cmpInt(toB(a), toB(b));
    }
    // Exactly one side is a number here, as two numbers returned earlier. Reading the other as a
    // decimal keeps numeric order: 10 against the text '9' is greater, while as texts '10' would
    // come first.
    if (isNumberVariant(a) || isNumberVariant(b)) {
        auto x = convert::toDecimal(a), y = convert::toDecimal(b);
        if (x && y) {
            auto o = *x <=> *y;
            return o < 0 ? -1 : (o > 0 ? 1 : 0);
        }
    }
    if (at == QMetaType::QByteArray && bt == QMetaType::QByteArray) {
        int r = a.toByteArray().compare(b.toByteArray());
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    QString x = withoutTrailingBlanks(a.toString()), y = withoutTrailingBlanks(b.toString());
    int r = QString::compare(x, y, ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// One node of the tree. The order of kids matters: Like holds the value and then the pattern, In
// the value and then the list, Cmp and Arith the left and then the right side. A Literal with an
// invalid value is NULL.
struct FilterExpression::Node {
    enum Kind { Literal, FieldRef, Not, And, Or, Cmp, Like, In, IsNull, Func, Arith } kind;
    QVariant value;            // Literal
    int field = -1;            // FieldRef
    QString op;                // Cmp / Arith / Func name
    bool negate = false;       // Like / In / IsNull
    bool prefixMatch = false;  // Cmp '=' with a literal ending in '*'
    std::vector<std::unique_ptr<Node>> kids;
    // A leaf is 1; adopt keeps it one above the tallest kid, so the depth limit can be checked
    // without walking the tree.
    int height = 1;                       // levels of the subtree
    // Both case variants are kept because case sensitivity is chosen per call of matches, after
    // the pattern was compiled.
    QRegularExpression likeRe, likeReCi;  // Like with a literal pattern
    bool likeCompiled = false;
};

namespace {

using NodePtr = std::unique_ptr<FilterExpression::Node>;
using Node = FilterExpression::Node;

// Recursive descent over the token list, loosest binding first: OR, AND, NOT, predicate, + and -,
// * and /, sign, primary. It keeps a reference to the definitions, so they must outlive it. An
// error leaves by exception, and the partly built nodes are released by their unique_ptr.
class Parser {
  public:
    Parser(const QString& text, const std::vector<FieldDef>& defs, const QString& ds)
        : s_(text), defs_(defs), ds_(ds) {
        tokenize();
    }

    // Levels of nesting and of the tree: the parse, the evaluation and the release of the tree
    // recurse once a level, so a deeper expression is refused before it can use up the stack.
    static constexpr int kMaxDepth = 256;

    NodePtr parseAll() {
        // A single token is End itself, so there is nothing to parse.
        if (toks_.size() == 1) bad(QStringLiteral("empty"));
        NodePtr n = parseOr();
        // The grammar stops at the first token it cannot use. Without this check the rest of the
        // text would be dropped silently: 'A = 1 B = 2' would filter by A alone.
        if (peek().type != Tok::End) bad(QStringLiteral("unexpected '") + peek().text + QLatin1Char('\''));
        return n;
    }

  private:
    [[noreturn]] void bad(const QString& why) {
        throw DatasetError(DatasetError::Kind::InvalidFilter,
                           (ds_.isEmpty() ? QString() : ds_ + QStringLiteral(": ")) +
                               QStringLiteral("Invalid filter expression: ") + s_ + QStringLiteral(" (") +
                               why + QLatin1Char(')'),
                           ds_);
    }

    // Splits the whole text before any parsing, which lets parsePredicate look one token ahead.
    // Keywords come out as plain Ident tokens, since only their position tells them from names.
    void tokenize() {
        int i = 0;
        const int n = int(s_.size());
        while (i < n) {
            const QChar c = s_[i];
            if (c.isSpace()) {
                ++i;
                continue;
            }
            Token t;
            t.pos = i;
            if (c == QLatin1Char('\'')) {
                QString v;
                ++i;
                bool closed = false;
                while (i < n) {
                    if (s_[i] == QLatin1Char('\'')) {
                        // A doubled quote inside a text stands for one quote: 'D''AVILA' gives
                        // D'AVILA.
                        if (i + 1 < n && s_[i + 1] == QLatin1Char('\'')) {
                            v += QLatin1Char('\'');
                            i += 2;
                            continue;
                        }
                        closed = true;
                        ++i;
                        break;
                    }
                    v += s_[i++];
                }
                if (!closed) bad(QStringLiteral("unterminated text"));
                t.type = Tok::String;
                t.text = v;
            } else if (c == QLatin1Char('[') || c == QLatin1Char('"')) {
                const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
                int j = int(s_.indexOf(close, i + 1));
                if (j < 0) bad(QStringLiteral("unterminated name"));
                t.type = Tok::Ident;
                t.text = s_.mid(i + 1, j - i - 1);
                t.pos = -1 - i;  // quoted name: never a keyword
                i = j + 1;
            } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s_[i + 1].isDigit())) {
                // Takes digits and points in one run, so '1.2.3' is a single token and
                // parsePrimary leaves the verdict to Decimal::parse. A sign is not part of the
                // number; parseUnary handles it.
                int j = i;
                while (j < n && (s_[j].isDigit() || s_[j] == QLatin1Char('.'))) ++j;
                t.type = Tok::Number;
                t.text = s_.mid(i, j - i);
                i = j;
            } else if (c.isLetter() || c == QLatin1Char('_')) {
                // Points belong to an unquoted name, so RELATION.FIELD arrives as one token and
                // parsePrimary can split it.
                int j = i;
                while (j < n && (s_[j].isLetterOrNumber() || s_[j] == QLatin1Char('_') ||
                                 s_[j] == QLatin1Char('$') || s_[j] == QLatin1Char('.')))
                    ++j;
                t.type = Tok::Ident;
                t.text = s_.mid(i, j - i);
                i = j;
            } else if (c == QLatin1Char('(')) {
                t.type = Tok::LParen, t.text = c, ++i;
            } else if (c == QLatin1Char(')')) {
                t.type = Tok::RParen, t.text = c, ++i;
            } else if (c == QLatin1Char(',')) {
                t.type = Tok::Comma, t.text = c, ++i;
            } else {
                // The two-character operators must come before their first characters, or '<='
                // would be read as '<' followed by '='.
                static const char* ops[] = {"<>", "!=", "<=", ">=", "=", "<", ">", "+", "-", "*", "/"};
                bool found = false;
                for (const char* op : ops) {
                    const QLatin1String o(op);
                    if (QStringView(s_).mid(i).startsWith(o)) {
                        t.type = Tok::Op;
                        t.text = o;
                        i += int(o.size());
                        found = true;
                        break;
                    }
                }
                if (!found) bad(QStringLiteral("unexpected character '") + c + QLatin1Char('\''));
            }
            toks_.push_back(t);
        }
        Token end;
        end.pos = n;
        toks_.push_back(end);
    }

    const Token& peek() const { return toks_[p_]; }
    // Does not move past End, so peek stays valid however often a caller takes. It returns a copy,
    // as the callers go on using the token after the position has moved.
    Token take() { return toks_[p_ < toks_.size() - 1 ? p_++ : p_]; }
    bool isKeyword(const Token& t, const char* kw) const {
        return t.type == Tok::Ident && t.pos >= 0 &&
               t.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }
    bool acceptKeyword(const char* kw) {
        if (isKeyword(peek(), kw)) {
            ++p_;
            return true;
        }
        return false;
    }
    void expect(Tok t, const char* what) {
        if (peek().type != t) bad(QStringLiteral("expected ") + QLatin1String(what));
        ++p_;
    }

    static NodePtr make(Node::Kind k) {
        auto n = std::make_unique<Node>();
        n->kind = k;
        return n;
    }

    void checkDepth(int levels) {
        if (levels > kMaxDepth) bad(QStringLiteral("nested too deeply"));
    }

    // Every kid must be attached through here to keep height right. The check also catches long
    // chains, which loop instead of recursing and so do not raise depth_: 'A = 1' has height 2 and
    // each AND adds one, so 255 such conditions reach 256 and one more is refused.
    void adopt(Node& n, NodePtr kid) {
        n.height = std::max(n.height, kid->height + 1);
        checkDepth(n.height);
        n.kids.push_back(std::move(kid));
    }

    // One level of the descent: parentheses, a function's argument, NOT or a sign.
    class Level {
      public:
        // Counts recursion that height may miss, such as parentheses, which leave no node behind.
        // If the check throws, the destructor does not run and depth_ stays raised, which does no
        // harm because the parse is abandoned.
        explicit Level(Parser& p) : p_(p) { p_.checkDepth(++p_.depth_); }
        ~Level() { --p_.depth_; }

      private:
        Parser& p_;
    };

    // The loop makes chains lean to the left. As the operands come from parseAnd, 'A OR B AND C'
    // reads as A OR (B AND C).
    NodePtr parseOr() {
        NodePtr l = parseAnd();
        while (acceptKeyword("OR")) {
            NodePtr n = make(Node::Or);
            adopt(*n, std::move(l));
            adopt(*n, parseAnd());
            l = std::move(n);
        }
        return l;
    }

    NodePtr parseAnd() {
        NodePtr l = parseNot();
        while (acceptKeyword("AND")) {
            NodePtr n = make(Node::And);
            adopt(*n, std::move(l));
            adopt(*n, parseNot());
            l = std::move(n);
        }
        return l;
    }

    // NOT covers the predicate after it and no more: 'NOT A = 1 AND B = 2' is (NOT A = 1) AND B =
    // 2.
    NodePtr parseNot() {
        if (acceptKeyword("NOT")) {
            const Level level(*this);
            NodePtr n = make(Node::Not);
            adopt(*n, parseNot());
            return n;
        }
        return parsePredicate();
    }

    // Takes one comparison at most. In 'A = B = C' the second '=' stays unread, and the caller
    // reports it as unexpected.
    NodePtr parsePredicate() {
        NodePtr l = parseAdd();
        bool negate = false;
        if (isKeyword(peek(), "NOT")) {
            // This index is in range: the current token is an identifier, so at least End follows
            // it. NOT is consumed only before LIKE or IN; anywhere else after an operand it stays
            // and becomes an error.
            const Token& nx = toks_[p_ + 1];
            if (isKeyword(nx, "LIKE") || isKeyword(nx, "IN")) {
                ++p_;
                negate = true;
            }
        }
        if (acceptKeyword("LIKE")) {
            NodePtr n = make(Node::Like);
            n->negate = negate;
            adopt(*n, std::move(l));
            adopt(*n, parseAdd());
            return n;
        }
        if (acceptKeyword("IN")) {
            NodePtr n = make(Node::In);
            n->negate = negate;
            adopt(*n, std::move(l));
            expect(Tok::LParen, "'('");
            // At least one item is required: with 'IN ()' parsePrimary meets the closing
            // parenthesis and refuses it.
            do {
                adopt(*n, parseAdd());
            } while (peek().type == Tok::Comma && (++p_, true));
            expect(Tok::RParen, "')'");
            // Has to wait until the list is complete, because it converts the items already
            // attached.
            preconvert(*n);
            return n;
        }
        if (acceptKeyword("IS")) {
            NodePtr n = make(Node::IsNull);
            n->negate = acceptKeyword("NOT");
            if (!acceptKeyword("NULL")) bad(QStringLiteral("expected NULL"));
            adopt(*n, std::move(l));
            return n;
        }
        if (peek().type == Tok::Op) {
            const QString op = peek().text;
            if (op == QLatin1String("=") || op == QLatin1String("<>") || op == QLatin1String("!=") ||
                op == QLatin1String("<") || op == QLatin1String(">") || op == QLatin1String("<=") ||
                op == QLatin1String(">=")) {
                ++p_;
                NodePtr r = parseAdd();
                const bool lNull = l->kind == Node::Literal && !l->value.isValid();
                const bool rNull = r->kind == Node::Literal && !r->value.isValid();
                // A comparison with NULL becomes an IsNull test on the other side, since Evaluator
                // makes every Cmp with a null operand false and 'A = NULL' would never match. 'A
                // <> NULL' becomes IS NOT NULL.
                if (lNull || rNull) {
                    if (op != QLatin1String("=") && op != QLatin1String("<>") && op != QLatin1String("!="))
                        bad(QStringLiteral("NULL only compares with = or <>"));
                    NodePtr n = make(Node::IsNull);
                    n->negate = op != QLatin1String("=");
                    adopt(*n, lNull ? std::move(r) : std::move(l));
                    return n;
                }
                NodePtr n = make(Node::Cmp);
                // Both spellings of 'not equal' are stored as '<>', the one Evaluator tests for.
                n->op = op == QLatin1String("!=") ? QStringLiteral("<>") : op;
                // NAME = 'AB*' becomes a test for texts starting with 'AB'. This holds only for
                // '=' with the text literal on the right; elsewhere the asterisk is an ordinary
                // character.
                if (op == QLatin1String("=") && r->kind == Node::Literal &&
                    r->value.typeId() == QMetaType::QString &&
                    r->value.toString().endsWith(QLatin1Char('*'))) {
                    n->prefixMatch = true;
                    r->value = r->value.toString().chopped(1);
                }
                adopt(*n, std::move(l));
                adopt(*n, std::move(r));
                // A prefix is only part of a value and must stay text: '12*' on an integer field
                // compares '12' with the start of the number's text, so 1234 matches.
                if (!n->prefixMatch) preconvert(*n);
                return n;
            }
        }
        return l;
    }

    // A literal compared with a field is converted once to the field's type.
    void preconvert(Node& n) {
        if (n.kids.empty() || n.kids[0]->kind != Node::FieldRef) {
            // The field may also stand on the right, as in '5 < QTY'. When neither side is a bare
            // field, as in UPPER(NAME) = 'X', there is no definition to convert to and the
            // literals stay as they are.
            if (n.kind == Node::Cmp && n.kids.size() == 2 && n.kids[1]->kind == Node::FieldRef &&
                n.kids[0]->kind == Node::Literal)
                convertLiteral(*n.kids[0], defs_[n.kids[1]->field]);
            return;
        }
        const FieldDef& def = defs_[n.kids[0]->field];
        for (size_t i = 1; i < n.kids.size(); ++i)
            if (n.kids[i]->kind == Node::Literal) convertLiteral(*n.kids[i], def);
    }

    void convertLiteral(Node& lit, const FieldDef& def) {
        if (!lit.value.isValid() || isTextType(def.type) || def.type == FieldType::Blob ||
            def.type == FieldType::DataSet)
            return;
        // Works on a copy with the field's limits lifted, because a filter may well name a value
        // the field itself could not hold: 'QTY < 1000' is valid on a field whose maximum is 100.
        FieldDef loose = def;
        loose.minValue.reset();
        loose.maxValue.reset();
        loose.precision = 0;
        if (loose.type == FieldType::Bcd || loose.type == FieldType::Currency)
            loose.type = FieldType::Currency;
        if (loose.type == FieldType::SmallInt || loose.type == FieldType::Integer) {
            if (auto d = convert::toDecimal(lit.value)) {
                // A fraction against an integer field stays a decimal. Converting 2.5 to an
                // integer would change which rows 'QTY > 2.5' selects.
                if (d->normalized().scale() > 0) {
                    lit.value = QVariant::fromValue(*d);
                    return;
                }
            }
            // Widened so that a literal beyond the field's own range still converts, such as 40000
            // against a SmallInt field.
            loose.type = FieldType::LargeInt;
        }
        try {
            QVariant v = convert::toFieldValue(loose, lit.value, ds_);
            if (loose.type == FieldType::Currency) v = QVariant::fromValue(v.value<db::Decimal>());
            lit.value = v;
        } catch (const DatasetError&) {
            // Replaces the conversion's own error with an InvalidFilter one that quotes the
            // literal, names the field and shows the whole filter.
            bad(QStringLiteral("'") + lit.value.toString() +
                QStringLiteral("' does not match the type of field ") + def.name);
        }
    }

    // The left operand is the result so far, so '10 - 3 - 2' is (10 - 3) - 2 = 5 and not 9.
    NodePtr parseAdd() {
        NodePtr l = parseMul();
        while (peek().type == Tok::Op &&
               (peek().text == QLatin1String("+") || peek().text == QLatin1String("-"))) {
            NodePtr n = make(Node::Arith);
            n->op = take().text;
            adopt(*n, std::move(l));
            adopt(*n, parseMul());
            l = std::move(n);
        }
        return l;
    }

    NodePtr parseMul() {
        NodePtr l = parseUnary();
        while (peek().type == Tok::Op &&
               (peek().text == QLatin1String("*") || peek().text == QLatin1String("/"))) {
            NodePtr n = make(Node::Arith);
            n->op = take().text;
            adopt(*n, std::move(l));
            adopt(*n, parseUnary());
            l = std::move(n);
        }
        return l;
    }

    NodePtr parseUnary() {
        if (peek().type == Tok::Op && peek().text == QLatin1String("-")) {
            const Level level(*this);
            ++p_;
            NodePtr inner = parseUnary();
            // Folds the sign into the literal, so in 'QTY > -5' the right side is still a Literal
            // and preconvert can bring it to the field's type.
            if (inner->kind == Node::Literal) {
                if (auto d = convert::toDecimal(inner->value)) {
                    inner->value = QVariant::fromValue(-*d);
                    return inner;
                }
            }
            // Any other operand becomes 0 - operand, which spares Evaluator a unary case. A null
            // operand gives null.
            NodePtr n = make(Node::Arith);
            n->op = QStringLiteral("-");
            NodePtr zero = make(Node::Literal);
            zero->value = QVariant::fromValue(db::Decimal::fromInt(0));
            adopt(*n, std::move(zero));
            adopt(*n, std::move(inner));
            return n;
        }
        return parsePrimary();
    }

    NodePtr parsePrimary() {
        const Token t = take();
        switch (t.type) {
            case Tok::String: {
                NodePtr n = make(Node::Literal);
                n->value = t.text;
                return n;
            }
            case Tok::Number: {
                NodePtr n = make(Node::Literal);
                auto d = db::Decimal::parse(t.text, db::Decimal::TextForm::Plain);
                if (!d) bad(QStringLiteral("bad number ") + t.text);
                // A number without decimals becomes a 64-bit integer; at scale 0 the units are the
                // value itself. Others stay exact decimals instead of becoming double.
                n->value =
                    d->scale() == 0 ? QVariant::fromValue<qlonglong>(d->units()) : QVariant::fromValue(*d);
                return n;
            }
            case Tok::LParen: {
                const Level level(*this);
                // Starts again at the loosest level, so parentheses may hold a condition or plain
                // arithmetic such as (A + B) * 2.
                NodePtr n = parseOr();
                expect(Tok::RParen, "')'");
                return n;
            }
            case Tok::Ident: {
                // NULL, TRUE and FALSE are tested before field names, so a field with such a name
                // has to be quoted, as in [True].
                if (isKeyword(t, "NULL")) return make(Node::Literal);
                if (isKeyword(t, "TRUE") || isKeyword(t, "FALSE")) {
                    NodePtr n = make(Node::Literal);
                    n->value = isKeyword(t, "TRUE");
                    return n;
                }
                // A name before '(' is a function call unless it was quoted. The name is stored in
                // upper case because Evaluator compares it exactly.
                if (peek().type == Tok::LParen && t.pos >= 0) {
                    const QString f = t.text.toUpper();
                    if (f != QLatin1String("UPPER") && f != QLatin1String("LOWER") &&
                        f != QLatin1String("TRIM") && f != QLatin1String("TRIMRIGHT") &&
                        f != QLatin1String("TRIMLEFT"))
                        bad(QStringLiteral("unknown function ") + t.text);
                    ++p_;
                    const Level level(*this);
                    NodePtr n = make(Node::Func);
                    n->op = f;
                    adopt(*n, parseOr());
                    expect(Tok::RParen, "')'");
                    return n;
                }
                QString name = t.text;
                // The full name is tried first and then the part after the last point, so
                // ITEMS.QTY finds a field QTY when none is called ITEMS.QTY.
                int idx = indexOf(name);
                if (idx < 0 && name.contains(QLatin1Char('.')))
                    idx = indexOf(name.section(QLatin1Char('.'), -1));
                if (idx < 0) {
                    // A misplaced keyword, as in 'A = AND', is reported as a syntax error instead
                    // of a missing field.
                    if (t.pos >= 0 && (isKeyword(t, "AND") || isKeyword(t, "OR") || isKeyword(t, "NOT") ||
                                       isKeyword(t, "LIKE") || isKeyword(t, "IN") || isKeyword(t, "IS")))
                        bad(QStringLiteral("unexpected ") + t.text);
                    throw DatasetError(DatasetError::Kind::FieldNotFound,
                                       (ds_.isEmpty() ? QString() : ds_ + QStringLiteral(": ")) +
                                           QStringLiteral("Field '") + name + QStringLiteral("' not found"),
                                       ds_);
                }
                NodePtr n = make(Node::FieldRef);
                n->field = idx;
                return n;
            }
            case Tok::End:
                bad(QStringLiteral("unexpected end"));
            default:
                bad(QStringLiteral("unexpected '") + t.text + QLatin1Char('\''));
        }
    }

    // Ignores case; the first definition wins when names repeat, and -1 means not found.
    int indexOf(const QString& name) const {
        for (size_t i = 0; i < defs_.size(); ++i)
            if (defs_[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
        return -1;
    }

    QString s_;
    const std::vector<FieldDef>& defs_;
    QString ds_;
    std::vector<Token> toks_;
    size_t p_ = 0;
    int depth_ = 0;
};

// Translates a LIKE pattern: '%' matches any run of characters, '_' exactly one, and the rest is
// escaped to stand for itself. The anchors make the pattern cover the whole value, so 'A%' needs
// the A at the start. Dots also match line breaks, for texts of several lines.
QRegularExpression likeRegex(const QString& pattern, bool ci) {
    QString re = QStringLiteral("\\A");
    for (const QChar c : pattern) {
        if (c == QLatin1Char('%'))
            re += QStringLiteral(".*");
        else if (c == QLatin1Char('_'))
            re += QLatin1Char('.');
        else
            re += QRegularExpression::escape(QString(c));
    }
    re += QStringLiteral("\\z");
    return QRegularExpression(
        re, (ci ? QRegularExpression::CaseInsensitiveOption : QRegularExpression::NoPatternOption) |
                QRegularExpression::DotMatchesEverythingOption);
}

// Computes nodes for one record. It holds a reference to the caller's callback, so it must not
// outlive the call that made it. An invalid QVariant is null and travels up through functions,
// arithmetic and NOT.
struct Evaluator {
    const std::function<QVariant(int)>& valueOf;
    bool ci;

    QVariant eval(const Node& n) {
        switch (n.kind) {
            case Node::Literal:
                return n.value;
            case Node::FieldRef:
                return valueOf(n.field);
            case Node::Not: {
                QVariant v = eval(*n.kids[0]);
                if (!v.isValid()) return {};
                return !truth(v);
            }
            case Node::And:
                // A null side counts as false, so AND and OR always give a plain boolean. The
                // right side is not evaluated once the left one decides.
                return truth(eval(*n.kids[0])) && truth(eval(*n.kids[1]));
            case Node::Or:
                return truth(eval(*n.kids[0])) || truth(eval(*n.kids[1]));
            case Node::IsNull: {
                QVariant v = eval(*n.kids[0]);
                return n.negate ? v.isValid() : !v.isValid();
            }
            case Node::Cmp: {
                QVariant a = eval(*n.kids[0]), b = eval(*n.kids[1]);
                // Gives false and not null, so for a null A both 'A = 1' and 'A <> 1' are false,
                // yet 'NOT A = 1' is true.
                if (!a.isValid() || !b.isValid()) return false;
                if (n.prefixMatch)
                    return withoutTrailingBlanks(a.toString())
                        .startsWith(b.toString(), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
                const int c = compareValues(a, b, ci);
                if (n.op == QLatin1String("=")) return c == 0;
                if (n.op == QLatin1String("<>")) return c != 0;
                if (n.op == QLatin1String("<")) return c < 0;
                if (n.op == QLatin1String(">")) return c > 0;
                if (n.op == QLatin1String("<=")) return c <= 0;
                return c >= 0;
            }
            case Node::Like: {
                QVariant a = eval(*n.kids[0]);
                // A null value is no match in either form: NOT LIKE gives false for it too.
                if (!a.isValid()) return false;
                const QString s = withoutTrailingBlanks(a.toString());
                bool m;
                if (n.kids[1]->kind == Node::Literal && n.likeCompiled) {
                    m = (ci ? n.likeReCi : n.likeRe).match(s).hasMatch();
                } else {
                    // Reached when the pattern is not a literal, as with a field, and the
                    // expression is then built anew for each record. A null pattern gives false.
                    QVariant p = eval(*n.kids[1]);
                    if (!p.isValid()) return false;
                    m = likeRegex(p.toString(), ci).match(s).hasMatch();
                }
                return n.negate ? !m : m;
            }
            case Node::In: {
                QVariant a = eval(*n.kids[0]);
                if (!a.isValid()) return false;
                bool found = false;
                for (size_t i = 1; i < n.kids.size() && !found; ++i) {
                    QVariant b = eval(*n.kids[i]);
                    // Null items are passed over: for A = 2, 'A NOT IN (1, NULL)' is true. A null
                    // A has already returned false, with or without NOT.
                    found = b.isValid() && compareValues(a, b, ci) == 0;
                }
                return n.negate ? !found : found;
            }
            case Node::Func: {
                QVariant a = eval(*n.kids[0]);
                if (!a.isValid()) return {};
                QString s = a.toString();
                if (n.op == QLatin1String("UPPER")) return db::upperWin1252(s);
                if (n.op == QLatin1String("LOWER")) return db::lowerWin1252(s);
                if (n.op == QLatin1String("TRIMRIGHT")) return withoutTrailingBlanks(s);
                if (n.op == QLatin1String("TRIMLEFT")) {
                    int i = 0;
                    while (i < s.size() && s[i] == QLatin1Char(' ')) ++i;
                    return s.mid(i);
                }
                // What is left is TRIM, which strips all white space at both ends, while TRIMLEFT
                // and TRIMRIGHT remove only spaces.
                return s.trimmed();
            }
            case Node::Arith: {
                QVariant a = eval(*n.kids[0]), b = eval(*n.kids[1]);
                if (!a.isValid() || !b.isValid()) return {};
                // Plus joins texts when neither side is a number: 'A' + 'B' gives 'AB'. With a
                // number on one side it adds instead, reading the text as a decimal.
                if (n.op == QLatin1String("+") &&
                    (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString) &&
                    !(isNumberVariant(a) || isNumberVariant(b)))
                    return a.toString() + b.toString();
                if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double) {
                    double x = convert::toDecimal(a) ? convert::toDecimal(a)->toDouble() : 0;
                    double y = convert::toDecimal(b) ? convert::toDecimal(b)->toDouble() : 0;
                    if (n.op == QLatin1String("+")) return x + y;
                    if (n.op == QLatin1String("-")) return x - y;
                    if (n.op == QLatin1String("*")) return x * y;
                    return y == 0 ? QVariant() : QVariant(x / y);
                }
                auto x = convert::toDecimal(a), y = convert::toDecimal(b);
                if (!x || !y) return {};
                try {
                    if (n.op == QLatin1String("+")) return QVariant::fromValue(*x + *y);
                    if (n.op == QLatin1String("-")) return QVariant::fromValue(*x - *y);
                    if (n.op == QLatin1String("*")) return QVariant::fromValue(*x * *y);
                    // Division by zero gives null, so a comparison using it is false and the
                    // record does not match; the floating point branch does the same.
                    if (y->isZero()) return {};
                    return QVariant::fromValue(x->divided(*y, 8));
                } catch (const std::exception&) {
                    // A failure in the decimal arithmetic also ends as null, so one odd record
                    // does not abort the filtering of the others.
                    return {};
                }
            }
        }
        return {};
    }

    // Decides whether a value counts as a match, also for an expression that is no comparison: a
    // bare QTY is true when it is not zero. Null and values that do not read as numbers are false.
    static bool truth(const QVariant& v) {
        if (!v.isValid()) return false;
        if (v.typeId() == QMetaType::Bool) return v.toBool();
        if (auto d = convert::toDecimal(v)) return !d->isZero();
        return false;
    }
};

// Compiles literal patterns once per filter instead of once per record. A null pattern stays
// uncompiled, which leads Evaluator to its null test. The recursion is bounded by the height limit
// the parser enforces.
void compileLikes(Node& n) {
    if (n.kind == Node::Like && n.kids[1]->kind == Node::Literal && n.kids[1]->value.isValid()) {
        n.likeRe = likeRegex(n.kids[1]->value.toString(), false);
        n.likeReCi = likeRegex(n.kids[1]->value.toString(), true);
        n.likeCompiled = true;
    }
    for (auto& k : n.kids) compileLikes(*k);
}

}  // namespace

// Defined here, where Node is a complete type, because a unique_ptr needs that to delete what it
// holds.
FilterExpression::~FilterExpression() = default;

// Throws DatasetError: InvalidFilter for a malformed text, FieldNotFound for an unknown name.
// Blank text is no error and leaves the filter without a tree.
std::unique_ptr<FilterExpression> FilterExpression::parse(const QString& text,
                                                          const std::vector<FieldDef>& defs,
                                                          const QString& datasetName) {
    std::unique_ptr<FilterExpression> f(new FilterExpression());
    f->text_ = text;
    f->defs_ = defs;
    if (text.trimmed().isEmpty()) return f;
    // The parser refers to the filter's own definitions. FieldRef nodes store positions in that
    // list, so a changed field order calls for a new parse.
    Parser p(text, f->defs_, datasetName);
    f->root_ = p.parseAll();
    compileLikes(*f->root_);
    return f;
}

// valueOf receives a field's index in the definitions passed to parse and returns its value,
// invalid for null. It may be called several times for one field, or not at all when AND or OR is
// decided early.
bool FilterExpression::matches(const std::function<QVariant(int)>& valueOf, bool caseInsensitive) const {
    // Without a tree, from blank text, every record passes.
    if (!root_) return true;
    Evaluator e{valueOf, caseInsensitive};
    return Evaluator::truth(e.eval(*root_));
}

}  // namespace ds
