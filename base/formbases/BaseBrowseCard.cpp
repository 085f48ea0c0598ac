/*
 * Takes the user from a row of the list to its card: double click, Enter and a scanned document
 * number all run acShowCard, whose handler opens the record screen through OpenRecordScreen.
 * Insert and copy call OpenRecordScreen themselves and differ in the show options, the filter and
 * the owner they pass. An existing row is named by CurrentIdFilter and a new record by
 * NoRowsFilter, so the card learns its record from the filter alone. A scan first narrows the list
 * and then opens the card if a single row is left.
 */
#include "base/formbases/BaseBrowseCard.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "base/forms/Packages.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/Menus.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanUtilsMessages.h"

// The card's action and menu, and the button that shows the menu beside OK and Cancel.
static const TScreenDeclaration BrowseCardDeclaration(typeid(TfBaseBrowseCard), R"~(
object acShowCard: TAction in AcListBase Caption="Карта" ShortCut=Ctrl+Enter
on acShowCard.OnExecute acShowCardExecute
object pmCard: TPopupMenu
object miCard: TMenuItem in pmCard Action=acShowCard Caption="Карта"
object btnCard: TAdvGlowButton in pButtons Caption="Карта" Align=alRight Width=90 PopupMenu=pmCard
on btnCard.OnClick btnCardClick
)~",
                                                      {
#define H(m) SCREEN_HANDLER(TfBaseBrowseCard, m)
                                                          H(acShowCardExecute),
                                                          H(dbgMasterDblClick),
                                                          H(dbgMasterKeyDown),
                                                          H(acInsertRecordExecute),
                                                          H(acCopyNewExecute),
                                                          H(FormKeyPress),
                                                          H(btnCardClick),
#undef H
                                                      });

namespace {
using base_helpers::errorText;
using base_helpers::messageText;
}

bool TfBaseBrowseCard::CheckDataModification(bool, bool, bool)
{
    return true;
}

bool TfBaseBrowseCardNoDelete::CheckDataModification(bool, bool, bool)
{
    // acShowCardExecute does not ask this method, so False here leaves viewing the card untouched.
    return false;
}

void TfBaseBrowseCard::acShowCardExecute(TObject *)
{
    // On an empty list or a master without the key field the filter is Null and the action ends
    // quietly.
    const Variant filter = CurrentIdFilter();
    if (VarIsNull(filter)) return;
    // OpenRecordScreen takes the selection by reference, so a plain view passes an empty one that
    // is dropped afterwards.
    TSelectionList none;
    OpenRecordScreen(TShowOption{so_Normal, so_Card}, filter, none, nullptr, this);
}

void TfBaseBrowseCard::btnCardClick(TObject *Sender)
{
    PopUpButtonClick(Sender);
}

void TfBaseBrowseCard::dbgMasterDblClick(TObject *Sender)
{
    // InChoosingMode leaves out the preview and edit selection modes, so there a double click
    // still opens the card, while Enter does not, because dbgMasterKeyDown tests
    // InAnySelectionMode.
    TfBaseBrowse::dbgMasterDblClick(Sender);
    if (!InChoosingMode()) acShowCard->Execute();
}

void TfBaseBrowseCard::dbgMasterKeyDown(TObject *Sender, Word &Key, TShiftState Shift)
{
    // Shift must be empty so that Ctrl+Enter stays with the action's shortcut, and a row being
    // edited keeps Enter for the base handling.
    if (Key == VK_RETURN && Shift == 0 && !InAnySelectionMode() && cdsMaster && cdsMaster->Active() &&
        !cdsMaster->IsEmpty() && !base_helpers::editing(cdsMaster->State())) {
        // Zeroing the key, which is passed by reference, marks it as handled before the card
        // opens.
        Key = 0;
        acShowCard->Execute();
        return;
    }
    TfBaseBrowse::dbgMasterKeyDown(Sender, Key, Shift);
}

void TfBaseBrowseCard::acInsertRecordExecute(TObject *)
{
    try {
        // Without an Id field no card is opened, yet in select-new mode the list still closes.
        const bool hasId = cdsMaster && cdsMaster->FindField(QStringLiteral("Id"));
        if (pblShowOption.Contains(so_SelectNew)) {
            // Owner and caller are those of the list itself, so the card takes the list's place
            // and fills the opener's own pblSelectedRecords.
            TComponent *owner = pblFormOwner;
            TCustomForm *caller = Caller;
            if (hasId)
                OpenRecordScreen(TShowOption{so_SelectNew, so_Card}, NoRowsFilter(), pblSelectedRecords, owner, caller);
            // The card hands the new record to the former opener; the list goes without bringing it forward.
            Caller = nullptr;
            Close();
        } else if (hasId) {
            TSelectionList none;
            OpenRecordScreen(TShowOption{so_NewRecord, so_Card}, NoRowsFilter(), none, nullptr, this);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseBrowseCard.acInsertRecordExecute");
    }
}

void TfBaseBrowseCard::acCopyNewExecute(TObject *)
{
    const Variant filter = CurrentIdFilter();
    if (VarIsNull(filter)) return;
    TSelectionList none;
    // The copy passes the list as the owner as well as the caller; viewing and inserting pass no
    // owner.
    OpenRecordScreen(TShowOption{so_CopyRecord, so_Card}, filter, none, this, this);
}

void TfBaseBrowseCard::FormKeyPress(TObject *Sender, QChar &Key)
{
    // The root step shows the barcode window at the scanner's start character and swallows it.
    TfBaseBrowse::FormKeyPress(Sender, Key);
}

void TfBaseBrowseCard::BarcodeCallBack(const QString &Barcode, double Quantity, int CodeType)
{
    // The base step stands outside the try block, so its exceptions reach the caller instead of
    // being reported here.
    TfBaseBrowse::BarcodeCallBack(Barcode, Quantity, CodeType);
    try {
        if (!cdsMaster || !cdsMaster->FindField(QStringLiteral("DocumentNo"))) return;
        // With a BaseTable of "Orders" the filter field becomes "Orders.DocumentNo"; without a
        // catalogue entry or table it stays "DocumentNo".
        TFormData *entry = GetFromDataObject(QString::number(pblForm_Id), 0);
        const QString table = entry ? entry->BaseTable : QString();
        const QString field = table.isEmpty() ? QStringLiteral("DocumentNo") : table + QStringLiteral(".DocumentNo");
        // The row count tested next is that of the filtered list: none gives the message, one
        // opens the card, and several stay listed for the user to choose from.
        SetPblFilter(FilterRows().Where(field, QStringLiteral("="), Variant(Barcode)), Variant::Null(), false);
        if (!cdsMaster->Active() || cdsMaster->IsEmpty()) {
            MessageDlgEx(Format(messageText("err_DocumentNotFound", QStringLiteral("Документ %s не е намерен.")),
                                {Variant(Barcode)}),
                         mtInformation, MsgButtons({mbOK}), HelpContext());
        } else if (cdsMaster->RecordCount() == 1) {
            acShowCard->Execute();
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBaseBrowseCard.BarcodeCallBack");
    }
}

static void Initialization()
{
    RegisterFormClass<TfBaseBrowseCard>(QStringLiteral(
        "the base of the card lists: a catalogue row may name it for a list whose card is the FormID above"));
    RegisterFormClass<TfBaseBrowseCardNoDelete>(
        QStringLiteral("the base of the card lists that change nothing from the list: a catalogue row may name it"));
}
static const TUnitSection unit("uBaseBrowseCard", Initialization);
