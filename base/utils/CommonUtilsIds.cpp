/*
 * Advances texts that end in a number, finds the largest integer in a dataset column and makes
 * unique identifiers. To advance a text, IncSeriesNo locates the trailing digits, reads them as a
 * 64-bit value, adds the step and has ReplaceNoText write the result back before comparing it with
 * the limit. Positions count from 1, and 0 means there are no trailing digits.
 */
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/CommonUtilsMessages.h"

#include "base/utils/ErrLogUtils.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QUuid>

#include <algorithm>

namespace {

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The digits of S from Start to End (from 1) as a 64-bit number; raises for an empty or too long run.
qint64 ReadRun(const QString &S, int Start, int End)
{
    if (Start < 1 || End < Start || End > S.size()) throw Exception(QStringLiteral("'%1' не завършва с число").arg(S));
    bool ok = false;
    const qint64 n = S.mid(Start - 1, End - Start + 1).toLongLong(&ok);
    if (!ok) throw Exception(QStringLiteral("Числото в '%1' е твърде голямо").arg(S));
    return n;
}

}   // namespace

void GetIntPosition(const QString &S, int &Start, int &End)
{
    // "AB0099" gives 3 and 6.
    Start = 0;
    End = 0;
    if (S.isEmpty() || !IsDigit(S.back())) return;
    End = int(S.size());
    Start = End;
    while (Start > 1 && IsDigit(S.at(Start - 2))) --Start;
}

bool IncSeriesNo(QString &No, const QString &MaxNo, const QString &Prefix, int Step, bool UsePrefix)
{
    try {
        int Start = 0, End = 0;
        GetIntPosition(No, Start, End);
        if (End == 0) throw Exception(QStringLiteral("'%1' не завършва с число").arg(No));
        // The prefix is skipped by length alone, as the first digits of the run: "A120099" with
        // prefix "12" reads 0099.
        if (UsePrefix) Start += int(Prefix.size());
        const qint64 N = ReadRun(No, Start, End);
        qint64 NewN = 0;
        // A negative result is refused too, since its minus sign would land inside the text.
        if (__builtin_add_overflow(N, qint64(Step), &NewN) || NewN < 0)
            throw Exception(QStringLiteral("Следващият номер след '%1' е извън обхвата").arg(No));
        QString NewNum = QString::number(NewN);
        // No is rewritten before the limit is read, so a false answer for passing MaxNo still
        // leaves No advanced. Reaching the limit exactly is accepted.
        bool Result = ReplaceNoText(No, NewNum, Prefix, Start, End, UsePrefix);
        int MStart = 0, MEnd = 0;
        GetIntPosition(MaxNo, MStart, MEnd);
        if (MEnd == 0) throw Exception(QStringLiteral("Максималният номер '%1' не завършва с число").arg(MaxNo));
        const qint64 M = ReadRun(MaxNo, MStart, MEnd);
        if (M < NewN) Result = false;
        return Result;
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("rdmCorvan.IncSeriesNo"));
        return false;
    }
}

bool ReplaceNoText(QString &No, QString &NewNum, const QString &Prefix, int Start, int End, bool UsePrefix)
{
    Q_UNUSED(End);
    try {
        const int PrefixLen = UsePrefix ? int(Prefix.size()) : 0;
        // With 100 as the new number, "AB0099" keeps "AB" and one zero of the run and becomes
        // "AB0100", while "99" grows to "100".
        const int HeadLen = Start - 1 - PrefixLen;
        if (Start < 1 || HeadLen < 0 || Start - 1 > No.size())
            throw Exception(QStringLiteral("Позицията %1 не е в номера '%2'").arg(Start).arg(No));
        const QString Head = No.left(HeadLen);
        QString Run = No.mid(Start - 1);
        // Leading characters of the run that the new number does not cover stay in front of it.
        Run.chop(std::min<qsizetype>(NewNum.size(), Run.size()));
        No = Head + (UsePrefix ? Prefix : QString()) + Run + NewNum;
        return true;
    } catch (const Exception &e) {
        TELException(e.Message(), QString());
        return false;
    }
}

int GetMaxId(TDataSet *DataSet, const QString &FieldName)
{
    // -1 is also the answer when no record has a value.
    int Result = -1;
    if (!DataSet) return Result;
    TField *F = DataSet->FindField(FieldName);
    if (!F) return Result;
    try {
        // The scan moves the dataset's current record and does not restore it. An error midway is
        // logged and the largest value met so far is returned.
        DataSet->First();
        while (!DataSet->Eof()) {
            if (!F->IsNull()) Result = std::max(Result, F->AsInteger());
            DataSet->Next();
        }
    } catch (const Exception &e) {
        TELException(e.Message(), QStringLiteral("GetMaxId"));
    }
    return Result;
}

QString CreateUniqueID()
{
    QString S = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    // This leaves 32 uppercase hexadecimal digits.
    S.remove(QRegularExpression(QStringLiteral("[{}\\[\\]-]")));
    return S;
}
