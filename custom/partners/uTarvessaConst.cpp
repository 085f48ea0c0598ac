/*
 * Supplies fixed data for exchanging orders as fixed-width text records and for showing an address
 * on a map. The record layouts are lists of fields in record order, built anew on each call around
 * the customer number, and a separate function adds up the widths of whichever layout it is given.
 * The status table is the one source for the code list, which formats its rows in one of two
 * languages. The table and the map page are built on first use and handed out by reference, so
 * callers share them for the rest of the program.
 */
#include "custom/partners/uTarvessaConst.h"

namespace {

// Builds one field from its name, width, fixed text and source name. A field given just a name and
// a width has no value from here and merely holds its place in the record, so it may not be left
// out. The names are read as Latin-1 and should stay plain ASCII.
TOmbraxField f(const char *name, int width, const QString &fixed = QString(), const char *source = "")
{
    return {QString::fromLatin1(name), width, fixed, QString::fromLatin1(source)};
}

}   // namespace

// The list order is the order in the record, so inserting, removing or resizing a field shifts all
// those after it. Nothing here pads or cuts: a customer number longer than its 9 places is passed
// on as it is.
QList<TOmbraxField> OmbraxTemplate(TOmbraxExportFormat Format, bool Line, const QString &CustomerNumber)
{
    const QString c = CustomerNumber;
    // A format other than efPO2 falls through to the PO3 layouts, so a new format needs its own
    // branch before them.
    if (Format == TOmbraxExportFormat::efPO2) {
        const QString id = QStringLiteral("PO2");
        if (!Line)
            return {f("RecordIdentifer", 3, id),
                    f("RecordType", 2, QStringLiteral("01")),
                    f("CustomerNumber", 9, c),
                    f("CustomerOrderNumber", 10, QString(), "DocumentNo"),
                    f("ShipmentType", 1, QStringLiteral("I")),
                    f("DateOfOrder", 6, QString(), "DocumentDate"),
                    f("WarrantNumber", 10),
                    f("ContractNumber", 8),
                    f("ShipmentMethod", 1),
                    f("BackOrderIndicator", 1),
                    f("ShipCompleteIndicator", 1),
                    f("NumberOfRecords", 4, kOmbraxRecordCount),
                    f("CC_DateOfOrder", 2),
                    f("UN_CurrencyCode", 3),
                    f("SupplierCode", 16, QString(), "Contr_Code"),
                    f("ODIS_Indicator", 1),
                    f("Attention", 8),
                    f("FILLER", 5),
                    f("SourceCode", 10)};
        // The first four fields have the widths of the header's (3, 2, 9, 10), so the order number
        // sits at offset 14 in both records. The part number follows at offset 24 and the quantity
        // at 64. Header and line add up to 101 and 113, so take the length from the layout in use.
        return {f("ln_RecordIdentifer", 3, id),
                f("ln_RecordType", 2, QStringLiteral("81")),
                f("ln_CustomerNumber", 9, c),
                f("ln_CustomerOrderNumber", 10, QString(), "DocumentNo"),
                f("ln_OrderedProductNumber", 20, QString(), "CatalogNo"),
                f("ln_KeyCode", 8),
                f("ln_DealerBinRemark", 12),
                f("ln_QuantityOrdered", 6, QString(), "Quantity"),
                f("ln_VIN_number", 17),
                f("ln_Filler", 26)};
    }
    // Both PO3 layouts have a two-place field after the customer number, which moves the order
    // number from offset 14 to 16 compared with PO2.
    const QString id = QStringLiteral("PO3");
    if (!Line)
        return {f("RecordIdentifer", 3, id),
                f("RecordType", 2, QStringLiteral("01")),
                f("CustomerNumber", 9, c),
                f("Brach_Filial", 2),
                f("CustomerOrderNumber", 10, QString(), "DocumentNo"),
                f("OrderType", 1, QString(), "DocumentDate"),
                f("BackOrderIndicator", 1),
                f("FullSupplyInd", 1),
                f("SingleSupplyInd", 1),
                f("NumberOfRecords", 4, kOmbraxRecordCount),
                f("VersionNumber", 6),
                f("FILLER", 92)};
    // The part number starts at offset 26 and the quantity at 66. The closing filler of 53 brings
    // the line to 132, the same length as the header with its filler of 92, so a change to another
    // width has to be balanced there.
    return {f("ln_RecordIdentifer", 3, id),
            f("ln_RecordType", 2, QStringLiteral("81")),
            f("ln_CustomerNumber", 9, c),
            f("ln_Brach_Filial", 2),
            f("ln_CustomerOrderNumber", 10, QString(), "DocumentNo"),
            f("ln_OrderedProducNumber", 20, QString(), "CatalogNo"),
            f("ln_KeyCode", 8),
            f("ln_DealerBINRemark", 12),
            f("ln_QuantityOrdered", 6, QString(), "Quantity"),
            f("ln_WarrantyInd", 1),
            f("ln_VersionNumber", 6),
            f("ln_FILLER", 53)};
}

// Counts characters without any line ending; an empty layout gives 0. For the PO3 header:
// 3+2+9+2+10+1+1+1+1+4+6+92 = 132.
int OmbraxRecordLength(const QList<TOmbraxField> &Template)
{
    int n = 0;
    for (const TOmbraxField &x : Template) n += x.Width;
    return n;
}

// A code alone does not identify a row: 52 occurs six times, and 57 both by itself and with
// subcodes. Look up by code and subcode together.
const QList<TOmbraxStatus> &OmbraxStatusCodes()
{
    // The lambda runs once, on the first call, and C++ guards that against concurrent callers. The
    // list is const afterwards, so the returned reference stays valid.
    static const QList<TOmbraxStatus> codes = [] {
        // The rows are filled by position, so the order of these members must match the columns of
        // the table.
        struct R {
            const char *Code, *Sub, *English, *Bulgarian;
        };
        static const R rows[] = {
            {"01", "", "Unknown part number", "Неизвестен номер на стока!"},
            {"02", "", "Invalid supplier", "Невалиден доставчик!"},
            {"03", "", "Invalid franchise", "Невалиден франчайз!"},
            {"04", "", "Invalid order type", "Навалиден тип на поръчка!"},
            {"05", "", "Invalid quantity", ""},
            {"06", "", "Invalid date of order", ""},
            {"07", "", "Duplicate order number", "Дублиране на номер на поръчка!"},
            {"08", "", "Key code missing", "Липсващ код на ключ!"},
            {"09", "", "Key code given for a part without key code", "Код на ключ за стока без код на ключ!"},
            {"10", "", "Part number superseded", ""},
            {"11", "", "Part no longer supplied", ""},
            {"12", "", "Rejected by staff", "Отказан от персонала"},
            {"13", "", "Customer number not found", "Не е намеран код на клиент!"},
            {"14", "", "Invalid delivery address", "Невалиден адрес за доставка!"},
            {"15", "", "Invalid shipment method", ""},
            {"16", "", "Invalid back order indicator", ""},
            {"17", "", "Invalid ship complete indicator", ""},
            {"18", "", "Invalid record count", ""},
            {"19", "", "Invalid record layout", ""},
            {"20", "", "Invalid currency code", ""},
            {"21", "", "Invalid VIN", ""},
            {"22", "", "Invalid warranty number", ""},
            {"30", "", "Order received", ""},
            {"31", "", "Order line received", ""},
            {"50", "", "Line accepted", ""},
            {"51", "", "Line accepted with changes", ""},
            {"52", "ER", "Quantity refused: restrictions", "Отказано к-во, поради ограничения!"},
            {"52", "IS", "Quantity refused: invalid shipment method",
             "Отказано к-во, поради навалиден метод на доставка!"},
            {"52", "KI", "Quantity refused: key code invalid", ""},
            {"52", "NL", "Quantity refused: not on price list", ""},
            {"52", "NS", "Quantity refused: not stocked", ""},
            {"52", "UB", "Quantity refused: under minimum batch", ""},
            {"53", "CH", "Quantity changed", ""},
            {"53", "MX", "Quantity changed to the maximum", ""},
            {"53", "IN", "Quantity changed to the packing unit", ""},
            {"53", "MH", "Quantity changed to the minimum", ""},
            {"55", "", "Part replaced by a successor", ""},
            {"56", "", "Part on allocation", ""},
            {"57", "", "Back order", ""},
            {"57", "01", "Back order: awaiting stock", ""},
            {"57", "02", "Back order: awaiting production", ""},
            {"57", "04", "Back order: awaiting supplier", ""},
            {"57", "05", "Back order: awaiting quality release", ""},
            {"57", "06", "Back order: awaiting transfer", ""},
            {"57", "08", "Back order: awaiting customs", ""},
            {"57", "09", "Back order: date to be confirmed", ""},
            {"57", "11", "Back order: awaiting approval", ""},
            {"60", "BU", "Order blocked: budget", ""},
            {"60", "ND", "Order blocked: no delivery", ""},
            {"60", "BQ", "Order blocked: quality", ""},
            {"80", "", "Shipped", ""},
            {"81", "", "Partly shipped", ""},
            {"82", "", "Invoiced", ""},
            {"87", "", "Cancelled by customer", ""},
            {"90", "", "Closed", ""},
        };
        QList<TOmbraxStatus> out;
        // The rows keep their order. The Bulgarian text is decoded as UTF-8 because Latin-1 would
        // turn each byte of a Cyrillic letter into a character of its own; the other columns are
        // ASCII.
        for (const R &r : rows)
            out.append({QString::fromLatin1(r.Code), QString::fromLatin1(r.Sub), QString::fromLatin1(r.English),
                        QString::fromUtf8(r.Bulgarian)});
        return out;
    }();
    return codes;
}

// Formats each row as a name=value line, for example "ErrCode_52_ER=Quantity refused:
// restrictions".
QStringList OmbraxStatusList(bool Bulgarian)
{
    QStringList out;
    // The text is taken from the chosen column as it stands, with no fallback to the other
    // language. Passing all three values to one arg() call replaces them in a single pass, so a
    // percent sign in a text is not taken for a placeholder.
    for (const TOmbraxStatus &s : OmbraxStatusCodes())
        out.append(QStringLiteral("ErrCode_%1_%2=%3").arg(s.Code, s.SubCode, Bulgarian ? s.Bulgarian : s.English));
    return out;
}

// The host page for Google Maps. The script loads asynchronously and calls initMap, so codeAddress
// can work only after that. It geocodes an address, centres the map on the first result, sets a
// marker and stores the position in the hidden LatValue and LngValue inputs. The geocoder answers
// later, so these inputs are not yet filled when codeAddress returns. Each call adds a marker and
// leaves the earlier ones in place.
const QString &ContragentMapPage()
{
    // The pieces are joined with tabs, so the page is one long line. The script therefore cannot
    // contain a // comment, which would swallow everything after it, and its statements need their
    // semicolons because there are no line ends to separate them. The page declares windows-1251,
    // so text added here has to be encoded that way when it is turned into bytes.
    static const QString page =
        QStringList{
            QStringLiteral("<!DOCTYPE html>"),
            QStringLiteral("<html>"),
            QStringLiteral("<head>"),
            QStringLiteral("<title>Simple Map</title>"),
            QStringLiteral("<meta name=\"viewport\" content=\"initial-scale=1.0\">"),
            QStringLiteral("<meta charset=\"windows-1251\">"),
            QStringLiteral("<style>html, body { height: 100%; margin: 0; padding: 0; } #map { height: 100%; }</style>"),
            QStringLiteral("</head>"),
            QStringLiteral("<body>"),
            QStringLiteral("<div id=\"map\"></div>"),
            QStringLiteral("<input type=\"hidden\" id=\"LatValue\">"),
            QStringLiteral("<input type=\"hidden\" id=\"LngValue\">"),
            QStringLiteral("<script>"),
            QStringLiteral("var map;"),
            QStringLiteral("function initMap() {"),
            QStringLiteral("map = new google.maps.Map(document.getElementById('map'), {"),
            QStringLiteral("center: {lat: 42.6977082, lng: 23.321867500000053},"),
            QStringLiteral("zoom: 8"),
            QStringLiteral("});"),
            QStringLiteral("}"),
            QStringLiteral("function codeAddress(a) {"),
            QStringLiteral("var geocoder = new google.maps.Geocoder();"),
            QStringLiteral("geocoder.geocode({'address': a}, function(results, status) {"),
            QStringLiteral("if (status == 'OK') {"),
            QStringLiteral("var loc = results[0].geometry.location;"),
            QStringLiteral("map.setCenter(loc);"),
            QStringLiteral("PutMarker(loc.lat(), loc.lng(), a);"),
            QStringLiteral("document.getElementById('LatValue').value = loc.lat();"),
            QStringLiteral("document.getElementById('LngValue').value = loc.lng();"),
            QStringLiteral("} else {"),
            QStringLiteral("alert('Geocode was not successful for the following reason: ' + status);"),
            QStringLiteral("}"),
            QStringLiteral("});"),
            QStringLiteral("}"),
            QStringLiteral("function PutMarker(Lat, Lang, Msg) {"),
            QStringLiteral("new google.maps.Marker({"),
            QStringLiteral("position: {lat: Number(Lat), lng: Number(Lang)},"),
            QStringLiteral("map: map,"),
            QStringLiteral("title: Msg + ' (' + Lat + ',' + Lang + ')'"),
            QStringLiteral("});"),
            QStringLiteral("}"),
            QStringLiteral("</script>"),
            QStringLiteral(
                "<script async defer src=\"https://maps.googleapis.com/maps/api/js?callback=initMap\"></script>"),
            QStringLiteral("</body>"),
            QStringLiteral("</html>"),
        }
            .join(u'\t');
    return page;
}
