#include "dealer/workshop/uEdServiceOrderVostrel.h"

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
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "sales/documents/uSaleCallculations.h"

#include <QtCore/QXmlStreamWriter>

// The later commands of the card (the co-technician's comment, the vehicle check, the certificate, the warranty
// claim, the parts catalogue, the key card) are declared disabled until they are built.
CORVAN_DIALOG(TfEdServiceOrderVostrel, "the work order card, opened from the work order list (860050)", R"~(
set self Caption="Работна карта"
object acSetCoTechComment: TAction in AcListBase Caption="Запис" Enabled=false
object acCheckORZ: TAction in AcListBase Caption="ORZ" Enabled=false
object acGenCarInspection: TAction in AcListBase Caption="Свидетелство за преглед" Enabled=false
object acGenWarrantyClaim: TAction in AcListBase Caption="Одобрение за ремонт" Enabled=false
object acRunPartikon: TAction in AcListBase Caption="Partikon" Enabled=false
object acReadFromCard: TAction in AcListBase Caption="Прочети карта" Enabled=false
set acShowSubDetail Enabled=false
object acLoadComplain: TAction in AcListBase Hint="Зареди оплакване" Enabled=false
object acShowItemsHistory: TAction in AcListBase Caption="История на артикули и услуги" Enabled=false
set acShowInnerOrder Enabled=false
set acGetPaintsMIX Enabled=false
object acAddPackage: TAction in AcListBase Caption="Добави пакети" Enabled=false
dataset cdsMaster
tab pcMaster tsReception "Приемане"
section "Приемане"
field MainDocument_No "Приемане" edit ReadOnly=true
field InvCntr_Name "Фактура на" edit ReadOnly=true Width=320
field _Contact_Id "Лице за контакт" edit
section "Шофьор"
field DriverName "Шофьор" edit Width=320
field DriverMobileNo "Мобилен телефон" edit
field DriverEMail "E-mail" edit Width=320
field _DriverChecked "Шофьорът е проверен" check
section "Автомобил"
field AvailableFuel "Гориво" edit
field IsStayVehicle "Остава в сервиза" check
field PromoCard "Промо карта" edit
field _CoTechComment "Коментар на сътехника" memo ReadOnly=true
)~");

namespace {

constexpr int kPartLine = 1;
constexpr bool kRePrice = true;

bool editing(TDataSet *DataSet)
{
    return DataSet && (DataSet->State() == dsEdit || DataSet->State() == dsInsert);
}

QString text(TDataSet *DataSet, const char *name)
{
    TField *f = DataSet ? DataSet->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

double number(TDataSet *DataSet, const char *name)
{
    TField *f = DataSet ? DataSet->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

QString errorText(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

QList<QList<Variant>> rowsOf(const Variant &answer)
{
    QList<QList<Variant>> out;
    if (!VarIsArray(answer)) return out;
    for (int i = VarArrayLowBound(answer); i <= VarArrayHighBound(answer); ++i) {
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

void showError(const QString &Key, const QString &Fallback)
{
    MessageDlgEx(MessageTextOr(Key, Fallback), mtError, MsgButtons({mbOK}), 0);
}

const QString kPricingParty = QStringLiteral("InvToContragent_Id");

}   // namespace

TfEdServiceOrderVostrel::~TfEdServiceOrderVostrel() = default;

void TfEdServiceOrderVostrel::FormShow(TObject *Sender)
{
    TfEdServiceOrder::FormShow(Sender);
    // The edition's card keeps no check list of its own: the workshop's page is not shown.
    if (auto *page = dynamic_cast<TTabSheet *>(FindComponent(QStringLiteral("tsCheckAndDiagnostics"))))
        page->SetTabVisible(false);
    m_updatedLines.clear();
}

void TfEdServiceOrderVostrel::GetDocumentInfo(Variant &Info)
{
    Info = VarArrayOf({Variant(0), Variant(0)});
}

TField *TfEdServiceOrderVostrel::GetCheckSaleField(TCHSaleDocFN Kind)
{
    try {
        if (Kind == chfnContrId) return cdsMaster->FindField(QStringLiteral("InvToContragent_Id"));
        if (Kind == chfnBulStat) return cdsMaster->FindField(QStringLiteral("InvCntr_Bulstat"));
        return TfEdServiceOrder::GetCheckSaleField(Kind);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdServiceOrderVostrel.GetCheckSaleField"));
    }
    return nullptr;
}

void TfEdServiceOrderVostrel::AttachDynamicEvents(TDataSet *DS)
{
    TfEdServiceOrder::AttachDynamicEvents(DS);
    try {
        if (DS != cdsMaster) return;
        if (TField *f = DS->FindField(QStringLiteral("_Contact_Id")))
            f->OnChange = TFieldNotifyEvent(this, &TfEdServiceOrderVostrel::ContactOnChange);
        if (TField *f = DS->FindField(QStringLiteral("CounterValue")))
            f->OnChange = TFieldNotifyEvent(this, &TfEdServiceOrderVostrel::CounterValueOnChange);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdServiceOrderVostrel.AttachDynamicEvents"));
    }
}

void TfEdServiceOrderVostrel::ContragentFieldOnChange(TField *Sender)
{
    TfEdServiceOrder::ContragentFieldOnChange(Sender);
    TField *inv = cdsMaster->FindField(QStringLiteral("InvToContragent_Id"));
    TField *customer = cdsMaster->FindField(QStringLiteral("Contragent_Id"));
    if (!inv || !customer || !inv->IsNull() || customer->IsNull()) return;
    const bool copying = pblInCopyData, changing = pblInFieldChange;
    pblInCopyData = true;
    pblInFieldChange = false;
    try {
        if (!editing(cdsMaster)) cdsMaster->Edit();
        inv->SetAsString(customer->AsString());
    } catch (...) {
        pblInCopyData = copying;
        pblInFieldChange = changing;
        throw;
    }
    pblInCopyData = copying;
    pblInFieldChange = changing;
}

void TfEdServiceOrderVostrel::listLine(TDataSet *Line)
{
    const QString id = text(Line, "Id");
    if (!id.isEmpty() && !m_updatedLines.contains(id)) m_updatedLines << id;
}

void TfEdServiceOrderVostrel::markStatus(TDataSet *Lines)
{
    TField *status = cdsMaster->FindField(QStringLiteral("ServiceOrderStatus"));
    if (!status || !Lines || Lines->IsEmpty() || status->AsInteger() != 0) return;
    const bool changing = pblInFieldChange;
    pblInFieldChange = true;
    try {
        if (!editing(cdsMaster)) cdsMaster->Edit();
        status->SetAsInteger(1);
    } catch (...) {
        pblInFieldChange = changing;
        throw;
    }
    pblInFieldChange = changing;
}

void TfEdServiceOrderVostrel::CodeOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : nullptr;
    if (!editing(line) || pblInCopyData) return;
    if (int(number(line, "Type")) != kPartLine) {
        TfEdServiceOrder::CodeOnChange(Sender);
    } else if (!pblInFieldChange) {
        SalePriceIncudingVATOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange);
        SaleDetailCodeOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, kRePrice, kPricingParty);
        if (!pblShowOption.Contains(so_ImportData)) GetPanelDetails();
    }
    if (int(number(line, "Type")) == kPartLine) listLine(line);
    markStatus(line);
}

void TfEdServiceOrderVostrel::QuantityOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : nullptr;
    if (!editing(line) || pblInCopyData || pblInFieldChange) return;
    if (int(number(line, "Type")) != kPartLine) {
        TfEdServiceOrder::QuantityOnChange(Sender);
        return;
    }
    SaleQuantityOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, kRePrice, kPricingParty);
    listLine(line);
}

void TfEdServiceOrderVostrel::MeasureOnChange(TField *Sender)
{
    TDataSet *line = Sender ? Sender->DataSet() : nullptr;
    if (!editing(line) || pblInCopyData || int(number(line, "Type")) != kPartLine) return;
    SaleMeasureOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange, kRePrice, kPricingParty);
}

void TfEdServiceOrderVostrel::ContactOnChange(TField *)
{
    if (text(cdsMaster, "SrvItem_Id").isEmpty()) return;
    TField *checked = cdsMaster->FindField(QStringLiteral("_DriverChecked"));
    if (!checked) return;
    if (!editing(cdsMaster)) cdsMaster->Edit();
    checked->SetAsInteger(1);
}

void TfEdServiceOrderVostrel::CounterValueOnChange(TField *)
{
    if (pblInCalcField) return;
    pblInCalcField = true;
    try {
        const QString vehicle = text(cdsMaster, "SrvItem_Id");
        Variant rows;
        if (!vehicle.isEmpty() && DM && DM->GetServerMethods() &&
            DM->GetServerMethods()->RequestValue(
                0, QStringLiteral("N_SrvItem"), QStringLiteral("CounterValue"),
                FilterRows()
                    .Where(QStringLiteral("N_SrvItem.Id"), QStringLiteral("="), vehicle)
                    .And(QStringLiteral("N_SrvItem.Comp_Id"), QStringLiteral("="), LocalData.CompanyID),
                rows, true) == 1) {
            const QList<QList<Variant>> r = rowsOf(rows);
            const double stored = r.isEmpty() ? 0 : SafeFloatDef(r[0].value(0), 0);
            if (number(cdsMaster, "CounterValue") < stored)
                MessageDlgEx(MessageTextOr(QStringLiteral("err_SmallCounterValue"),
                                           QStringLiteral("Километражът е по-малък от последно въведения!")),
                             mtWarning, MsgButtons({mbOK}), HelpContext());
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("uEdServiceOrderVostrel.CounterValueOnChange"));
    }
    pblInCalcField = false;
}

bool TfEdServiceOrderVostrel::DoRecalcDocument()
{
    if (cdsDetail && cdsDetail->Active() && !cdsDetail->IsEmpty())
        SalePriceIncudingVATOnChange(cdsMaster, cdsDetail, pblInCalcField, pblInFieldChange);
    return TfEdServiceOrder::DoRecalcDocument();
}

QString TfEdServiceOrderVostrel::GetCheckXML()
{
    QString xml;
    QXmlStreamWriter w(&xml);
    w.writeStartElement(QStringLiteral("Document"));
    for (int row = 2; row <= 4; ++row) {
        w.writeStartElement(QStringLiteral("Row"));
        for (int col = 1; col <= 4; ++col) w.writeEmptyElement(QStringLiteral("Col"));
        w.writeEndElement();
    }
    w.writeEndElement();
    return xml;
}

// The number of a new work order of a reception; false (said) when the reception gives none.
bool TfEdServiceOrderVostrel::drawNumber()
{
    const QString reception = text(cdsMaster, "ServiceMaster_Id");
    if (reception.isEmpty()) return true;
    // A new work order: one the server does not hold yet (a line entered first posts the header, which leaves the
    // insert state before the first save).
    if (cdsMaster->State() != dsInsert) {
        Variant held;
        const QString id = text(cdsMaster, "Id");
        if (id.isEmpty() ||
            DM->GetServerMethods()->RequestValue(
                0, QStringLiteral("D_ServiceOrderHeader"), QStringLiteral("Id"),
                FilterRows()
                    .Where(QStringLiteral("D_ServiceOrderHeader.Comp_Id"), QStringLiteral("="), LocalData.CompanyID)
                    .And(QStringLiteral("D_ServiceOrderHeader.Id"), QStringLiteral("="), id),
                held, false) != 0)
            return true;
    }
    Variant rows;
    const QString sql = QStringLiteral("usp_GetSONextDocNoVostrel ") + QuotedStr(LocalData.CompanyID) +
        QStringLiteral(", ") + QuotedStr(reception);
    int read = -1;
    try {
        read = DM->GetServerMethods()->RequestValue(-1, sql, QStringLiteral("Result,DocumentNo,ErrMsg"),
                                                    Variant::Null(), rows, true);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdServiceOrderVostrel.acSaveExecute"));
    }
    if (read < 0) {
        showError(QStringLiteral("err_GetSODocNoVostrel"),
                  QStringLiteral("Грешка при получаване на номер на работната карта!"));
        return false;
    }
    const QList<QList<Variant>> r = rowsOf(rows);
    if (r.isEmpty()) return true;
    const int result = int(SafeFloatDef(r[0].value(0), 0));
    if (result < 0) {
        if (result == -2)
            showError(QStringLiteral("err_WasCreatedMaxSOCountVostrel"),
                      QStringLiteral("Към това приемане са създадени максималният брой работни карти!"));
        else
            MessageDlgEx(VarToStr(r[0].value(2)), mtError, MsgButtons({mbOK}), HelpContext());
        return false;
    }
    if (result == 1) {
        if (!editing(cdsMaster)) cdsMaster->Edit();
        cdsMaster->FieldByName(QStringLiteral("DocumentNo"))->SetAsString(VarToStr(r[0].value(1)));
    }
    return true;
}

void TfEdServiceOrderVostrel::acSaveExecute(TObject *Sender)
{
    pblSuccessSave = false;
    if (!cdsMaster->Active() || (cdsMaster->IsEmpty() && cdsMaster->State() != dsInsert)) return;
    try {
        // A value typed in the focused editor reaches its field first.
        if (!pblShowOption.Contains(so_ImportData) && editing(cdsMaster)) cdsMaster->UpdateRecord();
        if (TField *checked = cdsMaster->FindField(QStringLiteral("_DriverChecked"));
            checked && checked->AsInteger() == 0) {
            showError(QStringLiteral("err_DriverNotCheckedVKLD"),
                      QStringLiteral("Данните на шофьора не са проверени: изберете лицето за контакт!"));
            return;
        }
        if (!drawNumber()) return;
        // The edition's card has no check list: an order without one gets the empty skeleton; a check list
        // the workshop's card wrote is kept.
        if (TField *check = cdsMaster->FindField(QStringLiteral("CheckData"));
            check && check->AsString().trimmed().isEmpty()) {
            if (!editing(cdsMaster)) cdsMaster->Edit();
            check->SetAsString(GetCheckXML());
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdServiceOrderVostrel.acSaveExecute"));
        return;
    }
    TfEdServiceOrder::acSaveExecute(Sender);
}
