/*
 * Shows posted transfer shipments and receipts as cards and lists, and drives the courier work of
 * a shipment card. The screen texts name the actions and menu items, whose handlers read the
 * current row of cdsMaster through headerText, so a closed or empty dataset makes them stop or
 * send blanks. Speedy commands that talk to the service first go through CreateReloadSession,
 * which fills the shared address, login and session id. Econt commands keep no session and read
 * the setup or the print address each time. Annulments wrap the change in the books and the
 * courier call in one TAnnulTransaction, committed last.
 */
#include "inventory/transfer/uTransferPosted.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/exchange/EcontMessages.h"
#include "base/exchange/SpeedyService.h"
#include "base/forms/BaseUtils.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/services/SoapService.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "nomenclatures/web/uSpeedyWebBrowser.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Menus.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryFile>

#include <memory>

namespace {

QString msg(const char *Key, const QString &Default)
{
    return MessageTextOr(QString::fromLatin1(Key), Default);
}

// Reads a field of the current row as trimmed text. A null, closed or empty dataset, a missing
// field and a blank value give the same empty string, so callers can test for a value but cannot
// tell why there is none.
QString headerText(TDataSet *Ds, const char *Field)
{
    TField *f = Ds && Ds->Active() && !Ds->IsEmpty() ? Ds->FindField(QString::fromLatin1(Field)) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

// The fault or failure of a courier call, raised as the command's end.
TSoapAnswer speedyCall(const QString &Url, const QString &Operation, const QVariantMap &Args)
{
    // The session id is not added here: calls that need it put it into Args themselves, so they
    // must run after CreateReloadSession.
    TSoapAnswer a = SoapCallAt(SpeedyService(), Url, Operation, Args);
    // A failure without a message still gets a readable text from the operation's name, for
    // example "Speedy: login". Because of the throw, callers may read the answer straight from the
    // returned value without checking it.
    if (!a.Ok()) throw Exception(a.Message().isEmpty() ? QStringLiteral("Speedy: %1").arg(Operation) : a.Message());
    return a;
}

// The waybill number as the courier's 64-bit id; -1 when it is no number.
qint64 waybillId(const QString &Number)
{
    bool ok = false;
    const qint64 id = Number.toLongLong(&ok);
    return ok ? id : -1;
}

// Shared by the four screens' GetDocumentInfo, so that cards and lists of both directions give the
// same pair.
Variant transferInfo()
{
    return VarArrayOf({Variant(1), Variant(0)});
}

// Opens the serial-number check (4230) of the list's current posted document, of the kind given ("2" a shipment,
// "3" a receipt), with the list as owner and caller; a list without the field id opens nothing.
void openStockCheck(TfBase *List, const char *Kind)
{
    TClientDataSet *master = List->cdsMaster;
    if (!master || !master->Active() || master->IsEmpty()) return;
    TField *id = master->FindField(QStringLiteral("id"));
    if (!id) return;
    // The document number is optional, unlike the id: when the field is missing a Null is passed
    // in its place and the check still opens.
    TField *no = master->FindField(QStringLiteral("DocumentNo"));
    // The order is id, number, kind. The kind is the only thing that tells a shipment's check from
    // a receipt's, so each caller must pass its own.
    const TDefaultValues defaults{TDefaultValue{QString(), id->Value()},
                                  TDefaultValue{QString(), no ? no->Value() : Variant::Null()},
                                  TDefaultValue{QString(), Variant(QString::fromLatin1(Kind))}};
    RequestForm(4230, TShowOption{}, Variant::Null(), Variant::Null(), Variant::Null(), nullptr, defaults, List, List);
}

}   // namespace

// The menu items of the two couriers carry only an Action, so enabling or disabling the action in
// pmDocumentChange governs the item too. Every handler named in an "on" line also stands in the
// handler list after the text; keep the two in step when renaming or adding one. PopUpButtonClick
// and FormShow are in the list without an "on" line here.
CORVAN_SCREEN(TfEdTransferShipment, R"~(
object acSpeedyRequest: TAction in AcListBase Caption="Генериране на товарителница"
object acPrintBillOfLading: TAction in AcListBase Caption="Разпечатай товарителница"
object acPrintBillOfLadingLabel: TAction in AcListBase Caption="Разпечатай етикет на товарителница"
object acTraceBOL: TAction in AcListBase Caption="Проследяване на товарителница"
object acAnnulBillOfLading: TAction in AcListBase Caption="Анулиране на товарителница"
object acEcontRequest: TAction in AcListBase Caption="Ген. на товарителница Econt"
object acPrintEcontBillOfLading: TAction in AcListBase Caption="Печат на товарителница"
object acPrintEcontBillOfLadingLabel: TAction in AcListBase Caption="Разпечатай етикет на товарителница"
object acTraceEcontBOL: TAction in AcListBase Caption="Проследяване на товарителница"
object acAnnulEcontBillOfLading: TAction in AcListBase Caption="Анулиране на товарителница"
object miAddSerialsNo: TMenuItem in pmDocument Caption="Проверка на стока"
object miSpeedy: TMenuItem in pmDocument Caption="Speedy"
object miSpeedyRequest: TMenuItem in miSpeedy Action=acSpeedyRequest
object miPrintBillOfLading: TMenuItem in miSpeedy Action=acPrintBillOfLading
object miPrintBillOfLadingLabel: TMenuItem in miSpeedy Action=acPrintBillOfLadingLabel
object miTraceBOL: TMenuItem in miSpeedy Action=acTraceBOL
object miAnnulBillOfLading: TMenuItem in miSpeedy Action=acAnnulBillOfLading
object miEcont: TMenuItem in pmDocument Caption="Econt"
object miEcontRequest: TMenuItem in miEcont Action=acEcontRequest
object miPrintEcontBillOfLading: TMenuItem in miEcont Action=acPrintEcontBillOfLading
object miPrintEcontBillOfLadingLabel: TMenuItem in miEcont Action=acPrintEcontBillOfLadingLabel
object miTraceEcontBOL: TMenuItem in miEcont Action=acTraceEcontBOL
object miAnnulEcontBillOfLading: TMenuItem in miEcont Action=acAnnulEcontBillOfLading
on miAddSerialsNo.OnClick miAddSerialsNoClick
on pmDocument.OnPopup pmDocumentChange
on acSpeedyRequest.OnExecute acSpeedyRequestExecute
on acPrintBillOfLading.OnExecute acPrintBillOfLadingExecute
on acPrintBillOfLadingLabel.OnExecute acPrintBillOfLadingLabelExecute
on acTraceBOL.OnExecute acTraceBOLExecute
on acAnnulBillOfLading.OnExecute acAnnulBillOfLadingExecute
on acEcontRequest.OnExecute acEcontRequestExecute
on acPrintEcontBillOfLading.OnExecute acPrintEcontBillOfLadingExecute
on acPrintEcontBillOfLadingLabel.OnExecute acPrintEcontBillOfLadingLabelExecute
on acTraceEcontBOL.OnExecute acTraceEcontBOLExecute
on acAnnulEcontBillOfLading.OnExecute acAnnulEcontBillOfLadingExecute
dataset cdsMaster
tab pcMaster tsMainData "Експедиция"
section "Документ"
field DocumentNo "Номер" edit
field PostingDate "Дата на осчетоводяване" date
field Businessgroup_Id "Обект изпращач" edit
field bg_Name "Изпращач" edit Width=240
field ShipToBGroup_Id "Обект получател" edit
field shipToBg_Name "Получател" edit Width=240
field User_Id "Осчетоводил" edit
field TotalCost "Себестойност" number
field TotalValue "Стойност" number
field Returned "Връщане" check
section "Куриер"
field BillOfLading "Товарителница" edit
field CourierWasRequested "Заявен куриер" check
field Comment "Коментар" memo Width=320
tab pcMaster tsOther "Други данни"
field SourceDocumentNo "Трансфер" edit
field DocumentDate "Дата на документа" date
field C_User_Id "Потребител" edit
)~",
              {SCREEN_HANDLER(TfEdTransferShipment, PopUpButtonClick), SCREEN_HANDLER(TfEdTransferShipment, FormShow),
               SCREEN_HANDLER(TfEdTransferShipment, miAddSerialsNoClick),
               SCREEN_HANDLER(TfEdTransferShipment, pmDocumentChange),
               SCREEN_HANDLER(TfEdTransferShipment, acSpeedyRequestExecute),
               SCREEN_HANDLER(TfEdTransferShipment, acPrintBillOfLadingExecute),
               SCREEN_HANDLER(TfEdTransferShipment, acPrintBillOfLadingLabelExecute),
               SCREEN_HANDLER(TfEdTransferShipment, acTraceBOLExecute),
               SCREEN_HANDLER(TfEdTransferShipment, acAnnulBillOfLadingExecute),
               SCREEN_HANDLER(TfEdTransferShipment, acEcontRequestExecute),
               SCREEN_HANDLER(TfEdTransferShipment, acPrintEcontBillOfLadingExecute),
               SCREEN_HANDLER(TfEdTransferShipment, acPrintEcontBillOfLadingLabelExecute),
               SCREEN_HANDLER(TfEdTransferShipment, acTraceEcontBOLExecute),
               SCREEN_HANDLER(TfEdTransferShipment, acAnnulEcontBillOfLadingExecute)});

TfEdTransferShipment::~TfEdTransferShipment() = default;

void TfEdTransferShipment::GetDocumentInfo(Variant &Info)
{
    Info = transferInfo();
}

void TfEdTransferShipment::FormShow(TObject *Sender)
{
    // A newly shown card starts without a Speedy session, so the first Speedy print or annulment
    // logs in. The address, user name and password are left alone and need not be read again.
    pblSession = TSpeedySession{};
    TfBaseEditPostedDocument::FormShow(Sender);
    // Runs after the base has shown the form, so that the courier commands are set from whatever
    // document is current by then and not only when the menu is first opened.
    pmDocumentChange(this);
}

void TfEdTransferShipment::CustomUpdateActionState()
{
    TfBaseEditPostedDocument::CustomUpdateActionState();
    // Must follow the base call, so that the courier rules have the last word on their actions
    // whenever the action states are recomputed.
    pmDocumentChange(this);
}

void TfEdTransferShipment::miAddSerialsNoClick(TObject *)
{
    openStockCheck(this, "2");
}

QString TfEdTransferShipment::waybill() const
{
    return headerText(cdsMaster, "BillOfLading");
}

// Derives the state of the ten courier actions from two fields of the current row. With no waybill
// number only the two request actions are on. With number "123" and BillOfLadingType 1 only the
// four Econt actions are on; with the same number and any other type, only the four Speedy ones.
void TfEdTransferShipment::pmDocumentChange(TObject *)
{
    TAction *speedy[] = {acPrintBillOfLading, acPrintBillOfLadingLabel, acTraceBOL, acAnnulBillOfLading};
    TAction *econt[] = {acPrintEcontBillOfLading, acPrintEcontBillOfLadingLabel, acTraceEcontBOL,
                        acAnnulEcontBillOfLading};
    // Tolerates an action that is null, so one missing from the screen does not stop the others
    // from being set.
    auto set = [](TAction *a, bool on) {
        if (a) a->SetEnabled(on);
    };
    TClientDataSet *m = cdsMaster;
    // Both fields must exist before anything is enabled. Without this test a dataset lacking the
    // waybill field would look like a shipment without a waybill, since waybill() returns an empty
    // text for both, and the request commands would be offered.
    const bool known = m && m->Active() && !m->IsEmpty() && m->FindField(QStringLiteral("billOfLading")) &&
        m->FindField(QStringLiteral("BillOfLadingType"));
    const QString number = known ? waybill() : QString();
    // The test of known comes first so that the type is read only from an open, non-empty dataset
    // that has the field.
    const bool isEcont = known && m->FieldByName(QStringLiteral("BillOfLadingType"))->AsInteger() == 1;
    set(acSpeedyRequest, known && number.isEmpty());
    set(acEcontRequest, known && number.isEmpty());
    for (TAction *a : speedy) set(a, known && !number.isEmpty() && !isEcont);
    for (TAction *a : econt) set(a, known && !number.isEmpty() && isEcont);
}

// Fetches one row of the given setup table for the current company and the shipment's own business
// group, which need not be the group in LocalData. The outputs stay untouched when no row is
// found, but may be partly filled when the row exists and one of its values is empty; only a true
// result means that all three can be used.
bool TfEdTransferShipment::readSetup(const QString &Table, QString &Url, QString &User, QString &Password) const
{
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server) return false;
    // Table serves both as the source and as the prefix of the filter columns, so a caller passes
    // a bare table name such as C_SpeedySetup.
    const Variant filter =
        FilterRows()
            .Where(Table + QStringLiteral(".Comp_id"), QStringLiteral("="), Variant(LocalData.CompanyID))
            .And(Table + QStringLiteral(".BusinessGroup_id"), QStringLiteral("="),
                 Variant(headerText(cdsMaster, "BusinessGroup_Id")));
    Variant row = Variant::Null();
    if (server->RequestValue(0, Table, QStringLiteral("URLAddress,UserName,Password"), filter, row, false) <= 0 ||
        VarIsNull(row) || !VarIsArray(row))
        return false;
    const int low = VarArrayLowBound(row, 1);
    // Three columns were asked for, so the bounds must differ by at least 2: bounds 0 to 2 pass, 0
    // to 1 do not. Indexing from low keeps the reading right whatever the array's first index is.
    if (VarArrayHighBound(row, 1) - low < 2) return false;
    Url = VarToStr(row[low]).trimmed();
    User = VarToStr(row[low + 1]).trimmed();
    // The password is taken exactly as stored, while the address and user name are trimmed:
    // leading or trailing spaces may be part of it.
    Password = VarToStr(row[low + 2]);
    return !Url.isEmpty() && !User.isEmpty() && !Password.isEmpty();
}

// Works in three stages: complete the connection values, try the held session, log in again. A
// false result comes with a message only when the setup is incomplete; a login answered without a
// session id returns false silently, so a caller that wants to report that must do so itself.
bool TfEdTransferShipment::CreateReloadSession()
{
    if (pblServiceURL.isEmpty() || pblServiceUserName.isEmpty() || pblServicePassword.isEmpty()) {
        QString url, user, password;
        // The result is not tested here because the check below looks at the three members
        // themselves. A partly filled setup is kept but fails that check, and since one value is
        // still empty the next call reads the setup again.
        readSetup(QStringLiteral("C_SpeedySetup"), url, user, password);
        if (!url.isEmpty() || !user.isEmpty() || !password.isEmpty()) {
            pblServiceURL = url;
            pblServiceUserName = user;
            pblServicePassword = password;
        }
    }
    if (pblServiceURL.isEmpty() || pblServiceUserName.isEmpty() || pblServicePassword.isEmpty()) {
        MessageDlgEx(msg("err_GetSpeedySettings", QStringLiteral("Няма настройка за връзка със Speedy!")), mtError,
                     MsgButtons({mbOK}), 0);
        return false;
    }
    // Asks the service whether the session is alive and, with refreshSession set, to renew it in
    // the same call.
    auto active = [this] {
        return speedyCall(
                   pblServiceURL, QStringLiteral("isSessionActive"),
                   {{QStringLiteral("sessionId"), pblSession.sessionId}, {QStringLiteral("refreshSession"), true}})
            .Bool(QStringLiteral("return"));
    };
    if (!pblSession.sessionId.isEmpty()) {
        // The second question is put only when the first is answered with no. A fault is not a no:
        // speedyCall raises it and neither the second try nor the login below is reached.
        if (active() || active()) return true;
        // Dropping the dead id first means that a login that raises leaves no stale session behind
        // for the next command.
        pblSession.sessionId.clear();
    }
    const QVariantMap login =
        speedyCall(pblServiceURL, QStringLiteral("login"),
                   {{QStringLiteral("username"), pblServiceUserName}, {QStringLiteral("password"), pblServicePassword}})
            .Values.value(QStringLiteral("return"))
            .toMap();
    pblSession.sessionId = login.value(QStringLiteral("sessionId")).toString();
    pblSession.clientId = login.value(QStringLiteral("clientId")).toString();
    return !pblSession.sessionId.isEmpty();
}

void TfEdTransferShipment::ByteArrayToFIle(const QByteArray &Bytes, const QString &FileName)
{
    QFile f(FileName);
    // A short write counts as a failure just like a file that cannot be opened. The file is closed
    // when f goes out of scope, so its content is flushed before the caller hands the path to a
    // browser.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(Bytes) != Bytes.size())
        throw Exception(QStringLiteral("Файлът %1 не може да бъде записан").arg(FileName));
}

// Needs a live session, so callers go through CreateReloadSession first. The service answers with
// the PDF as base64 text, which is decoded, written to a temporary file and shown in a modal
// window; the method returns when the window closes.
void TfEdTransferShipment::showSpeedyPdf(int Type, const QVariantList &Ids)
{
    const QString text = speedyCall(pblServiceURL, QStringLiteral("createPDF"),
                                    {{QStringLiteral("sessionId"), pblSession.sessionId},
                                     {QStringLiteral("params"),
                                      QVariantMap{{QStringLiteral("type_"), Type}, {QStringLiteral("ids"), Ids}}}})
                             .Text(QStringLiteral("return"));
    const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
    // The courier's PDF goes into a file of this user's own (created new, readable by the owner only), never a
    // shared name another program or session could read or replace while it is shown.
    const QString dir = GetMyDocumentsCorvanDir();
    // A failure here is not tested directly; it shows when the temporary file cannot be created in
    // the folder just below.
    QDir().mkpath(dir);
    QString path;
    {
        // The temporary file object serves only to create a file under a unique name. The inner
        // block ends its life, and so closes the file, before the PDF is written through a second
        // handle; with auto-remove off the file survives that.
        QTemporaryFile tmp(QDir(dir).filePath(QStringLiteral("Temp-XXXXXX.pdf")));
        tmp.setAutoRemove(false);
        if (!tmp.open()) throw Exception(QStringLiteral("Не може да бъде създаден временен файл в %1").arg(dir));
        path = tmp.fileName();
    }
    // Deletes the file on every way out of the method, including a failed write or an exception
    // from the browser. It is declared before the browser and so destroyed after it, which means
    // the window is gone by the time its file is deleted.
    struct TRemove {
        QString path;
        ~TRemove() { QFile::remove(path); }
    } remove{path};
    ByteArrayToFIle(bytes, path);
    std::unique_ptr<TfSpeedyWebBrowser> browser(new TfSpeedyWebBrowser(nullptr));
    browser->SetCaption(msg("c_SpeedyLabelPrint", QStringLiteral("Печат на товарителница")));
    browser->GoToAdress(path);
    // Modal on purpose of the clean-up above: a window that returned at once would have its file
    // deleted while still on show.
    browser->ShowModal();
}

// Shows a page by its address directly, so unlike the Speedy PDF there is no file to write or
// remove and no session to obtain.
void TfEdTransferShipment::showEcontPage(const QString &Address)
{
    std::unique_ptr<TfSpeedyWebBrowser> browser(new TfSpeedyWebBrowser(this));
    browser->SetCaption(msg("c_SpeedyLabelPrint", QStringLiteral("Печат на товарителница")));
    browser->GoToAdress(Address);
    browser->ShowModal();
}

void TfEdTransferShipment::acSpeedyRequestExecute(TObject *)
{
    QString url, user, password;
    // The setup is read only as a gate, so that the user learns of missing settings before the
    // request screen opens. The values themselves are not passed on.
    if (!readSetup(QStringLiteral("C_SpeedySetup"), url, user, password)) {
        MessageDlgEx(msg("err_GetSpeedySettings", QStringLiteral("Няма настройка за връзка със Speedy!")), mtError,
                     MsgButtons({mbOK}), 0);
        return;
    }
    // The parameters are an array of [name, value] pairs. The document id comes from the
    // shipment's row, while the company, user and business group are those of the running program
    // in LocalData.
    const Variant params =
        VarArrayOf({VarArrayOf({Variant(QStringLiteral("pComp_id")), Variant(LocalData.CompanyID)}),
                    VarArrayOf({Variant(QStringLiteral("pDoc_id")), Variant(headerText(cdsMaster, "Id"))}),
                    VarArrayOf({Variant(QStringLiteral("pDocType")), Variant(1)}),
                    VarArrayOf({Variant(QStringLiteral("pUser_id")), Variant(LocalData.UserId)}),
                    VarArrayOf({Variant(QStringLiteral("pBG_Id")), Variant(LocalData.BGId)})});
    RequestForm(4410, {so_Normal}, Variant::Null(), Variant::Null(), params, nullptr, {}, this, this);
}

// Follows the same steps as the Speedy request, but is gated by C_EcontSetup and opens screen
// 4580.
void TfEdTransferShipment::acEcontRequestExecute(TObject *)
{
    QString url, user, password;
    if (!readSetup(QStringLiteral("C_EcontSetup"), url, user, password)) {
        MessageDlgEx(msg("err_GetEcontSettings", QStringLiteral("Няма настройка за връзка с Econt!")), mtError,
                     MsgButtons({mbOK}), 0);
        return;
    }
    const Variant params =
        VarArrayOf({VarArrayOf({Variant(QStringLiteral("pComp_id")), Variant(LocalData.CompanyID)}),
                    VarArrayOf({Variant(QStringLiteral("pDoc_id")), Variant(headerText(cdsMaster, "Id"))}),
                    VarArrayOf({Variant(QStringLiteral("pDocType")), Variant(1)}),
                    VarArrayOf({Variant(QStringLiteral("pUser_id")), Variant(LocalData.UserId)}),
                    VarArrayOf({Variant(QStringLiteral("pBG_Id")), Variant(LocalData.BGId)})});
    RequestForm(4580, {so_Normal}, Variant::Null(), Variant::Null(), params, nullptr, {}, this, this);
}

void TfEdTransferShipment::acTraceBOLExecute(TObject *)
{
    const QString number = waybill();
    if (number.isEmpty()) return;
    QString url, user, password;
    if (!readSetup(QStringLiteral("C_SpeedySetup"), url, user, password)) {
        MessageDlgEx(msg("err_GetSpeedySettings", QStringLiteral("Няма настройка за връзка със Speedy!")), mtError,
                     MsgButtons({mbOK}), 0);
        return;
    }
    // The business group passed is the shipment's, the same one readSetup used for its filter, so
    // the tracing screen is given the group whose setup was just found.
    const TDefaultValues defaults{
        TDefaultValue{QStringLiteral("BG_Id"), Variant(headerText(cdsMaster, "BusinessGroup_Id"))},
        TDefaultValue{QStringLiteral("BillOfLading"), Variant(number)}};
    // The condition 1 = 2 holds for no row, so the filter itself selects nothing; which waybill to
    // trace is told by the defaults alone.
    RequestForm(4460, {so_Normal}, Variant::Null(), FilterRows().Where(QStringLiteral("1"), QStringLiteral("="), 2),
                Variant::Null(), nullptr, defaults, this, this);
}

void TfEdTransferShipment::acTraceEcontBOLExecute(TObject *)
{
    const QString number = waybill();
    if (number.isEmpty()) return;
    QString url, user, password;
    if (!readSetup(QStringLiteral("C_EcontSetup"), url, user, password)) {
        MessageDlgEx(msg("err_GetEcontSettings", QStringLiteral("Няма настройка за връзка с Econt!")), mtError,
                     MsgButtons({mbOK}), 0);
        return;
    }
    // Unlike the Speedy tracing, the address and login read here travel with the defaults. Names
    // and order must stay as the receiving screen 4600 expects them.
    const TDefaultValues defaults{
        TDefaultValue{QStringLiteral("BG_Id"), Variant(headerText(cdsMaster, "BusinessGroup_Id"))},
        TDefaultValue{QStringLiteral("BillOfLading"), Variant(number)},
        TDefaultValue{QStringLiteral("URLAddress"), Variant(url)},
        TDefaultValue{QStringLiteral("UserName"), Variant(user)},
        TDefaultValue{QStringLiteral("Password"), Variant(password)}};
    RequestForm(4600, {so_Normal}, Variant::Null(), FilterRows().Where(QStringLiteral("1"), QStringLiteral("="), 2),
                Variant::Null(), nullptr, defaults, this, this);
}

void TfEdTransferShipment::acPrintBillOfLadingExecute(TObject *)
{
    const QString number = waybill();
    // The number is tested first, so a shipment without a waybill causes neither a login nor a
    // settings message.
    if (number.isEmpty() || !CreateReloadSession()) return;
    bool ok = false;
    const qint64 id = number.toLongLong(&ok);
    // A number such as "12AB" is refused here with its text in the message, before a PDF is asked
    // for. The 64-bit type matters, because ids above 2147483647 would not fit in 32 bits.
    if (!ok) throw Exception(QStringLiteral("Номерът на товарителницата „%1“ не е число").arg(number));
    showSpeedyPdf(10, {id});
}

// Differs from printing the waybill in one extra step: labels belong to parcels, so the waybill's
// parcels are asked for first and the PDF is made from their ids. A waybill with three parcels
// thus sends three ids in one createPDF call.
void TfEdTransferShipment::acPrintBillOfLadingLabelExecute(TObject *)
{
    const QString number = waybill();
    if (number.isEmpty() || !CreateReloadSession()) return;
    bool ok = false;
    const qint64 id = number.toLongLong(&ok);
    if (!ok) throw Exception(QStringLiteral("Номерът на товарителницата „%1“ не е число").arg(number));
    const QVariantList parcels =
        speedyCall(pblServiceURL, QStringLiteral("getPickingParcels"),
                   {{QStringLiteral("sessionId"), pblSession.sessionId}, {QStringLiteral("billOfLading"), id}})
            .Values.value(QStringLiteral("return"))
            .toList();
    QVariantList ids;
    // Keeps the order in which the service listed the parcels.
    for (const QVariant &p : parcels) ids.append(p.toMap().value(QStringLiteral("parcelId")).toLongLong());
    showSpeedyPdf(20, ids);
}

void TfEdTransferShipment::acPrintEcontBillOfLadingExecute(TObject *)
{
    // The print address is stored with the shipment, so printing an Econt waybill needs neither
    // the setup nor a login; without an address the command does nothing.
    const QString address = headerText(cdsMaster, "EcontBOLPrintURLAddress");
    if (waybill().isEmpty() || address.isEmpty()) return;
    showEcontPage(address);
}

void TfEdTransferShipment::acPrintEcontBillOfLadingLabelExecute(TObject *)
{
    const QString address = headerText(cdsMaster, "EcontBOLPrintURLAddress");
    if (waybill().isEmpty() || address.isEmpty()) return;
    showEcontPage(address + QStringLiteral("print_10x15=1"));
}

// Must run inside an open TAnnulTransaction, since it neither begins nor ends one. There are three
// outcomes: true for Result 1, false with a text in Refusal for a refusal, and an exception when
// the call itself fails. The caller shows Refusal and rolls back.
bool TfEdTransferShipment::annulInBooks(QString &Refusal)
{
    TrdmCorvanClient *server = DM->GetServerMethods();
    // The procedure takes its arguments by position: company, waybill, business group, user and
    // the kind 1. QuotedStr turns each text into a quoted SQL literal, so a quote inside a value
    // does not end it.
    const QString sql = QStringLiteral("exec usp_AnnulBillOfLading ") + QuotedStr(LocalData.CompanyID) +
        QStringLiteral(", ") + QuotedStr(waybill()) + QStringLiteral(", ") + QuotedStr(LocalData.BGId) +
        QStringLiteral(", ") + QuotedStr(LocalData.UserId) + QStringLiteral(", 1");
    Variant row = Variant::Null();
    const int rows =
        server->RequestValue(-1, sql, QStringLiteral("Result,DocumentNo,ErrMsg"), Variant::Null(), row, false);
    // A negative count is a failed call and not an answer. The server's own reason is preferred,
    // and the general text stands in when it has none.
    if (rows < 0)
        throw Exception(DM->GetServerMethods()->ReasonOf(QStringLiteral("RequestValue")).isEmpty()
                            ? msg("err_AnnulBillOfLading", QStringLiteral("Товарителницата не беше анулирана!"))
                            : server->ReasonOf(QStringLiteral("RequestValue")));
    // One row is the expected answer. With two or more it is unclear which one counts, so the
    // annulment is treated as refused and the user is asked to try again.
    if (rows >= 2) {
        Refusal = msg("err_AnnulBillOfLading", QStringLiteral("Товарителницата не беше анулирана!")) +
            QLatin1Char('\n') + msg("err_AnnulBillOfLadingAgain", QStringLiteral("Моля, опитайте отново."));
        return false;
    }
    // Copying the row into a list makes position 0 the Result column whatever the array's lower
    // bound. No row, or a value that is no array, leaves the list empty and gives result 0, which
    // is a refusal.
    QList<Variant> values;
    if (VarIsArray(row))
        for (int i = VarArrayLowBound(row, 1); i <= VarArrayHighBound(row, 1); ++i) values.append(row[i]);
    const int result = values.isEmpty() ? 0 : VarToStr(values[0]).trimmed().toInt();
    if (result == 1) return true;
    Refusal = values.size() > 1 ? VarToStr(values[1]) : QString();
    // Guarantees that a false result never reaches the caller with a blank message.
    if (Refusal.trimmed().isEmpty())
        Refusal = msg("err_AnnulBillOfLading", QStringLiteral("Товарителницата не беше анулирана!"));
    return false;
}

namespace {
// The session's transaction of an annulment: committed once, else rolled back once when it goes.
class TAnnulTransaction {
public:
    // When beginning fails, the constructor throws and the destructor does not run, so nothing is
    // rolled back that was never begun.
    explicit TAnnulTransaction(TrdmCorvanClient *Server) : m_server(Server)
    {
        Variant error;
        if (m_server->BeginTransaction(error) < 0)
            throw Exception(VarToStr(error).isEmpty() ? QStringLiteral("BeginTransaction") : VarToStr(error));
        m_open = true;
    }
    ~TAnnulTransaction() { Rollback(); }
    void Commit()
    {
        Variant error;
        // Cleared before the commit is attempted, so that a commit that fails and throws is not
        // followed by a rollback from the destructor.
        m_open = false;
        if (m_server->CommitTransaction(error) < 0)
            throw Exception(VarToStr(error).isEmpty() ? QStringLiteral("CommitTransaction") : VarToStr(error));
    }
    // May be called early and again by the destructor; the flag makes the second call do nothing.
    // Errors are swallowed because this also runs while another exception is unwinding, where a
    // second one would end the program.
    void Rollback() noexcept
    {
        if (!m_open) return;
        m_open = false;
        try {
            Variant error;
            m_server->RollbackTransaction(error);
        } catch (...) {}
    }

private:
    // Borrowed, not owned: the server object must outlive the transaction.
    TrdmCorvanClient *m_server;
    // True only from a successful begin until the first commit or rollback.
    bool m_open = false;
};
}   // namespace

void TfEdTransferShipment::acAnnulBillOfLadingExecute(TObject *)
{
    const QString number = waybill();
    if (number.isEmpty()) return;
    if (MessageDlgEx(msg("que_AnnulDocument", QStringLiteral("Желаете ли да анулирате документа?")), mtConfirmation,
                     MsgButtons({mbYes, mbNo}), 0) != mrYes)
        return;
    const QString annulError = msg("err_AnnulBillOfLading", QStringLiteral("Товарителницата не беше анулирана!"));
    // The session is obtained before the transaction opens, so a slow login or a settings message
    // does not hold the database transaction. This also stands outside the try block: a fault of
    // the login goes on to the caller.
    if (!CreateReloadSession()) {
        MessageDlgEx(msg("err_ConnectToSpeedy", QStringLiteral("Няма връзка със Speedy!")) + QLatin1Char('\n') +
                         msg("err_AnnulBillOfLadingAgain", QStringLiteral("Моля, опитайте отново.")),
                     mtError, MsgButtons({mbOK}), 1);
        return;
    }
    try {
        TAnnulTransaction transaction(DM->GetServerMethods());
        QString refusal;
        if (!annulInBooks(refusal)) {
            // Rolled back explicitly and not left to the destructor, because the message below
            // waits for the user and the transaction must not stay open meanwhile.
            transaction.Rollback();
            MessageDlgEx(refusal, mtError, MsgButtons({mbOK}), 1);
            return;
        }
        // Comes after the change in the books, which can still be undone at this point. If the
        // courier refuses, speedyCall throws, the commit is skipped and the destructor rolls the
        // books back.
        speedyCall(pblServiceURL, QStringLiteral("invalidatePicking"),
                   {{QStringLiteral("sessionId"), pblSession.sessionId},
                    {QStringLiteral("billOfLading"), waybillId(number)},
                    {QStringLiteral("cancelComment"), number}});
        transaction.Commit();
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        const QString why = QString::fromUtf8(e.what()).trimmed();
        TELException(why, ClassName() + QStringLiteral(".acAnnulBillOfLadingExecute"));
        MessageDlgEx(annulError + QLatin1Char('\n') + why, mtError, MsgButtons({mbOK}), 1);
        return;
    }
    MessageDlgEx(msg("inf_OperationSuccess", QStringLiteral("Операцията завърши успешно.")), mtInformation,
                 MsgButtons({mbOK}), 1);
    // Reached only after a successful commit, since each refusal and failure above returns or
    // throws.
    if (acRefresh) acRefresh->Execute();
}

void TfEdTransferShipment::acAnnulEcontBillOfLadingExecute(TObject *)
{
    const QString number = waybill();
    if (number.isEmpty()) return;
    if (MessageDlgEx(msg("que_AnnulBOL", QStringLiteral("Желаете ли да анулирате товарителницата?")), mtConfirmation,
                     MsgButtons({mbYes, mbNo}), 0) != mrYes)
        return;
    const QString annulError = msg("err_AnnulBillOfLading", QStringLiteral("Товарителницата не беше анулирана!"));
    try {
        TAnnulTransaction transaction(DM->GetServerMethods());
        QString refusal;
        // The books are asked before the Econt setup is even read, so a refusal by the procedure
        // ends the command without contacting the courier.
        if (!annulInBooks(refusal)) {
            transaction.Rollback();
            MessageDlgEx(refusal, mtError, MsgButtons({mbOK}), 1);
            return;
        }
        QString url, user, password;
        if (!readSetup(QStringLiteral("C_EcontSetup"), url, user, password)) {
            // The books have already been changed inside the transaction at this point, so missing
            // settings must undo that change before the message is shown.
            transaction.Rollback();
            MessageDlgEx(msg("err_GetEcontSettings", QStringLiteral("Няма настройка за връзка с Econt!")), mtError,
                         MsgButtons({mbOK}), 0);
            return;
        }
        // The login and the number go into the message escaped, so that no value changes its shape.
        const TEcontReply reply = EcontPost(url, EcontCancelShipmentsRequest(EcontClientBlock(user, password), number));
        // An error element refuses the annulment, also one without its message: the courier has not said it
        // annulled the waybill, so the books keep it.
        if (const TEcontNode *error = TEcontReply::Child(reply.At({}), QStringLiteral("error"))) {
            QString why = TEcontReply::Text(TEcontReply::Child(error, QStringLiteral("message"))).trimmed();
            if (why.isEmpty())
                why = msg("err_EcontAnnulNoMessage",
                          QStringLiteral("Econt отказа анулирането на товарителницата, без да посочи причина."));
            transaction.Rollback();
            MessageDlgEx(why, mtError, MsgButtons({mbOK}), 1);
            return;
        }
        transaction.Commit();
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        const QString why = QString::fromUtf8(e.what()).trimmed();
        TELException(why, ClassName() + QStringLiteral(".acAnnulEcontBillOfLadingExecute"));
        MessageDlgEx(annulError + QLatin1Char('\n') + why, mtError, MsgButtons({mbOK}), 1);
        return;
    }
    MessageDlgEx(msg("inf_OperationSuccess", QStringLiteral("Операцията завърши успешно.")), mtInformation,
                 MsgButtons({mbOK}), 1);
    if (acRefresh) acRefresh->Execute();
}

// The receipt card has no courier actions. Its labels are turned round against the shipment card:
// the document's own business group is the receiver here, and the other one the sender.
CORVAN_SCREEN(TfEdTransferReceipt, R"~(
dataset cdsMaster
tab pcMaster tsMainData "Получаване"
section "Документ"
field DocumentNo "Номер" edit
field PostingDate "Дата на осчетоводяване" date
field Businessgroup_Id "Обект получател" edit
field bg_Name "Получател" edit Width=240
field ReceiveFromBGroup_Id "Обект изпращач" edit
field recvBG_Name "Изпращач" edit Width=240
field User_Id "Осчетоводил" edit
field TotalCost "Себестойност" number
field TotalValue "Стойност" number
field Comment "Коментар" memo Width=320
tab pcMaster tsOther "Други данни"
field SourceDocumentNo "Трансфер" edit
field DocumentDate "Дата на документа" date
field C_User_Id "Потребител" edit
object miAddSerialsNo: TMenuItem in pmDocument Caption="Проверка на стока"
on miAddSerialsNo.OnClick miAddSerialsNoClick
)~",
              {SCREEN_HANDLER(TfEdTransferReceipt, PopUpButtonClick),
               SCREEN_HANDLER(TfEdTransferReceipt, miAddSerialsNoClick)});

TfEdTransferReceipt::~TfEdTransferReceipt() = default;

void TfEdTransferReceipt::miAddSerialsNoClick(TObject *)
{
    openStockCheck(this, "3");
}

void TfEdTransferReceipt::GetDocumentInfo(Variant &Info)
{
    Info = transferInfo();
}

// The list takes its own caption and that of its card button, then adds the stock check to the
// card menu. The caption "-" makes a separator line ahead of it.
CORVAN_SCREEN(TfBrTransferShipment, R"~(
set self Caption="Експедирани трансфери"
set btnCard Caption="Експедиция"
object miAddSerialsNoSeparator: TMenuItem in pmCard Caption="-"
object miAddSerialsNo: TMenuItem in pmCard Caption="Проверка на стока"
on miAddSerialsNo.OnClick miAddSerialsNoClick
)~",
              {SCREEN_HANDLER(TfBrTransferShipment, miAddSerialsNoClick)});

void TfBrTransferShipment::miAddSerialsNoClick(TObject *)
{
    openStockCheck(this, "2");
}

TfBrTransferShipment::~TfBrTransferShipment() = default;

void TfBrTransferShipment::GetDocumentInfo(Variant &Info)
{
    Info = transferInfo();
}

CORVAN_SCREEN(TfBrTransferReceipt, R"~(
set self Caption="Получени трансфери"
set btnCard Caption="Получаване"
object miAddSerialsNoSeparator: TMenuItem in pmCard Caption="-"
object miAddSerialsNo: TMenuItem in pmCard Caption="Проверка на стока"
on miAddSerialsNo.OnClick miAddSerialsNoClick
)~",
              {SCREEN_HANDLER(TfBrTransferReceipt, miAddSerialsNoClick)});

void TfBrTransferReceipt::miAddSerialsNoClick(TObject *)
{
    // Kind "3" marks a receipt; the shipment list passes "2" through the same helper.
    openStockCheck(this, "3");
}

TfBrTransferReceipt::~TfBrTransferReceipt() = default;

void TfBrTransferReceipt::GetDocumentInfo(Variant &Info)
{
    Info = transferInfo();
}
