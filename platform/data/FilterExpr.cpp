/*
 * Compiles a dataset's filter text into a tree of nodes once, then evaluates that tree for one
 * record slot at a time. A recursive-descent parser with one token of lookahead resolves field
 * names to column numbers and converts constants to the column's stored form, so evaluation needs
 * no name lookups and rarely a conversion. Mistakes in the text are raised as EDatabaseError while
 * parsing, with a position counted from 1. Evaluation is two-valued: an ordinary comparison with a
 * Null field is false. The tree keeps column numbers only, so Eval must be given a store with the
 * same columns as the one used for parsing.
 */
#include "platform/data/FilterExpr.h"

#include "platform/data/Field.h"

#include <cmath>

// One node type serves every kind, and kind decides which members count. And and Or use a and b,
// Not uses a alone. Cmp compares col with cell, or with dvalue when asDouble is set; CmpFields
// compares col with col2. The tree owns its children, so dropping the root frees it all.
struct TFilterExpr::Node {
    enum Kind : uint8_t { And, Or, Not, Cmp, CmpFields, NullTest, BoolField, Constant };
    enum Op : uint8_t { Eq, Ne, Lt, Gt, Le, Ge };
    Kind kind = Constant;
    Op op = Eq;
    bool value = false;      // Constant result; NullTest: true for IS NULL
    bool asDouble = false;   // integer field against a fractional number
    int col = -1, col2 = -1;
    TCellValue cell;
    double dvalue = 0;
    std::unique_ptr<Node> a, b;
};

namespace {

// For quoted text and bracketed names, text holds the content without its delimiters. The position
// is the 0-based start of the token; Fail turns it into the 1-based one users see.
struct Token {
    enum Kind { End, Ident, Text, Number, Op, LParen, RParen } kind = End;
    QString text;
    int pos = 0;
};

// One side of a comparison before it is known what the other side is. A number keeps its written
// form in text next to its value, because a string column is compared with the digits as typed.
struct Operand {
    enum Kind { Field, Text, Number, Null, Bool } kind = Null;
    QString name;
    int col = -1;
    QString text;
    double number = 0;
    bool isInt = false;
    qint64 intValue = 0;
    bool boolean = false;
    int pos = 0;
};

using NodeP = std::unique_ptr<TFilterExpr::Node>;

// Precedence comes from the call chain ParseOr, ParseAnd, ParseNot, ParseComparison, from loosest
// to tightest. On entry to each of them m_tok is the first token not yet used, and on return it is
// the first one after the parsed part. The parser keeps references to the text, the store and the
// lookup function, so all three must outlive it.
class Parser {
public:
    Parser(const QString &text, const TRecordStore &store, const std::function<int(const QString &)> &colOf)
        : m_text(text), m_store(store), m_colOf(colOf)
    {
        // Loads the first token, since the parse functions look at m_tok before they advance.
        Advance();
    }

    NodeP ParseAll()
    {
        NodeP n = ParseOr();
        // ParseOr stops at the first token it cannot use. Without this test, "A = 1 B = 2" would
        // quietly filter on the first comparison alone.
        if (m_tok.kind != Token::End) Fail(QStringLiteral("unexpected '%1'").arg(m_tok.text), m_tok.pos);
        return n;
    }

private:
    [[noreturn]] void Fail(const QString &what, int pos) const
    {
        throw EDatabaseError(
            QStringLiteral("Filter expression \"%1\": %2 at position %3").arg(m_text, what).arg(pos + 1));
    }

    static bool IsIdentChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'$'; }

    // Reads the token at m_i into m_tok and moves m_i past it. At the end of the text the token
    // stays End however often this is called.
    void Advance()
    {
        const QString &s = m_text;
        int i = m_i;
        while (i < s.size() && s[i].isSpace()) ++i;
        m_tok = Token();
        m_tok.pos = i;
        if (i >= s.size()) {
            m_i = i;
            return;
        }
        const QChar c = s[i];
        if (c == u'(') {
            m_tok.kind = Token::LParen;
            m_tok.text = c;
            m_i = i + 1;
            return;
        }
        if (c == u')') {
            m_tok.kind = Token::RParen;
            m_tok.text = c;
            m_i = i + 1;
            return;
        }
        if (c == u'\'') {
            QString t;
            ++i;
            for (;;) {
                if (i >= s.size()) Fail(QStringLiteral("unterminated text"), m_tok.pos);
                if (s[i] == u'\'') {
                    // Two quotes in a row stand for one quote inside the text: 'O''Brien' gives
                    // O'Brien. A single quote ends it.
                    if (i + 1 < s.size() && s[i + 1] == u'\'') {
                        t += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                t += s[i++];
            }
            m_tok.kind = Token::Text;
            m_tok.text = t;
            m_i = i;
            return;
        }
        if (c == u'[') {
            // The name runs to the first closing bracket and has no escape, so it cannot contain
            // one itself. Spaces are kept, which lets [Order Date] name a field.
            const int close = int(s.indexOf(u']', i + 1));
            if (close < 0) Fail(QStringLiteral("unterminated field name"), i);
            m_tok.kind = Token::Ident;
            m_tok.text = s.mid(i + 1, close - i - 1);
            m_tok.pos = i;
            m_i = close + 1;
            m_bracketed = true;
            return;
        }
        if (c == u'=' || c == u'<' || c == u'>' || c == u'!') {
            QString op(c);
            if (i + 1 < s.size() && (s[i + 1] == u'=' || (c == u'<' && s[i + 1] == u'>'))) op += s[i + 1];
            // An exclamation mark is only the start of "!="; negation is written NOT.
            if (op == QStringLiteral("!")) Fail(QStringLiteral("unexpected '!'"), i);
            m_tok.kind = Token::Op;
            m_tok.text = op;
            m_i = i + int(op.size());
            return;
        }
        // The grammar has no arithmetic, so a sign directly before a digit or a point belongs to
        // the number: "A=-5" gives A, = and -5. This test also comes before the identifier test,
        // so a field name that starts with a digit has to be put in brackets.
        if (c.isDigit() ||
            ((c == u'-' || c == u'+' || c == u'.') && i + 1 < s.size() && (s[i + 1].isDigit() || s[i + 1] == u'.'))) {
            int j = i + 1;
            while (j < s.size() && (s[j].isDigit() || s[j] == u'.')) ++j;
            // The exponent is taken only when a digit follows it: "1e3" is one number, while in
            // "1e" the letter is left over and rejected below.
            if (j < s.size() && (s[j] == u'e' || s[j] == u'E')) {
                int k = j + 1;
                if (k < s.size() && (s[k] == u'+' || s[k] == u'-')) ++k;
                if (k < s.size() && s[k].isDigit()) {
                    j = k;
                    while (j < s.size() && s[j].isDigit()) ++j;
                }
            }
            // A number running straight into a letter is an error rather than two tokens: "2nd"
            // stops with bad number '2n'.
            if (j < s.size() && IsIdentChar(s[j]) && !s[j].isDigit())
                Fail(QStringLiteral("bad number '%1'").arg(s.mid(i, j - i + 1)), i);
            m_tok.kind = Token::Number;
            m_tok.text = s.mid(i, j - i);
            m_i = j;
            return;
        }
        if (IsIdentChar(c)) {
            int j = i;
            while (j < s.size() && IsIdentChar(s[j])) ++j;
            m_tok.kind = Token::Ident;
            m_tok.text = s.mid(i, j - i);
            m_i = j;
            m_bracketed = false;
            return;
        }
        Fail(QStringLiteral("unexpected '%1'").arg(c), i);
    }

    // Keywords are ordinary identifiers recognised by context, in any case. A bracketed one never
    // matches, so [Null] or [Not] can still name a field.
    bool IsKeyword(const char *kw) const
    {
        return m_tok.kind == Token::Ident && !m_bracketed &&
            m_tok.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }

    NodeP Binary(TFilterExpr::Node::Kind k, NodeP a, NodeP b)
    {
        auto n = std::make_unique<TFilterExpr::Node>();
        n->kind = k;
        n->a = std::move(a);
        n->b = std::move(b);
        return n;
    }

    // The loop groups to the left and takes whole AND chains as its operands: "A OR B AND C"
    // becomes Or(A, And(B, C)).
    NodeP ParseOr()
    {
        NodeP n = ParseAnd();
        while (IsKeyword("OR")) {
            Advance();
            n = Binary(TFilterExpr::Node::Or, std::move(n), ParseAnd());
        }
        return n;
    }

    NodeP ParseAnd()
    {
        NodeP n = ParseNot();
        while (IsKeyword("AND")) {
            Advance();
            n = Binary(TFilterExpr::Node::And, std::move(n), ParseNot());
        }
        return n;
    }

    // NOT binds tighter than AND but looser than a comparison: "NOT A = 1 AND B = 2" becomes
    // And(Not(A = 1), B = 2). Calling itself allows repeated NOTs. Parentheses are handled here
    // too, so they group conditions and not the operands of a comparison.
    NodeP ParseNot()
    {
        if (IsKeyword("NOT")) {
            Advance();
            auto n = std::make_unique<TFilterExpr::Node>();
            n->kind = TFilterExpr::Node::Not;
            n->a = ParseNot();
            return n;
        }
        if (m_tok.kind == Token::LParen) {
            // Kept because Advance replaces the token, and the error for a missing bracket names
            // the opening one.
            const int pos = m_tok.pos;
            Advance();
            NodeP n = ParseOr();
            if (m_tok.kind != Token::RParen)
                Fail(QStringLiteral("missing ')' for '(' at position %1").arg(pos + 1), m_tok.pos);
            Advance();
            return n;
        }
        return ParseComparison();
    }

    Operand ParseOperand()
    {
        Operand o;
        o.pos = m_tok.pos;
        switch (m_tok.kind) {
        case Token::Text:
            o.kind = Operand::Text;
            o.text = m_tok.text;
            break;
        case Token::Number: {
            bool ok = false;
            o.kind = Operand::Number;
            // Tried as an integer first, so 5 keeps its exact value. 5.0, 1e3 and
            // 9223372036854775808 (one more than fits) fail that and become doubles with isInt
            // false, which later chooses how they are compared with an integer column.
            o.intValue = m_tok.text.toLongLong(&ok);
            o.isInt = ok;
            o.number = ok ? double(o.intValue) : m_tok.text.toDouble(&ok);
            if (!ok) Fail(QStringLiteral("bad number '%1'").arg(m_tok.text), m_tok.pos);
            o.text = m_tok.text;
            break;
        }
        case Token::Ident:
            if (IsKeyword("NULL")) {
                o.kind = Operand::Null;
                break;
            }
            if (IsKeyword("TRUE") || IsKeyword("FALSE")) {
                o.kind = Operand::Bool;
                o.boolean = IsKeyword("TRUE");
                break;
            }
            // These words cannot stand where a value is expected, so a slip such as "A = AND" is
            // reported here instead of as an unknown field.
            if (IsKeyword("AND") || IsKeyword("OR") || IsKeyword("NOT") || IsKeyword("IS"))
                Fail(QStringLiteral("a value or field name expected, found '%1'").arg(m_tok.text), m_tok.pos);
            o.kind = Operand::Field;
            o.name = m_tok.text;
            // Resolved while parsing, so an unknown name fails before any record is tested.
            o.col = m_colOf(o.name);
            if (o.col < 0) Fail(QStringLiteral("unknown field '%1'").arg(o.name), m_tok.pos);
            break;
        default:
            Fail(m_tok.kind == Token::End ? QStringLiteral("unexpected end")
                                          : QStringLiteral("unexpected '%1'").arg(m_tok.text),
                 m_tok.pos);
        }
        Advance();
        return o;
    }

    // Both callers have ruled out field operands beforehand, so the default case stands for the
    // NULL literal.
    Variant ConstVariant(const Operand &o) const
    {
        switch (o.kind) {
        case Operand::Text:
            return Variant(o.text);
        case Operand::Number:
            return o.isInt ? Variant(qint64(o.intValue)) : Variant(o.number);
        case Operand::Bool:
            return Variant(o.boolean);
        default:
            return Variant::Null();
        }
    }

    // Mirrors the operator for swapped sides; it does not negate it. "5 < A" becomes "A > 5",
    // while = and <> read the same both ways.
    static TFilterExpr::Node::Op Flip(TFilterExpr::Node::Op op)
    {
        switch (op) {
        case TFilterExpr::Node::Lt:
            return TFilterExpr::Node::Gt;
        case TFilterExpr::Node::Gt:
            return TFilterExpr::Node::Lt;
        case TFilterExpr::Node::Le:
            return TFilterExpr::Node::Ge;
        case TFilterExpr::Node::Ge:
            return TFilterExpr::Node::Le;
        default:
            return op;
        }
    }

    // Turns a three-way result (negative, zero, positive) into the operator's answer for
    // comparisons settled while parsing. applyOp holds the same table for records, and the two
    // must agree.
    static bool Apply(TFilterExpr::Node::Op op, int c)
    {
        switch (op) {
        case TFilterExpr::Node::Eq:
            return c == 0;
        case TFilterExpr::Node::Ne:
            return c != 0;
        case TFilterExpr::Node::Lt:
            return c < 0;
        case TFilterExpr::Node::Gt:
            return c > 0;
        case TFilterExpr::Node::Le:
            return c <= 0;
        case TFilterExpr::Node::Ge:
            return c >= 0;
        }
        return false;
    }

    // Handles, in this order, the IS [NOT] NULL test, a Boolean standing alone, and an operator
    // with two operands. The last splits into two fields, two constants, or one of each.
    NodeP ParseComparison()
    {
        Operand left = ParseOperand();
        auto n = std::make_unique<TFilterExpr::Node>();
        if (IsKeyword("IS")) {
            Advance();
            bool negate = false;
            if (IsKeyword("NOT")) {
                negate = true;
                Advance();
            }
            if (!IsKeyword("NULL")) Fail(QStringLiteral("NULL expected after IS"), m_tok.pos);
            Advance();
            if (left.kind != Operand::Field) {
                n->kind = TFilterExpr::Node::Constant;
                // A constant's test is settled at once: "NULL IS NULL" is true, and "5 IS NOT
                // NULL" is true because false differs from negate.
                n->value = (left.kind == Operand::Null) != negate;
                return n;
            }
            n->kind = TFilterExpr::Node::NullTest;
            n->col = left.col;
            n->value = !negate;
            return n;
        }
        if (m_tok.kind != Token::Op) {
            // A Boolean column may stand as a condition by itself, as in "Active AND Qty > 0"; a
            // column of another kind needs an operator.
            if (left.kind == Operand::Field && m_store.Kind(left.col) == TColKind::Bool) {
                n->kind = TFilterExpr::Node::BoolField;
                n->col = left.col;
                return n;
            }
            if (left.kind == Operand::Bool) {
                n->kind = TFilterExpr::Node::Constant;
                n->value = left.boolean;
                return n;
            }
            Fail(m_tok.kind == Token::End ? QStringLiteral("comparison operator expected at the end")
                                          : QStringLiteral("comparison operator expected, found '%1'").arg(m_tok.text),
                 m_tok.pos);
        }
        const QString opText = m_tok.text;
        TFilterExpr::Node::Op op;
        if (opText == QStringLiteral("="))
            op = TFilterExpr::Node::Eq;
        else if (opText == QStringLiteral("<>") || opText == QStringLiteral("!="))
            op = TFilterExpr::Node::Ne;
        else if (opText == QStringLiteral("<"))
            op = TFilterExpr::Node::Lt;
        else if (opText == QStringLiteral(">"))
            op = TFilterExpr::Node::Gt;
        else if (opText == QStringLiteral("<="))
            op = TFilterExpr::Node::Le;
        else
            op = TFilterExpr::Node::Ge;
        Advance();
        Operand right = ParseOperand();
        n->op = op;

        if (left.kind == Operand::Field && right.kind == Operand::Field) {
            // The kinds of the two columns are not checked here; evalNode copes with differing
            // ones on each record.
            n->kind = TFilterExpr::Node::CmpFields;
            n->col = left.col;
            n->col2 = right.col;
            return n;
        }
        if (left.kind != Operand::Field && right.kind != Operand::Field) {
            n->kind = TFilterExpr::Node::Constant;
            const Variant a = ConstVariant(left), b = ConstVariant(right);
            if (a.IsNull() || b.IsNull()) {
                // With a NULL constant only = and <> can be true: "NULL = NULL" and "NULL <> 5"
                // hold, while "NULL < 5" is false.
                n->value = (op == TFilterExpr::Node::Eq && a.IsNull() && b.IsNull()) ||
                    (op == TFilterExpr::Node::Ne && a.IsNull() != b.IsNull());
                return n;
            }
            try {
                const TVariantRelationship r = VarCompareValue(a, b);
                // vrNotEqual means the values differ without an order between them, so only <> is
                // satisfied by it.
                n->value = r == vrNotEqual ? op == TFilterExpr::Node::Ne
                                           : Apply(op, r == vrEqual ? 0 : (r == vrLessThan ? -1 : 1));
            } catch (const EVariantError &) {
                Fail(QStringLiteral("cannot compare %1 with %2").arg(left.text, right.text), right.pos);
            }
            return n;
        }
        // One field, one constant: put the field on the left.
        if (left.kind != Operand::Field) {
            // After the swap right is the constant, which the code below relies on. The operator
            // was already stored in the node, so the flipped one has to be written there again.
            std::swap(left, right);
            op = Flip(op);
            n->op = op;
        }
        n->col = left.col;
        // "A = NULL" is taken as IS NULL and "A <> NULL" as IS NOT NULL, unlike SQL, where neither
        // would match a record. An ordering against NULL is refused.
        if (right.kind == Operand::Null) {
            if (op != TFilterExpr::Node::Eq && op != TFilterExpr::Node::Ne)
                Fail(QStringLiteral("NULL can only be compared with = or <>"), right.pos);
            n->kind = TFilterExpr::Node::NullTest;
            n->value = op == TFilterExpr::Node::Eq;
            return n;
        }
        n->kind = TFilterExpr::Node::Cmp;
        const TColKind kind = m_store.Kind(left.col);
        // A fractional constant has no exact integer cell, so the comparison is done in doubles.
        // For "A > 2.5" a stored 3 matches and a stored 2 does not, and "A = 2.5" matches nothing.
        if (right.kind == Operand::Number && !right.isInt && kind == TColKind::Int) {
            n->asDouble = true;
            n->dvalue = right.number;
            return n;
        }
        Variant v = ConstVariant(right);
        // A string column is compared with the number as typed: "Code = 007" looks for 007, not 7.
        if (right.kind == Operand::Number && kind == TColKind::Str) v = Variant(right.text);
        try {
            // The constant is converted once, to the form the column stores, and not again for
            // each record. A constant the column cannot take is reported with its place in the
            // filter text.
            n->cell = m_store.ToCell(left.col, v, left.name);
        } catch (const EDatabaseError &e) {
            Fail(e.Message(), right.pos);
        }
        return n;
    }

    const QString &m_text;
    const TRecordStore &m_store;
    const std::function<int(const QString &)> &m_colOf;
    // Where the search for the next token begins; m_tok itself has already been read.
    int m_i = 0;
    Token m_tok;
    // Refers to the latest identifier read. Other tokens leave it alone, which does no harm
    // because IsKeyword checks the token kind first.
    bool m_bracketed = false;
};

bool applyOp(TFilterExpr::Node::Op op, int c)
{
    switch (op) {
    case TFilterExpr::Node::Eq:
        return c == 0;
    case TFilterExpr::Node::Ne:
        return c != 0;
    case TFilterExpr::Node::Lt:
        return c < 0;
    case TFilterExpr::Node::Gt:
        return c > 0;
    case TFilterExpr::Node::Le:
        return c <= 0;
    case TFilterExpr::Node::Ge:
        return c >= 0;
    }
    return false;
}

// Computes the truth of one node for one record, descending into children only as far as needed:
// And and Or skip the second side once the first decides. Null gives a plain false, not a third
// state, so NOT turns it into true: for a Null A, "NOT A = 1" accepts the record while "A <> 1"
// rejects it.
bool evalNode(const TFilterExpr::Node &n, const TRecordStore &s, uint32_t slot)
{
    switch (n.kind) {
    case TFilterExpr::Node::And:
        return evalNode(*n.a, s, slot) && evalNode(*n.b, s, slot);
    case TFilterExpr::Node::Or:
        return evalNode(*n.a, s, slot) || evalNode(*n.b, s, slot);
    case TFilterExpr::Node::Not:
        return !evalNode(*n.a, s, slot);
    case TFilterExpr::Node::Constant:
        return n.value;
    case TFilterExpr::Node::NullTest:
        // value is true for IS NULL and false for IS NOT NULL, so a filled field passes the second
        // test as false == false.
        return s.IsNull(n.col, slot) == n.value;
    case TFilterExpr::Node::BoolField:
        // A Null Boolean counts as not set.
        return !s.IsNull(n.col, slot) && s.GetInt(n.col, slot) != 0;
    case TFilterExpr::Node::Cmp: {
        // Applies to every operator, <> included; a Null must not reach the typed reads below.
        if (s.IsNull(n.col, slot)) return false;
        if (n.asDouble) {
            const double a = double(s.GetInt(n.col, slot));
            return applyOp(n.op, a < n.dvalue ? -1 : (a > n.dvalue ? 1 : 0));
        }
        // The usual kinds compared in place (same order as CompareValue); the rest through it.
        switch (s.Kind(n.col)) {
        case TColKind::Float:
        case TColKind::Date: {
            const double a = s.GetDouble(n.col, slot);
            return applyOp(n.op, a < n.cell.D ? -1 : (n.cell.D < a ? 1 : 0));
        }
        case TColKind::Int:
        case TColKind::Bool:
        case TColKind::Bcd: {
            // The constant's cell was made by ToCell for this very column, so both integers are in
            // the same form and can be compared directly.
            const qint64 a = s.GetInt(n.col, slot);
            return applyOp(n.op, a < n.cell.I ? -1 : (n.cell.I < a ? 1 : 0));
        }
        case TColKind::Str:
            // Equality needs no ordering, so the stored text is compared without going through
            // CompareValue. The result is then matched against the operator: for <> with differing
            // texts, false == false gives true. Ordering operators go on to CompareValue.
            if (n.op == TFilterExpr::Node::Eq || n.op == TFilterExpr::Node::Ne)
                return (s.GetStr(n.col, slot) == QStringView(n.cell.S)) == (n.op == TFilterExpr::Node::Eq);
            break;
        default:
            break;
        }
        return applyOp(n.op, s.CompareValue(n.col, slot, n.cell, false, false));
    }
    case TFilterExpr::Node::CmpFields: {
        if (s.IsNull(n.col, slot) || s.IsNull(n.col2, slot)) return false;
        // With equal kinds the second column's value is put into a cell and compared as a constant
        // would be. Only the member belonging to that kind is filled, because CompareValue is
        // called on a column of the same kind.
        if (s.Kind(n.col) == s.Kind(n.col2)) {
            TCellValue v;
            // Both columns were found to be filled above, so the cell must not pass for a Null.
            v.Null = false;
            switch (s.Kind(n.col2)) {
            case TColKind::Int:
            case TColKind::Bool:
            case TColKind::Bcd:
                v.I = s.GetInt(n.col2, slot);
                break;
            case TColKind::Float:
            case TColKind::Date:
                v.D = s.GetDouble(n.col2, slot);
                break;
            case TColKind::Str:
                v.S = s.GetStr(n.col2, slot).toString();
                break;
            case TColKind::Blob:
                v.B = s.GetBlob(n.col2, slot);
                break;
            }
            return applyOp(n.op, s.CompareValue(n.col, slot, v, false, false));
        }
        try {
            // Columns of different kinds, such as a text and a number, meet as variants, which
            // convert where they can.
            const TVariantRelationship r = VarCompareValue(s.GetVariant(n.col, slot), s.GetVariant(n.col2, slot));
            if (r == vrNotEqual) return n.op == TFilterExpr::Node::Ne;
            return applyOp(n.op, r == vrEqual ? 0 : (r == vrLessThan ? -1 : 1));
        } catch (const EVariantError &) {
            // A pair that cannot be compared makes the comparison false for this record instead of
            // ending the filtering with an error.
            return false;
        }
    }
    }
    return false;
}

}   // namespace

// Defined here because Node is complete only in this source, and destroying the root needs the
// complete type.
TFilterExpr::~TFilterExpr() = default;

std::unique_ptr<TFilterExpr> TFilterExpr::Parse(const QString &text, const TRecordStore &store,
                                                const std::function<int(const QString &)> &colOf)
{
    std::unique_ptr<TFilterExpr> e(new TFilterExpr);
    // A blank filter accepts every record. It gets a constant node, so Eval can rely on m_root
    // being set.
    if (text.trimmed().isEmpty()) {
        e->m_root = std::make_unique<Node>();
        e->m_root->kind = Node::Constant;
        e->m_root->value = true;
        return e;
    }
    // The parser lives only for this call, so its references to the arguments stay valid. If it
    // raises, the half-built expression is freed and the caller gets no object.
    Parser p(text, store, colOf);
    e->m_root = p.ParseAll();
    return e;
}

// Leaves the tree unchanged, so one parsed expression can be applied to any number of slots in
// turn.
bool TFilterExpr::Eval(const TRecordStore &store, uint32_t slot) const
{
    return evalNode(*m_root, store, slot);
}
