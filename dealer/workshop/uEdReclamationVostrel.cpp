/*
 * Runs the complaint card on top of the shared master card. A new complaint gets its series, two
 * fields of the header stamp the user who changed them, and a command has the server record that
 * the customer was informed. AttachDynamicEvents puts the card's field handlers in front of those
 * already bound and keeps the earlier ones in m_chained, so both run. The inform command works on
 * the stored row only, so it refuses a complaint in edit and reads the card again once the server
 * has answered 1 or -1.
 */
#include "dealer/workshop/uEdReclamationVostrel.h"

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
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

// The three handlers named on the text's "on" lines are the ones listed under it. CommentOnChange
// and UnjustifiedClaimOnChange are not among them because AttachDynamicEvents binds them by column
// name.
CORVAN_DIALOG(TfEdReclamationVostrel, "the customer complaint card, opened from the complaint list (860370)", R"~(
set self Caption="Рекламация"
on cdsMaster.AfterInsert cdsMasterAfterInsert
dataset cdsMaster
tab pcMaster tsMainData "Обща информация"
section "Обща информация"
field DocumentNo "Номер" edit
field DocumentDate "Дата" date
field ToDocType "Вид документ" combo
field SaleDocNo "Фактура" edit
field SalePostingDate "Дата на осчетоводяване" date
field SalesUser "Продавач" edit
field ChiefUser "Ръководител" edit
section "Клиент"
field N_Contragent_Name "Клиент" selector Width=300
field N_Contragent_Address "Адрес" edit Width=300
field Post_Code "Пощенски код" edit
section "Автомобил"
field N_SrvItem_SerialNo "Сериен " selector Width=200
field N_SrvItem_RegistrationNo "Регистрационен" edit
field ModelDescr "Модел" edit Width=300
field vCityArrivalDate "Пристигане в града" date
field vTransferToContragentDate "Предаване на клиента" date
tab pcMaster tsComplain "Инфо.оплакване"
section "Инфо.оплакване"
field CustomerComplain "Оплакване" memo Width=460 Height=60
field ClientReclamationRequest "Искане на клиента" memo Width=460 Height=60
field TakenActions "Предприети действия" memo Width=460 Height=60
field Solution "Решение " memo Width=460 Height=60
field SolutionEndDate "Срок на решението" date
section "Коментар"
field Comment "Коментар" memo Width=460 Height=50
field CommentUser "Коментар от" edit
field CommentDate "Дата на коментара" edit
tab pcMaster tsSatisfaction "Задоволство на клиента"
section "Задоволство на клиента"
field VerySatisfate "Много доволен" memo Width=460 Height=40
field PrettySatisfate "Доволен" memo Width=460 Height=40
field PrettyNotSatisfate "Недоволен" memo Width=460 Height=40
field NotSatisfate "Много недоволен" memo Width=460 Height=40
section "Неоснователна рекламация"
field UnjustifiedClaim "Неоснователна" combo
field UnjustifiedClaimComment "Обяснение" memo Width=460 Height=40
field UnjustifiedClaimUser_id "Отбелязана от" edit
section "Информиране на клиента"
field DateCntrWasInformed "Клиентът е информиран на" edit
object acInformCntr: TAction in AcListBase Caption="Информиране на клиента"
on acInformCntr.OnExecute acInformCntrExecute
object btnDocument: TButton in pMainHolder Caption="Документ" Align=alLeft Width=110
object pmDocument: TPopupMenu
on btnDocument.OnClick btnDocumentClick
object miAttachFile: TMenuItem in pmDocument Action=acAttachFile Caption="Прикачени файлове"
object miInformCntr: TMenuItem in pmDocument Action=acInformCntr
)~",
              {SCREEN_HANDLER(TfEdReclamationVostrel, cdsMasterAfterInsert),
               SCREEN_HANDLER(TfEdReclamationVostrel, btnDocumentClick),
               SCREEN_HANDLER(TfEdReclamationVostrel, acInformCntrExecute)});

TfEdReclamationVostrel::~TfEdReclamationVostrel() = default;

namespace {

QString errorText(const std::exception &e)
{
    if (const auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// A null dataset, a missing column and a null value all come back as an empty string, so callers
// test only isEmpty(). The text is not trimmed.
QString text(TDataSet *d, const char *name)
{
    TField *f = d ? d->FindField(QString::fromLatin1(name)) : nullptr;
    return f && !f->IsNull() ? f->AsString() : QString();
}

bool editing(TDataSet *d)
{
    return d && (d->State() == dsEdit || d->State() == dsInsert);
}

// The first row of a RequestValue answer asked with every row.
QList<Variant> firstRow(const Variant &answer)
{
    QList<Variant> out;
    // Gives an empty list both for an answer that is no array and for an array without rows. A row
    // that comes as a bare value becomes a list of one, so callers can index either shape.
    if (!VarIsArray(answer) || VarArrayHighBound(answer) < VarArrayLowBound(answer)) return out;
    const Variant &row = answer[VarArrayLowBound(answer)];
    if (VarIsArray(row))
        for (int k = VarArrayLowBound(row); k <= VarArrayHighBound(row); ++k) out << row[k];
    else
        out << row;
    return out;
}

}   // namespace

void TfEdReclamationVostrel::FormCreate(TObject *Sender)
{
    TfBaseEditMaster::FormCreate(Sender);
    prvAttachDocumentType = kReclamationAttachmentType;
}

void TfEdReclamationVostrel::btnDocumentClick(TObject *Sender)
{
    auto *button = dynamic_cast<TControl *>(Sender);
    // The point (0, Height) is the button's lower left corner, turned into screen coordinates
    // because Popup takes those. A sender that is no control opens the menu at 0, 0.
    const TPoint at = button ? button->ClientToScreen(TPoint{0, button->Height()}) : TPoint{0, 0};
    pmDocument->Popup(at.X, at.Y);
}

void TfEdReclamationVostrel::cdsMasterAfterInsert(TDataSet *DataSet)
{
    try {
        TField *series = DataSet->FindField(QStringLiteral("Series_Id"));
        // A series already on the new row stays as it is. Without the column or a server
        // connection the row is left alone.
        if (!series || !series->IsNull() || !DM || !DM->GetServerMethods()) return;
        Variant held;
        // Only a positive count with a non-empty value is written, so a failed read or a company
        // without the setting leaves the series null.
        if (DM->GetServerMethods()->RequestValue(
                0, QStringLiteral("C_VostrelDMSSetup"), QStringLiteral("ReclamationSeries_Id"),
                FilterRows().Where(QStringLiteral("C_VostrelDMSSetup.Id"), QStringLiteral("="), LocalData.CompanyID),
                held, false) > 0 &&
            !VarIsNull(held) && !VarToStr(held).isEmpty())
            series->SetAsString(VarToStr(held));
    } catch (const std::exception &e) {
        // The failure is logged and goes no further, so the insert itself still completes, without
        // a series.
        TELException(errorText(e), QStringLiteral("TfEdReclamationVostrel.cdsMasterAfterInsert"));
    }
}

void TfEdReclamationVostrel::AttachDynamicEvents(TDataSet *DS)
{
    try {
        TfBaseEditMaster::AttachDynamicEvents(DS);
        if (DS != cdsMaster) return;
        auto bind = [&](const char *name, void (TfEdReclamationVostrel::*handler)(TField *)) {
            TField *f = DS->FindField(QString::fromLatin1(name));
            if (!f) return;
            // The earlier handler must be saved before the next line overwrites it. The field
            // itself is the key, which lets each handler find its predecessor from Sender.
            m_chained.insert(f, f->OnChange);
            f->OnChange = TFieldNotifyEvent(this, handler);
        };
        bind("Comment", &TfEdReclamationVostrel::CommentOnChange);
        bind("UnjustifiedClaim", &TfEdReclamationVostrel::UnjustifiedClaimOnChange);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdReclamationVostrel.AttachDynamicEvents"));
    }
}

void TfEdReclamationVostrel::CommentOnChange(TField *Sender)
{
    // The earlier handler runs first, so the stamp below is written after whatever it did. A field
    // with no entry yields an empty event, which tests false.
    if (const auto before = m_chained.value(Sender)) before(Sender);
    if (Sender->AsString().isEmpty()) return;
    if (TField *f = cdsMaster->FindField(QStringLiteral("CommentUser"))) f->SetAsString(LocalData.UserId);
    if (TField *f = cdsMaster->FindField(QStringLiteral("CommentDate"))) f->SetValue(Variant(Now()));
}

void TfEdReclamationVostrel::UnjustifiedClaimOnChange(TField *Sender)
{
    if (const auto before = m_chained.value(Sender)) before(Sender);
    // Null is tested before the number is read. Going back from 1 to another value leaves the
    // recorded user in place.
    if (Sender->IsNull() || Sender->AsInteger() != 1) return;
    if (!editing(cdsMaster)) cdsMaster->Edit();
    if (TField *f = cdsMaster->FindField(QStringLiteral("UnjustifiedClaimUser_id"))) f->SetAsString(LocalData.UserId);
}

void TfEdReclamationVostrel::acInformCntrExecute(TObject *)
{
    const QString id = text(cdsMaster, "Id");
    // The procedure gets only the Id and works on the stored row, hence the stop for unsaved
    // changes. The exception is raised outside the try below, so it reaches the caller and is not
    // logged here.
    if (editing(cdsMaster) || id.isEmpty())
        throw Exception(
            MessageTextOr(QStringLiteral("err_SaveFirst_VKLD"), QStringLiteral("Първо запишете документа!")));
    // Answers from the card without a call to the server. The date shown may be out of date, so
    // the -1 answer further down is still needed.
    if (!text(cdsMaster, "DateCntrWasInformed").isEmpty()) {
        MessageDlgEx(
            MessageTextOr(QStringLiteral("err_CntrWasInformedVostrel"), QStringLiteral("Клиентът вече е информиран!")),
            mtError, MsgButtons({mbOK}), HelpContext());
        return;
    }
    // The server sets the date only on a complaint not informed yet, so of two users informing at once one date
    // stays and the second is told.
    Variant rows;
    // Stays -1 if the call throws, which makes an exception count as a failed read below.
    int read = -1;
    QString refused;
    try {
        // The procedure call with its two quoted arguments goes where a table name otherwise
        // stands, and Result and ErrMsg are the columns asked for. The closing true asks for rows,
        // the shape firstRow expects.
        read = DM->GetServerMethods()->RequestValue(-1,
                                                    QStringLiteral("usp_InformCntrReclamationVostrel ") +
                                                        QuotedStr(LocalData.CompanyID) + QStringLiteral(", ") +
                                                        QuotedStr(id),
                                                    QStringLiteral("Result,ErrMsg"), Variant::Null(), rows, true);
        // A refusal of the server (a user without the right to edit complaints) says its reason.
        if (read < 0) refused = DM->GetServerMethods()->ReasonOf(QStringLiteral("RequestValue")).trimmed();
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfEdReclamationVostrel.acInformCntrExecute"));
    }
    const QList<Variant> r = firstRow(rows);
    // 1 means the date was set, -1 that it was there already, anything else a refusal. A failed
    // read, an empty answer or a Result that is no number all become 0 and so end in the refusal
    // branch.
    const int result = read < 0 || r.isEmpty() ? 0 : int(SafeFloatDef(r.value(0), 0));
    if (result == -1) {
        // The card is read again before the message, so the other user's date is on the screen
        // when the user is told.
        acRefresh->Execute();
        MessageDlgEx(
            MessageTextOr(QStringLiteral("err_CntrWasInformedVostrel"), QStringLiteral("Клиентът вече е информиран!")),
            mtError, MsgButtons({mbOK}), HelpContext());
        return;
    }
    if (result != 1) {
        // The procedure's ErrMsg counts when the row has a second column, otherwise the reason
        // kept from the failed call. If the one chosen is empty, the general message is shown. The
        // card is not read again here.
        const QString why = r.size() > 1 ? VarToStr(r.value(1)) : refused;
        MessageDlgEx(why.isEmpty() ? MessageTextOr(QStringLiteral("inf_OperationError"),
                                                   QStringLiteral("Операцията не завърши успешно."))
                                   : why,
                     mtError, MsgButtons({mbOK}), HelpContext());
        return;
    }
    acRefresh->Execute();
    MessageDlgEx(MessageTextOr(QStringLiteral("inf_OperationSuccess"), QStringLiteral("Операцията завърши успешно.")),
                 mtInformation, MsgButtons({mbOK}), HelpContext());
}
