/*
 * Builds a declaration as fixed-width or delimited text records from two datasets, encodes them in
 * Windows-1251 and puts them in a file. ExportDeclaration drives the steps in order:
 * DeclarationRecords, DeclarationBytes, WriteDeclarationFile. Each reports trouble by throwing,
 * and ExportDeclaration turns that into a log entry and a message. It touches the file only after
 * every record has been built and encoded. The datasets are read through their cursors: the header
 * at its current row, the lines from first to last.
 */
#include "base/exchange/VIESFile.h"

#include "base/connection/DataModule.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/UIService.h"

#include <QtCore/QSaveFile>

namespace vies {
namespace {

// One record in the making. Each call of text, amount or number appends one finished value, so the
// order of the calls is the order of the columns. The kind also names the record in messages, and
// may be longer than the three letters that are written.
struct TRecordFields {
    QString kind;   // "VHR", "VIR 3", ...
    QString delimiter;
    QStringList fields;

    [[noreturn]] void refuse(const QString &Field, const QString &Why) const
    {
        throw Exception(QStringLiteral("%1, %2: %3").arg(kind, Field, Why));
    }
    TField *field(TDataSet *ds, const char *Name) const
    {
        TField *f = ds->FindField(QString::fromLatin1(Name));
        // refuse throws and never returns, so callers use the field without testing it for null.
        if (!f) refuse(QString::fromLatin1(Name), QStringLiteral("липсва полето"));
        return f;
    }
    void checkDelimiter(const QString &Field, const QString &Value) const
    {
        // The empty delimiter of the fixed-width form has to be ruled out first: every string
        // contains the empty string, so each value would be refused.
        if (!delimiter.isEmpty() && Value.contains(delimiter))
            refuse(Field, QStringLiteral("стойността \"%1\" съдържа разделителя \"%2\"").arg(Value, delimiter));
    }
    // A text cut to Width and padded behind (Left) or in front to it.
    void text(TDataSet *ds, const char *Name, int Width, bool Left, bool Cut = true)
    {
        QString v = field(ds, Name)->AsString();
        // Cutting comes before both checks: with Cut the length check cannot fail, and a delimiter
        // beyond the width does not matter. Unlike amount and number, a null is not refused here.
        if (Cut) v = v.left(Width);
        if (v.size() > Width)
            refuse(QString::fromLatin1(Name), QStringLiteral("\"%1\" е по-дълго от %2 знака").arg(v).arg(Width));
        checkDelimiter(QString::fromLatin1(Name), v);
        fields << (Left ? v.leftJustified(Width, u' ') : v.rightJustified(Width, u' '));
    }
    void amount(TDataSet *ds, const char *Name)
    {
        TField *f = field(ds, Name);
        if (f->IsNull()) refuse(QString::fromLatin1(Name), QStringLiteral("няма стойност"));
        // Formatted before it is measured, because rounding can add a digit: 999999999.99 fills
        // the 12 characters exactly, while 999999999.999 becomes 1000000000.00 with 13 and is
        // refused. A minus sign takes a place too.
        const QString v = FormatFloat(QStringLiteral("0.00"), f->AsFloat());
        if (v.size() > 12) refuse(QString::fromLatin1(Name), QStringLiteral("%1 е по-дълго от 12 знака").arg(v));
        fields << v.rightJustified(12, u' ');
    }
    void number(TDataSet *ds, const char *Name, int Width)
    {
        TField *f = field(ds, Name);
        if (f->IsNull()) refuse(QString::fromLatin1(Name), QStringLiteral("няма стойност"));
        const QString v = QString::number(f->AsInteger());
        if (v.size() > Width)
            refuse(QString::fromLatin1(Name), QStringLiteral("%1 е по-дълго от %2 знака").arg(v).arg(Width));
        fields << v.rightJustified(Width, u' ');
    }
    QString record() const
    {
        // A kind of "VIR (ред 3)" is written as "VIR". A header with period 03/2024 and 12 rows
        // gives "VHR03/2024   12" without a delimiter and "VHR;03/2024;   12" with ";".
        const QString del = delimiter;
        return (QStringList{kind.left(3)} + fields).join(del);
    }
};

}   // namespace

QStringList DeclarationRecords(TDataSet *Header, TDataSet *Lines, const QString &Delimiter, bool WithLines)
{
    if (!Header || !Header->Active() || Header->IsEmpty())
        throw Exception(QStringLiteral("VHR: няма заглавие на декларацията"));
    QStringList out;

    TRecordFields vhr{QStringLiteral("VHR"), Delimiter, {}};
    TField *invDate = vhr.field(Header, "InvDate");
    if (invDate->IsNull()) vhr.refuse(QStringLiteral("InvDate"), QStringLiteral("няма стойност"));
    // A date, or the server's day text (yyyymmdd...).
    QString period;
    if (invDate->DataType() == TFieldType::ftDate || invDate->DataType() == TFieldType::ftDateTime)
        period = FormatDateTime(QStringLiteral("mm"), invDate->AsDateTime()) + u'/' +
            FormatDateTime(QStringLiteral("yyyy"), invDate->AsDateTime());
    else {
        // "2024-03-05" loses its dashes and becomes 20240305; the fifth and sixth characters give
        // the month and the first four the year: 03/2024. The size test comes first, so the loop
        // never indexes past the end.
        const QString day = invDate->AsString().trimmed().remove(u'-');
        bool digits = day.size() >= 6;
        for (int i = 0; i < 6 && digits; ++i) digits = day[i].isDigit();
        if (!digits) vhr.refuse(QStringLiteral("InvDate"), QStringLiteral("\"%1\" не е дата").arg(invDate->AsString()));
        period = day.mid(4, 2) + u'/' + day.left(4);
    }
    vhr.fields << period;
    vhr.number(Header, "VIESRowCount", 5);
    out << vhr.record();

    TRecordFields vdr{QStringLiteral("VDR"), Delimiter, {}};
    vdr.text(Header, "N_Employee_PIN", 15, true);
    vdr.text(Header, "N_Employee_Name", 150, true);
    vdr.text(Header, "N_City_Name", 50, true);
    vdr.text(Header, "N_City_Post_Code", 4, false, false);
    vdr.text(Header, "N_Employee_Address", 150, true);
    TField *label = vdr.field(Header, "VIES_Label");
    // The label is an index into this string, so 0 gives R and 1 gives A, and its size is the
    // upper bound of the check below.
    const QString capacity = QStringLiteral("RA");
    if (label->IsNull() || label->AsInteger() < 0 || label->AsInteger() >= capacity.size())
        vdr.refuse(QStringLiteral("VIES_Label"), QStringLiteral("\"%1\" не е 0 (R) или 1 (A)").arg(label->AsString()));
    vdr.fields << capacity.mid(label->AsInteger(), 1);
    out << vdr.record();

    TRecordFields vtr{QStringLiteral("VTR"), Delimiter, {}};
    vtr.text(Header, "TaxNo", 15, true);
    vtr.text(Header, "Name", 150, true);
    vtr.text(Header, "Address", 200, true);
    out << vtr.record();

    TRecordFields ttr{QStringLiteral("TTR"), Delimiter, {}};
    ttr.amount(Header, "Total");
    ttr.amount(Header, "TotalValue_LCY");
    out << ttr.record();

    if (!WithLines || !Lines) return out;
    // Lines that were passed but are not open raise an error instead of counting as a declaration
    // without partners.
    if (!Lines->Active()) throw Exception(QStringLiteral("VIR: редовете на декларацията не са прочетени"));
    int n = 0;
    for (Lines->First(); !Lines->Eof(); Lines->Next()) {
        // The running count serves the messages only; the number written in the record comes from
        // RowNo.
        TRecordFields vir{QStringLiteral("VIR (ред %1)").arg(++n), Delimiter, {}};
        vir.number(Lines, "RowNo", 5);
        vir.text(Lines, "Contr_VIN", 15, true);
        vir.amount(Lines, "TotalValue_LCY");
        vir.amount(Lines, "TotalValue_AsMediator");
        vir.amount(Lines, "TotalValue_Services");
        vir.text(Lines, "InvDate", 7, true);
        out << vir.record();
    }
    // The walk moved the caller's cursor to the end; it goes back to the first row, not to where
    // it was. After a refusal in the loop it stays on the refused row.
    Lines->First();
    return out;
}

QByteArray DeclarationBytes(const QStringList &Records)
{
    QByteArray out;
    for (int i = 0; i < Records.size(); ++i) {
        if (!CanEncodeWin1251(Records[i]))
            throw Exception(QStringLiteral("%1: знак извън кодовата таблица Windows-1251").arg(Records[i].left(3)));
        out += StringToWin1251(Records[i]);
        out += "\r\n";
    }
    return out;
}

void WriteDeclarationFile(const QString &FileName, const QByteArray &Bytes)
{
    QSaveFile file(FileName);
    // The chain stops at the first failure, and a short write counts as one. Without the commit,
    // QSaveFile discards what was written.
    if (!file.open(QIODevice::WriteOnly) || file.write(Bytes) != Bytes.size() || !file.commit())
        throw Exception(QStringLiteral("%1: %2").arg(FileName, file.errorString()));
}

bool ExportDeclaration(const QString &FileName, TDataSet *Header, TDataSet *Lines, TExportType Kind, bool RequireLines)
{
    try {
        const QString delimiter = Kind == etCSV ? QStringLiteral(";") : QString();
        // Without RequireLines an empty set of lines passes, and the file holds just the four
        // header records.
        if (RequireLines && (!Lines || !Lines->Active() || Lines->IsEmpty())) {
            MessageDlg(MessageTextOr(QStringLiteral("inf_VIESNoLines"),
                                     QStringLiteral("VIES декларацията за периода няма редове: файлът не е записан.")),
                       mtInformation, {mbOK}, 0);
            return false;
        }
        const QByteArray bytes = DeclarationBytes(DeclarationRecords(Header, Lines, delimiter, true));
        WriteDeclarationFile(FileName, bytes);
        MessageDlg(
            MessageTextOr(QStringLiteral("str_VIESExportSuccessfull"), QStringLiteral("Операцията приключи успешно")),
            mtInformation, {mbOK}, 0);
        return true;
    } catch (const std::exception &e) {
        const QString why = QString::fromUtf8(e.what());
        TELException(why, QStringLiteral("TfEdVIESDeclaration.ExportData"));
        MessageDlg(MessageTextOr(QStringLiteral("err_VIESExportError"),
                                 QStringLiteral("Грешка при експортиране на данни ! : ")) +
                       QStringLiteral("\r\n") + why,
                   mtError, {mbOK}, 0);
        return false;
    }
}

}   // namespace vies
