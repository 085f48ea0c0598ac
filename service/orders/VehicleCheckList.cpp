/*
 * Carries the twelve measured values between the string grid and the XML text kept with the order.
 * Saving goes from GridXml to XmlOf, which encodes cell by cell; loading goes from LoadGrid
 * through InitCells and ValuesOf, which decodes by position. Both directions pass through a table
 * of ValueRows by ValueCols strings, indexed row first. No state is held between calls.
 */
#include "service/orders/VehicleCheckList.h"

#include "base/office/Base64.h"
#include "platform/rtl/CodePages.h"
#include "platform/ui/Grids.h"

#include <QtCore/QXmlStreamReader>

namespace VehicleCheckList {

namespace {

QString encode(const QString &Cell)
{
    return StrTobase64(StringToWin1251(Cell, '?'));
}

// toLatin1 turns each character of the decoded text back into one byte, which is then read as
// Windows-1251.
QString decode(const QString &Text)
{
    return Win1251ToString(Base64ToStr(Text.trimmed()).toLatin1());
}

// ValuesOf, GridXml and LoadGrid index the table directly, so they rely on its full 3 x 4 shape.
QList<QStringList> emptyValues()
{
    QList<QStringList> values;
    for (int r = 0; r < ValueRows; ++r) values.append(QStringList(ValueCols, QString()));
    return values;
}

}   // namespace

QString XmlOf(const QList<QStringList> &Values)
{
    QString xml = QStringLiteral("<Document>");
    for (int r = 0; r < ValueRows; ++r) {
        xml += QStringLiteral("<Row>");
        // value() yields an empty string for a missing row or column, and surplus ones are
        // ignored. Base64 text needs no XML escaping.
        for (int c = 0; c < ValueCols; ++c)
            xml += QStringLiteral("<Col>%1</Col>").arg(encode(Values.value(r).value(c)));
        xml += QStringLiteral("</Row>");
    }
    return xml + QStringLiteral("</Document>");
}

bool ValuesOf(const QString &Xml, QList<QStringList> &Values, QString *Why)
{
    Values = emptyValues();
    // The reader would report an empty text as an error, so it is answered first.
    if (Xml.trimmed().isEmpty()) return true;
    QXmlStreamReader in(Xml);
    int depth = 0, row = -1, col = -1;
    try {
        while (!in.atEnd()) {
            const QXmlStreamReader::TokenType token = in.readNext();
            if (token == QXmlStreamReader::StartElement) {
                ++depth;
                if (depth == 2) {
                    ++row;
                    col = -1;
                } else if (depth == 3) {
                    // Document is depth 1, a row 2, a cell 3. readElementText consumes the cell's
                    // end tag, so the loop won't see it and depth is lowered here; otherwise the
                    // next cell would count as depth 4 and be skipped.
                    ++col;
                    // The cell's text: its element's whole text.
                    const QString text = in.readElementText(QXmlStreamReader::IncludeChildElements);
                    --depth;
                    if (row < ValueRows && col < ValueCols) Values[row][col] = decode(text);
                }
            } else if (token == QXmlStreamReader::EndElement)
                --depth;
        }
    } catch (const std::exception &e) {
        if (Why) *Why = QString::fromUtf8(e.what());
        return false;
    }
    // Malformed XML also ends the loop through atEnd, so only this check tells it from a complete
    // read.
    if (in.hasError()) {
        if (Why) *Why = in.errorString();
        return false;
    }
    return true;
}

void InitCells(TStringGrid *Grid)
{
    Grid->SetColCount(ColCount);
    Grid->SetRowCount(RowCount);
    Grid->SetFixedCols(1);
    Grid->SetFixedRows(2);
    // One entry per grid row, RowCount in all. Short entries are padded with empty strings, which
    // is what clears the value cells: row 2 has only its label, so columns 1 to 4 become empty.
    const QStringList fixed[] = {
        {QString(), QStringLiteral("Input"), QString(), QStringLiteral("Output"), QString()},
        {QString(), QStringLiteral("ph"), QStringLiteral("middle"), QStringLiteral("ph"), QStringLiteral("middle")},
        {QStringLiteral("CO[%vol]")},
        {QStringLiteral("HC[ppm]")},
        {QString::fromUtf8("ЪИЗ пгмт")},
        {QStringLiteral("Y"), QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("<1V"),
         QStringLiteral(">1Hz")},
        // The eight cylinders over the four value columns, two a column.
        {QStringLiteral("Secondary"), QStringLiteral("1c. 2c."), QStringLiteral("3c. 4c."), QStringLiteral("5c. 6c."),
         QStringLiteral("7c. 8c.")}};
    for (int r = 0; r < RowCount; ++r)
        for (int c = 0; c < ColCount; ++c) Grid->SetCells(c, r, fixed[r].value(c));
    Grid->SetColWidths(0, 90);
    for (int c = 1; c < ColCount; ++c) Grid->SetColWidths(c, 80);
}

QString GridXml(const TStringGrid *Grid)
{
    // Cells takes the column first, the table the row first: values[2][3] comes from Cells(4, 4).
    QList<QStringList> values = emptyValues();
    for (int r = 0; r < ValueRows; ++r)
        for (int c = 0; c < ValueCols; ++c) values[r][c] = Grid->Cells(FirstValueCol + c, FirstValueRow + r);
    return XmlOf(values);
}

bool LoadGrid(TStringGrid *Grid, const QString &Xml, QString *Why)
{
    InitCells(Grid);
    QList<QStringList> values;
    // Copied even after a failure, so the grid shows what was read before the error.
    const bool whole = ValuesOf(Xml, values, Why);
    for (int r = 0; r < ValueRows; ++r)
        for (int c = 0; c < ValueCols; ++c) Grid->SetCells(FirstValueCol + c, FirstValueRow + r, values[r][c]);
    return whole;
}

}   // namespace VehicleCheckList
