/*
 * Turns the records of four registers into fixed-width Windows-1251 text files and packs each into
 * a zip. A register is a number from 0 to RegisterCount - 1, from which its prefix, table and date
 * field follow. LayoutXml and ReadLayoutXml store and restore the column list, RegisterText lays
 * out the records by such columns with the values of FieldText, and WriteAndPack saves the bytes
 * under a name such as FileStem makes. Data that does not fit the format stops the work with an
 * Exception that names the record.
 */
#include "accounting/creditreg/CCRExport.h"

#include "base/utils/ZipArchive.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/RtlException.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringEncoder>
#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>

namespace ccr {

namespace {

// The position is the register's number, which LayoutXml also writes as FieldType. Another order
// would make stored layouts point to other registers.
const char *const kPrefixes[RegisterCount] = {"BORR", "CRED", "CUCR", "CREV"};

// Decides two things: FieldText rounds these types to a fixed format, and RegisterText refuses
// them when null. Integer types are not among them and go out as plain text.
bool isFloat(TFieldType t)
{
    return t == TFieldType::ftFloat || t == TFieldType::ftCurrency || t == TFieldType::ftBCD ||
        t == TFieldType::ftFMTBcd || t == TFieldType::ftExtended || t == TFieldType::ftSingle;
}

bool isDate(TFieldType t)
{
    return t == TFieldType::ftDate || t == TFieldType::ftTime || t == TFieldType::ftDateTime ||
        t == TFieldType::ftTimeStamp;
}

// The record as the user knows it: the contract by its number, the borrower by its name and number, else the row.
QString recordName(TDataSet *ds, int number)
{
    // A missing field, a null and a blank text all come back empty, so recordName can try its
    // fields on any register.
    auto text = [ds](const char *name) {
        TField *f = ds->FindField(QString::fromLatin1(name));
        return f && !f->IsNull() ? f->AsString().trimmed() : QString();
    };
    if (const QString contract = text("CRED_NO"); !contract.isEmpty())
        return QStringLiteral("Договор „%1“").arg(contract);
    const QString borrower = text("BORR_NAME"), bulstat = text("BORR_BULSTAT");
    if (!borrower.isEmpty() || !bulstat.isEmpty())
        return QStringLiteral("Кредитополучател „%1“")
            .arg(borrower.isEmpty()      ? bulstat
                     : bulstat.isEmpty() ? borrower
                                         : borrower + QStringLiteral(", ") + bulstat);
    if (const QString id = text("Id"); !id.isEmpty()) return QStringLiteral("Запис „%1“").arg(id);
    return QStringLiteral("Запис %1").arg(number);
}

}   // namespace

// The number indexes the array directly, so it must lie within 0 to RegisterCount - 1. For 0 the
// prefix is BORR, the table G_BORR and the date field BORR_DATE.
QString RegisterPrefix(int Register)
{
    return QString::fromLatin1(kPrefixes[Register]);
}

QString RegisterTable(int Register)
{
    return QStringLiteral("G_") + RegisterPrefix(Register);
}

QString RegisterDateField(int Register)
{
    return RegisterPrefix(Register) + QStringLiteral("_DATE");
}

// Writes one DsIndex group per register, even when it has no columns, and keeps the columns' order
// within each. A column whose FieldType is no register falls into no group and is left out. No
// columns at all give an empty string, not an empty document.
QString LayoutXml(const QList<TColumn> &Columns, const QString &LeftText, const QString &RightText)
{
    if (Columns.isEmpty()) return QString();
    QString out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("VATLedgerExport"));
    for (int r = 0; r < RegisterCount; ++r) {
        w.writeStartElement(QStringLiteral("DsIndex"));
        for (const TColumn &c : Columns) {
            if (c.FieldType != r) continue;
            w.writeStartElement(QStringLiteral("LedgerRow"));
            w.writeTextElement(QStringLiteral("FieldName"), c.FieldName);
            w.writeTextElement(QStringLiteral("FieldSize"), QString::number(c.FieldSize));
            w.writeTextElement(QStringLiteral("FieldPosition"), c.Left ? LeftText : RightText);
            w.writeTextElement(QStringLiteral("FieldType"), QString::number(r));
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndDocument();
    return out;
}

// Takes each row's register from its own FieldType, not from the group it stands in. LeftText must
// be the text the layout was written with, because any other position text is read as
// right-aligned.
QList<TColumn> ReadLayoutXml(const QString &Xml, const QString &LeftText)
{
    QList<TColumn> rows;
    QXmlStreamReader r(Xml);
    TColumn c;
    bool inRow = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QStringView n = r.name();
            if (n == QLatin1String("LedgerRow")) {
                // Starts each row clean, so a missing element doesn't inherit the previous row's
                // value. The type -1 means not read yet and keeps such a row out of the result.
                c = TColumn{};
                c.FieldType = -1;
                inRow = true;
            } else if (inRow && n == QLatin1String("FieldName"))
                c.FieldName = r.readElementText().trimmed();
            else if (inRow && n == QLatin1String("FieldSize"))
                c.FieldSize = r.readElementText().trimmed().toInt();
            else if (inRow && n == QLatin1String("FieldPosition"))
                c.Left = r.readElementText() == LeftText;
            else if (inRow && n == QLatin1String("FieldType")) {
                bool ok = false;
                c.FieldType = r.readElementText().trimmed().toInt(&ok);
                // A failed toInt gives 0, which is a valid register, so the failure is turned into
                // -1.
                if (!ok) c.FieldType = -1;
            }
        } else if (r.isEndElement() && r.name() == QLatin1String("LedgerRow")) {
            inRow = false;
            if (!c.FieldName.isEmpty() && c.FieldType >= 0 && c.FieldType < RegisterCount) rows.append(c);
        }
    }
    // Broken XML gives no columns at all, rather than the ones read before the error.
    if (r.hasError()) return {};
    return rows;
}

QString FieldText(TField *Field)
{
    if (Field->IsNull()) return QString();
    const TFieldType t = Field->DataType();
    if (isFloat(t)) {
        const QString name = Field->FieldName().toUpper();
        const bool interest = name == QLatin1String("CRED_INTR") || name == QLatin1String("CUCR_INTR");
        // The two interest fields keep two decimals, so 7.5 is written with two; other amounts go
        // out whole, 1234.6 as 1235.
        return FormatFloat(interest ? QStringLiteral("0.00") : QStringLiteral("0"), Field->AsFloat());
    }
    if (isDate(t)) return FormatDateTime(QStringLiteral("yyyymmdd"), Field->AsDateTime());
    return Field->AsString();
}

// A null or closed data set gives empty bytes, not an error. The ids are cleared first, so after
// an exception the caller finds none; the cursor then stays on the refused record, while a full
// run returns it to the first.
QByteArray RegisterText(TDataSet *Register, const QList<TColumn> &Columns, QStringList *WrittenIds,
                        const std::function<void()> &OnLine)
{
    if (WrittenIds) WrittenIds->clear();
    QStringList ids;
    QByteArray out;
    if (!Register || !Register->Active()) return out;
    QStringEncoder cp1251("windows-1251");
    int number = 0;
    for (Register->First(); !Register->Eof(); Register->Next()) {
        ++number;
        QString line;
        for (const TColumn &c : Columns) {
            TField *f = Register->FindField(c.FieldName);
            if (!f) continue;
            // FieldText would turn a null amount into blanks, so it is refused here. Nulls of
            // other types are let through and fill their column with spaces.
            if (f->IsNull() && isFloat(f->DataType()))
                throw Exception(
                    QStringLiteral("%1: липсва сума в поле %2.").arg(recordName(Register, number), c.FieldName));
            const QString value = FieldText(f);
            // Padding never shortens a text, so a longer value would push all later columns out of
            // place; it is refused instead of cut.
            if (value.size() > c.FieldSize)
                throw Exception(QStringLiteral("%1: стойността „%2“ на поле %3 е по-дълга от колоната (%4 знака).")
                                    .arg(recordName(Register, number), value, c.FieldName)
                                    .arg(c.FieldSize));
            // With size 5, "12" aligned right gives three spaces and "12", then one space as
            // separator.
            line += (c.Left ? value.leftJustified(c.FieldSize, u' ') : value.rightJustified(c.FieldSize, u' '));
            line += u' ';
        }
        // Removes just the separator after the last column; the padding of a left-aligned last
        // column stays, so the line keeps its full width.
        if (line.endsWith(u' ')) line.chop(1);
        const QByteArray bytes = cp1251.encode(line);
        if (cp1251.hasError())
            throw Exception(QStringLiteral("%1: знак извън кодовата таблица Windows-1251 в реда „%2“.")
                                .arg(recordName(Register, number), line));
        out += bytes;
        out += "\r\n";
        if (TField *id = Register->FindField(QStringLiteral("Id")); id && !id->IsNull()) ids << id->AsString();
        if (OnLine) OnLine();
    }
    Register->First();
    // The ids only once the whole file is made: a refused record leaves none written.
    if (WrittenIds) *WrittenIds = ids;
    return out;
}

// For register 1, "ABC" and 5 March 2024 the stem is CRED_ABC_24030500_W1251; a corrective file
// with counter 3 gives CRED_ABC_24030500_03_W1251. Counter is ignored unless Corrective is set.
QString FileStem(int Register, const QString &LittleBAE, TDateTime Date, bool Corrective, int Counter)
{
    QString stem = RegisterPrefix(Register) + u'_' + LittleBAE + u'_' + FormatDateTime(QStringLiteral("yymmdd"), Date) +
        QStringLiteral("00");
    if (Corrective) stem += u'_' + QStringLiteral("%1").arg(Counter, 2, 10, QLatin1Char('0'));
    return stem + QStringLiteral("_W1251");
}

// Folder is joined to the name as it is, so it must end with a separator. Returns the path of the
// zip.
QString WriteAndPack(const QString &Folder, const QString &Stem, const QByteArray &Text)
{
    const QString txt = Folder + Stem + QStringLiteral(".txt");
    const QString zip = Folder + Stem + QStringLiteral(".zip");
    QFile f(txt);
    // A write of fewer bytes than the text holds counts as failure, so a cut file is never packed.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(Text) != Text.size())
        throw Exception(QStringLiteral("Файлът „%1“ не може да бъде записан").arg(txt));
    // Closing flushes the buffered bytes to disk before ZipAddFile reads the file by its path. An
    // earlier archive of that name is removed first, so the new one starts without its entries.
    f.close();
    QFile::remove(zip);
    ZipAddFile(zip, txt);
    QFile::remove(txt);
    return zip;
}

}   // namespace ccr
