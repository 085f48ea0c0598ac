// The upload of a service offer to the WEQ web site (SendServieOrderToWEQWebSite of uVostrelDMSUtils.h).
#include "dealer/integration/uVostrelDMSUtils.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/services/HttpService.h"
#include "base/utils/CommonUtilsIni.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsIni.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <QtCore/QUrl>
#include <QtCore/QXmlStreamWriter>
#include <QtXml/QDomDocument>

namespace vostrel {

namespace {

// Element names of the OrderHeader's Header, paired by position with the source table in
// BuildWEQServiceOrderXml, whose loop is fixed at 24. A name added, removed or moved here needs
// the same change in that table, otherwise the values after it go out under the wrong names.
const char *const kHeaderElements[] = {"Id",
                                       "Comp_Id",
                                       "Businessgroup_Id",
                                       "DocumentNo",
                                       "DocumentDate",
                                       "DocumentTotalValue",
                                       "ExpectedServiceDueDate",
                                       "MechanicId",
                                       "ServiceAdvisorId",
                                       "ContragentName",
                                       "ContragentBulstat",
                                       "ContragentPhoneNo",
                                       "ContragentContactPersion",
                                       "ContragentEmail",
                                       "VehicleVIN",
                                       "VehicleRegistrationNo",
                                       "VehicleMake",
                                       "VehicleModel",
                                       "VehicleModelDescr",
                                       "VehicleModification",
                                       "CounterValue",
                                       "AvailableFuel",
                                       "ToCorvanOrderNo",
                                       "ToCorvanOrderId"};

// The car inspection's columns, in the order they are sent.
const char *const kInspectionColumns[] = {"Id",
                                          "Comp_Id",
                                          "SrvOrder_Id",
                                          "SrvOrderDocNo",
                                          "DocumentNo",
                                          "CounterValue",
                                          "Series_Id",
                                          "ZEBatteryDate",
                                          "NextAnnualCheck",
                                          "NextServiceDate",
                                          "NextClientRemind",
                                          "NextServiceMileage",
                                          "Warning1",
                                          "WearPercent1",
                                          "Warning2",
                                          "WearPercent2",
                                          "Warning3",
                                          "WearPercent3",
                                          "Activity1",
                                          "Percent1",
                                          "Activity2",
                                          "Percent2",
                                          "Activity3",
                                          "Percent3",
                                          "Comment",
                                          "User_ID",
                                          "C_BusinessGroup_Id",
                                          "C_User_Id",
                                          "C_DateTime",
                                          "NoNextContact",
                                          "WipersZE",
                                          "WipersSC",
                                          "WipersRS",
                                          "WindshieldZE",
                                          "WindshieldSC",
                                          "WindshieldRS",
                                          "LightsZE",
                                          "LightsRS",
                                          "LampsZE",
                                          "LampsRS",
                                          "TLightsZE",
                                          "TLightsRS",
                                          "SLightsZE",
                                          "SLightsRS",
                                          "FEMLightsZE",
                                          "FEMLightsRS",
                                          "RearLightsZE",
                                          "RearLightsRS",
                                          "DBoardLightsZE",
                                          "DBoardLightsRS",
                                          "SBlindLightsZE",
                                          "SBlindLightsRS",
                                          "SHydralicSC",
                                          "SHydralicRS",
                                          "WasherFlZE",
                                          "WasherFlSC",
                                          "WasherFlRS",
                                          "BrakeFlZE",
                                          "BrakeFlSC",
                                          "BrakeFlRS",
                                          "CoolerFlZE",
                                          "CoolerFlSC",
                                          "CoolerFlRS",
                                          "CluctchFlSC",
                                          "CluctchFlRS",
                                          "GearBoxOilRS",
                                          "StopSealSC",
                                          "StopSealRS",
                                          "SealSWheelRS",
                                          "SealCoolerFlRS",
                                          "SealCoolerFlZE",
                                          "BrakeShoeZE",
                                          "BrakeShoeRS",
                                          "BrakeDiscZE",
                                          "BrakeDiscRS",
                                          "HingesZE",
                                          "HingesRS",
                                          "BPipesZE",
                                          "BPipesRS",
                                          "WPipesRS",
                                          "CoolPipesZE",
                                          "CoolPipesRS",
                                          "HydralicClutchRS",
                                          "BatteryLevelZE",
                                          "BatteryLevelRS",
                                          "SuspensionZE",
                                          "SuspensionRS",
                                          "EcxaustRS",
                                          "VacuumPumpZE",
                                          "WaterPumpZE",
                                          "HeatFanZE",
                                          "DBoardErrZE",
                                          "RapidContactsZE",
                                          "WheelsZE",
                                          "WheelsSC",
                                          "WheelsRS",
                                          "ElectronicsZE",
                                          "ElectronicsSC",
                                          "ElectronicsRS",
                                          "PollenFilterZE",
                                          "PollenFilterRS",
                                          "ACondEffZE",
                                          "ACondEffRS",
                                          "ServiceInitZE",
                                          "ServiceInitRS",
                                          "SrvLabelSC",
                                          "SrvLabelRS",
                                          "HoodLockZE",
                                          "HoodLockRS",
                                          "RimsZE",
                                          "RimsSC",
                                          "RimsRS",
                                          "BodyCorrosionZE",
                                          "BodyCorrosionRS",
                                          "FunctionTestZE",
                                          "FunctionTestRS",
                                          "BatChargeCableZE",
                                          "EmergencyEquipZE",
                                          "EmergencyEquipSC",
                                          "EmergencyEquipRS",
                                          "SpareBlobsZE",
                                          "SpareBlobsSC",
                                          "SpareBlobsRS",
                                          "ForwardSrvOrder",
                                          "Status",
                                          "ReceiverComment"};

// Column names of the first inspection, used both for the SELECT list and as the element names.
// Comp_Id has to stay at index 1, because the writing loop replaces that position with the login's
// company and does not look at the name.
const char *const kFirstInspectionColumns[] = {"Id",
                                               "Comp_Id",
                                               "ServiceMaster_Id",
                                               "OtheCustomerRequests",
                                               "OtherInspections",
                                               "InsuranceEndDate",
                                               "Insurer",
                                               "CascoEndDate",
                                               "CascoInsurer",
                                               "NextAnnualCheck",
                                               "RimSecretBolt",
                                               "HaveServiceBook",
                                               "Valuables",
                                               "KeepOldParts",
                                               "BrakeFluidLevel",
                                               "WiperFluidLevel",
                                               "CooliantLevel",
                                               "Insoles",
                                               "Wippers",
                                               "Hubcaps",
                                               "BrakingLights",
                                               "InteriorLights",
                                               "ExhaustSystem",
                                               "Brakes",
                                               "Suspension",
                                               "Oilleaks",
                                               "WheelFL",
                                               "WheelFR",
                                               "WheelRL",
                                               "WheelRR",
                                               "WheelExtra",
                                               "RimFL",
                                               "RimFR",
                                               "RimRL",
                                               "RimRR",
                                               "RimExtra",
                                               "FireExtinguisher",
                                               "MedicineChest",
                                               "Triangle",
                                               "SpareBulbs",
                                               "WasherFluid",
                                               "FeathersWasher",
                                               "AirConditioning",
                                               "BrakeDiscs",
                                               "BrakePads",
                                               "ProposedLocalOffer",
                                               "ProposedNationalOffer",
                                               "ComplexCleaning",
                                               "Mobility",
                                               "OfferCancelationReason",
                                               "ContactViaMail",
                                               "ContactViaGSM",
                                               "ContactViaPost"};

// Turns the Latin-1 literals of the name tables into QString. The element and column names must
// therefore stay within Latin-1.
QString L(const char *s)
{
    return QString::fromLatin1(s);
}

// Text of a database value for an XML element. Null and unassigned both become an empty string, so
// the element is still written, just with no content, and the set of elements does not depend on
// which columns are filled.
QString text(const Variant &v)
{
    return v.IsNull() || VarIsEmpty(v) ? QString() : VarToStr(v);
}

// Wraps a column so that the server returns the date as text in style 112, yyyymmdd: 5 March 2024
// comes back as 20240305. A null date stays null and ends up as an empty element through text().
// The result is an SQL expression, so it belongs in a column list and not in an element name.
QString ymd(const QString &column)
{
    return QStringLiteral("CONVERT(nvarchar(10), %1, 112)").arg(column);
}

// One condition of a RequestValue filter: field, the equals sign, value, and the word that links
// it to the condition after it. The callers here put AND on the first row and an empty connector
// on the last.
Variant filterRow(const QString &field, const Variant &value, const QString &connector)
{
    return VarArrayOf({Variant(field), Variant(QStringLiteral("=")), value, Variant(connector)});
}

// One row of RequestValue: the values, or empty when not exactly one row came back.
QList<Variant> oneRow(const QString &table, const QStringList &columns, const Variant &filter)
{
    // With the last argument false the answer is read as a single flat row; the queries for lines
    // and markers pass true and read an array of rows instead.
    Variant v;
    const int n = DM->GetServerMethods()->RequestValue(0, table, columns.join(QLatin1Char(',')), filter, v, false);
    // Two or more matches are treated like none, so callers can't tell a missing record from an
    // ambiguous one. No row is picked arbitrarily.
    if (n != 1) return {};
    QList<Variant> row;
    // A request for one column is taken as a plain value and not as an array, so it must not be
    // indexed.
    if (columns.size() == 1) return {v};
    // Values are counted by the caller's column list, not by the commas in the joined text, so an
    // expression such as COALESCE(a, b) still takes one place. The offset from the low bound makes
    // the returned list start at 0 whatever the array's own base is.
    for (int i = 0; i < columns.size(); ++i) row << v[VarArrayLowBound(v, 1) + i];
    return row;
}

// The time-out of the site's HTTP calls, read from the ini section anew on each call, so a changed
// setting takes effect without a restart. Surrounding blanks are ignored. "45000" gives 45000,
// while a missing entry, "abc", "0" or "700000" gives 30000, since a value outside 1..600000 is
// replaced and not clamped.
int weqTimeoutMs()
{
    TStringList dms;
    try {
        GetSectionFromIni(CorvanClientINIFileName, kDmsSection, dms);
    } catch (...) {
        // A section that can't be read must not stop the upload, so any failure here falls back to
        // the same default as a missing entry.
        return 30000;
    }
    bool ok = false;
    const int v = dms.Values(QStringLiteral("WEQTimeoutMs")).trimmed().toInt(&ok);
    return ok && v >= 1 && v <= 600000 ? v : 30000;
}

// Common start of the login and upload requests: the address and both time-outs. The caller adds
// the headers or the method, content type and body.
THttpRequest weqRequest(const QString &url)
{
    THttpRequest r;
    r.Url = url;
    // Connecting gets at most 10 seconds and never more than the configured time-out: 30000 gives
    // 10000 for the connection, 5000 gives 5000.
    r.ConnectTimeoutMs = qMin(10000, weqTimeoutMs());
    r.TimeoutMs = weqTimeoutMs();
    return r;
}

// The element `name` of the answer: the root itself when it has that name, else the root's child of that name.
QDomElement answerElement(const QByteArray &body, const QString &name, const QString &emptyMessage)
{
    // The document is local, but QDom elements are reference-counted handles, so the returned
    // element keeps its own subtree after doc is gone. Its former parents must not be relied on.
    QDomDocument doc;
    QString error;
    int line = 0, column = 0;
    // A blank body is caught before parsing so that the user reads the caller's own message
    // instead of an XML parser error.
    if (body.trimmed().isEmpty()) throw Exception(emptyMessage);
    // A body that isn't well-formed XML, such as an HTML error page, usually ends here; the text
    // carries the parser's message with line and column, for example "... (3:17)".
    if (!doc.setContent(body, &error, &line, &column))
        throw Exception(QStringLiteral("%1 (%2:%3)").arg(error).arg(line).arg(column));
    const QDomElement root = doc.documentElement();
    if (root.isNull()) throw Exception(emptyMessage);
    // The result can be a null element when neither the root nor a direct child has the name.
    // Callers may go on reading from it, as a null element gives null children and empty text. The
    // comparison is case-sensitive.
    return root.tagName() == name ? root : root.firstChildElement(name);
}

// Message to show for a caught exception. The application's own Exception keeps its text as a
// QString, so Cyrillic messages come through unchanged; other standard exceptions give what(),
// read as UTF-8.
QString failureText(const std::exception &e)
{
    const auto *x = dynamic_cast<const Exception *>(&e);
    return x ? x->Message() : QString::fromUtf8(e.what());
}

}   // namespace

// Builds the document in a fixed order: header, lines, car inspection, first inspection, markers,
// with a section left out when its flag is false. Header and lines are found by OfferId, the two
// inspections and the markers by MainServiceOrderId. Rows are selected by the workstation's own
// company, but the company, business group and user that go out are those the site gave at login,
// because the receiver knows its own ids and not the local ones. Nothing is sent or shown from
// here; a failing query raises to the caller.
QString BuildWEQServiceOrderXml(const QString &OfferId, const QString &MainServiceOrderId, bool Header, bool Lines,
                                bool CarInspections, bool FirstInspections, bool Markers, const QString &LoginComp,
                                const QString &LoginBG, const QString &LoginUser)
{
    TrdmCorvanClient *srv = DM->GetServerMethods();
    const QString company = LocalData.CompanyID;
    QByteArray xml;
    // The writer escapes markup characters in the values, so a description such as "A & B" needs
    // no preparation. It writes UTF-8 into the byte array, which is why the end of the function
    // decodes from UTF-8.
    QXmlStreamWriter w(&xml);
    w.writeStartDocument(QStringLiteral("1.0"), true);
    w.writeStartElement(QStringLiteral("ServiceOrder"));
    if (Header) {
        // The positions in this list are what the source table below refers to, so a column
        // inserted in the middle shifts the numbers after it. Column 12 prefers the order's e-mail
        // address and takes the customer's when the order's is null; an empty but non-null address
        // on the order is kept.
        const QStringList columns{QStringLiteral("D_MainServiceOrder.Id"),
                                  QStringLiteral("D_ServiceOrderOfferHeader.Comp_Id"),
                                  QStringLiteral("D_ServiceOrderOfferHeader.DocumentNo"),
                                  ymd(QStringLiteral("D_MainServiceOrder.DocumentDate")),
                                  QStringLiteral("D_ServiceOrderOfferHeader.TotalVAT"),
                                  ymd(QStringLiteral("D_MainServiceOrder.HandOverDate")),
                                  QStringLiteral("'MechanicId'"),
                                  QStringLiteral("'ServiceAdvisorId'"),
                                  QStringLiteral("N_Contragent.Name"),
                                  QStringLiteral("N_Contragent.Bulstat"),
                                  QStringLiteral("D_MainServiceOrder.CntrMobileNo"),
                                  QStringLiteral("D_ServiceOrderOfferHeader.DriverName"),
                                  QStringLiteral("COALESCE(D_MainServiceOrder.CntrEMail, N_Contragent.E_Mail)"),
                                  QStringLiteral("N_SrvItem.SerialNo"),
                                  QStringLiteral("N_SrvItem.RegistrationNo"),
                                  QStringLiteral("N_SrvItem.Make_Id"),
                                  QStringLiteral("N_Model.ModelDescr"),
                                  QStringLiteral("N_Model.SubModelDescr"),
                                  QStringLiteral("N_SrvItem.vModification_No"),
                                  QStringLiteral("D_MainServiceOrder.CounterValue"),
                                  QStringLiteral("D_MainServiceOrder.AvailableFuel"),
                                  QStringLiteral("D_MainServiceOrder.DocumentNo"),
                                  QStringLiteral("D_MainServiceOrder.Id")};
        // The left joins keep the offer's row even when the customer, vehicle, model or main order
        // is missing; their elements then go out empty. The company is part of the join conditions
        // as well as the Id, so records of another company with the same Id are not matched.
        // NOLOCK reads without waiting for writers and can therefore see changes not yet
        // committed.
        const QString table = QStringLiteral(
            "D_ServiceOrderOfferHeader WITH(NOLOCK) "
            "LEFT JOIN N_Contragent WITH(NOLOCK) ON N_Contragent.Id = D_ServiceOrderOfferHeader.Contragent_id AND "
            "N_Contragent.Comp_Id = D_ServiceOrderOfferHeader.Comp_Id "
            "LEFT JOIN N_SrvItem WITH(NOLOCK) ON N_SrvItem.Id = D_ServiceOrderOfferHeader.SrvItem_Id AND "
            "N_SrvItem.Comp_Id = D_ServiceOrderOfferHeader.Comp_Id "
            "LEFT JOIN N_Model WITH(NOLOCK) ON N_Model.Id = N_SrvItem.Model_id AND N_Model.Comp_Id = N_SrvItem.Comp_Id "
            "LEFT JOIN D_MainServiceOrder WITH(NOLOCK) ON D_MainServiceOrder.Id = "
            "D_ServiceOrderOfferHeader.ServiceMaster_Id "
            "AND D_MainServiceOrder.Comp_Id = D_ServiceOrderOfferHeader.Comp_Id");
        // The company and the offer's Id together are meant to give one row; oneRow returns
        // nothing for any other number.
        const Variant filter = VarArrayOf(
            {filterRow(QStringLiteral("D_ServiceOrderOfferHeader.Comp_Id"), Variant(company), QStringLiteral("AND")),
             filterRow(QStringLiteral("D_ServiceOrderOfferHeader.Id"), Variant(OfferId), QString())});
        const QList<Variant> row = oneRow(table, columns, filter);
        // Without the offer's row the whole OrderHeader is left out and the document goes on with
        // the other sections. This differs from those sections, whose outer elements are written
        // even when they hold no data.
        if (!row.isEmpty()) {
            w.writeStartElement(QStringLiteral("OrderHeader"));
            w.writeStartElement(QStringLiteral("Header"));
            // Element i: a login value or column; columns 1 and 7 are read and not sent.
            const int source[] = {0,  -1, -2, 2,  3,  4,  5,  6,  -3, 8,  9,  10,
                                  11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
            // Worked through: i = 3, DocumentNo, has source 2 and takes the offer's number, while
            // i = 22, ToCorvanOrderNo, has source 21 and takes the main order's number. Elements 0
            // and 23 both carry the main order's Id, read as columns 0 and 22.
            for (int i = 0; i < 24; ++i) {
                const int s = source[i];
                // The negative codes stand for login values: -1 the company, -2 the business
                // group, -3 the user. They are tested before row[s] is reached, so a negative
                // number is never used as an index; a new code needs its own test here.
                const QString value = s == -1 ? LoginComp : s == -2 ? LoginBG : s == -3 ? LoginUser : text(row[s]);
                w.writeTextElement(L(kHeaderElements[i]), value);
            }
            w.writeEndElement();
            w.writeEndElement();
        }
    }
    if (Lines) {
        // OrderLines is written before the query's outcome is known, so an offer without lines
        // sends an empty element instead of none.
        w.writeStartElement(QStringLiteral("OrderLines"));
        Variant rows;
        const Variant filter = VarArrayOf(
            {filterRow(QStringLiteral("D_ServiceOrderOfferLine.Comp_Id"), Variant(company), QStringLiteral("AND")),
             filterRow(QStringLiteral("D_ServiceOrderOfferLine.Master_Id"), Variant(OfferId), QString())});
        const int n = srv->RequestValue(
            0,
            QStringLiteral("D_ServiceOrderOfferLine WITH(NOLOCK) LEFT JOIN D_ServiceOrderOfferHeader WITH(NOLOCK) ON "
                           "D_ServiceOrderOfferHeader.Id = D_ServiceOrderOfferLine.Master_Id"),
            QStringLiteral(
                "D_ServiceOrderOfferLine.Id,D_ServiceOrderOfferLine.Comp_Id,"
                "D_ServiceOrderOfferHeader.ServiceMaster_Id,"
                "CASE WHEN D_ServiceOrderOfferLine.Type = 1 THEN 0 ELSE 1 END,"
                "D_ServiceOrderOfferLine.Code,D_ServiceOrderOfferLine.Description,"
                "D_ServiceOrderOfferLine.Quantity,D_ServiceOrderOfferLine.UnitPrice,"
                "D_ServiceOrderOfferLine.TotalPrice,"
                "RANK() OVER (ORDER BY D_ServiceOrderOfferLine.Type, D_ServiceOrderOfferLine.Line_No) as Line_No"),
            filter, rows, true);
        // Both the count and the shape are checked, because the bounds calls below need a real
        // array.
        if (n > 0 && VarIsArray(rows)) {
            // Names by position for the ten selected columns, so the two lists must change
            // together. UnitPrice and TotalPrice are sent as UnitCost and TotalCost.
            const char *names[] = {"Id",          "Comp_Id",  "Master_Id", "Type",      "Code",
                                   "Description", "Quantity", "UnitCost",  "TotalCost", "Line_No"};
            // The rows go out in the order they were returned; the query text asks for no sorting,
            // so the sequence of the lines is carried by Line_No.
            for (int r = VarArrayLowBound(rows, 1); r <= VarArrayHighBound(rows, 1); ++r) {
                const Variant row = rows[r];
                w.writeStartElement(QStringLiteral("OrderLine"));
                // Position 1 is Comp_Id: the local company is read but replaced by the login's.
                for (int i = 0; i < 10; ++i)
                    w.writeTextElement(L(names[i]), i == 1 ? LoginComp : text(row[VarArrayLowBound(row, 1) + i]));
                w.writeEndElement();
            }
        }
        w.writeEndElement();
    }
    if (CarInspections) {
        w.writeStartElement(QStringLiteral("CarInspections"));
        w.writeStartElement(QStringLiteral("Inspection"));
        QStringList columns;
        // The SELECT list comes from the same table as the element names, so a column added to
        // kInspectionColumns is both read and sent with no other change, provided the database
        // table has it. The three dates named here are converted to yyyymmdd text; the other
        // columns are requested as they stand.
        for (const char *c : kInspectionColumns) {
            const QString name = L(c);
            columns << (name == QLatin1String("ZEBatteryDate") || name == QLatin1String("NextServiceDate") ||
                                name == QLatin1String("C_DateTime")
                            ? ymd(name)
                            : name);
        }
        const Variant filter = VarArrayOf(
            {filterRow(QStringLiteral("D_CarInspectionVostrel.Comp_Id"), Variant(company), QStringLiteral("AND")),
             filterRow(QStringLiteral("SrvOrder_Id"), Variant(MainServiceOrderId), QString())});
        // The order's Id must lead to exactly one inspection. With none, or with several, the
        // Inspection element is still written but stays empty.
        const QList<Variant> row = oneRow(QStringLiteral("D_CarInspectionVostrel"), columns, filter);
        if (!row.isEmpty())
            for (int i = 0; i < columns.size(); ++i) {
                // The name is taken from the table again and not from columns, because a date's
                // entry there is a CONVERT expression and no valid element name.
                const QString name = L(kInspectionColumns[i]);
                QString value = text(row[i]);
                // Here the replaced columns are recognised by name, so their place in the table
                // doesn't matter. The comparison is case-sensitive: User_ID and C_User_Id must
                // keep the spelling they have in the table. Both receive the login's user, whoever
                // recorded the inspection locally.
                if (name == QLatin1String("Comp_Id")) value = LoginComp;
                if (name == QLatin1String("User_ID") || name == QLatin1String("C_User_Id")) value = LoginUser;
                if (name == QLatin1String("C_BusinessGroup_Id")) value = LoginBG;
                w.writeTextElement(name, value);
            }
        w.writeEndElement();
        w.writeEndElement();
    }
    if (FirstInspections) {
        w.writeStartElement(QStringLiteral("FirstCarInspections"));
        w.writeStartElement(QStringLiteral("Inspection"));
        QStringList columns;
        // Works as for the car inspection, with the two insurance end dates converted to yyyymmdd
        // text.
        for (const char *c : kFirstInspectionColumns) {
            const QString name = L(c);
            columns << (name == QLatin1String("InsuranceEndDate") || name == QLatin1String("CascoEndDate") ? ymd(name)
                                                                                                           : name);
        }
        const Variant filter = VarArrayOf(
            {filterRow(QStringLiteral("D_FirstCarInspection.Comp_Id"), Variant(company), QStringLiteral("AND")),
             filterRow(QStringLiteral("D_FirstCarInspection.ServiceMaster_Id"), Variant(MainServiceOrderId),
                       QString())});
        // As with the car inspection, anything but one matching record leaves an empty Inspection
        // element inside FirstCarInspections.
        const QList<Variant> row = oneRow(QStringLiteral("D_FirstCarInspection"), columns, filter);
        if (!row.isEmpty())
            for (int i = 0; i < columns.size(); ++i)
                w.writeTextElement(L(kFirstInspectionColumns[i]), i == 1 ? LoginComp : text(row[i]));
        w.writeEndElement();
        w.writeEndElement();
    }
    if (Markers) {
        // An inspection can have many markers, so the rows are read as a list, like the order
        // lines. The outer element is sent even when there are none.
        w.writeStartElement(QStringLiteral("CarInspectionMarkers"));
        Variant rows;
        const Variant filter =
            VarArrayOf({filterRow(QStringLiteral("D_CarInspectionMarkersVostrel.Comp_Id"), Variant(company),
                                  QStringLiteral("AND")),
                        filterRow(QStringLiteral("Master_Id"), Variant(MainServiceOrderId), QString())});
        // Master_Id is compared with the main service order's Id, the same key the two inspections
        // use, not with the Id of an inspection record.
        const int n = srv->RequestValue(0, QStringLiteral("D_CarInspectionMarkersVostrel"),
                                        QStringLiteral("Id,Comp_Id,Master_Id,X,Y,T"), filter, rows, true);
        if (n > 0 && VarIsArray(rows)) {
            // These names repeat the column list of the query in the same order; index 1 is again
            // replaced by the login's company.
            const char *names[] = {"Id", "Comp_Id", "Master_Id", "X", "Y", "T"};
            for (int r = VarArrayLowBound(rows, 1); r <= VarArrayHighBound(rows, 1); ++r) {
                const Variant row = rows[r];
                w.writeStartElement(QStringLiteral("CarInspectionMarker"));
                for (int i = 0; i < 6; ++i)
                    w.writeTextElement(L(names[i]), i == 1 ? LoginComp : text(row[VarArrayLowBound(row, 1) + i]));
                w.writeEndElement();
            }
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    // Callers get the text as a QString, although its bytes were written as UTF-8; the upload
    // encodes it to UTF-8 once more when it builds the form body.
    return QString::fromUtf8(xml);
}

// Runs in a fixed order: the user's settings, the receptionist check, the login, then building and
// posting the document. The login has to come before the building, because its three ids are
// written into the document. A failure up to and including the login leaves by exception, so a
// caller must be ready to catch as well as to test the result; true means the site confirmed the
// document with code 1.
bool SendServieOrderToWEQWebSite(const QString &OfferId, const QString &MainServiceOrderId, bool Header, bool Lines,
                                 bool CarInspections, bool FirstInspections, bool Markers)
{
    // The user's site settings.
    const Variant filter =
        VarArrayOf({filterRow(QStringLiteral("N_Users.Id"), Variant(LocalData.UserId), QStringLiteral("AND")),
                    filterRow(QStringLiteral("N_Users.Comp_id"), Variant(LocalData.CompanyID), QString())});
    // The inner join requires an employee record for the user in the same company. A user without
    // one gives no row and ends at the settings error below.
    const QList<Variant> settings = oneRow(
        QStringLiteral("N_Users WITH(NOLOCK) INNER JOIN N_Employee WITH(NOLOCK) ON N_Employee.Id = N_Users.Employee_id "
                       "AND N_Employee.Comp_Id = N_Users.Comp_Id"),
        {QStringLiteral("N_Employee.e_mail"), QStringLiteral("N_Users.WEQWebSitePassword"),
         QStringLiteral("isReceptionist")},
        filter);
    if (settings.isEmpty())
        throw Exception(MessageTextOr(QStringLiteral("err_GetWEQSettings_VOSTREL"),
                                      QStringLiteral("Грешка при извличане на настройки за потребител")));
    // The role is checked before any request goes out, so a refused user never reaches the site.
    if (text(settings[2]) == QLatin1String("0"))
        throw Exception(MessageTextOr(QStringLiteral("err_WEQWebSendRestriction_VOSTREL"),
                                      QStringLiteral("Само приемчиците имат право да изпращат оферти към клиенти")));
    // The positions follow the column list above: 0 the e-mail, 1 the site password, 2 the
    // receptionist flag.
    const QString email = text(settings[0]), password = text(settings[1]);
    // The site's address is kept among the application's message texts, with an empty default that
    // the next check turns into a refusal. The operation names are appended to it directly, so the
    // stored address has to end with its separator.
    const QString base = MessageTextOr(QStringLiteral("url_WEQWebSiteAPI_Vostrel"), QString());
    if (email.isEmpty() || password.isEmpty() || base.isEmpty())
        throw Exception(MessageTextOr(QStringLiteral("err_GetWEQSettings_VOSTREL"),
                                      QStringLiteral("Грешка при извличане на настройки за текущ потребител")));

    // Login.
    QString loginComp, loginBG, loginUser;
    try {
        // The e-mail is percent-encoded because it stands in a query string: an ampersand would
        // otherwise end the userName parameter early, while encoded it becomes %26.
        THttpRequest r = weqRequest(base + QStringLiteral("GetLoginCredidentials?userName=") +
                                    QString::fromLatin1(QUrl::toPercentEncoding(email)) + QStringLiteral("&password=") +
                                    TDM::GetMD5String(password));
        r.Headers = {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}};
        const THttpAnswer a = HttpCall(r);
        // Two separate failures: Ok() false means the call itself failed and ErrorText tells why;
        // a status outside 200..299 means the server did answer, and its status line becomes the
        // message.
        if (!a.Ok()) throw Exception(a.ErrorText);
        if (a.Status < 200 || a.Status >= 300) throw Exception(QString::fromLatin1(a.StatusLine));
        // One message serves three cases: a blank body, an answer without "lines", and "lines"
        // without a "line". A missing "lines" gives a null element, whose child is null too, so
        // the check on line catches both.
        const QString empty = QStringLiteral("API: Login procedure returns empty result.");
        const QDomElement lines = answerElement(a.Body, QStringLiteral("lines"), empty);
        const QDomElement line = lines.firstChildElement(QStringLiteral("line"));
        if (line.isNull()) throw Exception(empty);
        // Success is the exact text "1" in Code; with any other text, or no Code at all, the
        // site's Message becomes the error. The login answer spells Code and Message with capitals
        // and the upload answer uses lower case, and element names are case-sensitive.
        if (line.firstChildElement(QStringLiteral("Code")).text() != QLatin1String("1"))
            throw Exception(line.firstChildElement(QStringLiteral("Message")).text());
        // These three ids become the -1, -2 and -3 values of the header and replace the local ids
        // in the other sections. A missing element leaves its id empty without an error.
        loginComp = line.firstChildElement(QStringLiteral("Comp_Id")).text();
        loginBG = line.firstChildElement(QStringLiteral("BusinessGroup_Id")).text();
        loginUser = line.firstChildElement(QStringLiteral("UserId")).text();
    } catch (const std::exception &e) {
        // Whatever standard exception ended the login leaves as the application's Exception with
        // the same text, so the caller has one type to handle. No dialog is shown here, unlike in
        // the upload.
        throw Exception(failureText(e));
    }

    // Upload.
    try {
        // The document is built inside the try block, so a database failure while collecting the
        // data is shown and answered with false just like a failed post.
        const QString xml = BuildWEQServiceOrderXml(OfferId, MainServiceOrderId, Header, Lines, CarInspections,
                                                    FirstInspections, Markers, loginComp, loginBG, loginUser);
        THttpRequest r = weqRequest(base + QStringLiteral("AddServiceOrder"));
        r.Method = "POST";
        r.ContentType = "application/x-www-form-urlencoded; charset=utf-8";
        // The document travels as one form field named input. It is percent-encoded because the
        // ampersands, plus signs and equals signs in XML would otherwise be read as form syntax;
        // "<" becomes %3C, for example. The field name and its equals sign stay outside the
        // encoding.
        r.Body = QByteArrayLiteral("input=") + QUrl::toPercentEncoding(xml);
        const THttpAnswer a = HttpCall(r);
        if (!a.Ok()) throw Exception(a.ErrorText);
        if (a.Status < 200 || a.Status >= 300) throw Exception(QString::fromLatin1(a.StatusLine));
        // A blank body raises the given message. An answer that is valid XML but has no "result"
        // gives a null element, whose code reads as empty text and so counts as a refusal below.
        const QDomElement result = answerElement(a.Body, QStringLiteral("result"),
                                                 QStringLiteral("API: Post procedure returns empty result."));
        if (result.firstChildElement(QStringLiteral("code")).text() != QLatin1String("1"))
            throw Exception(result.firstChildElement(QStringLiteral("message")).text());
        return true;
    } catch (const std::exception &e) {
        // Failures of the upload end here: the user is told and the caller gets false, so the
        // caller needs no message of its own for this case.
        MessageDlgEx(QStringLiteral("Error encountered during POST: ") + failureText(e), mtError, MsgButtons({mbOK}),
                     0);
        return false;
    }
}

}   // namespace vostrel
