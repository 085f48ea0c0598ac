/*
 * Drives the card on which a goods transfer between two business groups is edited and posted, and
 * the list of such transfers. On the card, field events keep base quantities, values and costs of
 * the current line in step, while DoRecalcDocument repeats the arithmetic over the whole document
 * and sets the header totals. Posting passes through a chain of local checks before postTransfer
 * calls the server with a step number: 0 ships, 1 receives, 2 returns. Flags shared by the
 * handlers control re-entry: pblInCalcField and pblInFieldChange mute change handlers, and
 * pblStopValidate lets code write to a closed or locked transfer. The list reuses the server's
 * deletion check for the rows it is asked to remove.
 */
#include "inventory/transfer/uEdTransfer.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uItemInfo.h"
#include "base/formbases/uWMSUtils.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanIntf.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/Menus.h"

#include <algorithm>

namespace {

// The keys are plain ASCII, so Latin-1 decoding is enough for them; the default texts are Cyrillic
// and must be decoded as UTF-8 or they would show as garbage.
QString text(const char *Key, const char *Default)
{
    return MessageTextOr(QString::fromLatin1(Key), QString::fromUtf8(Default));
}

void errorBox(const char *Key, const char *Default)
{
    MessageDlgEx(text(Key, Default), mtError, MsgButtons({mbOK}), 0);
}

bool confirmed(const char *Key, const char *Default)
{
    // Any answer other than Yes counts as a refusal, including a dialog that is closed without a
    // choice.
    return MessageDlgEx(text(Key, Default), mtConfirmation, MsgButtons({mbYes, mbNo}), 0) == mrYes;
}

// The first value of a RequestValue answer (a value, or rows of values).
Variant firstValue(const Variant &v)
{
    // Descends through the first element of nested arrays until a plain value is left: [["A",
    // "B"], ["C"]] becomes ["A", "B"] and then "A". An empty array ends the loop while still an
    // array and is turned into Null, so callers need to test for Null only.
    Variant x = v;
    while (VarIsArray(x) && VarArrayHighBound(x) >= VarArrayLowBound(x)) x = Variant(x[VarArrayLowBound(x)]);
    return VarIsArray(x) ? Variant::Null() : x;
}

// Ties the hourglass to a scope, so that the default cursor comes back on a return and on an
// exception alike.
struct TCursorGuard {
    TCursorGuard() { Screen()->SetCursor(crHourGlass); }
    ~TCursorGuard() { Screen()->SetCursor(crDefault); }
};

}   // namespace

// ---- the transfer card ------------------------------------------------------------------------------------------

CORVAN_SCREEN(TfEdTransfer, R"~(
set self Caption="Трансфер"
object popPost: TPopupMenu
object btnPost: TAdvGlowButton in pMainHolder Caption="Осчетов..." Hint="Осчетоводяване" ShowHint=true \
    Align=alRight Width=100 PopupMenu=popPost
object miPost: TMenuItem in popPost Action=acPostDocument
object miPostAndPrint: TMenuItem in popPost Action=acPostAndPrintDocument
object miReturn: TMenuItem in popPost Caption="Връщане"
object acPostRecieve: TAction in AcListBase Caption="Експедиране и получаване"
object miPostRecieve: TMenuItem in popPost Action=acPostRecieve
object acPostRecievePrint: TAction in AcListBase Caption="Експедиране и получаване (печат)"
object miPostRecievePrint: TMenuItem in popPost Action=acPostRecievePrint
object miReject: TMenuItem in popPost Caption="Отказване"
object acFinishTransfer: TAction in AcListBase Caption="Приключи"
object miFinishTransfer: TMenuItem in popPost Action=acFinishTransfer
on acFinishTransfer.OnExecute acFinishTransferExecute
object acLockAndUnLock: TAction in AcListBase Caption="Заключи"
object miLockAndUnLock: TMenuItem in pmDocument Action=acLockAndUnLock
object acSendForCheck: TAction in AcListBase Caption="Изпращане за проверка"
object miSendForCheck: TMenuItem in pmDocument Action=acSendForCheck
on acSendForCheck.OnExecute acSendForCheckExecute
on btnPost.OnClick btnPostClick
on popPost.OnPopup popPostPopup
on miReturn.OnClick miReturnClick
on miReject.OnClick miRejectClick
on acPostRecieve.OnExecute acPostRecieveExecute
on acPostRecievePrint.OnExecute acPostRecievePrintExecute
on pmDocument.OnPopup pmDocumentPopup
on acLockAndUnLock.OnExecute acLockAndUnLockExecute
on acPostDocument.OnExecute acPostDocumentExecute
on acPostAndPrintDocument.OnExecute acPostAndPrintDocumentExecute
dataset cdsMaster
tab pcMaster tsMainData "Трансфер"
section "Документ"
field DocumentNo "Номер" edit
field DocumentDate "Дата" date
field PostingDate "Дата осчет." date
field Businessgroup_Id "Обект изпращач" edit
field bg_Name "Изпращач" edit Width=240
field InTransitBGroup_Id "Транзитен обект" edit
field inTransitBG_Name "Транзит" edit Width=240
field RecvBGroup_Id "Обект получател" edit
field recvBG_Name "Получател" edit Width=240
tab pcMaster tsOther "Други"
field CompletelyShiped "Експедиран" check
field CompletelyReceived "Получен" check
field Rejected "Отказан" check
field LastShipmentNo "Последна експедиция" edit
field LastReceiptNo "Последно получаване" edit
field TotalCost "Себестойност" number
field ShipmentDate "Дата експедиране" date
field ReceiptDate "Дата получаване" date
field DocStatus "Състояние на док." combo
field Locked "Заключен" check
field LockedByBG "Заключен от обект" edit
field Comment "Коментар" memo Width=320
)~",
              {SCREEN_HANDLER(TfEdTransfer, btnPostClick), SCREEN_HANDLER(TfEdTransfer, popPostPopup),
               SCREEN_HANDLER(TfEdTransfer, miReturnClick), SCREEN_HANDLER(TfEdTransfer, miRejectClick),
               SCREEN_HANDLER(TfEdTransfer, acPostRecieveExecute), SCREEN_HANDLER(TfEdTransfer, acLockAndUnLockExecute),
               SCREEN_HANDLER(TfEdTransfer, acPostRecievePrintExecute), SCREEN_HANDLER(TfEdTransfer, pmDocumentPopup),
               SCREEN_HANDLER(TfEdTransfer, acFinishTransferExecute),
               SCREEN_HANDLER(TfEdTransfer, acPostDocumentExecute), SCREEN_HANDLER(TfEdTransfer, acSendForCheckExecute),
               SCREEN_HANDLER(TfEdTransfer, acPostAndPrintDocumentExecute)});

TfEdTransfer::~TfEdTransfer() = default;

// Wires the field events of the two datasets this class handles. For the lines the order matters:
// the general closed-document validator is handed out first, then the two quantity fields get
// validators of their own. Other datasets get just what the base attaches.
void TfEdTransfer::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditDocumentPanel::AttachDynamicEvents(DS);
    // Fields are attached with validation switched on; code that has to write past it raises the
    // flag for the time of the write and puts the earlier value back.
    pblStopValidate = false;
    if (DS == cdsDetail) {
        try {
            // The handlers of the base (a selector's, for one) run first.
            auto bindChange = [this, DS](const char *name, void (TfEdTransfer::*handler)(TField *)) {
                TField *f = DS->FindField(QString::fromLatin1(name));
                if (!f) return;
                // The earlier handler is copied into the closure by value, because the assignment
                // that follows replaces the one held by the field. Without the copy the base's
                // reaction to the field would be lost.
                const TFieldNotifyEvent before = f->OnChange;
                f->OnChange = TFieldNotifyEvent([this, before, handler](TField *Sender) {
                    if (before) before(Sender);
                    (this->*handler)(Sender);
                });
            };
            // A new price affects value and cost alone. A new quantity also resets the quantity to
            // ship and repeats the stock check, and the two step quantities need just their base
            // quantities worked out again.
            bindChange("UnitPrice", &TfEdTransfer::PriceFieldOnChange);
            bindChange("Quantity", &TfEdTransfer::FieldQuantityChange);
            bindChange("QtyToReceive", &TfEdTransfer::FieldQtyToReceiveOnChange);
            bindChange("QtyToShip", &TfEdTransfer::FieldQtyToShipOnChange);
            // The highest line number, from which a new line is numbered.
            if (auto *lines = dynamic_cast<TClientDataSet *>(DS); lines && DS->FindField(QStringLiteral("Line_No")) &&
                !lines->Aggregates().Find(QStringLiteral("Agg_Line_No"))) {
                // The aggregate is added once per dataset, since the condition above looks it up
                // by name first. cdsDetailAfterInsert reads it under the same name, so the two
                // places must agree.
                CreateDynamicAggregate(lines, QStringLiteral("Agg_Line_No"), QStringLiteral("MAX(Line_No)"));
                lines->SetAggregatesActive(true);
            }
            // Line fields exempt from the closed-document check. The quantities to ship and
            // receive are among them because goods still have to be received on a transfer that is
            // otherwise frozen. Names are stored in upper case to match the toUpper() in the loop,
            // so an entry in mixed case would not be found.
            static const QStringList own{QStringLiteral("C_BUSINESSGROUP_ID"), QStringLiteral("C_USER_ID"),
                                         QStringLiteral("C_DATETIME"),         QStringLiteral("COMP_ID"),
                                         QStringLiteral("QTYTORECEIVE"),       QStringLiteral("QTYTOSHIP"),
                                         QStringLiteral("QTYTOSHIP_BASE"),     QStringLiteral("QTYTORECEIVE_BASE")};
            for (int i = 0; i < DS->FieldCount(); ++i) {
                TField *f = DS->Fields()[i];
                if (f->Visible() && !own.contains(f->FieldName().toUpper()))
                    f->OnValidate = TFieldNotifyEvent(this, &TfEdTransfer::FieldOnValidate);
            }
            // These two fields were left out of the loop and are held to quantity limits instead
            // of the document's state.
            if (TField *f = DS->FindField(QStringLiteral("QtyToReceive")))
                f->OnValidate = TFieldNotifyEvent(this, &TfEdTransfer::FieldQtyToReceiveOnValidate);
            if (TField *f = DS->FindField(QStringLiteral("QtyToShip")))
                f->OnValidate = TFieldNotifyEvent(this, &TfEdTransfer::FieldQtyToShipOnValidate);
        } catch (const std::exception &e) {
            // A failure while wiring is logged and goes no further, so the card still opens,
            // though handlers that come after the failing step stay unattached.
            TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdTransfer.AttachDynamicEvents"));
        }
        return;
    }
    if (DS != cdsMaster) return;
    static const QStringList skipped{QStringLiteral("C_BUSINESSGROUP_ID"), QStringLiteral("C_USER_ID"),
                                     QStringLiteral("C_DATETIME"), QStringLiteral("COMP_ID")};
    for (int i = 0; i < DS->FieldCount(); ++i) {
        TField *f = DS->Fields()[i];
        if (f->Visible() && !skipped.contains(f->FieldName().toUpper()))
            f->OnValidate = TFieldNotifyEvent(this, &TfEdTransfer::FieldOnValidate);
    }
    // Sender and receiver are copied onto the lines, so a change in the header has to be carried
    // down to lines that already exist.
    if (TField *f = DS->FindField(QStringLiteral("Businessgroup_Id")))
        f->OnChange = TFieldNotifyEvent(this, &TfEdTransfer::BuisGroupOnChange);
    if (TField *f = DS->FindField(QStringLiteral("RecvBGroup_Id")))
        f->OnChange = TFieldNotifyEvent(this, &TfEdTransfer::RecvBgOnChange);
}

// A closed or locked transfer keeps its fields (a field may still be cleared).
void TfEdTransfer::FieldOnValidate(TField *Sender)
{
    // Null passes so that a field can be emptied. pblStopValidate opens the way for writes made by
    // code, such as recalculated totals, the posting date, or the lock itself.
    if (pblStopValidate || Sender->Value().IsNull()) return;
    TField *status = cdsMaster->FindField(QStringLiteral("DocStatus"));
    TField *locked = cdsMaster->FindField(QStringLiteral("Locked"));
    // Either condition is enough: a DocStatus above 0, or a nonzero Locked. Throwing from a
    // validation handler keeps the new value out of the field, and the %s in the message is
    // replaced by the field's label.
    if ((status && status->AsInteger() > 0) || (locked && locked->AsInteger() != 0))
        throw Exception(
            text("err_ClosedDocumentEditField", "Документът е приключен. Полето \"%s\" не може да се променя!")
                .replace(QStringLiteral("%s"), Sender->DisplayLabel()));
}

// Shared by the sender and receiver fields; LineField names the line column that mirrors the
// changed one. A value equal to the other side is cleared and reported, otherwise it is copied to
// the existing lines.
void TfEdTransfer::groupChanged(TField *Sender, const char *LineField)
{
    if (pblInFieldChange) return;
    const QString sender = cdsMaster->FieldByName(QStringLiteral("Businessgroup_Id"))->AsString();
    const QString receiver = cdsMaster->FieldByName(QStringLiteral("RecvBGroup_Id"))->AsString();
    // The comparison ignores case, so sender "A1" and receiver "a1" clash. An empty Sender skips
    // the test, otherwise two blank fields on a new transfer would count as equal.
    if (!Sender->AsString().isEmpty() && sender.compare(receiver, Qt::CaseInsensitive) == 0) {
        Sender->Clear();
        errorBox("err_DifSenderAndReceiver", "Обектът получател трябва да е различен от обекта изпращач!");
        return;
    }
    if (!cdsDetail->Active() || cdsDetail->RecordCount() == 0) return;
    const QString value = Sender->AsString();
    cdsDetail->First();
    while (!cdsDetail->Eof()) {
        // A line the user is already editing or inserting must not be put into edit again, so Edit
        // is called from browse state alone; the Post then stores it in either case.
        if (cdsDetail->State() == dsBrowse) cdsDetail->Edit();
        cdsDetail->FieldByName(QString::fromLatin1(LineField))->SetAsString(value);
        cdsDetail->Post();
        cdsDetail->Next();
    }
}

void TfEdTransfer::BuisGroupOnChange(TField *Sender)
{
    groupChanged(Sender, "ShipFromBg");
}

void TfEdTransfer::RecvBgOnChange(TField *Sender)
{
    groupChanged(Sender, "ShipToBg");
}

// Returns true when the three groups differ, which is the reverse of what the name suggests;
// callers refuse to go on when it is false. With sender A, receiver B and transit T it is true,
// with transit A it is false. A blank transit passes as long as the other two are filled and
// different, and the comparison is case-sensitive.
bool TfEdTransfer::CheckForRepeatedBG()
{
    const QString s = cdsMaster->FieldByName(QStringLiteral("Businessgroup_Id"))->AsString();
    const QString r = cdsMaster->FieldByName(QStringLiteral("RecvBGroup_Id"))->AsString();
    const QString t = cdsMaster->FieldByName(QStringLiteral("InTransitBGroup_Id"))->AsString();
    return r != s && r != t && s != t;
}

// Once the base has filled the new header, the transit group is preset from the inventory setup of
// the current company. With no server connection, no setup row or an empty setting, the field
// keeps what the base gave it.
void TfEdTransfer::cdsMasterAfterInsert(TDataSet *DataSet)
{
    TfBaseEditDocumentPanel::cdsMasterAfterInsert(DataSet);
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server) return;
    Variant v;
    const Variant filter =
        FilterRows().Where(QStringLiteral("C_InventorySetup.Id"), QStringLiteral("="), Variant(LocalData.CompanyID));
    if (server->RequestValue(0, QStringLiteral("C_InventorySetup"), QStringLiteral("DefaultTransitBG"), filter, v,
                             false) >= 1) {
        const QString transit = VarToStr(firstValue(v));
        if (!transit.isEmpty()) cdsMaster->FieldByName(QStringLiteral("InTransitBGroup_Id"))->SetAsString(transit);
    }
}

// A new line: the next number and the header's sender and receiver; none on a closed or locked transfer.
void TfEdTransfer::cdsDetailAfterInsert(TDataSet *DataSet)
{
    TField *status = cdsMaster->FindField(QStringLiteral("DocStatus"));
    TField *locked = cdsMaster->FindField(QStringLiteral("Locked"));
    if ((status && status->AsInteger() == 1) || (locked && locked->AsInteger() == 1)) {
        errorBox("err_ClosedDocumentInsert", "Документът е приключен или заключен. Не могат да се добавят редове!");
        return;
    }
    // The base goes first, so that the header's groups and the line number are written over
    // whatever it put into the new line.
    TfBaseEditDocumentPanel::cdsDetailAfterInsert(DataSet);
    if (TField *f = DataSet->FindField(QStringLiteral("ShipFromBg")))
        f->SetAsString(cdsMaster->FieldByName(QStringLiteral("Businessgroup_Id"))->AsString());
    if (TField *f = DataSet->FindField(QStringLiteral("ShipToBg")))
        f->SetAsString(cdsMaster->FieldByName(QStringLiteral("RecvBGroup_Id"))->AsString());
    // With 0 units per measure the base quantities would come out as 0, so 1 is filled in at once;
    // an existing nonzero value is kept.
    if (TField *f = DataSet->FindField(QStringLiteral("QtyPerUnit")))
        if (f->AsFloat() == 0) f->SetAsFloat(1);
    try {
        auto *lines = dynamic_cast<TClientDataSet *>(DataSet);
        if (TAggregate *highest = lines ? lines->Aggregates().Find(QStringLiteral("Agg_Line_No")) : nullptr) {
            const Variant v = highest->Value();
            DataSet->FieldByName(QStringLiteral("Line_No"))
                ->SetAsInteger(v.IsNull() || v.IsEmpty() ? 1 : int(VarToStr(v).toDouble()) + 1);
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdTransfer.cdsDetailAfterInsert"));
    }
}

namespace {

// A field the dataset does not have reads as 0, and setLineNum skips one likewise, so the
// calculations below work with a line dataset that lacks some of these columns.
double lineNum(TDataSet *DS, const char *Name)
{
    TField *f = DS->FindField(QString::fromLatin1(Name));
    return f ? f->AsFloat() : 0;
}

void setLineNum(TDataSet *DS, const char *Name, double Value)
{
    if (TField *f = DS->FindField(QString::fromLatin1(Name))) f->SetAsFloat(Value);
}

// The value a validation handler is given (the field's new value).
double newValue(TField *F)
{
    // Null becomes 0, so clearing a quantity is checked as entering none.
    const Variant v = F->Value();
    return v.IsNull() ? 0 : VarToStr(v).toDouble();
}

// Quantities are compared to the thousandth they are kept in.
constexpr double kQtyEps = 0.0000001;

}   // namespace

// The current line's base quantities from its quantities and units per measure (0 units per measure is 1).
void TfEdTransfer::lineBases()
{
    // The 1 is written into the line and not just used here, so that the stored units agree with
    // the stored base quantities. With 12 units per measure, a quantity of 5 gives a base of 60,
    // and 3 to ship gives 36.
    if (lineNum(cdsDetail, "QtyPerUnit") == 0) setLineNum(cdsDetail, "QtyPerUnit", 1);
    const double per = lineNum(cdsDetail, "QtyPerUnit");
    setLineNum(cdsDetail, "Quantity_Base", lineNum(cdsDetail, "Quantity") * per);
    setLineNum(cdsDetail, "QtyToShip_Base", lineNum(cdsDetail, "QtyToShip") * per);
    setLineNum(cdsDetail, "QtyToReceive_Base", lineNum(cdsDetail, "QtyToReceive") * per);
}

// Sets the quantity to ship to the full quantity, then brings bases, value and cost up to date and
// checks the sender's stock. CodeOnChange calls it as well when the item changes, since the same
// figures depend on the item.
void TfEdTransfer::FieldQuantityChange(TField *)
{
    if (pblInCalcField || pblInFieldChange) return;
    // Writing QtyToShip below fires its own change handler, which sees this flag and leaves the
    // work to the lineBases call here.
    pblInCalcField = true;
    try {
        // The ship validator can refuse this. With 4 already shipped and a quantity of 10, setting
        // 10 to ship makes 14, which is over 10, so it throws. The handler below logs that, and
        // the base quantities and totals wait for DoRecalcDocument.
        setLineNum(cdsDetail, "QtyToShip", lineNum(cdsDetail, "Quantity"));
        lineBases();
        pblInCalcField = false;
        PriceFieldOnChange(nullptr);
        CheckItemQty();
    } catch (const EAbort &) {
        // EAbort is the silent cancel signal and has to reach the caller; the flag is lowered
        // first, or later edits of the quantities would be ignored.
        pblInCalcField = false;
        throw;
    } catch (const std::exception &e) {
        // The quantity to ship beyond what may still ship: the quantity stands, what follows is left to the save.
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdTransfer.FieldQuantityChange"));
    }
    pblInCalcField = false;
}

// Follows a change of the line's item: the side panel is reloaded for the new item, and the
// quantity step is run again because the free stock now belongs to another article.
void TfEdTransfer::CodeOnChange(TField *)
{
    if (pblInFieldChange) return;
    GetPanelDetailsDetail();
    if (TField *quantity = cdsDetail->FindField(QStringLiteral("Quantity"))) FieldQuantityChange(quantity);
}

namespace {
// Both the dataset and the name are tested, because a field of another dataset may be called
// Item_Id too.
bool isLineItem(TField *F, TDataSet *Lines)
{
    return F && F->DataSet() == Lines && F->FieldName().compare(QLatin1String("Item_Id"), Qt::CaseInsensitive) == 0;
}
}   // namespace

void TfEdTransfer::FieldOnChange(TField *Sender)
{
    // Worked out before the base handler runs, so that it tells how this call was entered: a
    // change made from inside another field change is left to the outer one.
    const bool item = !pblInFieldChange && isLineItem(Sender, cdsDetail);
    TfBaseEditDocumentPanel::FieldOnChange(Sender);
    // A typed code its chooser could not settle has opened the item list: the item comes with the choice.
    if (item && !Sender->AsString().trimmed().isEmpty() && !GetActiveSelectorForm()) CodeOnChange(Sender);
}

bool TfEdTransfer::ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                          bool inSelectWithoutClose)
{
    // A choice made while a typed item runs its chooser is followed by FieldOnChange's own step.
    const bool own = !pblInFieldChange;
    // Looks through the chosen records for a value aimed at the item field of the lines. Choices
    // for other fields, such as a header group, need no item step.
    bool chosenItem = false;
    for (const TRecordLine &line : inSelectedRecords)
        for (const TFieldSet &fs : line)
            if (isLineItem(fs.cdsField, cdsDetail)) chosenItem = true;
    const bool result =
        TfBaseEditDocumentPanel::ProcessSelectedRecords(inSelectedRecords, inShowOption, inSelectWithoutClose);
    // The base has written the choice into the dataset by now, so the item is read back from the
    // current line and not from the selection. It is the current line whose figures and stock are
    // then refreshed.
    if (own && chosenItem && cdsDetail->Active() && !cdsDetail->IsEmpty()) {
        TField *item = cdsDetail->FindField(QStringLiteral("Item_Id"));
        if (item && !item->AsString().trimmed().isEmpty()) CodeOnChange(item);
    }
    return result;
}

// Compares the line's base quantity with what the sender has free. It returns true when there is
// enough or when there is nothing to check, and false after showing the figures to the user.
// FieldQuantityChange ignores the result, so a shortage warns but does not undo the quantity.
bool TfEdTransfer::CheckItemQty()
{
    try {
        // During a copy, an import or a hidden opening, lines are filled by code, and a figures
        // window for each short line would interrupt the run.
        if (pblInCopyData || pblInFieldChange || pblShowOption.Contains(so_ImportData) ||
            pblShowOption.Contains(so_DoNotShow))
            return true;
        if (!cdsDetail || !cdsDetail->Active() || cdsDetail->IsEmpty()) return true;
        TField *item = cdsDetail->FindField(QStringLiteral("Item_Id"));
        if (!item || item->IsNull() || item->AsString().trimmed().isEmpty()) return true;
        // Passes a missing or null field to the server as Null, not as an empty text.
        auto lineText = [this](const char *name) {
            TField *f = cdsDetail->FindField(QString::fromLatin1(name));
            return f && !f->IsNull() ? Variant(f->AsString()) : Variant::Null();
        };
        const double base = lineNum(cdsDetail, "Quantity_Base");
        TField *date = cdsMaster->FindField(QStringLiteral("DocumentDate"));
        const QString sender = cdsMaster->FieldByName(QStringLiteral("Businessgroup_Id"))->AsString();
        // The sender's figures of the item (the line itself not counted among the unposted documents).
        double store = 0, ordered = 0, invoiced = 0, service = 0, exported = 0;
        bool reusable = false;
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        if (server) {
            // The server reads this list by position, so entries must not be added or moved.
            // Counted from 0, the item is at 1, the measure at 3, the quantity at 8, the document
            // date at 9, the base quantity at 10, the line's Id at 13 and the sender at 14.
            const Variant request =
                VarArrayOf({Variant(1), Variant(item->AsString()), Variant::Null(), lineText("Measure_Id"),
                            Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null(),
                            Variant(lineNum(cdsDetail, "Quantity")), date ? date->Value() : Variant::Null(),
                            Variant(base), Variant::Null(), Variant(0), lineText("Id"), Variant(sender)});
            Variant r;
            // At least 15 values are required because position 14 is the highest one read below.
            // Positions are taken from the array's own lower bound. Without a usable answer the
            // figures stay 0, and any positive base quantity then leads to the window.
            if (server->GetItemParams(request, r) > 0 && r.IsArray() && r.Count() >= 15) {
                auto at = [&r](int i) { return VarToStr(r[r.LowBound() + i]).toDouble(); };
                store = at(2);
                reusable = at(3) > 0;
                ordered = at(9);
                invoiced = at(11);
                service = at(12);
                // Only a negative correction of the exported quantity counts.
                exported = std::min(at(14), 0.0);
            }
        }
        // With 100 in store, 20 invoiced, 5 in service and an exported correction of -3, 72 are
        // free. The correction is negative or 0, so adding it can lower the result but not raise
        // it.
        const double free = store - invoiced - service + exported;
        // The tolerance lets a line take exactly what is free: a base of 72 against 72 passes even
        // when floating-point arithmetic leaves a tiny difference.
        if (free - base >= -kQtyEps) return true;
        TfItemInfo::TFigures f;
        f.Item = item->AsString();
        f.Description = VarToStr(lineText("Description"));
        f.BGroup = sender;
        f.Store = store;
        f.Blocked = ordered;
        // The ordered quantity is shown separately as Blocked, so it is taken out here to avoid
        // counting it twice. With 20 invoiced, 5 in service and 8 ordered, the window shows 8
        // blocked and 17 sold, together the 25 that were subtracted above.
        f.Sale = invoiced + service - ordered;
        f.Current = base;
        f.Free = free;
        f.Reusable = reusable;
        TfItemInfo::ShowFigures(this, f);
        return false;
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        // A check that could not be carried out is logged and answered with true, so a failed
        // request does not hold up data entry.
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdTransfer.CheckItemQty"));
        return true;
    }
}

// After the base has copied the lines, those with a quantity of 0 are dropped, but just when the
// card was opened with default values. The base's result is returned even if this tidying fails.
bool TfEdTransfer::ProcessCopyData(const QString &SrcDocId, const QString &TemplateId, int SrcFormId, bool OnlyLines,
                                   bool AlwaysAppend, Variant *DetailFilter)
{
    const bool result = TfBaseEditDocumentPanel::ProcessCopyData(SrcDocId, TemplateId, SrcFormId, OnlyLines,
                                                                 AlwaysAppend, DetailFilter);
    try {
        if (pblDefaultValues.isEmpty() || !cdsDetail || !cdsDetail->Active()) return result;
        // Bound controls are held still during the walk. The inner try exists to pair this with
        // EnableControls on an exception as well; a missed call would leave the grid frozen.
        cdsDetail->DisableControls();
        try {
            cdsDetail->First();
            while (!cdsDetail->Eof()) {
                TField *q = cdsDetail->FindField(QStringLiteral("Quantity"));
                // Delete makes the following line current, so Next is called solely for lines that
                // are kept. With quantities 5, 0, 0, 3, advancing after a deletion would jump over
                // the second 0.
                if (q && q->AsFloat() == 0)
                    cdsDetail->Delete();
                else
                    cdsDetail->Next();
            }
            cdsDetail->First();
        } catch (...) {
            cdsDetail->EnableControls();
            throw;
        }
        cdsDetail->EnableControls();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdTransfer.ProcessCopyData"));
    }
    return result;
}

void TfEdTransfer::FieldQtyToShipOnChange(TField *)
{
    // When FieldQuantityChange sets the quantity to ship, pblInCalcField is already up and this
    // call returns at once, because that method works out the base quantities itself.
    if (pblInCalcField || pblInFieldChange) return;
    pblInCalcField = true;
    try {
        lineBases();
    } catch (...) {
        // The flag is lowered on a failure too; if it stayed up, later quantity changes would no
        // longer be calculated.
        pblInCalcField = false;
        throw;
    }
    pblInCalcField = false;
}

void TfEdTransfer::FieldQtyToReceiveOnChange(TField *Sender)
{
    // lineBases refreshes the three base quantities together, so the handler for shipping serves
    // receiving unchanged.
    FieldQtyToShipOnChange(Sender);
}

// The line's value and cost, as the save works them out.
void TfEdTransfer::PriceFieldOnChange(TField *)
{
    const double qty = lineNum(cdsDetail, "Quantity");
    const double per = lineNum(cdsDetail, "QtyPerUnit") == 0 ? 1 : lineNum(cdsDetail, "QtyPerUnit");
    // The price is per measure and the cost per base unit, which is why the units enter the cost
    // alone. For a quantity of 3 with 12 units per measure, a price of 2.50 gives a value of 7.50
    // and a cost of 0.20 gives 7.20. DoRecalcDocument holds the same formulas, and the two have to
    // change together.
    setLineNum(cdsDetail, "TotalValue", RoundUp(qty * lineNum(cdsDetail, "UnitPrice"), 2));
    setLineNum(cdsDetail, "TotalCost", RoundUp(qty * per * lineNum(cdsDetail, "UnitCost"), 2));
}

void TfEdTransfer::FieldQtyToShipOnValidate(TField *Sender)
{
    // What has shipped plus what is about to ship may reach the line's quantity but not pass it.
    // With a quantity of 10 and 4 shipped, 6 is accepted and 7 is refused; the small tolerance
    // absorbs floating-point error.
    if (lineNum(cdsDetail, "QtyShipped") + newValue(Sender) > lineNum(cdsDetail, "Quantity") + kQtyEps)
        throw Exception(text("err_QtyShipSum",
                             "Експедираното количество и количеството за експедиране не могат да "
                             "надвишават количеството на реда!"));
}

void TfEdTransfer::FieldQtyToReceiveOnValidate(TField *Sender)
{
    const double received = lineNum(cdsDetail, "QtyReceived");
    // In transit: shipped, less received and returned.
    const double transit = lineNum(cdsDetail, "QtyShipped") - received - lineNum(cdsDetail, "QtyReturned");
    // Two limits apply: the total received may not pass the line's quantity, and this receipt may
    // not pass what is in transit. With a quantity of 10, 6 shipped, 2 received and 1 returned, 3
    // are in transit, so 3 is accepted and 4 is refused although 2 + 4 is still below 10.
    if (received + newValue(Sender) > lineNum(cdsDetail, "Quantity") + kQtyEps || newValue(Sender) > transit + kQtyEps)
        throw Exception(text("err_QtyReceiveSum",
                             "Количеството за получаване не може да надвишава количеството в "
                             "транзит (експедираното и неполученото)!"));
}

// The lines' base quantities, values and costs, their numbers, and the header's totals.
bool TfEdTransfer::DoRecalcDocument()
{
    if (!cdsDetail->Active()) return true;
    // The totals are the document's own: a locked transfer takes them too.
    const bool stop = pblStopValidate;
    // Lines and totals of a closed or locked transfer would otherwise be refused by
    // FieldOnValidate. The flag is put back by a destructor, so that an exception from a field or
    // a Post cannot leave validation off.
    pblStopValidate = true;
    struct TRestore {
        bool &flag;
        bool value;
        ~TRestore() { flag = value; }
    } restore{pblStopValidate, stop};
    double value = 0, cost = 0;
    int no = 0;
    // The line the user was on stays the current one.
    TField *idField = cdsDetail->FindField(QStringLiteral("ID"));
    // The walk moves the cursor, so the user's line is remembered by its ID and not by its
    // position. An empty text means that there is no line to go back to.
    const QString current = idField && !cdsDetail->IsEmpty() ? idField->AsString() : QString();
    cdsDetail->First();
    while (!cdsDetail->Eof()) {
        auto f = [&](const char *name) { return cdsDetail->FieldByName(QString::fromLatin1(name)); };
        const double qty = f("Quantity")->AsFloat();
        const double per = f("QtyPerUnit")->AsFloat() == 0 ? 1 : f("QtyPerUnit")->AsFloat();
        const double lineValue = RoundUp(qty * f("UnitPrice")->AsFloat(), 2);
        const double lineCost = RoundUp(qty * per * f("UnitCost")->AsFloat(), 2);
        ++no;
        // A line is written just when something differs. This keeps a document that is already
        // right free of new changes, which pendingChanges would otherwise report as unsaved work.
        if (f("Line_No")->AsInteger() != no || f("Quantity_Base")->AsFloat() != qty * per ||
            f("TotalValue")->AsFloat() != lineValue || f("TotalCost")->AsFloat() != lineCost ||
            f("QtyToShip_Base")->AsFloat() != f("QtyToShip")->AsFloat() * per ||
            f("QtyToReceive_Base")->AsFloat() != f("QtyToReceive")->AsFloat() * per) {
            if (cdsDetail->State() == dsBrowse) cdsDetail->Edit();
            // Numbers follow the order of the walk, closing gaps left by deleted lines: 1, 2, 5
            // become 1, 2, 3.
            f("Line_No")->SetAsInteger(no);
            f("Quantity_Base")->SetAsFloat(qty * per);
            f("QtyToShip_Base")->SetAsFloat(f("QtyToShip")->AsFloat() * per);
            f("QtyToReceive_Base")->SetAsFloat(f("QtyToReceive")->AsFloat() * per);
            f("TotalValue")->SetAsFloat(lineValue);
            f("TotalCost")->SetAsFloat(lineCost);
            cdsDetail->Post();
        }
        // The totals add up the rounded line amounts, not the raw products, so the header agrees
        // with the sum of the amounts seen on the lines.
        value += lineValue;
        cost += lineCost;
        cdsDetail->Next();
    }
    if (!current.isEmpty()) cdsDetail->Locate(QStringLiteral("ID"), Variant(current), 0);
    TField *tv = cdsMaster->FieldByName(QStringLiteral("TotalValue"));
    TField *tc = cdsMaster->FieldByName(QStringLiteral("TotalCost"));
    // The header is touched just when a total has changed, for the same reason as the lines. It is
    // left in edit state; posting it is up to the code that called the recalculation.
    if (tv->AsFloat() != RoundUp(value, 2) || tc->AsFloat() != RoundUp(cost, 2)) {
        if (cdsMaster->State() == dsBrowse) cdsMaster->Edit();
        tv->SetAsFloat(RoundUp(value, 2));
        tc->SetAsFloat(RoundUp(cost, 2));
    }
    return true;
}

// Tells whether the transfer may be edited, deleted or extended. A closed or locked one still
// answers true for editing, because FieldOnValidate guards its fields one by one while the
// quantities to ship and receive stay open.
bool TfEdTransfer::CheckDataModification(bool ForEdit, bool ForDelete, bool ForInsert)
{
    bool answer = ForEdit || ForInsert;
    if (!cdsMaster->Active()) return answer;
    auto value = [&](const char *name) {
        TField *f = cdsMaster->FindField(QString::fromLatin1(name));
        return f && !f->IsNull() ? f->AsInteger() : 0;
    };
    // Shipped goods stay on their transfer: only one that never shipped anything may be deleted.
    if (ForDelete) {
        // Deletion needs an open and unlocked transfer that is not fully shipped and carries no
        // shipment number. The number matters for a part shipment, where the completion flag is
        // still 0. A header without that column skips this last test.
        TField *last = cdsMaster->FindField(QStringLiteral("LastShipmentNo"));
        answer = value("DocStatus") + value("Locked") == 0 && value("CompletelyShiped") == 0 &&
            (!last || last->AsString().isEmpty());
    }
    // With a CheckStatus of 1, editing and deleting are refused; inserting alone is not, and
    // neither are changes made while pblStopValidate is raised.
    if (!pblStopValidate && (ForEdit || ForDelete) && value("CheckStatus") == 1) answer = false;
    return answer;
}

// Derives the step from the group the user works in: 0 for the sender, 1 for the receiver, -1 for
// neither. The result goes straight to the server as the posting mode, so these numbers cannot be
// changed here alone.
int TfEdTransfer::SessionMode()
{
    if (LocalData.BGId == cdsMaster->FieldByName(QStringLiteral("Businessgroup_Id"))->AsString()) return 0;
    if (LocalData.BGId == cdsMaster->FieldByName(QStringLiteral("RecvBGroup_Id"))->AsString()) return 1;
    return -1;
}

void TfEdTransfer::popPostPopup(TObject *)
{
    if (!cdsMaster->Active()) return;
    // The same two actions ship or receive depending on the user's group, and the captions say
    // which. An outside group sees the neutral wording and is turned away when it tries to post.
    switch (SessionMode()) {
    case 0:
        miPost->SetCaption(text("str_Shipment", "Експедиране"));
        miPostAndPrint->SetCaption(text("strShipAndPrint", "Експедиране и печат"));
        break;
    case 1:
        miPost->SetCaption(text("str_Receive", "Получаване"));
        miPostAndPrint->SetCaption(text("strReceiveAndPrint", "Получаване и печат"));
        break;
    default:
        miPost->SetCaption(text("strPost", "Осчетоводяване"));
        miPostAndPrint->SetCaption(text("strPostAndPrint", "Осчетоводяване и печат"));
    }
    const bool rejected = cdsMaster->FieldByName(QStringLiteral("Rejected"))->AsInteger() == 1;
    acPostDocument->SetEnabled(!rejected);
    acPostAndPrintDocument->SetEnabled(!rejected);
    const bool closed = cdsMaster->FieldByName(QStringLiteral("DocStatus"))->AsInteger() == 1;
    // Rejecting makes sense on an open transfer that is not rejected yet, whereas finishing
    // becomes available once it is rejected or closed.
    miReject->SetEnabled(!rejected && !closed);
    acFinishTransfer->SetEnabled(rejected || closed);
}

// "Приключи": a transfer whose every line arrived as it shipped is removed (usp_FinishTransfer, which refuses one
// with goods in transit).
void TfEdTransfer::acFinishTransferExecute(TObject *)
{
    if (!cdsMaster->Active() || cdsMaster->FieldByName(QStringLiteral("Id"))->AsString().isEmpty()) return;
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server) return;
    // Holds the finishing flag and the frozen controls for the length of a block. The early return
    // for a differing line and the exception path both pass through the destructor.
    struct TFinishing {
        TfEdTransfer *f;
        explicit TFinishing(TfEdTransfer *F) : f(F)
        {
            f->cdsDetail->DisableControls();
            f->bFinishTransfer = true;
        }
        ~TFinishing()
        {
            f->bFinishTransfer = false;
            f->cdsDetail->EnableControls();
        }
    };
    // Declared outside the block so that the refresh at the end runs after the guard is gone, with
    // the flag lowered and the controls enabled again.
    bool finished = false;
    {
        TFinishing finishing(this);
        try {
            // Lines are compared here first, so that the user gets a clear message without a
            // server call: 10 shipped and 8 received stops the operation.
            if (cdsDetail->Active())
                for (cdsDetail->First(); !cdsDetail->Eof(); cdsDetail->Next())
                    if (std::abs(lineNum(cdsDetail, "QtyReceived") - lineNum(cdsDetail, "QtyShipped")) > kQtyEps) {
                        MessageDlgEx(text("err_FinishtTransfer",
                                          "Има редове, чието получено количество се различава от експедираното. "
                                          "Трансферът не може да бъде приключен!"),
                                     mtWarning, MsgButtons({mbOK}), 1);
                        return;
                    }
            const TVariantArray args{Variant(LocalData.CompanyID),
                                     Variant(cdsMaster->FieldByName(QStringLiteral("Id"))->AsString()),
                                     Variant(LocalData.BGId), Variant(LocalData.UserId)};
            // Here 0 means success. Otherwise the reason given by the server is shown, with a
            // general text when it sent none.
            if (server->ExecuteStoredProcedure(QStringLiteral("usp_FinishTransfer"), Variant(args)) == 0) {
                finished = true;
            } else {
                const QString why = server->ReasonOf(QStringLiteral("ExecuteStoredProcedure"));
                MessageDlgEx(why.isEmpty() ? text("err_FinishTransfer", "Трансферът не беше приключен!") : why, mtError,
                             MsgButtons({mbOK}), 0);
            }
        } catch (const std::exception &e) {
            ReportCommandFailure(e, QStringLiteral("TfEdTransfer.acFinishTransferExecute"));
        }
    }
    if (finished) afterPosting();
}

void TfEdTransfer::btnPostClick(TObject *Sender)
{
    // The popup handler is called directly, so captions and enabled states fit the current
    // transfer before the button's menu is opened.
    popPostPopup(popPost);
    PopUpButtonClick(Sender);
}

bool TfEdTransfer::pendingChanges()
{
    // Goes through the datasets registered with the card. An open edit counts as a change even if
    // nothing was typed, so the posting methods refuse until the user saves or cancels.
    for (const TCDSOptions &o : pblUsedCDS)
        if (o.CDS && (o.CDS->State() == dsEdit || o.CDS->State() == dsInsert || o.CDS->ChangeCount() > 0)) return true;
    return false;
}

// The single route to the server for shipping (0), receiving (1) and returning (2). A failure is
// reported here, so callers have to test the result but need no message of their own. Created
// brings back what the callers hand to PrintPostedDocument.
bool TfEdTransfer::postTransfer(int Mode, Variant &Created)
{
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server) return false;
    try {
        // Created inside the try, so the hourglass is already gone when the catch block shows its
        // report.
        TCursorGuard cursor;
        return server->PostTransfer(cdsMaster->FieldByName(QStringLiteral("Id"))->AsString(), Created, Mode) >= 0;
    } catch (const std::exception &e) {
        ReportCommandFailure(e, QStringLiteral("TfEdTransfer.postTransfer"));
    }
    return false;
}

void TfEdTransfer::afterPosting()
{
    // The card is reloaded before the form that opened it, so both show the state the server now
    // holds. A caller that is absent or does not offer IBaseIntf is skipped.
    acRefreshExecute(this);
    if (auto *caller = dynamic_cast<IBaseIntf *>(Caller)) caller->Refresh();
}

// Offers to move the posting date to today and returns whether posting may go on. Answering No
// keeps the old date and continues; false means that the new date could not be saved.
bool TfEdTransfer::askPostingDate()
{
    TField *date = cdsMaster->FindField(QStringLiteral("PostingDate"));
    // A date-time counts days with the time as its fraction, so the int casts compare whole days:
    // 45000.75 and 45000 are the same day. An empty date leads to the question as well.
    if (!date || (!date->IsNull() && int(date->AsDateTime()) == int(Date()))) return true;
    const bool stop = pblStopValidate;
    const TFieldNotifyEvent change = date->OnChange;
    // The field's change handler is taken off while the date is set, and is put back on both the
    // normal and the exception path.
    date->OnChange = TFieldNotifyEvent();
    bool saved = true;
    try {
        if (MessageDlgEx(text("que_SetCurrentDate",
                              "Датата на документа е различна от текущата. Желаете ли документът да бъде с "
                              "текущата дата?"),
                         mtInformation, MsgButtons({mbYes, mbNo}), 0) == mrYes) {
            // Raised so that the date can be written on a closed or locked transfer too, where
            // FieldOnValidate would refuse it.
            pblStopValidate = true;
            if (cdsMaster->State() == dsBrowse) cdsMaster->Edit();
            date->SetAsDateTime(Date());
            TfBaseEditDocumentPanel::acSaveExecute(this);
            // A save that did not go through posts nothing: the date typed stays to be saved.
            saved = !pendingChanges();
        }
    } catch (...) {
        date->OnChange = change;
        pblStopValidate = stop;
        throw;
    }
    date->OnChange = change;
    pblStopValidate = stop;
    return saved;
}

// Posts the step that belongs to the user's group. The cheap local checks come first, then the
// question about the date, which may save the document, and the server call last, so a refused
// posting leaves the data as it was.
void TfEdTransfer::acPostDocumentExecute(TObject *Sender)
{
    if (!DocumentCheckIsDone(cdsMaster)) return;
    TfBaseEditDocumentPanel::acPostDocumentExecute(Sender);
    if (!CheckForRepeatedBG()) {
        errorBox("err_err_DifSenderAndReceiverAndTransit",
                 "Обектите изпращач, получател и транзитен трябва да са различни!");
        return;
    }
    if (pendingChanges()) {
        errorBox("err_SaveBeforePost",
                 "Има незаписани промени. Моля, запишете или откажете промените преди "
                 "осчетоводяване.");
        return;
    }
    const int mode = SessionMode();
    if (mode < 0) {
        errorBox("err_PostTransferWrongBGroup", "Текущият обект не може да осчетоводи този трансфер!");
        return;
    }
    // The order of the two matters: a step that is already complete is refused before the user is
    // asked about the date and before anything is saved.
    if (!stepAllowed(mode) || !askPostingDate()) return;
    Variant created;
    const bool posted = postTransfer(mode, created);
    if (posted) ReportCommandDone(this, text("msg_DocumentPosted", "Документът е осчетоводен."));
    // The list that opened the card shows the transfer's state whether or not the posting went through.
    afterPosting();
}

void TfEdTransfer::acPostAndPrintDocumentExecute(TObject *Sender)
{
    if (!DocumentCheckIsDone(cdsMaster)) return;
    TfBaseEditDocumentPanel::acPostAndPrintDocumentExecute(Sender);
    if (!CheckForRepeatedBG()) {
        errorBox("err_err_DifSenderAndReceiverAndTransit",
                 "Обектите изпращач, получател и транзитен трябва да са различни!");
        return;
    }
    if (pendingChanges()) {
        errorBox("err_SaveBeforePost",
                 "Има незаписани промени. Моля, запишете или откажете промените преди "
                 "осчетоводяване.");
        return;
    }
    const int mode = SessionMode();
    if (mode < 0) {
        errorBox("err_PostTransferWrongBGroup", "Текущият обект не може да осчетоводи този трансфер!");
        return;
    }
    // Kept for GetPrintDocument, which picks the print form by the step last posted with this
    // command.
    prvTransOption = mode;
    if (!stepAllowed(mode) || !askPostingDate()) return;
    Variant created;
    // postTransfer has already reported the failure; there is no document to print, so the method
    // ends here.
    if (!postTransfer(mode, created)) return;
    // The form code follows the step: 10430 after a receipt, 10420 after a shipment.
    // GetPrintDocument uses the same pair.
    PrintPostedDocument(created, mode == 1 ? QStringLiteral("10430") : QStringLiteral("10420"));
    afterPosting();
}

// A shipment of a shipped transfer, a receipt of a received one: said before the server is asked.
bool TfEdTransfer::stepAllowed(int Mode)
{
    // A missing flag counts as not set, which leaves the decision to the server. The flags speak
    // of complete steps, so a transfer that is partly shipped or received can go on.
    auto flag = [this](const char *name) {
        TField *f = cdsMaster->FindField(QString::fromLatin1(name));
        return f && f->AsInteger() == 1;
    };
    if (Mode == 0 && flag("CompletelyShiped")) {
        errorBox("err_TransferShipped", "Трансферът вече е изпратен!");
        return false;
    }
    if (Mode == 1 && flag("CompletelyReceived")) {
        errorBox("err_TransferReceived", "Трансферът вече е получен!");
        return false;
    }
    return true;
}

void TfEdTransfer::acPostRecieveExecute(TObject *)
{
    PostShippedAndReceive(false);
}

void TfEdTransfer::acPostRecievePrintExecute(TObject *)
{
    PostShippedAndReceive(true);
}

// Ship and receive in one step: a user with the right to (N_Users.TrShipRecRights). The receipt runs only after the
// shipment went through.
void TfEdTransfer::PostShippedAndReceive(bool Print)
{
    // Unlike the ordinary posting, this does not ask SessionMode which side the user is on: the
    // user right takes the place of that check, and the two steps run one after the other with
    // fixed modes.
    if (!DocumentCheckIsDone(cdsMaster)) return;
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server) return;
    Variant right;
    // Starts at -1 so that a request which throws is treated like one that found no row, and the
    // command is refused.
    int rows = -1;
    try {
        rows = server->RequestValue(
            0, QStringLiteral("N_Users"), QStringLiteral("TrShipRecRights"),
            FilterRows().Where(QStringLiteral("Id"), QStringLiteral("="), Variant(LocalData.UserId)), right, false);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdTransfer.acPostRecieveExecute"));
    }
    // A right that could not be read is no right.
    if (rows < 1) {
        errorBox("err_GettingUserRestrictions", "Правата на потребителя не могат да бъдат прочетени!");
        return;
    }
    // Just the value 1 grants the right; an empty or null setting refuses it.
    if (VarToStr(firstValue(right)) != QLatin1String("1")) {
        errorBox("err_DoNotHaveUserRights", "Нямате право да експедирате и получавате трансфери!");
        return;
    }
    if (!CheckForRepeatedBG()) {
        errorBox("err_err_DifSenderAndReceiverAndTransit",
                 "Обектите изпращач, получател и транзитен трябва да са различни!");
        return;
    }
    if (pendingChanges()) {
        errorBox("err_SaveBeforePost",
                 "Има незаписани промени. Моля, запишете или откажете промените преди "
                 "осчетоводяване.");
        return;
    }
    if (!askPostingDate()) return;
    Variant created;
    const bool shipped = postTransfer(0, created);
    // The shipment has to be printed before the receipt is posted, because the next call reuses
    // the same variable for its own result.
    if (shipped && Print) PrintPostedDocument(created, QStringLiteral("10420"));
    const bool received = shipped && postTransfer(1, created);
    if (received) ReportCommandDone(this, text("msg_DocumentPosted", "Документът е осчетоводен."));
    // Runs whatever the outcome. If the shipment went through and the receipt did not, the card
    // then shows the transfer as shipped, and the receipt can be posted separately.
    afterPosting();
}

void TfEdTransfer::miReturnClick(TObject *)
{
    if (!DocumentCheckIsDone(cdsMaster)) return;
    // Goods are sent back by the sending side, so the receiver's own group is turned away before
    // the user is asked to confirm.
    if (LocalData.BGId == cdsMaster->FieldByName(QStringLiteral("RecvBGroup_Id"))->AsString()) {
        errorBox("err_NotAllowReturnFromReceiver", "Обектът получател не може да връща трансфер!");
        return;
    }
    if (!confirmed("que_ReturnNotReceived", "Желаете ли да върнете неполучените стоки?")) return;
    if (pendingChanges()) {
        errorBox("err_SaveBeforePost",
                 "Има незаписани промени. Моля, запишете или откажете промените преди "
                 "осчетоводяване.");
        return;
    }
    if (cdsMaster->FieldByName(QStringLiteral("CompletelyReceived"))->AsInteger() == 1) {
        errorBox("err_TransferReceived", "Трансферът вече е получен!");
        return;
    }
    Variant created;
    // Mode 2 returns what was shipped and not received. A refusal has been reported by
    // postTransfer, and the refresh after it takes place either way.
    if (postTransfer(2, created)) ReportCommandDone(this, text("msg_DocumentPosted", "Документът е осчетоводен."));
    afterPosting();
}

void TfEdTransfer::miRejectClick(TObject *)
{
    const bool stop = pblStopValidate;
    // Rejected is an ordinary guarded field, so the flag is needed to set it on a locked transfer.
    // The change stays in the open edit: nothing here saves it.
    pblStopValidate = true;
    if (cdsMaster->State() == dsBrowse) cdsMaster->Edit();
    cdsMaster->FieldByName(QStringLiteral("Rejected"))->SetAsInteger(1);
    pblStopValidate = stop;
}

void TfEdTransfer::pmDocumentPopup(TObject *)
{
    if (!cdsMaster->Active()) return;
    TField *locked = cdsMaster->FindField(QStringLiteral("Locked"));
    TField *by = cdsMaster->FindField(QStringLiteral("LockedByBG"));
    if (locked && locked->AsInteger() == 1) {
        acLockAndUnLock->SetCaption(text("c_UnLock", "Отключи"));
        // Just the group that set the lock may lift it; for others the item says unlock but is
        // disabled.
        acLockAndUnLock->SetEnabled(by && by->AsString() == LocalData.BGId);
    } else {
        acLockAndUnLock->SetCaption(text("c_Lock", "Заключи"));
        acLockAndUnLock->SetEnabled(true);
    }
}

void TfEdTransfer::acLockAndUnLockExecute(TObject *)
{
    const bool stop = pblStopValidate;
    // Locked is itself subject to FieldOnValidate, so without this flag a locked transfer could
    // not be unlocked.
    pblStopValidate = true;
    TField *locked = cdsMaster->FieldByName(QStringLiteral("Locked"));
    TField *by = cdsMaster->FieldByName(QStringLiteral("LockedByBG"));
    if (locked->AsInteger() != 0) {
        // Repeats the test of the menu, since an action can be started in other ways; a foreign
        // group's attempt changes nothing.
        if (by->AsString() == LocalData.BGId) {
            if (cdsMaster->State() == dsBrowse) cdsMaster->Edit();
            locked->SetAsInteger(0);
            by->Clear();
        }
    } else if (MessageDlgEx(text("msg_LockTransfer", "Желаете ли да заключите трансфера?"), mtConfirmation,
                            MsgButtons({mbYes, mbNo}), 0) != mrNo) {
        if (cdsMaster->State() == dsBrowse) cdsMaster->Edit();
        // Once this is 1 the transfer counts as locked, and writing LockedByBG after it would be
        // refused if validation were on. As with rejecting, the header is left in edit state to be
        // saved.
        locked->SetAsInteger(1);
        by->SetAsString(LocalData.BGId);
    }
    pblStopValidate = stop;
}

void TfEdTransfer::acDeleteRecordExecute(TObject *Sender)
{
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    // A transfer without an Id has nothing on the server to ask about and goes straight to the
    // base's deletion.
    if (server && cdsMaster->Active() && !cdsMaster->FieldByName(QStringLiteral("Id"))->AsString().isEmpty()) {
        Variant answer;
        int rows = -1;
        try {
            rows = server->RequestValue(0,
                                        QStringLiteral("fn_CheckTransferForDelete( %1,%2)")
                                            .arg(QuotedStr(LocalData.CompanyID),
                                                 QuotedStr(cdsMaster->FieldByName(QStringLiteral("Id"))->AsString())),
                                        QStringLiteral("Dell"), Variant::Null(), answer, false);
        } catch (const std::exception &e) {
            ReportCommandFailure(e, QStringLiteral("TfEdTransfer.acDeleteRecordExecute"));
            return;
        }
        // An answer that could not be read deletes nothing.
        if (rows != 1) return;
        // An answer of 1 means that goods have moved. The card may have been opened before that,
        // so it is also reloaded to show the present state.
        if (VarToStr(firstValue(answer)) == QLatin1String("1")) {
            MessageDlgEx(text("msg_TransferDocStatus",
                              "Трансферът има експедирани или получени количества и не може да бъде изтрит."),
                         mtWarning, MsgButtons({mbOK}), 0);
            acRefreshExecute(this);
            return;
        }
    }
    TfBaseEditDocumentPanel::acDeleteRecordExecute(Sender);
}

void TfEdTransfer::acSendForCheckExecute(TObject *)
{
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server || !cdsMaster->Active()) return;
    const QString id = cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
    Variant answer;
    try {
        server->RequestValue(0,
                             QStringLiteral("fn_GetTransferTypeForCheck( %1,%2,%3)")
                                 .arg(QuotedStr(LocalData.CompanyID), QuotedStr(id), QuotedStr(LocalData.BGId)),
                             QStringLiteral("CanSendForCheck,TransferType"), Variant::Null(), answer, false);
    } catch (const std::exception &e) {
        ReportCommandFailure(e, QStringLiteral("TfEdTransfer.acSendForCheckExecute"));
        return;
    }
    // The answer's row: [CanSendForCheck, TransferType], or the rows holding it.
    Variant row = answer;
    while (VarIsArray(row) && VarArrayHighBound(row) >= VarArrayLowBound(row) && VarIsArray(row[VarArrayLowBound(row)]))
        row = Variant(row[VarArrayLowBound(row)]);
    // Both values are needed. A row with a single value has equal bounds, a difference of 0, and
    // is reported as an error like an answer that is no array.
    if (!VarIsArray(row) || VarArrayHighBound(row) - VarArrayLowBound(row) < 1) {
        errorBox("err_GetTransferType", "Грешка при определяне на типа на трансфера!");
        return;
    }
    answer = row;
    const int lo = VarArrayLowBound(answer);
    bool ok = false;
    // An answer that is not a number is handled like -1, the server's sign for a transfer of
    // another business group. 0 means that there are no lines to send, and other values go on.
    const int can = VarToStr(answer[lo]).trimmed().toInt(&ok);
    if (!ok || can == -1) {
        errorBox("err_DocumentCheckDiffBG", "Документът е от друга бизнес група!");
        return;
    }
    if (can == 0) {
        errorBox("err_NoTranLineForSendToCheck", "Няма редове за изпращане за проверка!");
        return;
    }
    // The flag is reused to learn whether the type could be read; if not, 2 is sent in its place.
    const int kind = VarToStr(answer[lo + 1]).trimmed().toInt(&ok);
    SendDocumentForCheck(this, id, ok ? kind : 2, cdsMaster->FieldByName(QStringLiteral("CheckStatus"))->AsInteger(),
                         0);
}

QString TfEdTransfer::GetPrintDocumentType(const QString &)
{
    return QStringLiteral("2");
}

void TfEdTransfer::GetPrintDocument(Variant &Doc)
{
    // The base's choice stands unless the query below finds a row, so a company without a default
    // print form still gets what the base offers.
    TfBaseEditDocumentPanel::GetPrintDocument(Doc);
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server) return;
    Variant rows;
    // Selects the company's default form for the step last posted by the print command: 10430
    // after a receipt, otherwise 10420. Before any such posting the choice depends on the initial
    // value of prvTransOption.
    const Variant filter =
        FilterRows()
            .Where(QStringLiteral("S_AppPrintForms.Comp_Id"), QStringLiteral("="), Variant(LocalData.CompanyID))
            .And(QStringLiteral("S_AppPrintForms.DefaultPF"), QStringLiteral("="), Variant(1))
            .And(QStringLiteral("S_AppPrintForms.PF_Type"), QStringLiteral("="), Variant(0))
            .And(QStringLiteral("S_AppPrintForms.Form_Id"), QStringLiteral("="),
                 Variant(prvTransOption != 0 ? QStringLiteral("10430") : QStringLiteral("10420")));
    if (server->RequestValue(0, QStringLiteral("S_AppPrintForms"),
                             QStringLiteral("PrintForm_Id, Form_id, 1 Column1, PF_Type, 11 Column2"), filter, rows,
                             true) > 0)
        Doc = rows;
}

// ---- the side panel -----------------------------------------------------------------------------------------------

namespace {

// The panel's items, in their order: the item's card, its interchangeable items, the free quantities at the sender
// and the receiver, the quantities blocked at each and the stock-keeping units at each.
struct TTransferPanelItem {
    const char *caption;
    // The tag selects the action in ibFloatItemClick and is independent of the item's position:
    // the second item has tag 3 and the third has tag 1.
    int tag;
    bool figure;
};
// The order is fixed by other code: ClearPanel and GetPanelDetailsDetail address positions 1, 2
// and 3 directly, so an item put in front of them would receive the wrong figures.
constexpr TTransferPanelItem kTransferPanel[] = {
    {"Карта на артикула", 0, false},          {"Заменими артикули", 3, true},
    {"Свободно к-во при изпращача", 1, true}, {"Свободно к-во при получателя", 2, true},
    {"Блокирани при изпращача", 8, false},    {"Блокирани при получателя", 9, false},
    {"Параметри при изпращача", 10, false},   {"Параметри при получателя", 11, false}};

// One condition in the form RequestForm and RequestValue receive: field, operator, value, and the
// word that joins it to the next condition. The last condition of a list has an empty join.
Variant panelRow(const QString &Field, const Variant &Value, const QString &Join)
{
    return VarArrayOf({Variant(Field), Variant(QStringLiteral("=")), Value, Variant(Join)});
}

}   // namespace

void TfEdTransfer::FormCreate(TObject *Sender)
{
    TfBaseEditDocumentPanel::FormCreate(Sender);
    try {
        // A panel that is already there is left alone, so the items are not added twice.
        if (!ibFloat || ibFloat->PanelCount() > 0) return;
        TInspectorPanel *panel = ibFloat->AddPanel(QStringLiteral("Артикул"));
        for (const TTransferPanelItem &i : kTransferPanel) {
            TInspectorItem *item = panel->AddItem(QString::fromUtf8(i.caption), ptText);
            item->SetTag(i.tag);
            item->SetReadOnly(true);
        }
        ibFloat->OnItemClick = TInspectorItemEvent(this, &TfEdTransfer::ibFloatItemClick);
        ClearPanel();
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdTransfer.FormCreate"));
    }
}

void TfEdTransfer::ClearPanel()
{
    TfBaseEditDocumentPanel::ClearPanel();
    // The base may clear the panel before FormCreate has built it, so its absence is normal here.
    if (!ibFloat || ibFloat->PanelCount() == 0) return;
    TInspectorPanel *panel = ibFloat->Panels(0);
    if (TInspectorItem *i = panel->Items(1)) i->SetTextValue(QStringLiteral("0"));
    for (int n : {2, 3})
        if (TInspectorItem *i = panel->Items(n)) i->SetTextValue(QStringLiteral("0.00"));
}

// Loads the free quantities at both groups and the count of interchangeable items for the current
// line. Where there is no server, line, item or usable answer, the panel is cleared so that it
// does not show figures of another item.
void TfEdTransfer::GetPanelDetailsDetail()
{
    TfBaseEditDocumentPanel::GetPanelDetailsDetail();
    try {
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        if (!server || !ibFloat || ibFloat->PanelCount() == 0 || !cdsDetail->Active() || cdsDetail->IsEmpty())
            return ClearPanel();
        auto header = [this](const char *name) {
            return cdsMaster->FieldByName(QString::fromLatin1(name))->AsString();
        };
        const QString item = cdsDetail->FieldByName(QStringLiteral("Item_Id"))->AsString();
        if (item.isEmpty()) return ClearPanel();
        Variant row;
        const int rows = server->RequestValue(
            0,
            QStringLiteral("fn_GetTranBGFreeQty(%1,%2,%3,%4,%5)")
                .arg(QuotedStr(LocalData.CompanyID), QuotedStr(item), QuotedStr(header("Businessgroup_Id")),
                     QuotedStr(header("RecvBGroup_Id")),
                     QuotedStr(cdsDetail->FieldByName(QStringLiteral("Id"))->AsString())),
            QStringLiteral("FromBGFreeQty,ToBGFreeQty,ReusableItemsCount"), Variant::Null(), row, false);
        while (VarIsArray(row) && VarArrayHighBound(row) >= VarArrayLowBound(row) &&
               VarIsArray(row[VarArrayLowBound(row)]))
            row = Variant(row[VarArrayLowBound(row)]);
        // Three columns are read, so the bounds must differ by at least 2; a shorter row is
        // treated as no answer.
        if (rows < 1 || !VarIsArray(row) || VarArrayHighBound(row) - VarArrayLowBound(row) < 2) return ClearPanel();
        const int lo = VarArrayLowBound(row);
        auto shown = [](const Variant &v) { return v.IsNull() ? QStringLiteral("0") : VarToStr(v); };
        TInspectorPanel *panel = ibFloat->Panels(0);
        // The columns come in a different order from the items. A row of [12.5, 3, 2] puts 12.5 at
        // the sender (position 2), 3 at the receiver (position 3) and the count 2 at position 1.
        panel->Items(2)->SetTextValue(shown(row[lo]));
        panel->Items(3)->SetTextValue(shown(row[lo + 1]));
        panel->Items(1)->SetTextValue(shown(row[lo + 2]));
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdTransfer.GetPanelDetails"));
    }
}

void TfEdTransfer::ibFloatItemClick(TObject *, TInspectorPanel *, TInspectorItem *Item)
{
    if (!Item || !cdsDetail->Active() || cdsDetail->IsEmpty()) return;
    try {
        const Variant item(cdsDetail->FieldByName(QStringLiteral("Item_Id"))->AsString());
        const Variant sender(cdsMaster->FieldByName(QStringLiteral("Businessgroup_Id"))->AsString());
        const Variant receiver(cdsMaster->FieldByName(QStringLiteral("RecvBGroup_Id"))->AsString());
        // Takes two separate conditions: the item lists are opened with the first, while the
        // blocked quantities and stock-keeping units are opened with the second.
        auto open = [this](int FormId, const Variant &Filter, const Variant &Restrict) {
            RequestForm(FormId, {so_Normal}, Filter, Restrict, Variant::Null(), nullptr, TDefaultValues(), this, this);
        };
        switch (Item->Tag()) {
        case 0:
            open(401, VarArrayOf({panelRow(QStringLiteral("N_Item.Id"), item, QString())}), Variant::Null());
            break;
        case 3: {
            Variant group;
            TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
            if (server)
                server->RequestValue(
                    0, QStringLiteral("N_Item"), QStringLiteral("ReusableGroup_Id"),
                    VarArrayOf({panelRow(QStringLiteral("N_Item.Id"), item, QStringLiteral(" AND")),
                                panelRow(QStringLiteral("N_Item.Comp_Id"), Variant(LocalData.CompanyID), QString())}),
                    group, false);
            // Without a server the variable is still empty, so the user gets the same message as
            // for an item that belongs to no group.
            const QString reusable = VarToStr(firstValue(group)).trimmed();
            if (reusable.isEmpty()) {
                MessageDlgEx(text("inf_NoReusableItemsToThisItem", "Артикулът няма заменими артикули."), mtInformation,
                             MsgButtons({mbOK}), 0);
                break;
            }
            open(400, VarArrayOf({panelRow(QStringLiteral("N_Item.ReusableGroup_Id"), Variant(reusable), QString())}),
                 Variant::Null());
            break;
        }
        // The two tags open the same form and differ in the business group alone: 8 uses the
        // sender, 9 the receiver. Tags 10 and 11 below follow the same pattern.
        case 8:
        case 9:
            open(10870, Variant::Null(),
                 VarArrayOf({panelRow(QStringLiteral("dv_BlockedQty.BusinessGroup_id"),
                                      Item->Tag() == 8 ? sender : receiver, QStringLiteral("AND")),
                             panelRow(QStringLiteral("dv_BlockedQty.Item_Id"), item, QString())}));
            break;
        case 10:
        case 11:
            open(2080, Variant::Null(),
                 VarArrayOf({panelRow(QStringLiteral("R_StockKeepingUnits.BusinessGroup_id"),
                                      Item->Tag() == 10 ? sender : receiver, QStringLiteral("AND")),
                             panelRow(QStringLiteral("R_StockKeepingUnits.Item_Id"), item, QString())}));
            break;
        // The two free quantities, tags 1 and 2, are display only and end here.
        default:
            break;
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), QStringLiteral("TfEdTransfer.ibFloatItemClick"));
    }
}

// ---- the transfer list ------------------------------------------------------------------------------------------

CORVAN_SCREEN(TfBrTransfer, R"~(
set self Caption="Трансфери"
set btnCard Caption="Трансфер"
object acSendDocumentsForCheck: TAction in AcListBase Caption="Изпрати за проверка"
object miSendForCheckSeparator: TMenuItem in pmCard Caption="-"
object miSendForCheck: TMenuItem in pmCard Action=acSendDocumentsForCheck
on acSendDocumentsForCheck.OnExecute acSendDocumentsForCheckExecute
)~",
              {SCREEN_HANDLER(TfBrTransfer, acSendDocumentsForCheckExecute)});

TfBrTransfer::~TfBrTransfer() = default;

bool TfBrTransfer::CheckDataModification(bool CheckEdit, bool CheckDelete, bool CheckInsert)
{
    // The insert answer counts when nothing else is asked. As soon as editing or deleting is part
    // of the question, the state of the current row decides and replaces it.
    bool answer = CheckInsert;
    if (!CheckEdit && !CheckDelete) return answer;
    const bool rows = cdsMaster && cdsMaster->Active() && !cdsMaster->IsEmpty();
    TField *status = rows ? cdsMaster->FindField(QStringLiteral("DocStatus")) : nullptr;
    // A null, blank or 0 status means open. With no row, or without the status column, the pointer
    // is null and the answer is false. A nonzero CheckStatus below then overrules an open status.
    answer = status && (status->IsNull() || status->AsString().trimmed().isEmpty() || status->AsInteger() == 0);
    if (TField *check = rows ? cdsMaster->FindField(QStringLiteral("CheckStatus")) : nullptr)
        if (check->AsInteger() != 0) answer = false;
    return answer;
}

void TfBrTransfer::acDeleteRecordExecute(TObject *)
{
    if (!pblFormRights.DeleteRight)
        throw Exception(RightMessage("err_DeleteNotAllowed",
                                     QStringLiteral("Забранено е изтриването на записи за форма с код : %s")));
    // This looks at the current row alone; the other marked rows are judged one by one in
    // deletable.
    if (!CheckDataModification(false, true, false)) return;
    if (!confirmed("que_DeleteTransfers", "Желаете ли да изтриете избраните трансфери?")) return;
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    QStringList kept;
    // Names a kept transfer in the final message: by its document number, or by its id while it
    // has no number.
    auto number = [this]() {
        TField *no = cdsMaster->FindField(QStringLiteral("DocumentNo"));
        TField *id = cdsMaster->FindField(QStringLiteral("id"));
        return no && !no->AsString().trimmed().isEmpty() ? no->AsString().trimmed() : (id ? id->AsString() : QString());
    };
    // The server says per transfer whether it shipped goods (Dell 1): such a transfer stays, as a closed one does.
    auto deletable = [&]() {
        // A closed transfer is kept without asking the server, which saves a request per row.
        TField *status = cdsMaster->FindField(QStringLiteral("DocStatus"));
        if (status && status->AsInteger() == 1) {
            kept << number();
            return false;
        }
        TField *id = cdsMaster->FindField(QStringLiteral("id"));
        Variant rows;
        const bool asked = server && id &&
            server->RequestValue(0,
                                 QStringLiteral("fn_CheckTransferForDelete( ") + QuotedStr(LocalData.CompanyID) +
                                     QStringLiteral(",") + QuotedStr(id->AsString()) + QStringLiteral(")"),
                                 QStringLiteral("Dell"), Variant::Null(), rows, false) >= 0;
        const Variant dell = asked ? firstValue(rows) : Variant::Null();
        // Deletion needs a clear answer of exactly one row with a value. [[0]] allows it; a null,
        // two rows such as [[0], [0]], a failed request or a missing server all keep the transfer
        // and list it in the message.
        const bool one =
            asked && !dell.IsNull() && (!VarIsArray(rows) || VarArrayHighBound(rows) == VarArrayLowBound(rows));
        if (one && dell.ToInt() == 0) return true;
        kept << number();
        return false;
    };
    // The predicate also gathers the numbers of the refused transfers, so the message has to come
    // after this call.
    DeleteMarkedRows("TfBrTransfer.acDeleteRecordExecute", deletable);
    if (!kept.isEmpty())
        MessageDlgEx(text("inf_TransfersKept", "Не са изтрити (изпратени или приключени трансфери): %s")
                         .replace(QStringLiteral("%s"), kept.join(QStringLiteral(", "))),
                     mtInformation, MsgButtons({mbOK}), 0);
}

void TfBrTransfer::acSendDocumentsForCheckExecute(TObject *)
{
    SendDocumentsForCheck(this, dbgMaster, 2, 0, 0);
}
