// SqlLexer: splits SQL text (SQL Server or SQLite flavour) into tokens and joins tokens back into text.
//
// Comments are dropped (they count as white space). Each token remembers whether white space stood before it, so
// the joined text keeps the original spacing where it matters; two word tokens are never glued together.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <stdexcept>

// Raised for SQL text the server does not accept: a lexical error, a construct of the client's dialect that has
// no translation, an unknown procedure or function, a filter row that does not pass the checks. The message names
// the construct.
class ESqlDialectError : public std::runtime_error {
public:
    explicit ESqlDialectError(const QString &msg);
    QString Message() const { return m_msg; }

private:
    QString m_msg;
};

struct SqlToken {
    enum Kind : uint8_t {
        Word,     // identifier or keyword, unquoted
        Quoted,   // [identifier] or "identifier"; text holds the name without the quotes
        Number,   // 12, 3.5, .5, 1e3, 0x1F
        String,   // '...'; text holds the value with quotes removed and '' undoubled
        Param,    // ?, ?12, :name, @name, $name
        Op,       // operators and punctuation: ( ) , ; . = <> != < > <= >= + - * / % || & | ^ ~
    };
    Kind kind = Word;
    QString text;
    bool spaceBefore = false;
    bool national = false;   // String written as N'...'
    int pos = 0;             // offset in the source text

    bool isWord(const char *upperKeyword) const;   // case-insensitive keyword test for Word tokens
    bool isOp(const char *op) const { return kind == Op && text == QLatin1String(op); }
    bool isIdentifier() const { return kind == Word || kind == Quoted; }
};

using SqlTokens = QList<SqlToken>;

// Tokenizes; raises ESqlDialectError for an unterminated string, quoted identifier or comment.
SqlTokens SqlTokenize(const QString &sql);

// Joins tokens into SQLite text. Quoted identifiers are written with double quotes, strings with single quotes
// (and doubled inner quotes), N-strings as plain strings.
QString SqlJoin(const SqlTokens &tokens, qsizetype from = 0, qsizetype to = -1);

// One SQL literal for a value text: 'it''s'. The single quoting routine of the server.
QString SqlQuoteString(const QString &value);
// "name" with inner double quotes doubled. The single identifier-quoting routine of the server.
QString SqlQuoteIdentifier(const QString &name);

// True for a plain identifier: a letter or "_" followed by letters, digits, "_" or "$" (any script's letters).
bool SqlIsPlainIdentifier(const QString &name);
