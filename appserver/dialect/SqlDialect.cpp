/*
 * Translates a batch of SQL Server text into a plan of statements for SQLite. SqlTranslate splits
 * the text into tokens, and a Translator walks over them with one shared position, choosing by the
 * first word of each statement whether it becomes a condition, a block, a procedure call or a
 * plain statement. Plain statements are copied token by token, with the differing constructs
 * rewritten on the way. DECLARE and SET yield no statement: their values are kept during the walk
 * and attached to the statements that read them. What has no translation ends in an
 * ESqlDialectError.
 */
#include "appserver/dialect/SqlDialect.h"
#include "appserver/dialect/SqlDateText.h"

#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <cmath>

namespace {

QString unsupported(const QString &what)
{
    return QStringLiteral("Unsupported SQL construct: %1").arg(what);
}

// The sets hold upper-case words, hence the conversion. Only bare words count: a name in brackets
// or quotes has another token kind and is never taken for a keyword.
bool inSet(const SqlToken &t, const QSet<QString> &set)
{
    return t.kind == SqlToken::Word && set.contains(t.text.toUpper());
}

// Table hints of SQL Server that rewritePlain drops, both as WITH (NOLOCK) and as the bare
// (NOLOCK) after a table. statementEnd also asks this set, so as not to take a hint after WITH for
// the start of a new statement.
const QSet<QString> &lockHints()
{
    static const QSet<QString> s = {
        QStringLiteral("NOLOCK"),         QStringLiteral("READUNCOMMITTED"), QStringLiteral("READCOMMITTED"),
        QStringLiteral("ROWLOCK"),        QStringLiteral("UPDLOCK"),         QStringLiteral("HOLDLOCK"),
        QStringLiteral("READPAST"),       QStringLiteral("PAGLOCK"),         QStringLiteral("TABLOCK"),
        QStringLiteral("TABLOCKX"),       QStringLiteral("XLOCK"),           QStringLiteral("NOWAIT"),
        QStringLiteral("REPEATABLEREAD"), QStringLiteral("SERIALIZABLE"),    QStringLiteral("READCOMMITTEDLOCK"),
        QStringLiteral("NOEXPAND")};
    return s;
}

// Words whose appearance means a construct without translation.
const QSet<QString> &rejectedWords()
{
    // rewritePlain looks up every bare word it reaches here, wherever it stands, so a column with
    // such a name has to be written in brackets or quotes.
    static const QSet<QString> s = {QStringLiteral("APPLY"),          QStringLiteral("MERGE"),
                                    QStringLiteral("PIVOT"),          QStringLiteral("UNPIVOT"),
                                    QStringLiteral("OUTPUT"),         QStringLiteral("DECLARE"),
                                    QStringLiteral("OPENQUERY"),      QStringLiteral("OPENROWSET"),
                                    QStringLiteral("OPENXML"),        QStringLiteral("OPENJSON"),
                                    QStringLiteral("OPENDATASOURCE"), QStringLiteral("RAISERROR"),
                                    QStringLiteral("THROW"),          QStringLiteral("READTEXT"),
                                    QStringLiteral("WRITETEXT"),      QStringLiteral("UPDATETEXT"),
                                    QStringLiteral("SYSOBJECTS"),     QStringLiteral("SYSCOLUMNS"),
                                    QStringLiteral("SYSFOREIGNKEYS"), QStringLiteral("SYSINDEXES"),
                                    QStringLiteral("SYSDATABASES"),   QStringLiteral("INFORMATION_SCHEMA"),
                                    QStringLiteral("COLLATE"),        QStringLiteral("GO"),
                                    QStringLiteral("WAITFOR"),        QStringLiteral("SCOPE_IDENTITY"),
                                    QStringLiteral("IDENT_CURRENT"),  QStringLiteral("CONTAINSTABLE"),
                                    QStringLiteral("FREETEXTTABLE")};
    return s;
}

// Words that end a table reference (so the next word is not an alias).
const QSet<QString> &clauseWords()
{
    // Used after a table function: in "FROM fn_X(1) WHERE ..." the word WHERE is in this set, so
    // the call counts as having no alias.
    static const QSet<QString> s = {
        QStringLiteral("WHERE"),  QStringLiteral("INNER"),  QStringLiteral("LEFT"),      QStringLiteral("RIGHT"),
        QStringLiteral("FULL"),   QStringLiteral("OUTER"),  QStringLiteral("CROSS"),     QStringLiteral("JOIN"),
        QStringLiteral("ON"),     QStringLiteral("GROUP"),  QStringLiteral("ORDER"),     QStringLiteral("HAVING"),
        QStringLiteral("UNION"),  QStringLiteral("EXCEPT"), QStringLiteral("INTERSECT"), QStringLiteral("LIMIT"),
        QStringLiteral("WITH"),   QStringLiteral("SET"),    QStringLiteral("NATURAL"),   QStringLiteral("USING"),
        QStringLiteral("WINDOW"), QStringLiteral("AND"),    QStringLiteral("OR"),        QStringLiteral("ELSE"),
        QStringLiteral("END"),    QStringLiteral("SELECT"), QStringLiteral("FROM"),      QStringLiteral("VALUES")};
    return s;
}

// Words that begin a new statement of a batch written without ";".
const QSet<QString> &statementWords()
{
    // SELECT, SET and WITH are not in the set because they can also stand inside a statement;
    // statementEnd decides about them by their surroundings.
    static const QSet<QString> s = {
        QStringLiteral("UPDATE"),   QStringLiteral("DELETE"),   QStringLiteral("INSERT"),  QStringLiteral("EXEC"),
        QStringLiteral("EXECUTE"),  QStringLiteral("IF"),       QStringLiteral("DECLARE"), QStringLiteral("BEGIN"),
        QStringLiteral("MERGE"),    QStringLiteral("TRUNCATE"), QStringLiteral("CREATE"),  QStringLiteral("DROP"),
        QStringLiteral("ALTER"),    QStringLiteral("WHILE"),    QStringLiteral("PRINT"),   QStringLiteral("COMMIT"),
        QStringLiteral("ROLLBACK"), QStringLiteral("GO"),       QStringLiteral("RETURN"),  QStringLiteral("SAVE")};
    return s;
}

// A call with such a prefix is treated as a server routine even when its name is not known, so
// that it fails here with its name instead of reaching SQLite.
bool hasRoutinePrefix(const QString &name)
{
    return name.startsWith(QLatin1String("fn_"), Qt::CaseInsensitive) ||
        name.startsWith(QLatin1String("usp_"), Qt::CaseInsensitive) ||
        name.startsWith(QLatin1String("sp_"), Qt::CaseInsensitive);
}

// The position -1 marks a token that is not from the source. rewritePlain uses it at the end to
// find the commas it wrote itself.
SqlToken makeToken(SqlToken::Kind kind, const QString &text, bool space = true)
{
    SqlToken t;
    t.kind = kind;
    t.text = text;
    t.spaceBefore = space;
    t.pos = -1;   // put in by the translation
    return t;
}

enum class TopLevel { First, Last };

// The index of the first (or the last) token of tokens[from, to) outside parentheses that match takes; -1 when
// none. Parentheses count from from on.
template <typename Match>
qsizetype findTopLevel(const SqlTokens &tokens, qsizetype from, qsizetype to, Match match,
                       TopLevel which = TopLevel::First)
{
    // The brackets themselves are never offered to match. In "CAST(a AS int) AS varchar(5)" the
    // first AS lies at depth 1 and is passed over, so the second one is found.
    qsizetype found = -1;
    int d = 0;
    for (qsizetype j = from; j < to; ++j) {
        if (tokens[j].isOp("("))
            ++d;
        else if (tokens[j].isOp(")"))
            --d;
        else if (d == 0 && match(tokens[j])) {
            found = j;
            if (which == TopLevel::First) break;
        }
    }
    return found;
}

Variant numberVariant(const QString &text, bool negative)
{
    // Hexadecimal comes first because a number such as 0x1E contains an E and would otherwise be
    // read as a floating-point number. 0x1F gives 31.
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        bool ok = false;
        qlonglong v = text.mid(2).toLongLong(&ok, 16);
        return Variant(negative ? -v : v);
    }
    if (text.contains(u'.') || text.contains(u'e') || text.contains(u'E')) {
        const double d = text.toDouble();
        return Variant(negative ? -d : d);
    }
    bool ok = false;
    qlonglong v = text.toLongLong(&ok);
    // A whole number beyond 64 bits becomes a floating-point value instead of failing.
    if (!ok) return Variant(negative ? -text.toDouble() : text.toDouble());
    if (negative) v = -v;
    // The sign is applied before the range is tested, so -2147483648 is still a 32-bit value,
    // while 2147483648 needs the 64-bit form.
    if (v >= INT32_MIN && v <= INT32_MAX) return Variant(int(v));
    return Variant(v);
}

// Translates one batch per object: the position, the variables and the counter of table function
// calls carry on from statement to statement. The tokens and the routine names are held by
// reference and must outlive it.
class Translator {
public:
    Translator(const SqlTokens &tokens, const ISqlRoutineNames &names, bool schemaChanges = false)
        : t(tokens), names(names), schemaChanges(schemaChanges)
    {
        // The whole batch is searched beforehand, so a variable that is used ahead of its DECLARE
        // is refused too, and not taken for a parameter of the caller.
        for (const SqlToken &k : tokens) declaring = declaring || k.isWord("DECLARE");
    }

    SqlPlan parseBatch()
    {
        SqlPlan plan;
        while (p < t.size()) {
            if (t[p].isOp(";")) {
                ++p;
                continue;
            }
            // statementEnd stops in front of ELSE and END, and parseStatement takes those that
            // belong to an IF or a BEGIN. One that turns up here has no partner.
            if (t[p].isWord("ELSE") || t[p].isWord("END"))
                throw ESqlDialectError(
                    QStringLiteral("Unexpected %1 at offset %2").arg(t[p].text.toUpper()).arg(t[p].pos));
            SqlPlanStatement st;
            // DECLARE, SET of a variable and SET NOCOUNT return false, so the plan can hold fewer
            // statements than the text.
            if (parseStatement(st)) plan.statements.append(std::move(st));
        }
        return plan;
    }

private:
    const SqlTokens &t;
    const ISqlRoutineNames &names;
    bool schemaChanges = false;   // CREATE / DROP / ALTER pass as plain statements
    // The next token to read. The parse methods move it past what they took; rewritePlain and
    // rewriteRoutine work with an index of their own and leave it alone.
    qsizetype p = 0;
    // Runs through the whole batch, so two calls of the same table function get different names,
    // fn_X__1 and fn_X__2.
    int cteCounter = 0;
    // The batch's variables: declared by DECLARE, given a value by SET, read by the statements after them.
    struct Variable {
        QString name;   // as declared, with "@"
        QString type;   // upper case, without length or precision
        Variant value;
    };
    QHash<QString, Variable> variables;   // key: the name without "@", case folded
    bool declaring = false;               // the batch declares a variable: every variable it uses must be declared
    // Values are settled during translation, before it is known which branch will run. DECLARE and
    // SET are therefore refused while this is above 0.
    int nesting = 0;                      // inside IF or BEGIN ... END

    // "@Lo" and "@LO" both give "lo", so variables are found without regard to case.
    static QString variableKey(const QString &name) { return name.mid(1).toCaseFolded(); }
    static bool isVariable(const SqlToken &k)
    {
        return k.kind == SqlToken::Param && k.text.startsWith(u'@') && !k.text.startsWith(QLatin1String("@@"));
    }

    // The variable a statement reads at token i: its value goes with the statement. A batch that declares
    // variables uses no other; "@x =" where a select list or SET clause assigns is refused (SQLite would read it as
    // a comparison). Without DECLARE in the batch a name stays a parameter the caller binds. False: no variable.
    bool readVariable(SqlPlanStatement &st, qsizetype i, const SqlToken *before)
    {
        const SqlToken &k = t[i];
        if (!isVariable(k)) return false;
        // The value is copied into the statement at this moment. In "SET @x = 1; SELECT @x; SET @x
        // = 2; SELECT @x" the first SELECT carries 1 and the second 2.
        const auto v = variables.constFind(variableKey(k.text));
        if (v == variables.cend()) {
            if (!declaring) return false;
            throw ESqlDialectError(unsupported(QStringLiteral("the variable %1 is used without DECLARE").arg(k.text)));
        }
        // before is the last token written. After SELECT, SET or a comma "@x =" would assign;
        // after WHERE or AND it is an ordinary comparison and passes.
        if (at(i + 1) && t[i + 1].isOp("=") && before &&
            (before->isWord("SELECT") || before->isWord("DISTINCT") || before->isWord("ALL") || before->isWord("SET") ||
             before->isOp(",")))
            throw ESqlDialectError(
                unsupported(QStringLiteral("assignment to the variable %1 inside a statement").arg(k.text)));
        // A variable read several times in one statement is attached once, in the spelling of its
        // first use.
        for (const auto &have : st.variables)
            if (variableKey(have.first) == variableKey(k.text)) return true;
        st.variables.append({k.text, v->value});
        return true;
    }

    // The scalar types a variable may be declared with.
    static const QSet<QString> &scalarTypes()
    {
        // A type added here also needs a look at convertVariable: one that no branch there
        // recognises is treated as text, as the character types and UNIQUEIDENTIFIER are.
        static const QSet<QString> s = {QStringLiteral("INT"),       QStringLiteral("INTEGER"),
                                        QStringLiteral("BIGINT"),    QStringLiteral("SMALLINT"),
                                        QStringLiteral("TINYINT"),   QStringLiteral("BIT"),
                                        QStringLiteral("DECIMAL"),   QStringLiteral("NUMERIC"),
                                        QStringLiteral("MONEY"),     QStringLiteral("SMALLMONEY"),
                                        QStringLiteral("FLOAT"),     QStringLiteral("REAL"),
                                        QStringLiteral("CHAR"),      QStringLiteral("VARCHAR"),
                                        QStringLiteral("NCHAR"),     QStringLiteral("NVARCHAR"),
                                        QStringLiteral("DATE"),      QStringLiteral("DATETIME"),
                                        QStringLiteral("DATETIME2"), QStringLiteral("SMALLDATETIME"),
                                        QStringLiteral("TIME"),      QStringLiteral("UNIQUEIDENTIFIER")};
        return s;
    }

    // The literal of a DECLARE's or SET's value at p (a number, a text, NULL), ending at end, converted to the
    // variable's type. A sub-query or any other expression is refused, naming the variable.
    Variant variableValue(const Variable &var, qsizetype end)
    {
        const QString verb = QStringLiteral("SET of the variable %1").arg(var.name);
        if (p >= end) throw ESqlDialectError(QStringLiteral("%1 has no value").arg(verb));
        // A sub-query is looked for ahead of the literal test only to give it a message of its
        // own.
        for (qsizetype j = p; j < end; ++j)
            if (t[j].isWord("SELECT")) throw ESqlDialectError(unsupported(verb + QStringLiteral(" from a sub-query")));
        const SqlToken &k = t[p];
        const bool literal = k.kind == SqlToken::String || k.kind == SqlToken::Number || k.isWord("NULL") ||
            ((k.isOp("-") || k.isOp("+")) && at(p + 1) && t[p + 1].kind == SqlToken::Number);
        if (!literal)
            throw ESqlDialectError(unsupported(verb + QStringLiteral(" to an expression (only a literal or NULL)")));
        // literalAt moves p past the literal. If p has not reached end after that, more follows:
        // in "SET @x = 1 + 2" the 1 is read and the "+" is left, so it is refused as an
        // expression.
        Variant v = literalAt(p, var.name);
        if (p != end)
            throw ESqlDialectError(unsupported(verb + QStringLiteral(" to an expression (only a literal or NULL)")));
        return convertVariable(var, v);
    }

    // A value as the variable's type holds it: whole numbers for the integer types (BIT 0 or 1), numbers for the
    // others of numbers, the text of a number for the text types, the stored form of a date for the date types.
    static Variant convertVariable(const Variable &var, const Variant &v)
    {
        // NULL fits every type and must not reach the conversions below.
        if (v.IsNull()) return v;
        const QString &type = var.type;
        auto refuse = [&] {
            return ESqlDialectError(
                QStringLiteral("The value %1 of the variable %2 is no %3").arg(SqlLiteral(v), var.name, type));
        };
        const bool text = v.IsStr();
        // The ending INT covers INT, BIGINT, SMALLINT and TINYINT; BIT and INTEGER have to be
        // named.
        if (type == QLatin1String("BIT") || type.endsWith(QLatin1String("INT")) || type == QLatin1String("INTEGER")) {
            qint64 n = 0;
            // A text must be a whole number as it stands: '12' is taken, '12.5' is refused,
            // although the number 12.5 is cut to 12 below.
            if (text) {
                bool ok = false;
                n = v.ToString().trimmed().toLongLong(&ok);
                if (!ok) throw refuse();
            } else {
                n = v.IsFloat() ? qint64(v.ToDouble()) : v.ToInt64();   // the fraction is cut off
            }
            // Any value but 0 counts as 1, so 5 is stored as 1.
            if (type == QLatin1String("BIT")) n = n != 0 ? 1 : 0;
            return Variant(n);
        }
        if (type == QLatin1String("DECIMAL") || type == QLatin1String("NUMERIC") ||
            type.endsWith(QLatin1String("MONEY")) || type == QLatin1String("FLOAT") || type == QLatin1String("REAL")) {
            // A whole number keeps its kind even for DECIMAL or FLOAT; other numbers become
            // floating point.
            if (!text) return v.IsOrdinal() ? v : Variant(v.ToDouble());
            bool ok = false;
            const double d = v.ToString().trimmed().toDouble(&ok);
            if (!ok) throw refuse();
            return Variant(d);
        }
        if (type.startsWith(QLatin1String("DATE")) || type.endsWith(QLatin1String("DATETIME")) ||
            type == QLatin1String("TIME")) {
            // Numbers are not taken as dates, only texts. DATE at the start covers DATETIME2 as
            // well, and the ending DATETIME covers SMALLDATETIME.
            if (!text) throw refuse();
            const QString date = SqlNormalizeDateLiteral(v.ToString());
            // '2024-01-31' is stored as '20240131'. A text that is no date with a year, such as
            // '10:30' for a TIME, is kept as written.
            return Variant(date.isEmpty() ? v.ToString() : date);
        }
        return text ? v : Variant(SqlLiteral(v));
    }

    // DECLARE @x type [= literal] [, @y type ...]: no statement of the plan.
    void parseDeclare()
    {
        // The end is found first and bounds the whole list, so a DECLARE without ";" stops in
        // front of the next statement.
        const qsizetype end = statementEnd(p);
        if (nesting > 0) throw ESqlDialectError(unsupported(QStringLiteral("DECLARE inside IF or BEGIN ... END")));
        ++p;
        for (;;) {
            // When the text ends right after DECLARE or a comma there is no token at p, so the
            // offset of the last token is reported instead.
            if (p >= end || !isVariable(t[p]))
                throw ESqlDialectError(QStringLiteral("DECLARE needs a variable name (offset %1)")
                                           .arg(p < t.size() ? t[p].pos : (t.isEmpty() ? 0 : t.last().pos)));
            Variable var;
            var.name = t[p].text;
            if (variables.contains(variableKey(var.name)))
                throw ESqlDialectError(QStringLiteral("The variable %1 is declared twice").arg(var.name));
            ++p;
            if (p < end && t[p].isWord("AS")) ++p;
            if (p >= end || !t[p].isIdentifier())
                throw ESqlDialectError(QStringLiteral("DECLARE of the variable %1 needs a type").arg(var.name));
            var.type = t[p].text.toUpper();
            if (var.type == QLatin1String("TABLE"))
                throw ESqlDialectError(unsupported(QStringLiteral("DECLARE of the table variable %1").arg(var.name)));
            if (var.type == QLatin1String("CURSOR"))
                throw ESqlDialectError(unsupported(QStringLiteral("DECLARE of the cursor %1").arg(var.name)));
            if (!scalarTypes().contains(var.type))
                throw ESqlDialectError(
                    unsupported(QStringLiteral("DECLARE of the variable %1 as %2").arg(var.name, t[p].text)));
            ++p;
            // The length or precision is skipped as a whole. This has to come before the search
            // for the comma, or at least not stop at the one in DECIMAL(10, 2); the bracket depth
            // in findTopLevel sees to the same for later brackets.
            if (p < end && t[p].isOp("(")) p = matchingClose(p) + 1;
            var.value = Variant::Null();
            qsizetype next = findTopLevel(t, p, end, [](const SqlToken &x) { return x.isOp(","); });
            if (next < 0) next = end;
            if (p < end && t[p].isOp("=")) {
                ++p;
                // The value may reach only as far as the next comma, so that in "@a INT = 1, @b
                // INT" the literal of @a ends before @b.
                var.value = variableValue(var, next);
            }
            if (p != next)
                throw ESqlDialectError(QStringLiteral("Unexpected \"%1\" in the DECLARE of %2 (offset %3)")
                                           .arg(t[p].text, var.name)
                                           .arg(t[p].pos));
            // Only a fully read variable is entered. Its key then makes a second DECLARE of the
            // same name fail anywhere later in the batch.
            variables.insert(variableKey(var.name), var);
            if (p >= end) break;
            ++p;   // ","
        }
    }

    // SET @x = literal: no statement of the plan; the statements after it read the value.
    void parseSetVariable()
    {
        const qsizetype end = statementEnd(p);
        const SqlToken &name = t[p + 1];
        // The iterator allows the stored value to be replaced in place. Statements that are
        // already translated hold their own copy and do not change.
        const auto v = variables.find(variableKey(name.text));
        if (v == variables.end())
            throw ESqlDialectError(
                unsupported(QStringLiteral("SET of the variable %1 without DECLARE").arg(name.text)));
        if (nesting > 0)
            throw ESqlDialectError(
                unsupported(QStringLiteral("SET of the variable %1 inside IF or BEGIN ... END").arg(name.text)));
        p += 2;
        if (p >= end || !t[p].isOp("="))
            throw ESqlDialectError(unsupported(
                QStringLiteral("SET of the variable %1 to an expression (only a literal or NULL)").arg(name.text)));
        ++p;
        v->value = variableValue(*v, end);
    }

    // Gives nullptr beyond the last token, which lets callers look ahead without testing the size
    // first. Only the upper end is tested.
    const SqlToken *at(qsizetype i) const { return i < t.size() ? &t[i] : nullptr; }

    // open must be the index of a "(". The search runs to the end of the whole text, not of the
    // statement, and a bracket that is never closed raises an error.
    qsizetype matchingClose(qsizetype open) const
    {
        int depth = 0;
        for (qsizetype i = open; i < t.size(); ++i) {
            if (t[i].isOp("("))
                ++depth;
            else if (t[i].isOp(")") && --depth == 0)
                return i;
        }
        throw ESqlDialectError(QStringLiteral("Missing \")\" for the \"(\" at offset %1").arg(t[open].pos));
    }

    // The index of the first token after the statement that starts at from.
    qsizetype statementEnd(qsizetype from) const
    {
        // The first word matters for two decisions below: whether a SET belongs to the statement
        // and whether it may contain a SELECT of its own.
        const QString first = t[from].kind == SqlToken::Word ? t[from].text.toUpper() : QString();
        int depth = 0, caseDepth = 0;
        bool selectSeen = false;
        for (qsizetype i = from; i < t.size(); ++i) {
            const SqlToken &k = t[i];
            if (k.isOp("(")) {
                ++depth;
                continue;
            }
            if (k.isOp(")")) {
                if (depth == 0) throw ESqlDialectError(QStringLiteral("Unexpected \")\" at offset %1").arg(k.pos));
                --depth;
                continue;
            }
            // Nothing inside brackets ends a statement, so sub-queries and lists are passed over
            // whole.
            if (depth > 0) continue;
            if (k.isOp(";")) return i;
            if (k.kind != SqlToken::Word) continue;
            // CASE is counted because its ELSE and END look like those of IF and BEGIN. Without
            // the count "SELECT CASE WHEN a = 1 THEN 2 ELSE 3 END" would be cut at the ELSE.
            if (k.isWord("CASE")) {
                ++caseDepth;
                continue;
            }
            if (k.isWord("END") && caseDepth > 0) {
                --caseDepth;
                continue;
            }
            // The first token never ends its own statement; otherwise an UPDATE would stop at
            // once, as it is one of the statement words.
            if (i == from || caseDepth > 0) continue;
            if (k.isWord("ELSE") || k.isWord("END")) return i;
            if (inSet(k, statementWords())) return i;
            // Only in an UPDATE is SET a clause of the statement; elsewhere it starts the next
            // one.
            if (k.isWord("SET") && first != QLatin1String("UPDATE")) return i;
            // WITH and a name begin a common table expression and so a new statement. In WITH
            // (NOLOCK) a bracket follows, and the statement goes on.
            if (k.isWord("WITH") && at(i + 1) && at(i + 1)->isIdentifier() && !inSet(*at(i + 1), lockHints())) return i;
            if (k.isWord("SELECT")) {
                const SqlToken &prev = t[i - 1];
                if (prev.isWord("UNION") || prev.isWord("ALL") || prev.isWord("EXCEPT") || prev.isWord("INTERSECT"))
                    continue;
                // The first SELECT after INSERT or WITH is part of that statement, a second one is
                // not: "INSERT INTO A SELECT 1 SELECT 2" ends before the last SELECT. Members of a
                // UNION were let through above.
                if ((first == QLatin1String("INSERT") || first == QLatin1String("WITH")) && !selectSeen) {
                    selectSeen = true;
                    continue;
                }
                return i;
            }
        }
        return t.size();
    }

    // Parses one statement at p; false when it produced nothing (SET NOCOUNT).
    bool parseStatement(SqlPlanStatement &out)
    {
        while (p < t.size() && t[p].isOp(";")) ++p;
        if (p >= t.size()) throw ESqlDialectError(QStringLiteral("A statement is missing at the end of the text"));
        const SqlToken &k = t[p];
        if (k.isWord("IF")) return parseIf(out), true;
        if (k.isWord("BEGIN")) {
            const SqlToken *n = at(p + 1);
            if (n && (n->isWord("TRAN") || n->isWord("TRANSACTION") || n->isWord("TRY") || n->isWord("DISTRIBUTED")))
                throw ESqlDialectError(unsupported(QStringLiteral("BEGIN %1 inside a batch").arg(n->text.toUpper())));
            ++p;
            // The statements of a block are kept in thenBranch. An empty BEGIN ... END gives a
            // block without statements.
            out.kind = SqlPlanStatement::Block;
            for (;;) {
                while (p < t.size() && t[p].isOp(";")) ++p;
                if (p >= t.size()) throw ESqlDialectError(QStringLiteral("BEGIN without END"));
                if (t[p].isWord("END")) {
                    ++p;
                    break;
                }
                // Blocks and conditions nest by recursion. The depth is raised around the inner
                // call so that a DECLARE or SET in it is refused.
                SqlPlanStatement inner;
                ++nesting;
                const bool made = parseStatement(inner);
                --nesting;
                if (made) out.thenBranch.append(std::move(inner));
            }
            return true;
        }
        if (k.isWord("EXEC") || k.isWord("EXECUTE")) {
            ++p;
            parseExec(out);
            return true;
        }
        if (k.isWord("DECLARE")) {
            parseDeclare();
            return false;
        }
        if (k.isWord("SET")) {
            const SqlToken *n = at(p + 1);
            if (n && isVariable(*n)) {
                parseSetVariable();
                return false;
            }
            // SET NOCOUNT has no effect on the plan; the rest of it, ON or OFF, is skipped with
            // it.
            if (n && n->isWord("NOCOUNT")) {
                p = statementEnd(p);
                return false;
            }
            throw ESqlDialectError(unsupported(QStringLiteral("SET %1").arg(n ? n->text : QString())));
        }
        if (k.isWord("COMMIT") || k.isWord("ROLLBACK") || k.isWord("SAVE"))
            throw ESqlDialectError(unsupported(QStringLiteral("%1 inside a batch").arg(k.text.toUpper())));
        if ((k.isWord("CREATE") || k.isWord("DROP") || k.isWord("ALTER")) && !schemaChanges)
            throw ESqlDialectError(unsupported(QStringLiteral("%1 (schema changes)").arg(k.text.toUpper())));
        if (k.isWord("WHILE") || k.isWord("PRINT") || k.isWord("RETURN") || k.isWord("MERGE") || k.isWord("GO"))
            throw ESqlDialectError(unsupported(k.text.toUpper()));
        // A procedure name at the start of a statement is a call even without EXEC. parseExec
        // expects p on the name, which is why the EXEC branch above steps past its word first.
        if (k.isIdentifier() && names.RoutineKind(routineName(p)) == SqlRoutineKind::Procedure) {
            parseExec(out);
            return true;
        }
        // end lies behind p, since statementEnd does not stop at its first token and semicolons
        // were skipped above. Each pass of parseBatch therefore moves forward.
        const qsizetype end = statementEnd(p);
        out = rewritePlain(p, end);
        p = end;
        return true;
    }

    // The routine name at i ("dbo." skipped); does not move p.
    QString routineName(qsizetype i) const
    {
        // "dbo.usp_X" gives "usp_X". Any other owner in front is not skipped, and its own name is
        // returned.
        if (at(i + 2) && at(i + 1)->isOp(".") && t[i].isIdentifier() &&
            t[i].text.compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0)
            return t[i + 2].text;
        return t[i].text;
    }

    void parseIf(SqlPlanStatement &out)
    {
        ++p;
        out.kind = SqlPlanStatement::IfExists;
        if (at(p) && t[p].isWord("NOT")) {
            out.negate = true;
            ++p;
        }
        if (!at(p) || !t[p].isWord("EXISTS") || !at(p + 1) || !t[p + 1].isOp("("))
            throw ESqlDialectError(unsupported(QStringLiteral("IF with a condition other than [NOT] EXISTS (...)")));
        const qsizetype close = matchingClose(p + 1);
        // The condition is translated as a statement of its own between the brackets, so a TOP in
        // it becomes a LIMIT at its end.
        SqlPlanStatement cond = rewritePlain(p + 2, close);
        if (cond.tokens.isEmpty() || !(cond.tokens.first().isWord("SELECT") || cond.tokens.first().isWord("WITH")))
            throw ESqlDialectError(QStringLiteral("IF EXISTS needs a SELECT"));
        // The condition's tokens, table function calls and variables move into the IF itself,
        // whose kind stays IfExists.
        out.tokens = cond.tokens;
        out.functions = cond.functions;
        out.variables = cond.variables;
        p = close + 1;
        ++nesting;
        SqlPlanStatement thenSt;
        // A branch such as SET NOCOUNT ON makes nothing, and the list of that branch then stays
        // empty.
        if (parseStatement(thenSt)) out.thenBranch.append(std::move(thenSt));
        // The look past semicolons uses q, so that "IF ... UPDATE ...; ELSE ..." finds its ELSE.
        // Without an ELSE p stays where it was.
        qsizetype q = p;
        while (q < t.size() && t[q].isOp(";")) ++q;
        if (q < t.size() && t[q].isWord("ELSE")) {
            p = q + 1;
            SqlPlanStatement elseSt;
            if (parseStatement(elseSt)) out.elseBranch.append(std::move(elseSt));
        }
        --nesting;
    }

    // Reads one constant at i and moves i past it; when it throws, i is unchanged. It serves
    // variable values as well as the arguments of procedures and table functions, and context
    // names the one at fault in the message.
    Variant literalAt(qsizetype &i, const QString &context) const
    {
        const SqlToken &k = t[i];
        if (k.kind == SqlToken::String) {
            ++i;
            return Variant(k.text);
        }
        if (k.kind == SqlToken::Number) {
            ++i;
            return numberVariant(k.text, false);
        }
        if ((k.isOp("-") || k.isOp("+")) && at(i + 1) && t[i + 1].kind == SqlToken::Number) {
            // After the step of two tokens the number stands at i - 1; k still refers to the sign.
            i += 2;
            return numberVariant(t[i - 1].text, k.isOp("-"));
        }
        if (k.isWord("NULL")) {
            ++i;
            return Variant::Null();
        }
        if (k.kind == SqlToken::Param && k.text.startsWith(u'@') && at(i + 1) && t[i + 1].isOp("="))
            throw ESqlDialectError(unsupported(QStringLiteral("named argument %1 of %2").arg(k.text, context)));
        throw ESqlDialectError(QStringLiteral("The arguments of %1 must be constants (found \"%2\" at offset %3)")
                                   .arg(context, k.kind == SqlToken::String ? SqlQuoteString(k.text) : k.text)
                                   .arg(k.pos));
    }

    void parseExec(SqlPlanStatement &out)
    {
        if (!at(p)) throw ESqlDialectError(QStringLiteral("EXEC without a procedure name"));
        if (t[p].isOp("(")) throw ESqlDialectError(unsupported(QStringLiteral("EXEC of dynamic SQL text")));
        if (t[p].kind == SqlToken::Param)
            throw ESqlDialectError(unsupported(QStringLiteral("EXEC with a return variable")));
        if (!t[p].isIdentifier()) throw ESqlDialectError(QStringLiteral("EXEC without a procedure name"));
        const qsizetype start = p;
        const QString name = routineName(p);
        // The two names differ only when "dbo." was skipped, and p then moves past it to the
        // procedure name itself.
        if (name != t[p].text) p += 2;
        if (names.RoutineKind(name) != SqlRoutineKind::Procedure)
            throw ESqlDialectError(QStringLiteral("Unknown server procedure: %1").arg(name));
        // The end is searched from the name, not from EXEC. The name is the first token of that
        // search and so cannot be taken for the start of another statement.
        const qsizetype end = statementEnd(start);
        ++p;
        out.kind = SqlPlanStatement::Exec;
        out.procedure = name;
        while (p < end) {
            // A declared variable is replaced by its present value, so the call holds only
            // constants. In a batch without DECLARE, literalAt refuses a variable as not constant.
            if (isVariable(t[p]) && !(at(p + 1) && t[p + 1].isOp("=")) && variables.contains(variableKey(t[p].text)))
                out.args.append(variables.value(variableKey(t[p++].text)).value);
            else if (isVariable(t[p]) && declaring && !(at(p + 1) && t[p + 1].isOp("=")))
                throw ESqlDialectError(
                    unsupported(QStringLiteral("the variable %1 is used without DECLARE").arg(t[p].text)));
            else
                out.args.append(literalAt(p, name));
            if (p < end) {
                if (!t[p].isOp(","))
                    throw ESqlDialectError(QStringLiteral("Expected \",\" between the arguments of %1 at offset %2")
                                               .arg(name)
                                               .arg(t[p].pos));
                ++p;
                // "EXEC usp_X 1," would otherwise leave the loop quietly with one argument.
                if (p >= end)
                    throw ESqlDialectError(QStringLiteral("An argument of %1 is missing after \",\"").arg(name));
            }
        }
    }

    // A TOP that was read and not yet written. SQL Server puts the number after SELECT, SQLite
    // puts LIMIT at the end of the query, so the count waits here with the bracket depth of its
    // SELECT.
    struct PendingLimit {
        int depth;
        QString count;
    };

    // Copies the tokens from from up to, but not including, to into a new statement and rewrites
    // them on the way. It does not move p; the caller does.
    SqlPlanStatement rewritePlain(qsizetype from, qsizetype to)
    {
        SqlPlanStatement st;
        st.kind = SqlPlanStatement::Statement;
        SqlTokens &o = st.tokens;
        if (from >= to) throw ESqlDialectError(QStringLiteral("Empty statement"));
        const SqlToken &first = t[from];
        QList<PendingLimit> limits;
        QHash<qsizetype, qsizetype> jumps;   // CAST: at the AS, continue at the closing bracket
        int depth = 0;
        qsizetype i = from;

        if (first.isWord("TRUNCATE")) {
            if (!at(from + 1) || !t[from + 1].isWord("TABLE"))
                throw ESqlDialectError(unsupported(QStringLiteral("TRUNCATE")));
            // "TRUNCATE TABLE T" becomes "DELETE FROM T". Both source words are replaced, so the
            // copy goes on at the table name.
            o.append(makeToken(SqlToken::Word, QStringLiteral("DELETE"), false));
            o.append(makeToken(SqlToken::Word, QStringLiteral("FROM")));
            i = from + 2;
        } else if (first.isWord("DELETE") || first.isWord("INSERT") || first.isWord("UPDATE")) {
            const SqlToken *n = at(from + 1);
            if (n && n->isWord("TOP"))
                throw ESqlDialectError(unsupported(QStringLiteral("TOP in %1").arg(first.text.toUpper())));
            // The first word is copied here and the loop starts at the second, which leaves room
            // to put in the FROM or INTO that SQL Server lets one omit: "DELETE T" becomes "DELETE
            // FROM T".
            o.append(first);
            i = from + 1;
            if (first.isWord("DELETE") && n && !n->isWord("FROM"))
                o.append(makeToken(SqlToken::Word, QStringLiteral("FROM")));
            if (first.isWord("INSERT") && n && !n->isWord("INTO"))
                o.append(makeToken(SqlToken::Word, QStringLiteral("INTO")));
        } else if (first.isWord("SELECT")) {
            // The first FROM or INTO outside brackets decides: an INTO ahead of the FROM would
            // create a table from the result.
            const qsizetype j =
                findTopLevel(t, from, to, [](const SqlToken &k) { return k.isWord("FROM") || k.isWord("INTO"); });
            if (j >= 0 && t[j].isWord("INTO")) throw ESqlDialectError(unsupported(QStringLiteral("SELECT ... INTO")));
        }

        auto flushLimits = [&](int atDepth) {
            // The innermost TOP is the last in the list, so limits are written from the inside
            // outwards, and those of outer queries wait for their own end.
            while (!limits.isEmpty() && limits.last().depth >= atDepth) {
                o.append(makeToken(SqlToken::Word, QStringLiteral("LIMIT")));
                o.append(makeToken(SqlToken::Number, limits.last().count));
                limits.removeLast();
            }
        };
        auto nextIsOpen = [&](qsizetype j) { return j + 1 < to && t[j + 1].isOp("("); };
        // Writes name( and its first argument as a text literal; the rest of the call follows from the source.
        auto openCallWithText = [&](const QString &name, bool spaceBefore, const QString &firstArg) {
            o.append(makeToken(SqlToken::Word, name, spaceBefore));
            o.append(makeToken(SqlToken::Op, QStringLiteral("("), false));
            // The bracket is written here, but its closing one comes from the source and lowers
            // the depth in the loop, so it has to be counted.
            ++depth;
            o.append(makeToken(SqlToken::String, firstArg, false));
        };

        while (i < to) {
            // At the AS of a CAST the copy jumps to the closing bracket, because the type behind
            // AS was already written as the first argument.
            if (jumps.contains(i)) {
                i = jumps.take(i);
                continue;
            }
            const SqlToken &k = t[i];
            switch (k.kind) {
            case SqlToken::Word: {
                const QString up = k.text.toUpper();
                if (up == QLatin1String("DBO") && i + 1 < to && t[i + 1].isOp(".")) {
                    i += 2;
                    continue;
                }
                if (k.text.startsWith(u'#'))
                    throw ESqlDialectError(unsupported(QStringLiteral("temporary table %1").arg(k.text)));
                if (rejectedWords().contains(up)) {
                    QString what = up;
                    // For CROSS APPLY the word before was already written, so the message can name
                    // the whole construct.
                    if (up == QLatin1String("APPLY") && !o.isEmpty())
                        what = o.last().text.toUpper() + QStringLiteral(" APPLY");
                    throw ESqlDialectError(unsupported(what));
                }
                if (up == QLatin1String("SYS") && i + 1 < to && t[i + 1].isOp("."))
                    throw ESqlDialectError(unsupported(
                        QStringLiteral("system catalogue sys.%1").arg(at(i + 2) ? t[i + 2].text : QString())));
                if (up == QLatin1String("FOR") && i + 1 < to &&
                    (t[i + 1].isWord("XML") || t[i + 1].isWord("JSON") || t[i + 1].isWord("BROWSE")))
                    throw ESqlDialectError(unsupported(QStringLiteral("FOR %1").arg(t[i + 1].text.toUpper())));
                // Only the first word in the bracket is tested; when it is a hint, the bracket is
                // dropped whole, with any further hints in it.
                if (up == QLatin1String("WITH") && nextIsOpen(i) && i + 2 < to && inSet(t[i + 2], lockHints())) {
                    i = matchingClose(i + 1) + 1;
                    continue;
                }
                if (up == QLatin1String("SELECT")) {
                    o.append(k);
                    ++i;
                    if (i < to && (t[i].isWord("DISTINCT") || t[i].isWord("ALL"))) o.append(t[i++]);
                    if (i < to && t[i].isWord("TOP")) {
                        ++i;
                        const bool paren = i < to && t[i].isOp("(");
                        if (paren) ++i;
                        // Only a plain whole number can be moved to the LIMIT; a variable or a
                        // calculation after TOP is refused.
                        if (i >= to || t[i].kind != SqlToken::Number || t[i].text.contains(u'.'))
                            throw ESqlDialectError(unsupported(QStringLiteral("TOP with an expression")));
                        const QString count = t[i++].text;
                        if (paren) {
                            if (i >= to || !t[i].isOp(")"))
                                throw ESqlDialectError(QStringLiteral("Missing \")\" after TOP (%1").arg(count));
                            ++i;
                        }
                        if (i < to && t[i].isWord("PERCENT"))
                            throw ESqlDialectError(unsupported(QStringLiteral("TOP ... PERCENT")));
                        if (i + 1 < to && t[i].isWord("WITH") && t[i + 1].isWord("TIES"))
                            throw ESqlDialectError(unsupported(QStringLiteral("TOP ... WITH TIES")));
                        // "SELECT TOP 5 a FROM t ORDER BY a" becomes "SELECT a FROM t ORDER BY a
                        // LIMIT 5": nothing is written here, and flushLimits puts the count in at
                        // the end of this depth.
                        limits.append({depth, count});
                    }
                    continue;
                }
                if (up == QLatin1String("TOP"))
                    throw ESqlDialectError(unsupported(QStringLiteral("TOP outside SELECT")));
                if (up == QLatin1String("UNION") || up == QLatin1String("EXCEPT") || up == QLatin1String("INTERSECT")) {
                    // A waiting TOP of this depth belongs to a member in front of the operator.
                    // Its LIMIT would land after the last member and bound the combined result
                    // instead.
                    if (!limits.isEmpty() && limits.last().depth == depth)
                        throw ESqlDialectError(unsupported(QStringLiteral("TOP in a member of %1").arg(up)));
                }
                if (nextIsOpen(i)) {
                    // Only the name changes; the bracket and the two arguments follow in the next
                    // rounds of the loop and are translated like everything else.
                    if (up == QLatin1String("ISNULL")) {
                        o.append(makeToken(SqlToken::Word, QStringLiteral("ifnull"), k.spaceBefore));
                        ++i;
                        continue;
                    }
                    // The bracket tells the text functions LEFT and RIGHT from the joins: "LEFT(a,
                    // 2)" becomes "sqlserver_left(a, 2)".
                    if (up == QLatin1String("LEFT") || up == QLatin1String("RIGHT")) {
                        o.append(
                            makeToken(SqlToken::Word, QStringLiteral("sqlserver_") + k.text.toLower(), k.spaceBefore));
                        ++i;
                        continue;
                    }
                    if (up == QLatin1String("CONVERT")) {
                        const qsizetype close = matchingClose(i + 1);
                        // The comma is searched outside inner brackets, so DECIMAL(10, 2) stays
                        // whole. "CONVERT(varchar(10), x, 112)" becomes
                        // "sqlserver_convert('varchar(10)', x, 112)".
                        const qsizetype comma =
                            findTopLevel(t, i + 2, close, [](const SqlToken &x) { return x.isOp(","); });
                        if (comma < 0)
                            throw ESqlDialectError(
                                QStringLiteral("CONVERT needs a type and a value (offset %1)").arg(k.pos));
                        openCallWithText(QStringLiteral("sqlserver_convert"), k.spaceBefore, SqlJoin(t, i + 2, comma));
                        o.append(makeToken(SqlToken::Op, QStringLiteral(","), false));
                        i = comma + 1;
                        continue;
                    }
                    if (up == QLatin1String("CAST")) {
                        const qsizetype close = matchingClose(i + 1);
                        // "CAST(a AS int)" becomes "sqlserver_convert('int', a)": the type stands
                        // last in the source but is written first. The last AS outside inner
                        // brackets is the one before the type.
                        const qsizetype as = findTopLevel(
                            t, i + 2, close, [](const SqlToken &x) { return x.isWord("AS"); }, TopLevel::Last);
                        if (as < 0) throw ESqlDialectError(QStringLiteral("CAST without AS (offset %1)").arg(k.pos));
                        openCallWithText(QStringLiteral("sqlserver_convert"), k.spaceBefore, SqlJoin(t, as + 1, close));
                        o.append(makeToken(SqlToken::Op, QStringLiteral(","), false));
                        // The jump is kept under the index of its AS, so a CAST inside the value
                        // gets an entry of its own and both are resolved as the loop reaches them.
                        jumps.insert(as, close);
                        i += 2;
                        continue;
                    }
                    // The unit is a bare word in SQL Server and would be read as a column by
                    // SQLite, so it is passed as text: "DATEADD(day, 1, x)" becomes
                    // "dateadd('day', 1, x)".
                    if ((up == QLatin1String("DATEADD") || up == QLatin1String("DATEDIFF") ||
                         up == QLatin1String("DATEPART") || up == QLatin1String("DATENAME")) &&
                        i + 2 < to && t[i + 2].isIdentifier()) {
                        openCallWithText(k.text.toLower(), k.spaceBefore, t[i + 2].text.toLower());
                        i += 3;
                        continue;
                    }
                }
                if (isRoutineCall(i, to)) {
                    i = rewriteRoutine(st, i, to);
                    continue;
                }
                o.append(k);
                ++i;
                continue;
            }
            // A quoted name is never a keyword, so none of the word rules above apply to it; only
            // "dbo.", temporary tables and routine calls are recognised.
            case SqlToken::Quoted:
                if (k.text.compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0 && i + 1 < to &&
                    t[i + 1].isOp(".")) {
                    i += 2;
                    continue;
                }
                if (k.text.startsWith(u'#'))
                    throw ESqlDialectError(unsupported(QStringLiteral("temporary table %1").arg(k.text)));
                if (isRoutineCall(i, to)) {
                    i = rewriteRoutine(st, i, to);
                    continue;
                }
                o.append(k);
                ++i;
                continue;
            case SqlToken::String: {
                SqlToken s = k;
                s.national = false;
                // A literal that reads as a date is brought to the stored form, so that
                // '2024-01-31' compares correctly as text with a column holding '20240131'. This
                // applies to any literal of that shape, whatever it is compared with.
                const QString date = SqlNormalizeDateLiteral(s.text);
                if (!date.isEmpty()) s.text = date;
                o.append(s);
                ++i;
                continue;
            }
            case SqlToken::Param:
                if (k.text.startsWith(QLatin1String("@@")))
                    throw ESqlDialectError(unsupported(QStringLiteral("system variable %1").arg(k.text)));
                // The parameter is written in either case. When it is a declared variable, its
                // value has been attached to the statement; otherwise the caller has to bind it.
                readVariable(st, i, o.isEmpty() ? nullptr : &o.last());
                o.append(k);
                ++i;
                continue;
            case SqlToken::Op:
                if (k.isOp("(")) {
                    // A bare table hint after a table name or alias: T (NOLOCK).
                    if (i + 2 < to && inSet(t[i + 1], lockHints()) && t[i + 2].isOp(")") && !o.isEmpty() &&
                        o.last().isIdentifier()) {
                        i += 3;
                        continue;
                    }
                    ++depth;
                    o.append(k);
                    ++i;
                    continue;
                }
                if (k.isOp(")")) {
                    // The LIMIT has to be written before the bracket and before the depth falls:
                    // "(SELECT TOP 1 a FROM t)" becomes "(SELECT a FROM t LIMIT 1)".
                    flushLimits(depth);
                    --depth;
                    o.append(k);
                    ++i;
                    continue;
                }
                if (k.isOp("+")) {
                    // SQLite's "+" adds numbers, so a "+" beside a text literal becomes "||". In
                    // "Name + ' ' + Code" the first sees the literal ahead of it in the source,
                    // the second sees it as the last token written. Between two columns "+" stays.
                    const bool prevString = !o.isEmpty() && o.last().kind == SqlToken::String;
                    const bool nextString = i + 1 < to && t[i + 1].kind == SqlToken::String;
                    if (prevString || nextString) {
                        o.append(makeToken(SqlToken::Op, QStringLiteral("||"), k.spaceBefore));
                        ++i;
                        continue;
                    }
                }
                if (k.isOp(";")) throw ESqlDialectError(QStringLiteral("Unexpected \";\" at offset %1").arg(k.pos));
                o.append(k);
                ++i;
                continue;
            case SqlToken::Number:
                o.append(k);
                ++i;
                continue;
            }
        }
        // Writes the limits of the outermost query, which has no closing bracket to trigger them.
        flushLimits(0);
        // A blank after each "," this translation put in.
        for (qsizetype j = 0; j + 1 < o.size(); ++j)
            if (o[j].pos < 0 && o[j].isOp(",")) o[j + 1].spaceBefore = true;
        if (!o.isEmpty()) {
            o.first().spaceBefore = false;
            st.returnsRows = o.first().isWord("SELECT") || o.first().isWord("VALUES") ||
                (o.first().isWord("WITH") && !containsTopLevelDml(o));
        }
        return st;
    }

    static bool containsTopLevelDml(const SqlTokens &o)
    {
        return findTopLevel(o, 0, o.size(), [](const SqlToken &k) {
                   return k.isWord("INSERT") || k.isWord("UPDATE") || k.isWord("DELETE");
               }) >= 0;
    }

    // A name (possibly after "dbo.") followed by "(" that is a server routine or has a routine prefix.
    bool isRoutineCall(qsizetype i, qsizetype to) const
    {
        // Procedures and unknown names with a routine prefix count as calls too, so that
        // rewriteRoutine can refuse them with a clear message.
        if (!(i + 1 < to && t[i + 1].isOp("("))) return false;
        return names.RoutineKind(t[i].text) != SqlRoutineKind::None || hasRoutinePrefix(t[i].text);
    }

    // Writes the call at i into the statement and returns the index at which the copy goes on. A
    // "dbo." before the name has been dropped by then.
    qsizetype rewriteRoutine(SqlPlanStatement &st, qsizetype i, qsizetype to)
    {
        SqlTokens &o = st.tokens;
        const SqlToken &k = t[i];
        const QString name = k.text;
        switch (names.RoutineKind(name)) {
        case SqlRoutineKind::None:
            throw ESqlDialectError(QStringLiteral("Unknown server function: %1").arg(name));
        case SqlRoutineKind::Procedure:
            throw ESqlDialectError(
                QStringLiteral("The server procedure %1 cannot be used as a function; call it with EXEC").arg(name));
        case SqlRoutineKind::ScalarFunction:
            // Only the name is written. The arguments stay in the source for the main loop, so
            // they may be any expression and are translated as well.
            o.append(makeToken(SqlToken::Word, name, k.spaceBefore));
            return i + 1;
        case SqlRoutineKind::TableFunction:
            break;
        }
        // The last token written must be one that a table can follow, since the call is replaced
        // by a table name.
        const SqlToken *prev = o.isEmpty() ? nullptr : &o.last();
        if (!prev || !(prev->isWord("FROM") || prev->isWord("JOIN") || prev->isOp(",") || prev->isWord("UPDATE")))
            throw ESqlDialectError(QStringLiteral("The table function %1 can only stand in FROM or JOIN").arg(name));
        const qsizetype close = matchingClose(i + 1);
        SqlTableFunctionCall call;
        call.name = name;
        call.cteName = QStringLiteral("%1__%2").arg(name).arg(++cteCounter);
        qsizetype j = i + 2;
        // args and argParams grow together, one entry each per argument: a constant has its value
        // and an empty name, a parameter has NULL and its name. Both lists must keep the same
        // length and order.
        while (j < close) {
            // A named parameter stands for a constant given with the statement (not "@name =", not "?").
            if (t[j].kind == SqlToken::Param && !t[j].text.startsWith(u'?') &&
                !t[j].text.startsWith(QLatin1String("@@")) && !(j + 1 < close && t[j + 1].isOp("="))) {
                call.args.append(Variant::Null());
                call.argParams.append(t[j].text);
                // No token is passed as the one before, because the test above has already kept
                // "@name =" out of this branch.
                readVariable(st, j, nullptr);
                ++j;
            } else {
                call.args.append(literalAt(j, name));
                call.argParams.append(QString());
            }
            if (j < close) {
                if (!t[j].isOp(","))
                    throw ESqlDialectError(
                        QStringLiteral("The arguments of %1 must be constants (found \"%2\" at offset %3)")
                            .arg(name, t[j].text)
                            .arg(t[j].pos));
                ++j;
            }
        }
        // These arguments do not pass through the main loop, so the date form that it gives to
        // text literals is applied to them here.
        for (Variant &a : call.args) {
            if (a.IsStr()) {
                const QString date = SqlNormalizeDateLiteral(a.ToString());
                if (!date.isEmpty()) a = Variant(date);
            }
        }
        // The whole call with its brackets is replaced by the name of the common table expression
        // that stands for its rows.
        o.append(makeToken(SqlToken::Word, call.cteName, k.spaceBefore));
        const SqlToken *next = close + 1 < to ? &t[close + 1] : nullptr;
        const bool aliased = next && (next->isWord("AS") || (next->isIdentifier() && !inSet(*next, clauseWords())));
        // "FROM fn_X(1) WHERE fn_X.a = 2" becomes "FROM fn_X__1 AS fn_X WHERE fn_X.a = 2". Without
        // the alias, columns written with the function's name would no longer be found.
        if (!aliased) {
            o.append(makeToken(SqlToken::Word, QStringLiteral("AS")));
            o.append(makeToken(SqlToken::Word, name));
        }
        st.functions.append(std::move(call));
        return close + 1;
    }
};

}   // namespace

SqlPlan SqlTranslate(const QString &sqlServerText, const ISqlRoutineNames &names, bool schemaChanges)
{
    const SqlTokens tokens = SqlTokenize(sqlServerText);
    Translator tr(tokens, names, schemaChanges);
    SqlPlan plan = tr.parseBatch();
    // A text with only DECLARE, SET of a variable or SET NOCOUNT also ends here, as these add
    // nothing to the plan.
    if (plan.statements.isEmpty()) throw ESqlDialectError(QStringLiteral("The SQL text holds no statement"));
    return plan;
}

QString SqlTranslateStatement(const QString &sqlServerText, const ISqlRoutineNames &names)
{
    // The result is a bare text, so whatever the plan carries beside its tokens would be lost. The
    // tests below refuse more than one statement, branches and calls, and also table functions and
    // variables.
    const SqlPlan plan = SqlTranslate(sqlServerText, names);
    if (plan.statements.size() != 1 || plan.statements.first().kind != SqlPlanStatement::Statement)
        throw ESqlDialectError(QStringLiteral("A single plain statement was expected"));
    if (!plan.statements.first().functions.isEmpty())
        throw ESqlDialectError(QStringLiteral("A table function cannot be used here"));
    if (!plan.statements.first().variables.isEmpty())
        throw ESqlDialectError(QStringLiteral("Variables cannot be used here"));
    return plan.statements.first().sql();
}

QString SqlLiteral(const Variant &value)
{
    if (value.IsNull() || value.IsEmpty()) return QStringLiteral("NULL");
    if (value.IsArray()) throw ESqlDialectError(QStringLiteral("An array cannot be written as an SQL value"));
    if (value.IsBool()) return value.BoolValue() ? QStringLiteral("1") : QStringLiteral("0");
    if (value.IsOrdinal()) return QString::number(value.ToInt64());
    // Currency is written from its whole-number form in ten-thousandths, without passing through
    // floating point: raw 123456 gives 12.3456. The sign is set apart because for raw -5 the whole
    // part is 0 and could not show it; the result is -0.0005.
    if (value.VarType() == varCurrency) {
        const qint64 raw = value.ToCurrency().raw;
        const qint64 a = raw < 0 ? -raw : raw;
        return QStringLiteral("%1%2.%3")
            .arg(raw < 0 ? QStringLiteral("-") : QString())
            .arg(a / 10000)
            .arg(a % 10000, 4, 10, QLatin1Char('0'));
    }
    if (value.IsFloat()) {
        // Infinity and NaN have no literal form in SQL, so they are refused instead of being
        // written as a word.
        const double d = value.ToDouble();
        if (!std::isfinite(d))
            throw ESqlDialectError(
                QStringLiteral("A value that is not a finite number cannot be written as an SQL value"));
        // 17 significant digits bring back exactly the same double. A value such as 3 is written
        // as 3.0, or SQLite would read it as an integer and divide it as one.
        QString s = QString::number(d, 'g', 17);
        if (!s.contains(u'.') && !s.contains(u'e')) s += QStringLiteral(".0");
        return s;
    }
    // A date is written in its stored text form, so it compares directly with the date columns.
    if (value.IsDate()) return SqlQuoteString(SqlDateTimeText(value.ToDateTime()));
    return SqlQuoteString(value.ToString());
}
