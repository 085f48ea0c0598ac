/*
 * Splits SQL text into tokens in a single left-to-right pass and writes token ranges back out as
 * SQLite text. The tokenizer stores strings and quoted names in unescaped form, so other code can
 * compare or change them as plain values, and the joiner puts the quotes back through the two
 * quoting functions. White space and comments survive only as a flag on the token that follows
 * them. Text that cannot be split raises ESqlDialectError, in most cases with the offset where the
 * offending piece starts.
 */
#include "appserver/dialect/SqlLexer.h"

#include "platform/rtl/SysUtils.h"

ESqlDialectError::ESqlDialectError(const QString &msg) : std::runtime_error(msg.toStdString()), m_msg(msg) {}

// A Quoted token never matches, so [select] stays a name and is not taken for the keyword.
bool SqlToken::isWord(const char *upperKeyword) const
{
    return kind == Word && text.compare(QLatin1String(upperKeyword), Qt::CaseInsensitive) == 0;
}

namespace {

// "#" may start a word, so #tmp arrives as one Word token. "$" is accepted only after the first
// character, because a leading "$" starts a parameter.
bool isIdentStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u'#';
}
bool isIdentPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

}   // namespace

// The order of the branches matters: comments are tested before the operators "-" and "/", and
// N'...' before identifiers. Each pass either moves i forward or throws, so the loop ends; empty
// text gives an empty list.
SqlTokens SqlTokenize(const QString &sql)
{
    SqlTokens out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    bool space = false;
    auto push = [&](SqlToken::Kind k, QString text, qsizetype pos, bool national = false) {
        SqlToken t;
        t.kind = k;
        t.text = std::move(text);
        t.spaceBefore = space;
        t.national = national;
        t.pos = int(pos);
        out.append(std::move(t));
        // Cleared here, so a gap is credited only to the first token after it.
        space = false;
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            space = true;
            ++i;
            continue;
        }
        // Stops at the line feed and leaves it to the white-space branch; a comment that runs to
        // the end of the text is accepted.
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            while (i < n && sql[i] != u'\n') ++i;
            space = true;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0) throw ESqlDialectError(QStringLiteral("Unterminated comment at offset %1").arg(i));
            i = end + 2;
            space = true;
            continue;
        }
        const bool national = (c == u'N' || c == u'n') && i + 1 < n && sql[i + 1] == u'\'';
        if (c == u'\'' || national) {
            const qsizetype start = i;
            i += national ? 2 : 1;
            QString value;
            for (;;) {
                if (i >= n)
                    throw ESqlDialectError(QStringLiteral("Unterminated string literal at offset %1").arg(start));
                if (sql[i] == u'\'') {
                    // A doubled quote is one quote inside the value: 'it''s' is stored as it's. A
                    // single one ends the literal.
                    if (i + 1 < n && sql[i + 1] == u'\'') {
                        value += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += sql[i++];
            }
            push(SqlToken::String, value, start, national);
            continue;
        }
        if (c == u'[' || c == u'"' || c == u'`') {
            const QChar close = c == u'[' ? u']' : c;
            const qsizetype start = i++;
            QString name;
            for (;;) {
                if (i >= n)
                    throw ESqlDialectError(QStringLiteral("Unterminated quoted identifier at offset %1").arg(start));
                if (sql[i] == close) {
                    // Only the closing character is escaped by doubling: [a]]b] gives the name
                    // a]b, while a "[" inside the brackets is an ordinary character.
                    if (i + 1 < n && sql[i + 1] == close) {
                        name += close;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                name += sql[i++];
            }
            push(SqlToken::Quoted, name, start);
            continue;
        }
        if (c.isDigit() || (c == u'.' && i + 1 < n && sql[i + 1].isDigit())) {
            const qsizetype start = i;
            if (c == u'0' && i + 1 < n && (sql[i + 1] == u'x' || sql[i + 1] == u'X')) {
                i += 2;
                while (i < n && isxdigit(sql[i].toLatin1())) ++i;
            } else {
                while (i < n && sql[i].isDigit()) ++i;
                if (i < n && sql[i] == u'.') {
                    ++i;
                    while (i < n && sql[i].isDigit()) ++i;
                }
                if (i < n && (sql[i] == u'e' || sql[i] == u'E')) {
                    // Looks ahead with j so that the exponent is taken only when a digit follows:
                    // 1e-3 is one number, but 1e becomes the number 1 and the word e.
                    qsizetype j = i + 1;
                    if (j < n && (sql[j] == u'+' || sql[j] == u'-')) ++j;
                    if (j < n && sql[j].isDigit()) {
                        i = j;
                        while (i < n && sql[i].isDigit()) ++i;
                    }
                }
            }
            push(SqlToken::Number, sql.mid(start, i - start), start);
            continue;
        }
        if (isIdentStart(c)) {
            const qsizetype start = i;
            while (i < n && isIdentPart(sql[i])) ++i;
            push(SqlToken::Word, sql.mid(start, i - start), start);
            continue;
        }
        if (c == u'?' || c == u':' || c == u'@' || c == u'$') {
            const qsizetype start = i++;
            if (c == u'@' && i < n && sql[i] == u'@')   // @@IDENTITY and friends
                ++i;
            while (i < n && (c == u'?' ? sql[i].isDigit() : isIdentPart(sql[i]))) ++i;
            // A bare "?" is a complete parameter, while ":", "@" and "$" need at least one more
            // character after them.
            if (c != u'?' && i == start + 1) {
                if (c == u':' && i < n && sql[i] == u':')
                    throw ESqlDialectError(QStringLiteral("Unsupported SQL construct: \"::\" at offset %1").arg(start));
                throw ESqlDialectError(QStringLiteral("Unexpected character \"%1\" at offset %2").arg(c).arg(start));
            }
            push(SqlToken::Param, sql.mid(start, i - start), start);
            continue;
        }
        // Pairs are tried before single characters, so "<=" is one token and not "<" followed by
        // "=". "!" is valid only as part of a pair; alone it falls through to the error below.
        static const char *const two[] = {"<>", "!=", "<=", ">=", "||", "==", "!<", "!>"};
        bool matched = false;
        for (const char *op : two) {
            if (i + 1 < n && sql[i] == QLatin1Char(op[0]) && sql[i + 1] == QLatin1Char(op[1])) {
                push(SqlToken::Op, QString::fromLatin1(op, 2), i);
                i += 2;
                matched = true;
                break;
            }
        }
        if (matched) continue;
        if (QStringLiteral("(),;.=<>+-*/%&|^~").contains(c)) {
            push(SqlToken::Op, QString(c), i);
            ++i;
            continue;
        }
        throw ESqlDialectError(QStringLiteral("Unexpected character \"%1\" at offset %2").arg(c).arg(i));
    }
    return out;
}

QString SqlQuoteString(const QString &value)
{
    return QuotedStr(value);
}

QString SqlQuoteIdentifier(const QString &name)
{
    return AnsiQuotedStr(name, u'"');
}

// Stricter than the tokenizer's idea of a word, since "#" is refused. Keywords are not checked, so
// "select" passes.
bool SqlIsPlainIdentifier(const QString &name)
{
    if (name.isEmpty() || !(name[0].isLetter() || name[0] == u'_')) return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'$')) return false;
    return true;
}

namespace {

// Kinds that could merge with a neighbour of these kinds when written without a gap. Operators are
// left out, so around them only the recorded spacing counts.
bool wordLike(const SqlToken &t)
{
    return t.kind == SqlToken::Word || t.kind == SqlToken::Number || t.kind == SqlToken::Param ||
        t.kind == SqlToken::Quoted || t.kind == SqlToken::String;
}

}   // namespace

QString SqlJoin(const SqlTokens &tokens, qsizetype from, qsizetype to)
{
    // A negative or too large end means the end of the list; from is not adjusted, so it must not
    // be negative.
    if (to < 0 || to > tokens.size()) to = tokens.size();
    QString out;
    for (qsizetype i = from; i < to; ++i) {
        const SqlToken &t = tokens[i];
        // The forced space keeps neighbours apart even when the source had none: 'a'N'b' is two
        // strings, and written as 'a''b' it would read back as the single value a'b. The first
        // token of the range never gets a leading space, so a cut-out part starts cleanly.
        if (i > from && (t.spaceBefore || (wordLike(t) && wordLike(tokens[i - 1])))) out += u' ';
        switch (t.kind) {
        case SqlToken::String:
            out += SqlQuoteString(t.text);
            break;
        case SqlToken::Quoted:
            out += SqlQuoteIdentifier(t.text);
            break;
        default:
            out += t.text;
            break;
        }
    }
    return out;
}
