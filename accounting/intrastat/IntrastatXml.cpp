/*
 * Turns Intrastat journal rows into XML in two shapes, a bare item list and a full declaration
 * with party, contact and totals. LinesOf copies the dataset into TLine values, so the checks and
 * writers work on plain data and need no open dataset. CheckLines and CheckHeader return the first
 * problem as a message, or an empty text. The writers do not call them, so the caller runs both
 * before EnvelopeXml. ValueText makes the text for the checks and the elements alike, so the form
 * that was tested is the form that is written.
 */
#include "accounting/intrastat/IntrastatXml.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QtCore/QDate>
#include <QtCore/QRegularExpression>
#include <QtCore/QXmlStreamWriter>

namespace intrastat {

namespace {

// A column the dataset does not have reads as Null instead of failing, so the line still gets
// built and CheckLines can report a missing code, amount or flow by row.
Variant valueOf(TDataSet *ds, const char *name)
{
    TField *f = ds->FindField(QString::fromLatin1(name));
    return f ? f->Value() : Variant::Null();
}

// An element with its text; an empty one as <name/>.
void text(QXmlStreamWriter &w, const char *name, const QString &value)
{
    if (value.isEmpty())
        w.writeEmptyElement(QString::fromLatin1(name));
    else
        w.writeTextElement(QString::fromLatin1(name), value);
}

QString rowName(const TLine &l)
{
    return QStringLiteral("Ред %1").arg(ValueText(l.RowNo));
}

// Writes one Item for both files; the order of the calls is the order of the elements. Every
// element is written even when its value is empty, except action, which appears only when
// withAction is set.
void item(QXmlStreamWriter &w, const TLine &l, bool withAction)
{
    w.writeStartElement(QStringLiteral("Item"));
    text(w, "itemNumber", ValueText(l.RowNo));
    text(w, "goodsDescription", QString());
    w.writeStartElement(QStringLiteral("CN8"));
    text(w, "CN8Code", ValueText(l.Item_Id));
    w.writeEndElement();
    text(w, "countryOfOriginCode", ValueText(l.CountryOfOrigin));
    text(w, "MSConsDestCode", ValueText(l.Country_Code));
    text(w, "nationalityOfTransportVehicle", ValueText(l.TransportNationality));
    text(w, "netMass", ValueText(l.Weight));
    text(w, "invoicedAmount", ValueText(l.Value_LCY));
    text(w, "statisticalValue", ValueText(l.StatValue_LCY));
    text(w, "supplementaryUnit", ValueText(l.Quantity_ExMeasure));
    text(w, "statisticalProcedureCode", ValueText(l.StatProcedure));
    // The two characters of the deal kind go to separate elements: "21" gives A "2" and B "1",
    // while "2" gives A "2" and an empty B. Characters past the second would be dropped silently,
    // which is why CheckLines refuses them.
    const QString deal = ValueText(l.DealKind);
    w.writeStartElement(QStringLiteral("NatureOfTransaction"));
    text(w, "natureOfTransactionACode", deal.left(1));
    text(w, "natureOfTransactionBCode", deal.mid(1, 1));
    w.writeEndElement();
    text(w, "modeOfTransportCode", ValueText(l.TransportType));
    text(w, "regionCode", ValueText(l.Region_Code));
    w.writeStartElement(QStringLiteral("DeliveryTerms"));
    text(w, "TODCode", ValueText(l.TermsOfDelivery));
    w.writeEndElement();
    if (withAction) text(w, "action", QString());
    w.writeEndElement();
}

}   // namespace

QList<TLine> LinesOf(TDataSet *Journal)
{
    QList<TLine> lines;
    // A missing or closed journal gives an empty list, which CheckLines accepts as fit; a caller
    // that needs at least one line has to test for that itself.
    if (!Journal || !Journal->Active()) return lines;
    for (Journal->First(); !Journal->Eof(); Journal->Next()) {
        TLine l;
        l.RowNo = valueOf(Journal, "RowNo");
        l.RowType = valueOf(Journal, "RowType");
        l.Item_Id = valueOf(Journal, "Item_Id");
        l.CountryOfOrigin = valueOf(Journal, "CountryOfOrigin");
        l.Country_Code = valueOf(Journal, "Country_Code");
        l.TransportNationality = valueOf(Journal, "TransportNationality");
        l.Weight = valueOf(Journal, "Weight");
        l.Value_LCY = valueOf(Journal, "Value_LCY");
        l.StatValue_LCY = valueOf(Journal, "StatValue_LCY");
        l.Quantity_ExMeasure = valueOf(Journal, "Quantity_ExMeasure");
        l.StatProcedure = valueOf(Journal, "StatProcedure");
        l.DealKind = valueOf(Journal, "DealKind");
        l.TransportType = valueOf(Journal, "TransportType");
        l.Region_Code = valueOf(Journal, "Region_Code");
        l.TermsOfDelivery = valueOf(Journal, "TermsOfDelivery");
        lines.append(l);
    }
    Journal->First();
    return lines;
}

QString ValueText(const Variant &Value)
{
    if (Value.IsNull() || Value.IsEmpty()) return QString();
    if (Value.IsFloat()) return FloatToStr(Value.ToDouble());
    // Trimming lets a padded code such as "12345678  " pass the eight-digit test and reach the
    // file without its spaces.
    return VarToStr(Value).trimmed();
}

bool PeriodBounds(const QString &AccPeriod, QString &Start, QString &End)
{
    static const QRegularExpression form(QStringLiteral("^(0[1-9]|1[0-2])(\\d{4})$"));
    const QRegularExpressionMatch m = form.match(AccPeriod.trimmed());
    if (!m.hasMatch()) return false;
    // The period is anchored on the first of its month. Year 0000 fits the pattern, but QDate has
    // no such year, so the validity test below still has work to do.
    const QDate first(m.captured(2).toInt(), m.captured(1).toInt(), 1);
    if (!first.isValid()) return false;
    // Both results are set only after every test has passed, so a refused period leaves the
    // caller's texts as they were.
    Start = first.toString(QStringLiteral("yyyyMMdd"));
    // One month forward and one day back finds the last day whatever the month's length: "022024"
    // goes from 2024-02-01 to 2024-03-01 and back to 20240229.
    End = first.addMonths(1).addDays(-1).toString(QStringLiteral("yyyyMMdd"));
    return true;
}

// Goes through the lines in order and stops at the first fault, so a later one shows up only after
// the earlier is corrected.
QString CheckLines(const QList<TLine> &Lines, int RowType)
{
    static const QRegularExpression cn8(QStringLiteral("^\\d{8}$"));
    int flow = RowType;
    for (const TLine &l : Lines) {
        const QString row = rowName(l);
        // A missing code becomes an empty text, which fails the pattern too, so it needs no test
        // of its own.
        if (!cn8.match(ValueText(l.Item_Id)).hasMatch())
            return QStringLiteral("%1: кодът по КН „%2“ не е от осем цифри.").arg(row, ValueText(l.Item_Id));
        if (ValueText(l.DealKind).size() > 2)
            return QStringLiteral("%1: видът на сделката „%2“ е по-дълъг от два знака.")
                .arg(row, ValueText(l.DealKind));
        // The entries hold references into the current line, so the table is rebuilt for each line
        // and must not outlive it.
        const struct {
            const Variant &value;
            const char *caption;
        } amounts[] = {{l.Weight, "нетното тегло"},
                       {l.Value_LCY, "фактурната стойност"},
                       {l.StatValue_LCY, "статистическата стойност"}};
        for (const auto &a : amounts)
            if (a.value.IsNull() || a.value.IsEmpty())
                return QStringLiteral("%1: липсва %2.").arg(row, QString::fromUtf8(a.caption));
        // A Null row type becomes -1 and is refused on the next line. That test has to come before
        // flow is adopted, or -1 would be taken as the common flow.
        const int own = l.RowType.IsNull() ? -1 : l.RowType.ToInt();
        if (own != 0 && own != 1) return QStringLiteral("%1: потокът на реда не е нито внос, нито износ.").arg(row);
        // With RowType -1 the first line decides: row types 1, 1, 0 set flow to 1 and the third
        // line is refused.
        if (flow == -1) flow = own;
        if (own != flow)
            return QStringLiteral("%1: редът е от другия поток (%2); една декларация е само за %3.")
                .arg(row, own == 1 ? QStringLiteral("изпращане") : QStringLiteral("пристигане"),
                     flow == 1 ? QStringLiteral("изпращания") : QStringLiteral("пристигания"));
    }
    return QString();
}

QString CheckHeader(const THeader &Header, int EIKTypes, int Functions, int Flows)
{
    const struct {
        int index, count;
        const char *caption;
    } lists[] = {{Header.EIKTypeIndex, EIKTypes, "Тип на ЕИК"},
                 {Header.FunctionIndex, Functions, "Тип на декларацията"},
                 {Header.FlowIndex, Flows, "Поток"}};
    // The counts are the sizes of the lists the indexes were chosen from. An index left at its
    // default of -1 is refused here, before EnvelopeXml can turn it into a code.
    for (const auto &l : lists)
        if (l.index < 0 || l.index >= l.count)
            return QStringLiteral("„%1“: стойността не е от списъка.").arg(QString::fromUtf8(l.caption));
    // The bounds are not used; PeriodBounds is called only for its verdict.
    QString start, end;
    if (!PeriodBounds(Header.AccPeriod, start, end))
        return QStringLiteral("Референтният период „%1“ не е във вид ммгггг.").arg(Header.AccPeriod);
    return QString();
}

QByteArray ItemsXml(const QList<TLine> &Lines)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("INTRANS"));
    for (const TLine &l : Lines) item(w, l, false);
    // Closes the root element, which is still open here.
    w.writeEndDocument();
    return out;
}

QByteArray EnvelopeXml(const THeader &h, const QList<TLine> &Lines, TDateTime Now)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument(QStringLiteral("1.0"), false);
    w.writeStartElement(QStringLiteral("INSTAT"));
    w.writeStartElement(QStringLiteral("Envelope"));
    w.writeStartElement(QStringLiteral("DateTime"));
    // In these formats mm is the month and nn the minutes.
    text(w, "date", FormatDateTime(QStringLiteral("yyyy-mm-dd"), Now));
    text(w, "time", FormatDateTime(QStringLiteral("hh:nn:ss"), Now));
    w.writeEndElement();
    // The list index itself is written as the identifier type, for the party and the PSI alike, so
    // reordering the list's entries would change what the file says.
    const QString eikType = QString::number(h.EIKTypeIndex);
    w.writeStartElement(QStringLiteral("Party"));
    text(w, "partyId", h.CompBulstat);
    text(w, "partyIdType", eikType);
    w.writeStartElement(QStringLiteral("Address"));
    text(w, "streetNumber", h.CompAddress);
    text(w, "city", h.CompCity);
    text(w, "postalCode", h.CompPostCode);
    text(w, "phoneNumber", h.CompPhone);
    text(w, "faxNumber", h.CompFaxNo);
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("ContactPerson"));
    text(w, "contactPersonName", h.EmployeeName);
    w.writeStartElement(QStringLiteral("ContactPersonAddress"));
    text(w, "contactStreetNumber", h.EmployeeAddress);
    text(w, "contactCity", h.EmployeeCity);
    text(w, "contactPostalCode", h.EmployeePostCode);
    text(w, "phoneNumber", h.EmployeePhone);
    text(w, "mobilePhoneNumber", h.EmployeeMobile);
    text(w, "e-mail", h.EmployeeEmail);
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();   // Party
    w.writeStartElement(QStringLiteral("Declaration"));
    text(w, "declarationId", h.DeclarationNo);
    // Turns "mmyyyy" around: "022024" becomes "2024-02".
    text(w, "referencePeriod", h.AccPeriod.mid(2, 4) + u'-' + h.AccPeriod.left(2));
    text(w, "PSIId", h.CompBulstat);
    text(w, "PSIIDType", eikType);
    // Index 0 is REGULAR and any other value CORRECTIVE; the flow below likewise gives A for 0 and
    // D for the rest. An unchosen -1 would therefore pass as CORRECTIVE and D, so CheckHeader must
    // have run. The flow index follows the same order as RowType, 0 arrival and 1 dispatch.
    text(w, "Function", h.FunctionIndex == 0 ? QStringLiteral("REGULAR") : QStringLiteral("CORRECTIVE"));
    text(w, "flowCode", h.FlowIndex == 0 ? QStringLiteral("A") : QStringLiteral("D"));
    text(w, "currencyCode", QStringLiteral("BGN"));
    // The totals and the line count are the header's texts, not sums over Lines, so the caller
    // must keep them in step with the lines passed in.
    text(w, "totalNetMass", h.TotalNetMass);
    text(w, "totalInvoicedAmount", h.TotalAmount);
    text(w, "totalStatisticalValue", h.TotalStatisticValue);
    text(w, "totalNumberDetailedLines", h.LinesCount);
    for (const TLine &l : Lines) item(w, l, true);
    w.writeEndElement();   // Declaration
    // The envelope holds exactly one Declaration with a single flowCode, which is why CheckLines
    // refuses lines of mixed flows.
    text(w, "numberOfDeclarations", QStringLiteral("1"));
    w.writeEndElement();   // Envelope
    w.writeEndDocument();
    return out;
}

}   // namespace intrastat
