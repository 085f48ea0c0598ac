#include "base/utils/CommonUtilsLists.h"

#include "platform/rtl/CodePages.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QString>

namespace {

// Position of Delimiter in List from From, or -1; an empty delimiter never occurs.
qsizetype findDelim(const QString &list, const QString &delimiter, qsizetype from)
{
    if (delimiter.isEmpty()) return -1;
    return list.indexOf(delimiter, from);
}

bool isBlank(QChar c)
{
    return c.unicode() <= ' ';
}

// Blanks and control characters cut from both ends (the classic Trim).
QString trimmed(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.mid(b, e - b);
}

// Start of item Index, walking over at most Index delimiters; Walked tells how many were passed.
qsizetype walkToItem(const QString &list, const QString &delimiter, int index, int &walked)
{
    qsizetype p = 0;
    walked = 0;
    while (walked < index) {
        const qsizetype d = findDelim(list, delimiter, p);
        if (d < 0) break;
        p = d + delimiter.size();
        ++walked;
    }
    return p;
}

}   // namespace

int GetItemsCountInList(const QString &List, const QString &Delimiter)
{
    // The last non-blank character: a delimiter counts when something non-blank follows it.
    qsizetype lastNonBlank = List.size() - 1;
    while (lastNonBlank >= 0 && isBlank(List[lastNonBlank])) --lastNonBlank;
    int count = 1;
    qsizetype p = 0;
    for (qsizetype d; (d = findDelim(List, Delimiter, p)) >= 0;) {
        p = d + Delimiter.size();
        if (lastNonBlank >= p) ++count;
    }
    return count;
}

QString GetItemAtPos(const QString &List, const QString &Delimiter, int Index)
{
    if (Index < 0) return QString();
    int walked = 0;
    const qsizetype start = walkToItem(List, Delimiter, Index, walked);
    if (walked != Index) return QString();
    const qsizetype end = findDelim(List, Delimiter, start);
    return end < 0 ? List.mid(start) : List.mid(start, end - start);
}

TStringList GetItemsFromString(const QString &S, const QString &Delimiter)
{
    TStringList r;
    if (trimmed(S).isEmpty()) return r;
    qsizetype p = 0;
    for (;;) {
        const qsizetype d = findDelim(S, Delimiter, p);
        if (d < 0) {
            r.Add(S.mid(p));
            return r;
        }
        r.Add(S.mid(p, d - p));
        p = d + Delimiter.size();
    }
}

int GetPosOfItem(const QString &List, const QString &Delimiter, const QString &Item)
{
    const int n = GetItemsCountInList(List, Delimiter);
    const QString wanted = trimmed(Item);
    const QString closed = List + Delimiter;
    // Item i is the text between the i-th and the (i+1)-th delimiter of the closed list; each exists for i < n.
    qsizetype p = 0;
    for (int i = 0; i < n; ++i) {
        const qsizetype d = findDelim(closed, Delimiter, p);
        const QString item = d < 0 ? closed.mid(p) : closed.mid(p, d - p);
        if (trimmed(item) == wanted) return i;
        if (d < 0) break;
        p = d + Delimiter.size();
    }
    return -1;
}

void SetItemAtPos(QString &List, const QString &Delimiter, const QString &Item, int Index)
{
    if (Index < 0 || GetItemsCountInList(List, Delimiter) < Index) return;
    int walked = 0;
    const qsizetype start = walkToItem(List, Delimiter, Index, walked);
    const qsizetype end = findDelim(List, Delimiter, start);
    List.replace(start, (end < 0 ? List.size() : end) - start, Item);
}

QString ChangeSeparator(const QString &S, const QString &OldSep, const QString &NewSep)
{
    if (OldSep.isEmpty()) return S;
    QString r = S;
    r.replace(OldSep, NewSep, Qt::CaseSensitive);
    return r;
}

void RemoveAllSubString(QString &S, const QString &Sub)
{
    if (Sub.isEmpty()) return;
    // The first occurrence is removed each time. Nothing before it matched, so a new occurrence made by the
    // removal can start at most Sub's length - 1 characters earlier.
    qsizetype p = S.indexOf(Sub);
    while (p >= 0) {
        S.remove(p, Sub.size());
        p = S.indexOf(Sub, qMax<qsizetype>(0, p - Sub.size() + 1));
    }
}

QString GetTextInTags(const QString &Text, const QString &OpenTag, const QString &CloseTag)
{
    // Positions count from 1 as in the classic Pos; 0 means not found.
    const qsizetype open = OpenTag.isEmpty() ? 0 : Text.indexOf(OpenTag) + 1;
    const qsizetype start = open + OpenTag.size();
    const qsizetype close = CloseTag.isEmpty() ? 0 : Text.indexOf(CloseTag) + 1;
    const qsizetype end = close > 0 ? close : Text.size() - 1;
    const qsizetype count = end - start;
    if (count <= 0) return QString();
    // A start before the first character copies from the first, as the classic Copy does.
    return Text.mid(qMax<qsizetype>(start, 1) - 1, count);
}

QString GetRefFieldsDescr(const QString &Text, const QString &Name)
{
    // Upper-cased character by character, so that positions in both texts agree.
    QString upper = Text;
    for (QChar &c : upper) c = c.toUpper();
    const QString openMarker = u'[' + Name + u']';
    const qsizetype open = upper.indexOf(openMarker);
    if (open < 0) return QString();
    const qsizetype close = upper.indexOf(QStringLiteral("[##") + Name + u']');
    const qsizetype start = open + openMarker.size();
    if (close < start) return QString();
    QString r = Text.mid(start, close - start);
    r.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return r;
}

QString Coalesce(const QString &A, const QString &B)
{
    return A.isEmpty() ? B : A;
}

QString AddMessageToString(const QString &Message, const QString &Addition)
{
    if (Message.isEmpty()) return Addition;
    return Message + QStringLiteral("\r\n\r\n") + Addition;
}

bool StringInArray(const QString &S, const QStringList &Values)
{
    return Values.contains(S, Qt::CaseSensitive);
}

QString FillWithChar(const QString &S, QChar Ch, int Len, bool PadLeft)
{
    if (S.size() >= Len) return S;
    const QString pad(Len - S.size(), Ch);
    return PadLeft ? pad + S : S + pad;
}

TSysCharSet StrigToSysCharSet(const QString &S, QChar Delimiter)
{
    TStringList items;
    items.SetDelimiter(Delimiter);
    items.SetStrictDelimiter(true);
    items.SetDelimitedText(S);
    TSysCharSet r;
    for (int i = 0; i < items.Count(); ++i) {
        for (const char b : StringToWin1251(items[i])) r.set(static_cast<unsigned char>(b));
    }
    return r;
}

// ---- variant arrays ----------------------------------------------------------------------------------------

namespace {

// The list of one element: Null gives no line, a row one line per element, anything else one line.
TStringList elementToList(const Variant &e)
{
    TStringList r;
    if (e.IsNull()) return r;
    if (e.IsArray()) {
        for (int j = e.LowBound(); j <= e.HighBound(); ++j) r.Add(VarToStr(e[j]));
        return r;
    }
    r.Add(VarToStr(e));
    return r;
}

// Element Row (counted from 0) of V; raises EVariantError when V is no array or Row lies outside it.
const Variant &elementAt(const Variant &v, int row)
{
    return v[int(qint64(VarArrayLowBound(v)) + row)];
}

}   // namespace

TStringListArray VarArrayToList(const Variant &V)
{
    TStringListArray r;
    const int low = VarArrayLowBound(V), high = VarArrayHighBound(V);
    r.reserve(size_t(qMax(0, high - low + 1)));
    for (int i = low; i <= high; ++i) r.push_back(elementToList(V[i]));
    return r;
}

QString VarArrayToStr(const Variant &V)
{
    const TStringListArray lists = VarArrayToList(V);
    QStringList rows;
    rows.reserve(qsizetype(lists.size()));
    for (const TStringList &l : lists) rows << u'[' + l.CommaText() + u']';
    return rows.join(QStringLiteral(", "));
}

QString VarArrayToStr(const Variant &V, int Row)
{
    return u'[' + elementToList(elementAt(V, Row)).CommaText() + u']';
}

QString VarArrayToStr(const Variant &V, int Row, int Col)
{
    const TStringList l = elementToList(elementAt(V, Row));
    if (Col < 0 || Col >= l.Count()) throw EVariantError(QStringLiteral("Variant or safe array index out of bounds"));
    return l[Col];
}

Variant GetAllParams(const Variant &Params1, const Variant &Params2)
{
    if (Params1.IsNull() && Params2.IsNull()) return Variant::Null();
    if (Params2.IsNull()) return Params1;
    if (Params1.IsNull()) return Params2;
    try {
        // An unassigned first list adds nothing: the second alone (its elements are not appended twice).
        if (Params1.IsEmpty()) return Params2;
        Variant r = Params1;
        if (!Params2.IsEmpty()) {
            const int low = VarArrayLowBound(Params2), high = VarArrayHighBound(Params2);
            for (int i = low; i <= high; ++i) {
                VarArrayRedim(r, VarArrayHighBound(r) + 1);
                r[VarArrayHighBound(r)] = Params2[i];
            }
        }
        return r;
    } catch (const Exception &e) {
        TELException(e.Message(), QStringLiteral("CommonUtils.GetAllParams"));
        return Params1;
    }
}
