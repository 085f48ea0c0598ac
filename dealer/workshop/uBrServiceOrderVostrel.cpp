/*
 * Extends the base document browser for work orders: it prepares the defaults of a new order,
 * chooses the print forms, feeds the vehicle check list to the report and compares an order's
 * parts with stock. The methods work from the current row of cdsMaster, and the stock check also
 * walks cdsDetails. Server answers come through RequestValue as Variants, which the stock check
 * flattens with rowsOf. Most overrides call the base first and then replace or extend its result,
 * so the base's answer stands when there is nothing better.
 */
#include "dealer/workshop/uBrServiceOrderVostrel.h"
#include "dealer/workshop/uEdServiceOrderVostrel.h"

#include "base/connection/BuiltInTexts.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/report/RvProject.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "service/orders/VehicleCheckList.h"

// Both post actions and the button are declared hidden. The menu items have no caption here, only
// a link to their action. The trailing backslash joins the button's two lines into one
// declaration.
CORVAN_SCREEN(TfBrServiceOrderVostrel, R"~(
set self Caption="Работни карти"
set acPostDocument Visible=false
set acPostAndPrintDocument Visible=false
object pmPost: TPopupMenu
object miPost: TMenuItem in pmPost Action=acPostDocument
object miPostAndPrint: TMenuItem in pmPost Action=acPostAndPrintDocument
object btnPost: TAdvGlowButton in pButtons Caption="Осчетов..." Hint="Осчетоводяване" ShowHint=true Align=alLeft \
    Width=90 PopupMenu=pmPost Visible=false
)~");

namespace {

// The platform's Exception holds its message as a QString, taken as it is; any other exception's
// what() is read as UTF-8.
QString errorText(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// A null dataset, a missing field and a null value all give an empty string, so callers cannot
// tell these cases apart.
QString text(TDataSet *d, const char *name)
{
    TField *f = d ? d->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsString() : QString();
}

// The rows of a RequestValue answer asked with every row.
QList<QList<Variant>> rowsOf(const Variant &answer)
{
    QList<QList<Variant>> out;
    // An answer that is no array, such as Null, becomes an empty list, so callers test isEmpty()
    // before taking a row.
    if (!VarIsArray(answer)) return out;
    for (int i = VarArrayLowBound(answer); i <= VarArrayHighBound(answer); ++i) {
        // A row that is a plain value becomes a row of one column: an answer {{"A", 5}, 7} gives
        // [["A", 5], [7]].
        const Variant &row = answer[i];
        QList<Variant> values;
        if (VarIsArray(row))
            for (int k = VarArrayLowBound(row); k <= VarArrayHighBound(row); ++k) values << row[k];
        else
            values << row;
        out << values;
    }
    return out;
}

}   // namespace

TfBrServiceOrderVostrel::~TfBrServiceOrderVostrel() = default;

void TfBrServiceOrderVostrel::acInsertRecordExecute(TObject *Sender)
{
    // With this option set the base inserts alone, and no defaults are worked out from the current
    // row.
    if (pblShowOption.Contains(so_SelectNew)) {
        TfBaseBrowseCardDocument::acInsertRecordExecute(Sender);
        return;
    }
    TDefaultValues defaults;
    // A closed or empty list has no current row to read, so the reception is passed on as an empty
    // string.
    const QString reception =
        cdsMaster->Active() && !cdsMaster->IsEmpty() ? text(cdsMaster, "ServiceMaster_Id") : QString();
    // False ends the command before the base insert, so no order is started.
    if (!TfEdServiceOrderVostrel::NewOrderDefaults(reception, defaults)) return;
    // The computed defaults replace the screen's own just for the base insert; the own ones are
    // put back after it, so the next insert does not start from this order's values.
    const TDefaultValues own = pblDefaultValues;
    pblDefaultValues = defaults;
    TfBaseBrowseCardDocument::acInsertRecordExecute(Sender);
    pblDefaultValues = own;
}

void TfBrServiceOrderVostrel::GetDocumentInfo(Variant &Info)
{
    Info = VarArrayOf({Variant(2), Variant(0)});
}

void TfBrServiceOrderVostrel::GetPrintDocument(Variant &Doc)
{
    TfBaseBrowseCardDocument::GetPrintDocument(Doc);
    try {
        // Returning here keeps the forms the base has already put into Doc.
        if (!DM || !DM->GetServerMethods() || !cdsMaster->Active() || cdsMaster->IsEmpty()) return;
        Variant rows;
        const Variant filter =
            FilterRows()
                .Where(QStringLiteral("S_PrintDocuments.SaleOrPurchase"), QStringLiteral("="), 2)
                .And(QStringLiteral("S_PrintDocuments.SubDoc_Id"), QStringLiteral("="),
                     text(cdsMaster, "DocSubType_Id"))
                .And(QStringLiteral("S_PrintDocuments.Comp_Id"), QStringLiteral("="), LocalData.CompanyID);
        // Doc is replaced only when at least one row came back as an array. Each row keeps the
        // column order asked for here, so whoever reads Doc depends on it.
        if (DM->GetServerMethods()->RequestValue(0, QStringLiteral("S_PrintDocuments"),
                                                 QStringLiteral("PF_Id, Form_id, Copies, PF_Type, Doc_Type"), filter,
                                                 rows, true) > 0 &&
            VarIsArray(rows))
            Doc = rows;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfBrServiceOrderVostrel.GetPrintDocument"));
    }
}

QString TfBrServiceOrderVostrel::GetPrintDocumentType(const QString &FormId)
{
    // The posted sale invoice's forms print the order's invoice; every other form the posted work order.
    return FormId == QLatin1String("10120") ? QStringLiteral("2") : QStringLiteral("5");
}

TField *TfBrServiceOrderVostrel::GetCheckSaleField(TCHSaleDocFN Kind)
{
    TField *f = TfBaseBrowseCardDocument::GetCheckSaleField(Kind);
    try {
        // For these two kinds the lookup's result is returned directly, without falling back to
        // the base's field. The base's field serves the other kinds and the case of an exception.
        if (Kind == chfnContrId) return cdsMaster->FindField(QStringLiteral("InvToContragent_Id"));
        if (Kind == chfnBulStat) return cdsMaster->FindField(QStringLiteral("InvCntr_Bulstat"));
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfBrServiceOrderVostrel.GetCheckSaleField"));
    }
    return f;
}

void TfBrServiceOrderVostrel::SetRaveParams(TObject *Project, TDataSet *&DataSet)
{
    TfBaseBrowseCardDocument::SetRaveParams(Project, DataSet);
    auto *project = dynamic_cast<TRvProject *>(Project);
    if (!project) return;
    try {
        const QString xml = text(cdsMaster, "CheckData");
        if (xml.trimmed().isEmpty()) return;
        // Parameter names join the column counted from 1 and the row counted from 2: values[0][0]
        // goes to X12, values[0][1] to X22 and values[2][0] to X14.
        QList<QStringList> values;
        QString why;
        const bool whole = VehicleCheckList::ValuesOf(xml, values, &why);
        // Only the values read before a failure are set.
        for (int i = 0; i < values.size(); ++i)
            for (int j = 0; j < values[i].size(); ++j)
                project->SetParam(QStringLiteral("X%1%2").arg(j + 1).arg(i + 2), values[i][j]);
        // Reported after the loop, so a partly read check list still reaches the report.
        if (!whole) TELException(why, QStringLiteral("TfBrServiceOrderVostrel.SetRaveParams"));
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfBrServiceOrderVostrel.SetRaveParams"));
    }
}

// True means the order may go on. A setting below 1 skips the comparison, 1 lets the user decide,
// 2 refuses with a message, and a higher one refuses without a message.
bool TfBrServiceOrderVostrel::CheckItemQTYAvailable()
{
    bool result = true;
    ::Screen()->SetCursor(crHourGlass);
    // The loop below moves through the lines; without this the bound controls would follow every
    // step.
    if (cdsDetails) cdsDetails->DisableControls();
    try {
        if (acGetDetails) acGetDetails->Execute();
        Variant setupRows;
        const int read = DM->GetServerMethods()->RequestValue(
            0, QStringLiteral("C_ServiceSetup"), QStringLiteral("PostSrvOrderUnderAvailQty"),
            FilterRows().Where(QStringLiteral("C_ServiceSetup.Id"), QStringLiteral("="), LocalData.CompanyID),
            setupRows, true);
        const QList<QList<Variant>> setup = rowsOf(setupRows);
        // Anything but exactly one setup row, or a value that is not a number, counts as 0, which
        // means no check.
        const int setting = read == 1 && !setup.isEmpty() ? int(SafeFloatDef(setup[0].value(0), 0)) : 0;
        if (setting >= 1) {
            QString shortage;
            // The client's own SQL template (a built-in text, not one of the server's messages).
            const QString sql = BuiltInText(QStringLiteral("c_GetAvailQty"));
            for (cdsDetails->First(); !cdsDetails->Eof(); cdsDetails->Next()) {
                if (int(SafeFloatDef(cdsDetails->FieldByName(QStringLiteral("Type"))->AsVariant(), 0)) != 1) continue;
                const QString code = text(cdsDetails, "Code");
                Variant stock;
                // The arguments fill the template by position: company, item code, business group.
                // Their order must match the template's.
                const QString statement = Format(sql,
                                                 {Variant(QuotedStr(LocalData.CompanyID)), Variant(QuotedStr(code)),
                                                  Variant(QuotedStr(LocalData.BGId))});
                // Stays 0 unless exactly one row is returned, so a line with a positive base
                // quantity then counts as short.
                double available = 0;
                // Every row asked for: the answer is a list of rows however many columns and rows it has.
                if (DM->GetServerMethods()->RequestValue(-1, statement, QString(), Variant::Null(), stock, true) == 1) {
                    const QList<QList<Variant>> r = rowsOf(stock);
                    // The quantity is the second column of the answer.
                    if (!r.isEmpty()) available = SafeFloatDef(r[0].value(1), 0);
                }
                // Stock is kept in base units: the line's base quantity is compared.
                if (available < SafeFloatDef(cdsDetails->FieldByName(QStringLiteral("Quantity_Base"))->AsVariant(), 0))
                    shortage += code + QStringLiteral("\r\n");
            }
            if (!shortage.isEmpty()) {
                // A text with %s takes the item codes in its place; one without gets them appended
                // below.
                auto said = [&shortage](const char *key, const char *fallback) {
                    const QString t = MessageTextOr(QString::fromLatin1(key), QString::fromUtf8(fallback));
                    return t.contains(QLatin1String("%s")) ? Format(t, {Variant(shortage)})
                                                           : t + QStringLiteral("\n") + shortage.trimmed();
                };
                ::Screen()->SetCursor(crDefault);
                if (setting == 1)
                    result = MessageDlgEx(said("que_QTYOverAvailable",
                                               "Количеството надвишава наличното. Желаете ли да продължите?"),
                                          mtConfirmation, MsgButtons({mbYes, mbNo}), HelpContext()) == mrYes;
                else {
                    if (setting == 2)
                        MessageDlgEx(said("err_QTYOverAvailable", "Количеството надвишава наличното!"), mtError,
                                     MsgButtons({mbOK}), HelpContext());
                    result = false;
                }
            }
        }
    } catch (const std::exception &e) {
        // A failed check refuses, as a shortage would.
        result = false;
        TELException(errorText(e), QStringLiteral("TfBrServiceOrderVostrel.CheckItemQTYAvailable"));
    }
    ::Screen()->SetCursor(crDefault);
    // Reached after a caught exception too, and under the same null test as DisableControls, so
    // the two calls stay paired.
    if (cdsDetails) cdsDetails->EnableControls();
    return result;
}
