/*
 * Reads and writes the column layout of the two VAT ledgers and turns a ledger dataset into a
 * fixed-width Windows-1251 file. LayoutColumns supplies the columns of one ledger, LedgerFileBytes
 * builds the whole content in memory from them, and WriteLedgerFile puts it on disk. Because
 * building and writing are separate steps, a refused value raises before any file is touched.
 */
#include "accounting/vat/VatLedgerExport.h"

#include "base/utils/CommonUtilsXml.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/CodePages.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/SysUtils.h"

#include <QtCore/QSaveFile>
#include <QtXml/QDomDocument>

namespace vat {

// The ledger is chosen by the position of its group under the document element, 0 for the first;
// the FieldType of the rows is not read.
QList<TLedgerColumn> LayoutColumns(const QString &Xml, int Index)
{
    QList<TLedgerColumn> out;
    if (Xml.trimmed().isEmpty()) return out;
    QDomDocument doc;
    if (const QString problem = XmlInputProblem(Xml); !problem.isEmpty())
        throw Exception(QStringLiteral("ExportColSettings: ") + problem);
    QString error;
    int errorLine = 0;
    if (!doc.setContent(Xml, &error, &errorLine))
        throw Exception(QStringLiteral("ExportColSettings: %1 (ред %2)").arg(error).arg(errorLine));
    QDomElement group = doc.documentElement().firstChildElement();
    // An Index past the last group leaves a null element, which has no children, so the result is
    // an empty list.
    for (int i = 0; i < Index && !group.isNull(); ++i) group = group.nextSiblingElement();
    for (QDomElement row = group.firstChildElement(); !row.isNull(); row = row.nextSiblingElement())
        out.append({row.firstChildElement(QStringLiteral("FieldName")).text(),
                    row.firstChildElement(QStringLiteral("FieldSize")).text(),
                    row.firstChildElement(QStringLiteral("FieldPosition")).text()});
    return out;
}

QString LayoutXml(const QList<TLedgerColumn> &Sales, const QList<TLedgerColumn> &Purchases)
{
    if (Sales.isEmpty() && Purchases.isEmpty()) return QString();
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("VATLedgerExport"));
    doc.appendChild(root);
    // The order fixes both the group position and the FieldType: sales 0, purchases 1. Both groups
    // are written even if one is empty, or purchases would move to position 0.
    const QList<TLedgerColumn> *lists[] = {&Sales, &Purchases};
    for (int kind = 0; kind < 2; ++kind) {
        QDomElement group = doc.createElement(QStringLiteral("DsIndex"));
        root.appendChild(group);
        for (const TLedgerColumn &c : *lists[kind]) {
            QDomElement row = doc.createElement(QStringLiteral("LedgerRow"));
            group.appendChild(row);
            const std::pair<const char *, QString> parts[] = {{"FieldName", c.FieldName},
                                                              {"FieldSize", c.FieldSize},
                                                              {"FieldPosition", c.FieldPosition},
                                                              {"FieldType", QString::number(kind)}};
            for (const auto &[name, text] : parts) {
                QDomElement e = doc.createElement(QString::fromLatin1(name));
                e.appendChild(doc.createTextNode(text));
                row.appendChild(e);
            }
        }
    }
    return doc.toString(-1);
}

// Moves the dataset's cursor through all records and ends on the first one; when a value is
// refused, the cursor stays on that record.
QByteArray LedgerFileBytes(TDataSet *CDS, const QList<TLedgerColumn> &Columns, const QString &LeftText,
                           const std::function<void()> &OnLine)
{
    if (!CDS || !CDS->Active()) throw Exception(QStringLiteral("ДДС дневникът не е прочетен"));
    QByteArray out;
    int record = 0;
    for (CDS->First(); !CDS->Eof(); CDS->Next()) {
        ++record;
        QString line;
        for (const TLedgerColumn &c : Columns) {
            TField *f = CDS->FindField(c.FieldName);
            // A column whose field the dataset lacks adds nothing to the line, not even blanks.
            if (!f) continue;
            // Always throws, so the code after a refused check can rely on it. The record number
            // in the message counts from 1.
            auto refuse = [&](const QString &Why) {
                throw Exception(QStringLiteral("ред %1, поле %2: %3").arg(record).arg(c.FieldName, Why));
            };
            bool numeric = false;
            const int width = c.FieldSize.trimmed().toInt(&numeric);
            if (!numeric || width < 0) refuse(QStringLiteral("ширината \"%1\" не е число").arg(c.FieldSize));
            QString value;
            // Amounts get two decimals before the width is checked: 1234.5 becomes 7 characters
            // and is refused at width 6.
            if (f->DataType() == TFieldType::ftFloat || f->DataType() == TFieldType::ftBCD) {
                if (f->IsNull()) refuse(QStringLiteral("няма стойност"));
                value = FormatFloat(QStringLiteral("0.00"), f->AsFloat());
            } else
                value = f->AsString();
            // Refused and not cut, because leftJustified and rightJustified return a longer text
            // whole, which would shift the columns after it.
            if (value.size() > width) refuse(QStringLiteral("\"%1\" е по-дълго от %2 знака").arg(value).arg(width));
            if (!CanEncodeWin1251(value)) refuse(QStringLiteral("\"%1\" има знак извън Windows-1251").arg(value));
            // Any alignment text other than LeftText, an empty one included, aligns right: a value
            // of 5 characters at width 8 gets three blanks in front.
            line += c.FieldPosition == LeftText ? value.leftJustified(width, u' ') : value.rightJustified(width, u' ');
        }
        out += StringToWin1251(line);
        out += "\r\n";
        if (OnLine) OnLine();
    }
    CDS->First();
    return out;
}

void WriteLedgerFile(const QString &FileName, const QByteArray &Bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit, which is
    // reached only after all bytes are written. On a failure an existing file keeps its old
    // content.
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(Bytes) != Bytes.size() || !file.commit())
        throw Exception(QStringLiteral("%1: %2").arg(FileName, file.errorString()));
}

}   // namespace vat
