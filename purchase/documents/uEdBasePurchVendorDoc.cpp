// The download of a vendor's invoice into a purchase document (the order buffer's and the purchase invoice's
// "Изтегляне на документ"): the vendor's partner connection, the vendor's documents (11710) to choose from, the
// chosen one's lines from the vendor's service, resolved to own items and matched to the vendor's open order lines,
// all or none.
#include "purchase/documents/uEdBasePurchDocument.h"

#include "base/connection/BuiltInTexts.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/exchange/CorvanAPI.h"
#include "base/forms/Selectors.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QHash>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kVendorDocumentsFormId = 11710;

// A null dataset counts as not being edited, so callers need no check of their own.
bool editing(TDataSet *DataSet)
{
    return DataSet && (DataSet->State() == dsEdit || DataSet->State() == dsInsert);
}

// A null dataset, an unknown field and a null value all come back as an empty string, which leaves
// callers a single case to test.
QString text(TDataSet *DataSet, const char *name)
{
    TField *f = DataSet ? DataSet->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

// Looks for the wording in three steps: the message text under the key, then the built-in text,
// then the caller's fallback. It also supplies the name of the server procedure in
// PlaceVendorLines.
QString message(const char *key, const QString &fallback)
{
    const QString builtIn = BuiltInText(QString::fromLatin1(key));
    return MessageTextOr(QString::fromLatin1(key), builtIn.isEmpty() ? fallback : builtIn);
}

// The program's own Exception carries its message as a QString; for other exceptions what() is
// read as UTF-8.
QString errorText(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// The value of a read's answer: a row of one column is the value itself, of several an array.
QList<Variant> rowOf(const Variant &v)
{
    QList<Variant> out;
    if (!VarIsArray(v)) {
        out << v;
        return out;
    }
    // The bounds are taken from the array itself, so the result is a list counted from 0 whatever
    // the array's low bound is.
    for (int i = VarArrayLowBound(v); i <= VarArrayHighBound(v); ++i) out << Variant(v[i]);
    return out;
}

// A figure of the vendor's answer (a point before the decimals); raises naming it when it is no number.
double figure(const QString &Text, const QString &What, const QString &Code)
{
    QString t = Text.trimmed();
    if (t.isEmpty()) return 0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        throw Exception(
            QStringLiteral("Редът на доставчика за \"%1\" има %2 \"%3\", което не е число.").arg(Code, What, Text));
    return v;
}

}   // namespace

// Checks the vendor and its connection, keeps the connection's data in the form's members, and
// opens the list of documents with the given boxes as the targets of the selection. Each failed
// check tells the user and stops, except a missing server connection, which stops silently.
void TfEdBasePurchDocument::ChooseVendorDocument(const QList<TEdit *> &Edits)
{
    const QString vendor = text(cdsMaster, "Contragent_Id");
    if (vendor.isEmpty()) {
        MessageDlgEx(message("err_NoCntrFound_K5Service",
                             QStringLiteral("Изберете доставчик, преди да изтеглите "
                                            "документ от него.")),
                     mtError, MsgButtons({mbOK}), 1);
        return;
    }
    if (!DM || !DM->GetServerMethods()) return;
    Variant row;
    const Variant filter =
        FilterRows()
            .Where(QStringLiteral("N_PartnerConnectionList.Comp_id"), QStringLiteral("="), LocalData.CompanyID)
            .And(QStringLiteral("N_PartnerConnectionList.Contragent_Id"), QStringLiteral("="), vendor)
            .And(QStringLiteral("N_PartnerConnectionList.BusinessGroup_Id"), QStringLiteral("="), LocalData.BGId);
    // The columns are read later by position: 0 is the address, 1 the user name, 2 the password
    // and 3 the last valid day.
    const int n = DM->GetServerMethods()->RequestValue(0, QStringLiteral("N_PartnerConnectionList"),
                                                       QStringLiteral("URLAddress,UserName,Password,ValidUntil"),
                                                       filter, row, false);
    const QList<Variant> values = n == 1 ? rowOf(row) : QList<Variant>();
    // Exactly one connection row is accepted. With none, several or a failed read the list stays
    // empty and ends here too.
    if (values.size() < 4) {
        MessageDlgEx(message("err_GetPartnerConnList",
                             QStringLiteral("Няма настройки за връзка с доставчика за фирмата и бизнес групата.")),
                     mtError, MsgButtons({mbOK}), 1);
        return;
    }
    // A connection is used through its last day.
    if (!VarIsNullOrEmpty(values[3]) && !VarToStr(values[3]).trimmed().isEmpty() &&
        std::floor(double(Date())) > std::floor(double(VarToDateTime(values[3])))) {
        // Whole day numbers are compared: with ValidUntil at 45000.25 the connection still works
        // at 45000.75 and is refused from 45001.0. An empty ValidUntil means no end date.
        MessageDlgEx(message("err_PartnerConnectionExpired", QStringLiteral("Връзката с доставчика е изтекла.")),
                     mtError, MsgButtons({mbOK}), 1);
        return;
    }
    // These three members outlive the call: DownloadVendorDocument uses them once a document has
    // been chosen. They are set after the checks, so a refused connection does not replace the
    // earlier values.
    sURLAddress = VarToStr(values[0]).trimmed();
    sUserName = VarToStr(values[1]);
    sPassword = VarToStr(values[2]);
    bool inSelector = false;
    TSelectionList chosen;
    TDefaultValues defaults;
    defaults.append({QStringLiteral("URLAddress"), Variant(sURLAddress)});
    defaults.append({QStringLiteral("UserName"), Variant(sUserName)});
    defaults.append({QStringLiteral("Password"), Variant(sPassword)});
    QList<TComponent *> boxes;
    for (TEdit *e : Edits) boxes << e;
    // Starts at the value that means the list did not open, so an exception from the selector
    // leads to the same message below as a returned 2.
    int shown = 2;
    try {
        // The order of the field list must match the order of the boxes, because
        // TakeVendorDocument reads them by index: 0 is DocumentDate, 1 DueDate, 2 PayMethod_id, 3
        // Currency_Id, 4 Comment and 5 DocumentNo.
        shown = GetControlSelector(kVendorDocumentsFormId,
                                   QStringLiteral("DocumentDate,DueDate,PayMethod_id,Currency_Id,Comment,DocumentNo"),
                                   Variant::Null(), Variant::Null(), false, boxes, inSelector, chosen, true,
                                   {so_SelectSingle}, defaults, this);
    } catch (const std::exception &e) {
        TELException(errorText(e), ClassName() + QStringLiteral(".acGetDocFromVendorExecute"));
    }
    // Without the list of the vendor's documents nothing can be chosen: the user is told so.
    if (shown == 2)
        MessageDlgEx(QStringLiteral("Списъкът с документите на доставчика (%1) не може да се отвори.")
                         .arg(kVendorDocumentsFormId),
                     mtError, MsgButtons({mbOK}), 1);
}

// Turns the filled boxes into a TVendorDocument and starts the download. The texts are copied
// before the boxes are emptied, since afterwards the choice exists in the copy alone.
void TfEdBasePurchDocument::TakeVendorDocument(const QList<TEdit *> &Edits)
{
    // Index 5 is read below, so a shorter list is ignored.
    if (Edits.size() < 6) return;
    TEdit *number = Edits[5];
    TVendorDocument doc;
    doc.DocumentNo = number->Text().trimmed();
    doc.DocumentDate = Edits[0]->Text().trimmed();
    doc.DueDate = Edits[1]->Text().trimmed();
    doc.Currency = Edits[3]->Text().trimmed();
    doc.Comment = Edits[4]->Text().trimmed();
    // The boxes are emptied first, so the same document chosen again downloads again.
    const auto handler = number->OnChange;
    // The handler is detached while the number box is emptied, so that the clearing does not count
    // as a new choice; it is put back straight afterwards.
    number->OnChange = nullptr;
    number->SetText(QString());
    number->OnChange = handler;
    // Box 2, the payment method, is emptied with the rest although it is not carried into the
    // document.
    for (int i = 0; i < 5; ++i) Edits[i]->SetText(QString());
    // An empty number means nothing was chosen, for instance when the box was merely cleared.
    if (!doc.DocumentNo.isEmpty()) DownloadVendorDocument(doc);
}

// Works in two stages: the lines are first fetched completely from the vendor's service, then
// handed to PlaceVendorLines. A failure in the first stage leaves the document untouched. True
// means the lines were placed, even if some items were not found and had to be reported.
bool TfEdBasePurchDocument::DownloadVendorDocument(const TVendorDocument &Doc)
{
    // ClassName() puts the actual screen's name into the log, as several document screens can
    // share this code.
    const QString kProc = ClassName() + QStringLiteral(".edtVendorDocNoChange");
    QList<TVendorLine> lines;
    ::Screen()->SetCursor(crHourGlass);
    try {
        TCorvanRecords records;
        QString errMsg;
        const int result =
            GetICorvanAPI(false, sURLAddress).GetInvoiceLines(sUserName, sPassword, Doc.DocumentNo, records, errMsg);
        if (result != 0) {
            ::Screen()->SetCursor(crDefault);
            // The service's own explanation is preferred; without one the message is built from
            // the document number and the result code.
            const QString why = errMsg.trimmed().isEmpty()
                ? QStringLiteral("Доставчикът отказа документ %1 (отговор %2).").arg(Doc.DocumentNo).arg(result)
                : errMsg;
            TELException(why, kProc);
            MessageDlgEx(why, mtError, MsgButtons({mbOK}), 1);
            return false;
        }
        for (const QVariantMap &r : records) {
            // The figures stay text here and are parsed by figure() later, so its error can quote
            // exactly what the vendor sent. A missing key yields an empty string.
            TVendorLine l;
            l.Code = r.value(QStringLiteral("Code")).toString().trimmed();
            l.Description = r.value(QStringLiteral("Description")).toString();
            l.Quantity = r.value(QStringLiteral("Quantity")).toString();
            l.Price = r.value(QStringLiteral("SinglePriceWithoutVAT")).toString();
            l.Discount = r.value(QStringLiteral("LineDiscount")).toString();
            // A missing or non-numeric type becomes 0, which PlaceVendorLines treats as an item
            // line.
            l.Type = r.value(QStringLiteral("Type")).toString().trimmed().toInt();
            lines << l;
        }
    } catch (const std::exception &e) {
        ::Screen()->SetCursor(crDefault);
        const QString why = QStringLiteral("%1 -> Не беше установена връзка със сървиса! %2")
                                .arg(text(cdsMaster, "N_Contragent_Name"), errorText(e));
        TELException(why, kProc);
        MessageDlgEx(why, mtError, MsgButtons({mbOK}), 1);
        return false;
    }
    QStringList missing;
    // The flag is meant for the time of the placing and is lowered again after the try block. The
    // catch does not return early, so a reported failure reaches that line as well.
    pblSelectorWithoutLike = true;
    pblInFieldChange = false;
    bool placed = false;
    try {
        PlaceVendorLines(Doc, lines, missing);
        placed = true;
    } catch (const std::exception &e) {
        ::Screen()->SetCursor(crDefault);
        TELException(errorText(e), kProc);
        MessageDlgEx(errorText(e), mtError, MsgButtons({mbOK}), 1);
    }
    pblSelectorWithoutLike = false;
    ::Screen()->SetCursor(crDefault);
    // Items that were not found are reported after a successful placing. When the placing fails,
    // its own error has already been shown.
    if (placed && !missing.isEmpty())
        SimulateMessageFromServer(
            message("err_MissingItemsFromAPI", QStringLiteral("Следните артикули не бяха намерени в базата данни:")) +
                QStringLiteral("\r\n") + missing.join(QStringLiteral("\r\n")),
            -1, true);
    return placed;
}

// Saves pending input, runs the checks that need no change to the document, then fills the header
// and appends the lines. Item quantities are first spread over the vendor's open order lines; what
// remains becomes lines without an order. Errors are raised to DownloadVendorDocument, and one
// raised while the datasets are being changed undoes those changes first.
void TfEdBasePurchDocument::PlaceVendorLines(const TVendorDocument &Doc, const QList<TVendorLine> &Lines,
                                             QStringList &Missing)
{
    if (!DM || !DM->GetServerMethods()) throw Exception(QStringLiteral("Няма връзка със сървъра."));
    if (!CheckDataModification(true, false, false))
        throw Exception(QStringLiteral("Документът не може да се променя: в него не се изтеглят документи."));
    // What the user typed is saved before the vendor's lines come in.
    bool pending = false;
    // A dataset counts as pending when a record is still being edited or when posted changes have
    // not yet been stored.
    for (const TCDSOptions &used : pblUsedCDS)
        if (TClientDataSet *ds = used.CDS; ds && ds->Active() && (editing(ds) || ds->ChangeCount() > 0)) pending = true;
    // The undo below cancels all unsaved changes in the header and the lines, so anything the user
    // typed must be stored before the placing begins.
    if (pending) {
        acSaveExecute(acSave.get());
        // The save reports its outcome through this member, so it has to be read right after the
        // call.
        if (!pblSuccessSave)
            throw Exception(QStringLiteral("Документът не е записан: документът на доставчика не е изтеглен."));
    }
    TrdmCorvanClient *server = DM->GetServerMethods();
    const QString vendorCode = text(cdsMaster, "N_Contragent_Code");
    // One open line of an order to this vendor. Open shrinks as vendor lines are assigned to it,
    // so a later line for the same item sees what is left.
    struct TOpen {
        QString Type, Measure, SerialNo, PartNo, Code, Id, OrderNo;
        double Open = 0;
    };
    QList<TOpen> open;
    QHash<QString, QPair<QString, QString>> resolved;
    // Asks the server for the own item behind a vendor code and returns the status with the
    // accompanying text. Answers are kept per code, so the placing reuses what the checks fetched
    // and a code repeated in the invoice costs one request.
    auto resolve = [&](const QString &code, const QString &description) {
        if (auto it = resolved.constFind(code); it != resolved.constEnd()) return it.value();
        // The arguments are positional: the vendor's item code comes first, then the company and
        // the description, and the vendor's own code comes last.
        const QString call = message("usp_GetItemFromAPI", QStringLiteral("usp_GetItemFromAPI")) + QLatin1Char(' ') +
            QStringList({QuotedStr(code), QuotedStr(LocalData.CompanyID), QuotedStr(description), QuotedStr(QString()),
                         QuotedStr(QString()), QuotedStr(QString()), QuotedStr(QString()),
                         QuotedStr(QStringLiteral("0")), QuotedStr(QStringLiteral("0")), QuotedStr(vendorCode)})
                .join(QLatin1Char(','));
        Variant answer;
        const QString failed = message("err_GettingItemInfoFromVendor",
                                       QStringLiteral("Грешка при извличане на данни за артикул от доставчик."));
        if (server->RequestValue(-1, call, QStringLiteral("Status,Item_Id"), Variant::Null(), answer, false) != 1)
            throw Exception(failed + QLatin1Char(' ') + code);
        const QList<Variant> row = rowOf(answer);
        const QPair<QString, QString> out{VarToStr(row.value(0)).trimmed(), VarToStr(row.value(1)).trimmed()};
        // With status -1 the second column carries the server's error text instead of an item, and
        // the whole download stops. Other statuses are returned for the caller to judge.
        if (out.first == QLatin1String("-1")) throw Exception(out.second.isEmpty() ? failed : out.second);
        resolved.insert(code, out);
        return out;
    };
    // The checks that can fail come before anything changes: the figures, the resolutions, the open order lines.
    for (const TVendorLine &l : Lines) {
        figure(l.Quantity, QStringLiteral("количество"), l.Code);
        figure(l.Price, QStringLiteral("цена"), l.Code);
        figure(l.Discount, QStringLiteral("отстъпка"), l.Code);
        // Types 0 and 1 are the ones that end up as item lines below, so resolving both here keeps
        // a failing request from interrupting the changes.
        if (l.Type == 0 || l.Type == 1) resolve(l.Code, l.Description);
    }
    {
        Variant rows;
        const Variant filter = FilterRows()
                                   .Where(QStringLiteral("D_PurchHeader.Contragent_Id"), QStringLiteral("="),
                                          text(cdsMaster, "Contragent_Id"))
                                   .And(QStringLiteral("D_PurchHeader.BusinessGroup_Id"), QStringLiteral("="),
                                        text(cdsMaster, "BusinessGroup_Id"));
        const int n = server->RequestValue(369, QString(),
                                           QStringLiteral("Type,Measure_Id,SerialNo,PartNo,Code,DirectUnitCost_ACY,Id,"
                                                          "CalculatedQTY,LineDiscount,Quantity,ReturnedQty,ReceivedQty,"
                                                          "RejectedQty,DocumentNo"),
                                           filter, rows, true);
        // A negative count is a failed read and must stop the download. Zero is a normal answer:
        // nothing is open, and the item lines are placed without an order.
        if (n < 0) throw Exception(QStringLiteral("Отворените редове на поръчките към доставчика не са прочетени."));
        if (n > 0 && VarIsArray(rows))
            for (int i = VarArrayLowBound(rows); i <= VarArrayHighBound(rows); ++i) {
                const QList<Variant> r = rowOf(Variant(rows[i]));
                // Columns up to index 13 are read below, so a shorter row is passed over.
                if (r.size() < 14) continue;
                auto num = [&r](int k) { return VarIsNullOrEmpty(r[k]) ? 0.0 : VarToStr(r[k]).toDouble(); };
                TOpen o{VarToStr(r[0]),           VarToStr(r[1]), VarToStr(r[2]), VarToStr(r[3]),
                        VarToStr(r[4]).trimmed(), VarToStr(r[6]), VarToStr(r[13])};
                // Open is ordered plus returned, minus received, rejected and calculated. Ordered
                // 10, returned 1, received 4, rejected 0 and calculated 2 leave 10 + 1 - 4 - 0 - 2
                // = 5.
                o.Open = num(9) + num(10) - num(11) - num(12) - num(7);
                open << o;
            }
    }
    // A quantity that no open order line could take. These are collected first and appended after
    // the loop, so that equal items at the same price can share one line.
    struct TFree {
        int Type;
        QString Code, Price, Discount;
        double Quantity;
    };
    QList<TFree> free;
    const int before = cdsDetail->RecordCount();
    // Keeps the bound controls from following each appended line. Both the normal end and the
    // catch block must switch them on again.
    cdsDetail->DisableControls();
    try {
        if (!editing(cdsMaster)) cdsMaster->Edit();
        if (TField *f = cdsMaster->FindField(QStringLiteral("VendorInvoiceNo"))) f->SetAsString(Doc.DocumentNo);
        // The vendor's prices are read from SinglePriceWithoutVAT, so the document has to treat
        // its prices as excluding VAT.
        if (TField *f = cdsMaster->FindField(QStringLiteral("PriceIncludingVAT"))) f->SetAsInteger(0);
        // An empty value from the vendor leaves the field as it stands instead of blanking it.
        for (const auto &[field, value] : {std::pair<const char *, QString>{"DocumentDate", Doc.DocumentDate},
                                           {"DueDate", Doc.DueDate},
                                           {"Currency_Id", Doc.Currency},
                                           {"Comment", Doc.Comment}})
            if (TField *f = cdsMaster->FindField(QString::fromLatin1(field)); f && !value.isEmpty())
                f->SetAsString(value);
        // Adds and posts one line. The row is the matched order line, or null when there is none.
        // The price and discount texts already passed figure() in the checks, so parsing them
        // again here does not raise.
        auto append = [this](int type, const QString &code, double quantity, const QString &price,
                             const QString &discount, const TOpen *row) {
            cdsDetail->Append();
            cdsDetail->FieldByName(QStringLiteral("Type"))->SetAsInteger(type);
            cdsDetail->FieldByName(QStringLiteral("Code"))->SetAsString(code);
            cdsDetail->FieldByName(QStringLiteral("Quantity"))->SetAsFloat(quantity);
            if (row && !row->Measure.isEmpty())
                if (TField *f = cdsDetail->FindField(QStringLiteral("Measure_Id"))) f->SetAsString(row->Measure);
            cdsDetail->FieldByName(QStringLiteral("DirectUnitCost_ACY"))->SetAsFloat(figure(price, QString(), code));
            cdsDetail->FieldByName(QStringLiteral("LineDiscount"))->SetAsFloat(figure(discount, QString(), code));
            if (row) {
                // The screen decides whether its lines may refer to the order line. The order's
                // number goes into Description2 in either case.
                if (VendorLinesNameOrderLine())
                    cdsDetail->FieldByName(QStringLiteral("OrderLine_Id"))->SetAsString(row->Id);
                for (const auto &[field, value] : {std::pair<const char *, QString>{"Description2", row->OrderNo},
                                                   {"SerialNo", row->SerialNo},
                                                   {"PartNo", row->PartNo}})
                    if (TField *f = cdsDetail->FindField(QString::fromLatin1(field)); f && !value.isEmpty())
                        f->SetAsString(value);
            }
            cdsDetail->Post();
        };
        for (const TVendorLine &l : Lines) {
            // Translates the vendor's line types into the document's: 0 becomes 1, 6 becomes 5,
            // and the others stay as they are.
            const int type = l.Type == 0 ? 1 : l.Type == 6 ? 5 : l.Type;
            const double quantity = figure(l.Quantity, QString(), l.Code);
            // Lines other than items are taken over with the vendor's own code and are not matched
            // to orders.
            if (type != 1) {
                append(type, l.Code, quantity, l.Price, l.Discount, nullptr);
                continue;
            }
            const QPair<QString, QString> item = resolve(l.Code, l.Description);
            // A status other than 1 means the item is unknown here: the line is left out and named
            // in the list, and the rest of the invoice still goes in.
            if (item.first != QLatin1String("1")) {
                Missing << (item.second.isEmpty() ? l.Code : item.second);
                continue;
            }
            double left = quantity;
            // Fills the open lines in the order the server returned them. A vendor quantity of 10
            // against open lines of 6 and 3 gives two document lines of 6 and 3, and the remaining
            // 1 goes to the free lines.
            for (TOpen &o : open) {
                if (left <= 0) break;
                if (o.Code.compare(item.second, Qt::CaseInsensitive) != 0 || o.Open <= 0) continue;
                const double take = std::min(o.Open, left);
                o.Open -= take;
                left -= take;
                append(1, item.second, take, l.Price, l.Discount, &o);
            }
            if (left > 0) {
                bool merged = false;
                // Prices are compared as trimmed text, so "2.50" and "2.5" stay separate lines.
                for (TFree &f : free)
                    if (f.Code == item.second && f.Price.trimmed() == l.Price.trimmed()) {
                        f.Quantity += left;
                        merged = true;
                        break;
                    }
                if (!merged) free << TFree{type, item.second, l.Price, l.Discount, left};
            }
        }
        for (const TFree &f : free) append(f.Type, f.Code, f.Quantity, f.Price, f.Discount, nullptr);
    } catch (...) {
        // All or none: the document goes back to what is stored.
        for (TClientDataSet *ds :
             {static_cast<TClientDataSet *>(cdsDetail.get()), static_cast<TClientDataSet *>(cdsMaster.get())}) {
            // Cancel drops the record still being edited, and CancelUpdates then drops the records
            // already posted but not stored; neither covers the other's part.
            if (editing(ds)) ds->Cancel();
            if (ds->ChangeCount() > 0) ds->CancelUpdates();
        }
        cdsDetail->EnableControls();
        // Nothing was placed, so the caller gets no list of missing items beside the error.
        Missing.clear();
        throw;
    }
    cdsDetail->EnableControls();
    (void)before;
}
