/*
 * Runs a price list screen: it searches items in a grid, narrows them by stock or by a product
 * tree, shows figures for the current item, opens related screens and turns chosen rows into
 * documents. The search box, the stock box and the trees lead to OnChange(cbxSearch), while
 * BuildTabFilter composes one filter from the typed text, the stock box and prvGroupOrClassFilter.
 * Filters travel as arrays of rows, built by small helpers. The item panel is reset at once but
 * filled after a timer delay. Document commands read their lines from the list first, then open
 * the target screen, find it by its caller and hand the lines over.
 */
#include "sales/pricelist/uBrPriceList.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/uRequestInterestComment.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsXml.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanIntf.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "base/utils/uCorvanUtilsTree.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "platform/ui/ToolPanel.h"

#include <cmath>

// The search controls on the filter page, the document commands in the "Функции" menu, the choice of "Избери" or
// "Пренеси" in the OK button's menu, and the two trees of the side tab.
CORVAN_SCREEN(
    TfBrPriceList, R"~(
set self Caption="Ценова листа" Width=1000 Height=560
set TabSheet1 Caption="Търсене"
object btnSearchCriteria: TButton in TabSheet1 Left=8 Top=8 Width=120 Height=25 Caption="Код" \
    Hint="Поле за търсене (F2)"
object cbxSearch: TComboBox in TabSheet1 Left=134 Top=9 Width=280 Height=23
object btnApplyFilter: TButton in TabSheet1 Left=420 Top=8 Width=90 Height=25 Caption="Търси" Hint="Филтриране"
object chbWithNonZeroQuantity: TCheckBox in TabSheet1 Left=526 Top=12 Width=18 Height=17
object lbWithNonZeroQuantity: TLabel in TabSheet1 Left=546 Top=13 Width=110 Height=15 Caption="Само налични"
object pmSearchOptions: TPopupMenu
object pmFunctions: TPopupMenu
object pmSelect: TPopupMenu
object miSelect: TMenuItem in pmSelect Caption="Избери" Tag=0
object miTransfer: TMenuItem in pmSelect Caption="Пренеси Ctrl+Q" Tag=1
on miSelect.OnClick miSelectClick
on miTransfer.OnClick miSelectClick
object btnFunctions: TAdvGlowButton in pMainHolder Caption="Функции" Align=alLeft Width=110
on btnFunctions.OnClick btnFunctionsClick
object acSelectFilterField: TAction in AcListBase Caption="Код" ShortCut=F2
object acGenerateSale: TAction in AcListBase Caption="Създай продажба"
object acGenerateSaleOrder: TAction in AcListBase Caption="Създай поръчка"
object acGenerateSaleOffer: TAction in AcListBase Caption="Създай оферта"
object acGenerateTransfer: TAction in AcListBase Caption="Създай трансфер изпращане"
object acGenerateTransferReceipt: TAction in AcListBase Caption="Създай трансфер получаване"
object acItemCard: TAction in AcListBase Caption="Карта" ShortCut=F11
object acItemHistory: TAction in AcListBase Caption="История" ShortCut=F10
object acAvalByBG: TAction in AcListBase Caption="Наличност по обекти" ShortCut=F12
object acReusableItems: TAction in AcListBase Caption="Заменими артикули"
object acRequestInterest: TAction in AcListBase Caption="Заяви интерес"
object miGenerateSale: TMenuItem in pmFunctions Action=acGenerateSale
object miGenerateSaleOrder: TMenuItem in pmFunctions Action=acGenerateSaleOrder
object miGenerateSaleOffer: TMenuItem in pmFunctions Action=acGenerateSaleOffer
object miGenerateTransfer: TMenuItem in pmFunctions Action=acGenerateTransfer
object miGenerateTransferReceipt: TMenuItem in pmFunctions Action=acGenerateTransferReceipt
object miFunctionsSeparator: TMenuItem in pmFunctions Caption="-"
command acItemRelocation "Релокация" form=11820 in=pmFunctions options=so_ShowModal needs=record \
    defaults="Item_Id=<#Field(Id)#>"
on btnSearchCriteria.OnClick acSelectFilterFieldExecute
on acSelectFilterField.OnExecute acSelectFilterFieldExecute
on btnApplyFilter.OnClick btnApplyClick
on cbxSearch.OnKeyPress cbxSearchKeyPress
on chbWithNonZeroQuantity.OnClick chbWithNonZeroQuantityClick
on pTabHolder.OnResize pTabHolderResize
on acGenerateSale.OnExecute acGenerateSaleExecute
on acGenerateSaleOrder.OnExecute acGenerateSaleOrderExecute
on acGenerateSaleOffer.OnExecute acGenerateSaleOfferExecute
on acGenerateTransfer.OnExecute acGenerateTransferExecute
on acGenerateTransferReceipt.OnExecute acGenerateTransferReceiptExecute
on acItemCard.OnExecute acItemCardExecute
on acItemHistory.OnExecute acItemHistoryExecute
on acAvalByBG.OnExecute acAvalByBGExecute
on acReusableItems.OnExecute acReusableItemsExecute
on acRequestInterest.OnExecute acRequestInterestExecute
object pSlideShow: TAdvToolPanelTab Position=ppRight
object tpmmProductGroup: TAdvToolPanel in pSlideShow Caption="Продуктова група"
object tvProductGroup: TTreeView in tpmmProductGroup Align=alClient
object cdsProductGroup: TIncClientDataSet
object dsProductGroup: TDataSource DataSet=cdsProductGroup
object tpmmProductClass: TAdvToolPanel in pSlideShow Caption="Продуктов клас"
object tvProductClass: TTreeView in tpmmProductClass Align=alClient
object cdsProductClass: TIncClientDataSet
object dsProductClass: TDataSource DataSet=cdsProductClass
)~",
    {SCREEN_HANDLER(TfBrPriceList, btnApplyClick), SCREEN_HANDLER(TfBrPriceList, cbxSearchKeyPress),
     SCREEN_HANDLER(TfBrPriceList, chbWithNonZeroQuantityClick), SCREEN_HANDLER(TfBrPriceList, pTabHolderResize),
     SCREEN_HANDLER(TfBrPriceList, acSelectFilterFieldExecute), SCREEN_HANDLER(TfBrPriceList, btnFunctionsClick),
     SCREEN_HANDLER(TfBrPriceList, miSelectClick), SCREEN_HANDLER(TfBrPriceList, acGenerateSaleExecute),
     SCREEN_HANDLER(TfBrPriceList, acGenerateSaleOrderExecute),
     SCREEN_HANDLER(TfBrPriceList, acGenerateSaleOfferExecute),
     SCREEN_HANDLER(TfBrPriceList, acGenerateTransferExecute),
     SCREEN_HANDLER(TfBrPriceList, acGenerateTransferReceiptExecute), SCREEN_HANDLER(TfBrPriceList, acItemCardExecute),
     SCREEN_HANDLER(TfBrPriceList, acItemHistoryExecute), SCREEN_HANDLER(TfBrPriceList, acAvalByBGExecute),
     SCREEN_HANDLER(TfBrPriceList, acReusableItemsExecute), SCREEN_HANDLER(TfBrPriceList, acRequestInterestExecute)});

namespace {

// One filter row by position: field, operator, value, and the word that joins it to the next row.
// The last row of a filter takes an empty join. DoSearch reads the field and the value back by
// these positions, so the order must not change.
Variant row(const QString &Field, const QString &Op, const Variant &Value, const QString &Join)
{
    return VarArrayOf({Variant(Field), Variant(Op), Value, Variant(Join)});
}

// A filter is an array of rows even when it has a single one, so one condition is still written
// rows({row(...)}).
Variant rows(const TVariantArray &Rows)
{
    return VarArrayOf(Rows);
}

// Both stock rows test this same column; keeping it in one place stops the two conditions from
// drifting apart.
const char *const kStockField = "G_LItemEntry_0.sQuantity";

// The two rows of "Само налични": stock above zero, never an item without stock entries.
TVariantArray stockRows(const QString &Join)
{
    // A number, so that the server compares numbers.
    return {row(QString::fromLatin1(kStockField), QStringLiteral(">"), Variant(0), QStringLiteral("AND")),
            row(QString::fromLatin1(kStockField), QStringLiteral("IS NOT NULL"), Variant(QString()), Join)};
}

// The exception text is decoded as UTF-8, so Cyrillic messages keep their letters in the log.
QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// Builds the name logged with an error: "FormShow" becomes "TfBrPriceList.FormShow". The handler
// is passed as plain text, so it has to be changed by hand when a method is renamed.
QString procName(const char *Handler)
{
    return QStringLiteral("TfBrPriceList.") + QString::fromLatin1(Handler);
}

// The item panel: index, caption, tag; items 3 to 10 show figures.
const struct {
    // The position in this table is the item's index in the panel. ClearPanelDetails and
    // LoadPanelDetails write to items 3 to 10 by number, so a row inserted or moved here means
    // changing those numbers too.
    const char *caption;
    // Clicks are dispatched by this tag and not by position, so ibFloatItemClick does not depend
    // on the order of the table.
    int tag;
    // True gives the item a starting text of "0". It has to agree with the range 3 to 10 that
    // ClearPanelDetails resets.
    bool figure;
} kPanelItems[] = {{"Карта (F11)", TfBrPriceList::ptCard, false},
                   {"История (F10)", TfBrPriceList::ptHistory, false},
                   {"Параметри по обекти", TfBrPriceList::ptStockParams, false},
                   {"Нал. по обекти (F12)", TfBrPriceList::ptAvailByBG, true},
                   {"Заменими артикули", TfBrPriceList::ptReusable, true},
                   {"Цени - доставки", TfBrPriceList::ptPurchPrices, true},
                   {"Отстъпки - доставки", TfBrPriceList::ptPurchDiscounts, true},
                   {"Цени - продажби ", TfBrPriceList::ptSalePrices, true},
                   {"Отстъпки - продажби", TfBrPriceList::ptSaleDiscounts, true},
                   {"Свободно количество ", TfBrPriceList::ptFreeQty, true},
                   {"К-во на поръчка дост.", TfBrPriceList::ptOrderedQty, true},
                   {"Заяви интерес", TfBrPriceList::ptInterest, false}};

// At most two decimals and no trailing zeros: 12.50 is shown as 12.5 and 3.00 as 3.
QString figureText(double Value)
{
    return FormatFloat(QStringLiteral("0.##"), Value);
}
}   // namespace

// Defined here and not in a header, where member types that are only declared might still be
// incomplete.
TfBrPriceList::~TfBrPriceList() = default;

// ---------------------------------------------------------------------------------------------------------------
// Opening and closing

void TfBrPriceList::AfterConstruction()
{
    TfBaseEditGridFilterPanel::AfterConstruction();
    // The tree events are connected in code, as the screen declaration above has no "on" lines for
    // them.
    tvProductGroup->OnChange = TTVChangedEvent(this, &TfBrPriceList::tvProductGroupChange);
    tvProductClass->OnChange = TTVChangedEvent(this, &TfBrPriceList::tvProductClassChange);
    // The chosen node stays highlighted when the focus moves to the grid, so the user still sees
    // which group or class is narrowing the list.
    tvProductGroup->SetHideSelection(false);
    tvProductClass->SetHideSelection(false);
    // Rolling a panel out is what loads its tree, so a tree the user never opens costs no request
    // to the server.
    tpmmProductGroup->OnRollOut = TNotifyEvent(this, &TfBrPriceList::tpmmProductGroupRollOut);
    tpmmProductClass->OnRollOut = TNotifyEvent(this, &TfBrPriceList::tpmmProductClassRollOut);
}

// Sets the starting state after the inherited creation: one filter control tied to the search box,
// no tree filter, and "select and close" as the default choice. The timer and the panel items are
// made only if they do not exist yet.
void TfBrPriceList::FormCreate(TObject *Sender)
{
    TfBaseEditGridFilterPanel::FormCreate(Sender);
    try {
        prFilterControls.clear();
        FilterControlInfo info;
        info.fControl = cbxSearch;
        prFilterControls.append(info);
        prtDoSaveCds = false;
        // Null means that no tree node narrows the list; BuildTabFilter tests for exactly this.
        prvGroupOrClassFilter = Variant::Null();
        pblSelectAndClose = true;
        // An editable drop-down: the user can type a new text as well as pick an earlier one.
        cbxSearch->SetStyle(csDropDown);
        if (!tmrGetPanelDetails) {
            tmrGetPanelDetails = new TTimer(this);
            // The timer stays off until GetPanelDetails starts it, so nothing is requested before
            // a row needs its figures.
            tmrGetPanelDetails->SetEnabled(false);
            tmrGetPanelDetails->SetInterval(PanelDelayMs);
            tmrGetPanelDetails->OnTimer = TNotifyEvent(this, &TfBrPriceList::tmrGetPanelDetailsTimer);
        }
        // A panel that is already there is left as it is, so the items are not added twice.
        if (ibFloat && ibFloat->PanelCount() == 0) {
            TInspectorPanel *panel = ibFloat->AddPanel(QStringLiteral("Артикул"));
            for (const auto &i : kPanelItems) {
                TInspectorItem *item = panel->AddItem(QString::fromUtf8(i.caption), ptText);
                item->SetTag(i.tag);
                item->SetReadOnly(true);
                if (i.figure) item->SetTextValue(QStringLiteral("0"));
            }
            ibFloat->OnItemClick = TInspectorItemEvent(this, &TfBrPriceList::ibFloatItemClick);
        }
        // A list opened from the menu shows nothing until the first search.
        if (!pblShowOption.ContainsAny({so_SelectSingle, so_SelectMulty}))
            pblFilter = rows({row(QStringLiteral("1"), QStringLiteral("="), Variant(QStringLiteral("2")), QString())});
    } catch (const std::exception &e) {
        TELException(errorText(e), procName("FormCreate"));
    }
}

// Finishes the layout once the inherited show has run, then fills the search menu through
// DoSearch. The OK button's caption is set only when the list was opened for selection, since the
// choice between the two ways of selecting has no meaning otherwise.
void TfBrPriceList::FormShow(TObject *Sender)
{
    TfBaseEditGridFilterPanel::FormShow(Sender);
    try {
        // The item panel's captions are read whole and its figures beside them: its caption column fits the
        // widest caption and the panel is as wide as that and a figure need (a narrower stored width included).
        if (ibFloat && pFloat) {
            // The sample text stands for the widest figure expected, so the value column is
            // measured for it and not for the "0" shown at the start.
            const int bar = ibFloat->FitCaptions(QStringLiteral("-9999999.99"));
            constexpr int frame = 4;
            // The panel is only ever widened here: a collapsed one is left alone, and a wider
            // width chosen by the user is kept.
            if (!pFloat->Collapsed() && pFloat->Width() < bar + frame) pFloat->SetWidth(bar + frame);
        }
        // The text belongs to the separate label beside the box; a caption on the box as well
        // would show it twice.
        chbWithNonZeroQuantity->SetCaption(QString());
        pTabHolderResize(this);
        if (pblShowOption.ContainsAny({so_SelectSingle, so_SelectMulty, so_SelectNew})) SetOkBtnCaption();
        DoSearch();
    } catch (const std::exception &e) {
        TELException(errorText(e), procName("FormShow"));
    }
}

// Lays out the search row from left to right, each control placed from the one before it. Only the
// search box changes its width; the button, the check box and the label keep theirs and are moved.
void TfBrPriceList::pTabHolderResize(TObject *)
{
    // A resize may arrive before the controls exist, in which case there is nothing to lay out
    // yet.
    if (!cbxSearch || !btnApplyFilter || !chbWithNonZeroQuantity || !lbWithNonZeroQuantity) return;
    TWinControl *page = cbxSearch->Parent();
    if (!page) return;
    // The row as declared: the search box 280 wide; narrower (not below 120) when the page would cut the label.
    constexpr int kGap = 6, kBeforeCheck = 16, kMargin = 8, kWidest = 280, kNarrowest = 120;
    const int left = cbxSearch->Left();
    // The room needed to the right of the search box. With the declared widths this is 6 + 90 + 16
    // + 18 + 2 + 110 + 8 = 250.
    const int rest = kGap + btnApplyFilter->Width() + kBeforeCheck + chbWithNonZeroQuantity->Width() + 2 +
        lbWithNonZeroQuantity->Width() + kMargin;
    // With the box at 134 and 250 needed beside it, a page of 600 gives 600 - 134 - 250 = 216. The
    // button then goes to 356, the check box to 462 and the label to 482, ending 8 before the
    // edge. From 664 upwards the box stays at 280, and below 504 it stays at 120.
    const int box = qBound(kNarrowest, page->Width() - left - rest, kWidest);
    cbxSearch->SetWidth(box);
    btnApplyFilter->SetLeft(left + box + kGap);
    chbWithNonZeroQuantity->SetLeft(btnApplyFilter->Left() + btnApplyFilter->Width() + kBeforeCheck);
    lbWithNonZeroQuantity->SetLeft(chbWithNonZeroQuantity->Left() + chbWithNonZeroQuantity->Width() + 2);
}

void TfBrPriceList::FormClose(TObject *Sender, TCloseAction &Action)
{
    // Stopped before the inherited close, so that a pending tick does not ask the server for
    // figures while the form is going away.
    if (tmrGetPanelDetails) tmrGetPanelDetails->SetEnabled(false);
    TfBaseEditGridFilterPanel::FormClose(Sender, Action);
}

void TfBrPriceList::FormKeyDown(TObject *Sender, Word &Key, TShiftState Shift)
{
    // Tab in the grid goes back to the search box.
    if (Key == Word(Qt::Key_Tab) && Shift == 0 && dbgMaster && dbgMaster->Focused() && cbxSearch->CanFocus()) {
        cbxSearch->SetFocus();
        // A key set to zero counts as handled, so Tab does not also move the focus on from the
        // search box.
        Key = 0;
        return;
    }
    TfBaseEditGridFilterPanel::FormKeyDown(Sender, Key, Shift);
}

// The history is kept as one text, its entries joined by the character 127.
namespace {
// A control character that is not normally typed, so entries may contain spaces, commas or
// semicolons and still be split correctly. SaveFormSetings and GetFormSettings must use the same
// one.
const QChar kHistoryDelimiter(0x7F);
}

// Reads back what SaveFormSetings wrote, under the same key names. A picker takes only the choice
// of the OK button; its search field and text come from the caller's filter in DoSearch.
void TfBrPriceList::GetFormSettings()
{
    TfBaseEditGridFilterPanel::GetFormSettings();
    QDomDocument *xml = DM ? DM->xmlSettings() : nullptr;
    if (!xml) return;
    try {
        TStringList list;
        GetNodeFromXml(xml, FormSettingsNodeName(), list, false);
        const QString choice = list.Values(QStringLiteral("pblSelectAndClose")).trimmed();
        // A missing entry keeps the present value. A stored "1" means select and close, and any
        // other text means transfer without closing.
        if (!choice.isEmpty()) pblSelectAndClose = choice == QLatin1String("1");
        // This return has to stay below the line above, or pickers would lose their remembered
        // choice.
        if (pblShowOption.ContainsAny({so_SelectSingle, so_SelectMulty})) return;
        const QString field = list.Values(QStringLiteral("ctrSrcField")).trimmed();
        // Without a stored field the caption and the history are not restored either, so the
        // screen keeps its defaults as a whole.
        if (field.isEmpty()) return;
        prvSrcFieldName = field;
        if (!prFilterControls.isEmpty())
            prFilterControls[0].fField = list.Values(QStringLiteral("ctrSrcFieldOrigin")).trimmed().isEmpty()
                ? field
                : list.Values(QStringLiteral("ctrSrcFieldOrigin")).trimmed();
        const QString caption = list.Values(QStringLiteral("ctrBtnSrcCriteriaCaption"));
        if (!caption.isEmpty()) btnSearchCriteria->SetCaption(caption);
        // The history is rebuilt from nothing, skipping blank entries and stopping at
        // SearchItemCount, so an overlong stored text cannot make the list grow past its limit.
        slSearchItem.clear();
        for (const QString &entry : list.Values(QStringLiteral("ctrEdtSearchText")).split(kHistoryDelimiter))
            if (!entry.trimmed().isEmpty() && slSearchItem.size() < SearchItemCount) slSearchItem << entry;
        cbxSearch->Items()->Clear();
        for (const QString &entry : std::as_const(slSearchItem)) cbxSearch->Items()->Add(entry);
        // The newest entry stands first and becomes the text of the box. For an empty history
        // value(0) yields an empty text and not an error.
        cbxSearch->SetText(slSearchItem.value(0));
    } catch (const std::exception &e) {
        TELException(errorText(e), procName("GetFormSettings"));
    }
}

// Stores the settings as name=value lines in the XML settings document. The names are matched by
// text in GetFormSettings, so the two methods must be changed together.
void TfBrPriceList::SaveFormSetings()
{
    TfBaseEditGridFilterPanel::SaveFormSetings();
    QDomDocument *xml = DM ? DM->xmlSettings() : nullptr;
    // A form without an id is not saved.
    if (!xml || pblForm_Id == 0) return;
    try {
        TStringList list;
        // A picker shows its caller's field and text, so these are not written over the ones the
        // user left in the ordinary list.
        if (!pblShowOption.ContainsAny({so_SelectSingle, so_SelectMulty})) {
            list.Add(QStringLiteral("ctrSrcField=") + prvSrcFieldName);
            list.Add(QStringLiteral("ctrSrcFieldOrigin=") +
                     (prFilterControls.isEmpty() ? prvSrcFieldName : prFilterControls[0].fField));
            list.Add(QStringLiteral("ctrBtnSrcCriteriaCaption=") + btnSearchCriteria->Caption());
            list.Add(QStringLiteral("ctrEdtSearchText=") + slSearchItem.join(kHistoryDelimiter));
        }
        // Written for both kinds of opening, because GetFormSettings reads it for both.
        list.Add(QStringLiteral("pblSelectAndClose=") +
                 (pblSelectAndClose ? QStringLiteral("1") : QStringLiteral("0")));
        SaveNodeToXml(xml, FormSettingsNodeName(), list, false);
    } catch (const std::exception &e) {
        TELException(errorText(e), procName("SaveFormSetings"));
    }
}

// Rebuilds the search menu from the open data set and, for a picker, copies the caller's first
// condition into the search controls. It does not run a search itself.
void TfBrPriceList::DoSearch()
{
    // The search menu: one item per visible field of the list, captioned with its display name.
    pmSearchOptions->Items()->Clear();
    if (!cdsMaster || !cdsMaster->Active()) return;
    // A picker opened with the caller's filter shows its first condition in the search controls.
    if (pblShowOption.ContainsAny({so_SelectSingle, so_SelectMulty}) && pblFilter.IsArray() && pblFilter.Count() > 0) {
        const Variant first = pblFilter[pblFilter.LowBound()];
        // More than two elements are needed, since the value is read from the third position of
        // the row.
        if (first.IsArray() && first.Count() > 2) {
            // Takes what follows the first dot: "N_Item.Code" gives "Code". A field without a dot
            // gives an empty text, so a condition such as 1 = 1 does not reach the search box.
            const QString column = VarToStr(first[first.LowBound()]).section(u'.', 1);
            if (cdsMaster->FindField(column)) {
                SetSrcField(column);
                cbxSearch->SetText(VarToStr(first[first.LowBound() + 2]));
            }
        }
    }
    for (int i = 0; i < cdsMaster->FieldCount(); ++i) {
        TField *f = cdsMaster->Fields().at(i);
        if (!f->Visible()) continue;
        // The item is owned by the form. The click handler finds its field again by caption, so
        // the caption has to be the field's display label.
        auto *item = new TMenuItem(this);
        item->SetCaption(f->DisplayLabel());
        item->SetTag(i);
        item->OnClick = TNotifyEvent(this, &TfBrPriceList::pmSearchOptionsFieldMenuItemClick);
        pmSearchOptions->Items()->Add(item);
    }
}

// Brings the button's caption and the two menu marks in line with pblSelectAndClose, so it has to
// be called after each change of that flag. Exactly one of the two menu items ends up checked.
void TfBrPriceList::SetOkBtnCaption()
{
    if (!btnOk) return;
    btnOk->SetCaption(pblSelectAndClose ? MessageTextOr(QStringLiteral("str_Select"), QStringLiteral("Избери"))
                                        : MessageTextOr(QStringLiteral("str_Transfer"), QStringLiteral("Пренеси")));
    // The menu items are looked up by the names given in the screen declaration. If one is renamed
    // there, the lookup finds nothing and its mark is no longer updated.
    if (auto *select = dynamic_cast<TMenuItem *>(FindComponent(QStringLiteral("miSelect"))))
        select->SetChecked(pblSelectAndClose);
    if (auto *transfer = dynamic_cast<TMenuItem *>(FindComponent(QStringLiteral("miTransfer"))))
        transfer->SetChecked(!pblSelectAndClose);
}

// Serves both items of the OK button's menu and tells them apart by the tag from the declaration:
// 0 is select and close, 1 is transfer. The choice is only remembered here; nothing is selected
// until the button is used.
void TfBrPriceList::miSelectClick(TObject *Sender)
{
    auto *item = dynamic_cast<TMenuItem *>(Sender);
    if (!item) return;
    pblSelectAndClose = item->Tag() == 0;
    SetOkBtnCaption();
}

// ---------------------------------------------------------------------------------------------------------------
// Search

void TfBrPriceList::SetSrcField(const QString &FieldName)
{
    TField *f = cdsMaster ? cdsMaster->FindField(FieldName) : nullptr;
    if (!f) return;
    prvSrcFieldName = f->FieldName();
    btnSearchCriteria->SetCaption(f->DisplayLabel());
    if (!prFilterControls.isEmpty()) {
        prFilterControls[0].fField = f->FieldName();
        // The display field belonged to the previous choice and must not stay beside the new one.
        prFilterControls[0].fDisplayField.clear();
    }
}

// The common path of the button, the Enter key and the stock box. Exceptions are left to those
// callers, which log them under their own names.
void TfBrPriceList::runSearch()
{
    // The stored field may no longer be in the list, or none may have been chosen yet. The user is
    // told so instead of getting an unfiltered result.
    if (!cdsMaster || !cdsMaster->FindField(prvSrcFieldName)) {
        MessageDlgEx(
            MessageTextOr(QStringLiteral("err_NotChosenSearchField"), QStringLiteral("Не е избрано поле за търсене!")),
            mtError, MsgButtons({mbOK}), 0);
        return;
    }
    // GetFormSettings may have put the field's origin here, so the plain field name is set again
    // before each search.
    if (!prFilterControls.isEmpty()) prFilterControls[0].fField = prvSrcFieldName;
    OnChange(cbxSearch);
    // The focus goes to the grid so that the found rows can be walked with the keyboard; Tab
    // brings it back to the search box through FormKeyDown.
    if (dbgMaster && dbgMaster->CanFocus()) dbgMaster->SetFocus();
}

void TfBrPriceList::btnApplyClick(TObject *)
{
    try {
        runSearch();
    } catch (const std::exception &e) {
        TELException(errorText(e), procName("btnApplyClick"));
    }
}

void TfBrPriceList::cbxSearchKeyPress(TObject *, QChar &Key)
{
    // Other keys pass through untouched, so typing does not start a search.
    if (Key != QChar(u'\r') && Key != QChar(u'\n')) return;
    // The key is cleared before the search, so Enter is not processed a second time by the box
    // itself.
    Key = QChar();
    try {
        runSearch();
    } catch (const std::exception &e) {
        TELException(errorText(e), procName("cbxSearchKeyPress"));
    }
}

// Ticking or clearing the box searches at once, with the text that stands in the search box at
// that moment.
void TfBrPriceList::chbWithNonZeroQuantityClick(TObject *)
{
    try {
        runSearch();
    } catch (const std::exception &e) {
        TELException(errorText(e), procName("chbWithNonZeroQuantityClick"));
    }
}

// Puts a new text at the front of the history and drops the oldest ones beyond SearchItemCount. An
// empty text is not kept, and a text already there stays in its place without a second copy. The
// comparison is case-sensitive, so "abc" and "ABC" are two entries.
void TfBrPriceList::AddToSearchItem()
{
    const QString text = cbxSearch->Text().trimmed();
    if (text.isEmpty() || slSearchItem.contains(text)) return;
    slSearchItem.prepend(text);
    while (slSearchItem.size() > SearchItemCount) slSearchItem.removeLast();
    cbxSearch->Items()->Clear();
    for (const QString &s : std::as_const(slSearchItem)) cbxSearch->Items()->Add(s);
    // Refilling the list may disturb the edit text, so it is put back, now without the surrounding
    // spaces.
    cbxSearch->SetText(text);
}

// Composes the search filter and hands it back both through the parameter and as the result. With
// "abc" typed and the stock box ticked the rows are: origin LIKE abc AND, stock > 0 AND, stock IS
// NOT NULL. A chosen tree node is joined to them at the end.
Variant TfBrPriceList::BuildTabFilter(Variant &Filter)
{
    AddToSearchItem();
    // The search replaces every filter before it but the catalogue's own.
    pblFilter = defaultCatalogueFilter();
    TField *f = cdsMaster ? cdsMaster->FindField(prvSrcFieldName) : nullptr;
    // The origin names the column as the server knows it; the field's own name is used only when
    // no origin is set.
    const QString origin = f ? (f->Origin().isEmpty() ? f->FieldName() : f->Origin()) : QString();
    const QString text = cbxSearch->Text().trimmed();
    const bool stock = chbWithNonZeroQuantity->Checked();
    // The first row carries AND only if stock rows follow. Without a field or a text it becomes 1
    // = 1, which matches every item and still gives the stock rows something to be joined to.
    TVariantArray out;
    if (!origin.isEmpty() && !text.isEmpty())
        out << row(origin, QStringLiteral("LIKE"), Variant(text), stock ? QStringLiteral("AND") : QString());
    else
        out << row(QStringLiteral("1"), QStringLiteral("="), Variant(QStringLiteral("1")),
                   stock ? QStringLiteral("AND") : QString());
    if (stock) out << stockRows(QString());
    Filter = rows(out);
    // The tree filter is joined here and not stored in the search rows, so it stays in force
    // through later searches until it is replaced or removed.
    if (!VarIsNull(prvGroupOrClassFilter)) Filter = GetAllFilter(Filter, prvGroupOrClassFilter);
    return Filter;
}

void TfBrPriceList::pmSearchOptionsFieldMenuItemClick(TObject *Sender)
{
    try {
        auto *item = dynamic_cast<TMenuItem *>(Sender);
        if (!item || !cdsMaster) return;
        // The ampersand that marks a shortcut letter may be part of a menu caption but not of the
        // display label. Both sides are put in upper case, so the comparison ignores case.
        const QString caption = QString(item->Caption()).remove(u'&').toUpper();
        for (int i = 0; i < cdsMaster->FieldCount(); ++i) {
            TField *f = cdsMaster->Fields().at(i);
            if (f->Visible() && f->DisplayLabel().toUpper() == caption) {
                SetSrcField(f->FieldName());
                // The present text is searched again in the new field at once, and the loop stops
                // at the first visible field with that caption.
                OnChange(cbxSearch);
                return;
            }
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), procName("pmSearchOptionsFieldMenuItemClick"));
    }
}

// Opens the menu just below the criteria button. Its entries are those that DoSearch built from
// the visible fields.
void TfBrPriceList::acSelectFilterFieldExecute(TObject *)
{
    const TPoint at = btnSearchCriteria->ClientToScreen(TPoint{0, btnSearchCriteria->Height()});
    pmSearchOptions->Popup(at.X, at.Y);
}

void TfBrPriceList::btnFunctionsClick(TObject *)
{
    // Under the button; the window system moves a menu that would leave the screen back onto it.
    const TPoint at = btnFunctions->ClientToScreen(TPoint{0, btnFunctions->Height()});
    pmFunctions->Popup(at.X, at.Y);
}

void TfBrPriceList::acRemoveFilterExecute(TObject *Sender)
{
    TfBaseEditGridFilterPanel::acRemoveFilterExecute(Sender);
    if (chbWithNonZeroQuantity->Checked())
        pblRestrictFilter = GetAllFilter(pblRestrictFilter, rows(stockRows(QString())));
    // Forgets the chosen node, so that the next search is no longer narrowed by a group or class.
    prvGroupOrClassFilter = Variant::Null();
}

void TfBrPriceList::acExportExecute(TObject *Sender)
{
    try {
        // Closing the data set makes loadTree fetch the groups again at the next roll-out, as it
        // skips only a data set that is open and has rows. The tree is cleared with it, so no
        // nodes remain without data behind them.
        if (cdsProductGroup->Active()) cdsProductGroup->Close();
        ClearDBTreeView(cdsProductGroup, tvProductGroup);
    } catch (const std::exception &e) {
        // A failure here is logged and the export still goes ahead.
        TELException(errorText(e), procName("acExportExecute"));
    }
    TfBaseEditGridFilterPanel::acExportExecute(Sender);
}

// ---------------------------------------------------------------------------------------------------------------
// The product group and class trees

void TfBrPriceList::loadTree(int DsIndex, TIncClientDataSet *Data, TTreeView *Tree, const QString &CompanyField)
{
    // A tree that already has rows is not fetched again. One that came back empty is, so newly
    // entered groups appear without reopening the screen.
    if (Data->Active() && !Data->IsEmpty()) return;
    try {
        if (Data->Active()) Data->Close();
        // The index is checked before the entry is taken by reference, since a form description
        // with fewer data sets has no such entry.
        if (pblUsedCDS.size() <= DsIndex) return;
        TCDSOptions &entry = pblUsedCDS[DsIndex];
        Variant descr;
        const Variant filter = rows({row(CompanyField, QStringLiteral("="), Variant(LocalData.CompanyID), QString())});
        // No connection and a non-zero answer end the same way: the exception is caught below and
        // logged, and the data set is not opened.
        if (!DM || !DM->ServerCalls() ||
            DM->ServerCalls()->RequestData(pblForm_Id, DsIndex, entry.ProviderName, filter, QString(), pblParams, descr,
                                           1) != 0)
            throw Exception(MessageTextOr(QStringLiteral("err_NoSQL_Found"),
                                          QStringLiteral("В базата не е намерена SQL заявка за тази форма!")));
        // The field description just received replaces the old one, and the tags are marked as not
        // fetched, before the data set is opened.
        entry.vFieldsDescr = descr;
        entry.TagsFetched = false;
        Data->Open();
        RedrawDBTreeView(Data, Tree, true, QStringLiteral("Caption"));
    } catch (const std::exception &e) {
        TELException(errorText(e), procName("pSlideShowTabSlideOut"));
    }
}

void TfBrPriceList::tpmmProductGroupRollOut(TObject *)
{
    loadTree(1, cdsProductGroup, tvProductGroup, QStringLiteral("N_ProductGroup.Comp_Id"));
}

void TfBrPriceList::tpmmProductClassRollOut(TObject *)
{
    loadTree(2, cdsProductClass, tvProductClass, QStringLiteral("N_ProductClass.Comp_Id"));
}

// Both trees share one filter variable, so choosing a class replaces a chosen group and the other
// way round; the two never add up.
void TfBrPriceList::groupOrClassChange(TTreeNode *Node, bool Group)
{
    // A change event can come without a node, for instance when the tree is cleared. The filter is
    // then left as it was.
    if (!Node) return;
    try {
        // The operator text opens two brackets and the value text closes them, so the two must be
        // changed together. For company C1 and group node 25 the value is 'C1',1,'25')) and the
        // flag 1 would be 0 for a class. The ids are quoted with QuotedStr because they become
        // part of the text.
        const QString id = TreeNodeKey(Node);
        pblFiltered = true;
        // The node and every node below it: the server's tree function, its arguments bound.
        prvGroupOrClassFilter =
            rows({row(Group ? QStringLiteral("N_Item.ProductGroup_Id") : QStringLiteral("N_Item.ProductClass_Id"),
                      QStringLiteral("in (SELECT Id FROM fn_GetTreeRecursionItems("),
                      Variant(QuotedStr(LocalData.CompanyID) + (Group ? QStringLiteral(",1,") : QStringLiteral(",0,")) +
                              QuotedStr(id) + QStringLiteral("))")),
                      QString())});
        // Runs the search again with the text now in the box, so the node narrows that search and
        // does not replace it.
        OnChange(cbxSearch);
    } catch (const std::exception &e) {
        TELException(errorText(e), procName(Group ? "tvProductGroupChange" : "tvProductClassChange"));
    }
}

void TfBrPriceList::tvProductGroupChange(TObject *, TTreeNode *Node)
{
    groupOrClassChange(Node, true);
}

void TfBrPriceList::tvProductClassChange(TObject *, TTreeNode *Node)
{
    groupOrClassChange(Node, false);
}

// ---------------------------------------------------------------------------------------------------------------
// The item panel

TInspectorPanel *TfBrPriceList::ItemPanel() const
{
    return ibFloat && ibFloat->PanelCount() > 0 ? ibFloat->Panels(0) : nullptr;
}

// Resets just the figure items, by position. The captions before and after them have no figure to
// clear.
void TfBrPriceList::ClearPanelDetails()
{
    TInspectorPanel *panel = ItemPanel();
    if (!panel) return;
    for (int i = 3; i <= 10 && i < panel->ItemCount(); ++i) panel->Items(i)->SetTextValue(QStringLiteral("0"));
}

// Zeroes the figures at once, so those of the previous item are not read as belonging to the new
// one, and leaves the request to the timer.
void TfBrPriceList::GetPanelDetails()
{
    ClearPanelDetails();
    if (!tmrGetPanelDetails) return;
    // Switching the timer off and on starts its delay from the beginning. When calls follow each
    // other faster than PanelDelayMs, as on quick scrolling, only the last one leads to a request.
    tmrGetPanelDetails->SetEnabled(false);
    tmrGetPanelDetails->SetEnabled(true);
}

void TfBrPriceList::tmrGetPanelDetailsTimer(TObject *)
{
    LoadPanelDetails();
}

// Asks the server for the current item's parameters and spreads the answer over items 3 to 10. On
// an empty list, a missing connection or a short answer the figures stay at zero.
void TfBrPriceList::LoadPanelDetails()
{
    // The timer would otherwise fire again at each interval; this makes every start good for one
    // request.
    if (tmrGetPanelDetails) tmrGetPanelDetails->SetEnabled(false);
    TInspectorPanel *panel = ItemPanel();
    if (!panel) return;
    try {
        ClearPanelDetails();
        if (!cdsMaster || !cdsMaster->Active() || cdsMaster->IsEmpty()) return;
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        if (!server) return;
        const Variant now(Now());
        // The server reads these values by position, so the nulls and zeros hold places and must
        // not be left out. Both time values come from the same moment.
        const Variant request =
            VarArrayOf({Variant(2), Variant(rowText("Id")), Variant::Null(), Variant(rowText("Measure_Id")),
                        Variant::Null(), Variant::Null(), Variant(0), now, Variant(0), now, Variant(0),
                        Variant(rowText("VATProdPostGroup_Id")), Variant(0), Variant::Null()});
        Variant r;
        // Sixteen values are needed because the last one used below is number 15, counted from
        // zero.
        if (server->GetItemParams(request, r) < 1 || !r.IsArray() || r.Count() < 16) return;
        // A null or a text that is not a number becomes 0, so a missing figure counts as nothing
        // in the sums.
        auto at = [&r](int i) { return VarToStr(r[r.LowBound() + i]).toDouble(); };
        // Values of the answer in the order of panel items 3 to 8: item 3 takes value 0, item 4
        // takes value 3, and so on up to item 8 with value 7. Values 1 and 2 are skipped here, as
        // they go into the free quantity.
        const int shown[] = {0, 3, 4, 5, 6, 7};
        for (int i = 0; i < 6; ++i) panel->Items(3 + i)->SetTextValue(figureText(at(shown[i])));
        // Free: the store's stock less what customers ordered, service orders use and was invoiced but not
        // shipped, with stock gone out by export and the vendors' orders received taken off.
        const double exported = at(14);
        // With 10 in stock, deductions of 2, 1 and 1, an export value of -3 and nothing in value
        // 15, the result is 10 - 2 - 1 - 1 - 3 = 3. The result may be negative and is shown as it
        // is.
        panel->Items(9)->SetTextValue(
            figureText(at(2) - at(9) - at(12) - at(1) + (exported < 0 ? exported : 0) - at(15)));
        // With 4 on order and an export value of 5 this shows 9; with -3 it stays at 4.
        panel->Items(10)->SetTextValue(figureText(at(8) + (exported > 0 ? exported : 0)));
    } catch (const std::exception &e) {
        TELException(errorText(e), procName("GetPanelDetails"));
    }
}

// Sends a click on the item panel to a screen for the current item. Items that also have a menu
// command call that command's handler, so both ways open the same thing; the handlers do not use
// their sender, so nullptr will do.
void TfBrPriceList::ibFloatItemClick(TObject *, TInspectorPanel *, TInspectorItem *Item)
{
    if (!Item) return;
    try {
        const QString id = rowText("Id");
        // Quoted, because it is placed in filter rows as a ready literal. The discount parameters
        // below take the same date without quotes.
        const QString today = QuotedStr(FormatDateTime(QStringLiteral("yyyymmdd"), Date()));
        // Prices valid today for the item: from before today or open, until after today or open.
        auto validity = [&]() {
            return VarArrayOf(
                {row(QStringLiteral("N_SalesPrice.Item_Id"), QStringLiteral("="), Variant(id), QStringLiteral("AND")),
                 VarArrayOf({Variant(QStringLiteral("N_SalesPrice.StartingDate")), Variant(QStringLiteral("<")),
                             Variant(today), Variant(QStringLiteral("OR")), Variant(QStringLiteral("("))}),
                 VarArrayOf({Variant(QStringLiteral("N_SalesPrice.StartingDate")), Variant(QStringLiteral("IS")),
                             Variant::Null(), Variant(QString()), Variant(QStringLiteral(") AND"))}),
                 VarArrayOf({Variant(QStringLiteral("N_SalesPrice.EndingDate")), Variant(QStringLiteral(">")),
                             Variant(today), Variant(QStringLiteral("OR")), Variant(QStringLiteral("("))}),
                 VarArrayOf({Variant(QStringLiteral("N_SalesPrice.EndingDate")), Variant(QStringLiteral("IS")),
                             Variant::Null(), Variant(QString()), Variant(QStringLiteral(")"))})});
        };
        // Name and value pairs instead of filter rows, since screen 622 gets them as parameters.
        // Side is 1 for purchases and 0 for sales, and the contragent is left empty.
        auto discounts = [&](int Side) {
            return VarArrayOf({VarArrayOf({Variant(QStringLiteral("SaleOrPurhchase")), Variant(Side)}),
                               VarArrayOf({Variant(QStringLiteral("Item_id")), Variant(id)}),
                               VarArrayOf({Variant(QStringLiteral("DocumentDate")),
                                           Variant(FormatDateTime(QStringLiteral("yyyymmdd"), Date()))}),
                               VarArrayOf({Variant(QStringLiteral("Contragent_id")), Variant(QString())})});
        };
        switch (Item->Tag()) {
        case ptCard:
            acItemCardExecute(nullptr);
            break;
        case ptHistory:
            acItemHistoryExecute(nullptr);
            break;
        case ptAvailByBG:
            acAvalByBGExecute(nullptr);
            break;
        case ptReusable:
            acReusableItemsExecute(nullptr);
            break;
        // Purchase and sale prices share the validity rows and differ in the screen and in the
        // restriction: SaleOrPurchase is 1 here and 0 for sales.
        case ptPurchPrices:
            openItemScreen(
                710, validity(),
                rows({row(QStringLiteral("N_SalesPrice.SaleOrPurchase"), QStringLiteral("="), Variant(1), QString())}),
                Variant::Null());
            break;
        case ptPurchDiscounts:
            openItemScreen(622, Variant::Null(), Variant::Null(), discounts(1));
            break;
        case ptSalePrices:
            openItemScreen(
                440, validity(),
                rows({row(QStringLiteral("N_SalesPrice.SaleOrPurchase"), QStringLiteral("="), Variant(0), QString())}),
                Variant::Null());
            break;
        case ptSaleDiscounts:
            openItemScreen(622, Variant::Null(), Variant::Null(), discounts(0));
            break;
        case ptFreeQty:
            openItemScreen(10800, Variant::Null(),
                           rows({row(QStringLiteral("dv_BlockedQty.Code"), QStringLiteral("="), Variant(id),
                                     QStringLiteral("AND")),
                                 row(QStringLiteral("dv_BlockedQty.BusinessGroup_Id"), QStringLiteral("="),
                                     Variant(LocalData.BGId), QString())}),
                           Variant::Null());
            break;
        case ptOrderedQty:
            openItemScreen(10790, Variant::Null(),
                           rows({row(QStringLiteral("Code"), QStringLiteral("="), Variant(id), QString())}),
                           Variant::Null());
            break;
        // The item is also passed as a default value, so a record added in the opened screen can
        // start with this item's id.
        case ptStockParams:
            openItemScreen(
                2080, Variant::Null(),
                rows({row(QStringLiteral("R_StockKeepingUnits.Item_Id"), QStringLiteral("="), Variant(id), QString())}),
                Variant::Null(), TDefaultValues{{QStringLiteral("Item_Id"), Variant(id), 0, false}});
            break;
        case ptInterest:
            acRequestInterestExecute(nullptr);
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), procName("ibFloatItemClick"));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Item commands

QString TfBrPriceList::rowText(const char *Field) const
{
    if (!cdsMaster || !cdsMaster->Active() || cdsMaster->IsEmpty()) return QString();
    TField *f = cdsMaster->FindField(QString::fromLatin1(Field));
    return f ? f->AsString() : QString();
}

// Opens a related screen only when there is a current row. The item handlers rely on this test:
// they build their filters first, with empty ids on an empty list, and those filters are then
// never used.
void TfBrPriceList::openItemScreen(int FormId, const Variant &Filter, const Variant &Restrict, const Variant &Params,
                                   const TDefaultValues &Defaults)
{
    if (!cdsMaster || !cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    RequestForm(FormId, {so_Normal}, Filter, Restrict, Params, nullptr, Defaults, this, this);
}

void TfBrPriceList::acItemCardExecute(TObject *)
{
    try {
        // An empty or non-numeric flag counts as 0 and leads to form 401; any other number leads
        // to 3051.
        const int form = StrToIntDef(rowText("IsVehicleModification"), 0) != 0 ? 3051 : 401;
        openItemScreen(form,
                       rows({row(QStringLiteral("N_Item.Id"), QStringLiteral("="), Variant(rowText("Id")), QString())}),
                       Variant::Null(), Variant::Null());
    } catch (const std::exception &e) {
        TELException(errorText(e), procName("acItemCardExecute"));
    }
}

// Passes the store as the filter, and the item together with the company as the restriction, which
// is a separate argument of openItemScreen.
void TfBrPriceList::acItemHistoryExecute(TObject *)
{
    try {
        openItemScreen(390,
                       rows({row(QStringLiteral("dv_ItemEntry.BusinessGroup_Id"), QStringLiteral("="),
                                 Variant(LocalData.BGId), QString())}),
                       rows({row(QStringLiteral("dv_ItemEntry.Item_Id"), QStringLiteral("="), Variant(rowText("Id")),
                                 QStringLiteral("AND")),
                             row(QStringLiteral("dv_ItemEntry.Comp_Id"), QStringLiteral("="),
                                 Variant(LocalData.CompanyID), QString())}),
                       Variant::Null());
    } catch (const std::exception &e) {
        TELException(errorText(e), procName("acItemHistoryExecute"));
    }
}

void TfBrPriceList::acAvalByBGExecute(TObject *)
{
    try {
        openItemScreen(
            880, Variant::Null(),
            rows({row(QStringLiteral("G_LItemEntry_0.SLevel"), QStringLiteral("="), Variant(3), QStringLiteral("AND")),
                  row(QStringLiteral("G_LItemEntry_0.fComp_Id"), QStringLiteral("="), Variant(LocalData.CompanyID),
                      QStringLiteral("AND")),
                  row(QStringLiteral("G_LItemEntry_0.fItem_Id"), QStringLiteral("="), Variant(rowText("Id")),
                      QString())}),
            Variant::Null());
    } catch (const std::exception &e) {
        TELException(errorText(e), procName("acAvalByBGExecute"));
    }
}

// Shows the interchangeable items in this same list instead of opening another screen: the filter
// is replaced by the current item's reusable group. An item without a group gets a message, since
// an empty group would not point to real substitutes.
void TfBrPriceList::acReusableItemsExecute(TObject *)
{
    try {
        if (!cdsMaster || !cdsMaster->Active() || cdsMaster->IsEmpty()) return;
        TField *group = cdsMaster->FindField(QStringLiteral("ReusableGroup_Id"));
        if (!group || group->IsNull() || group->AsString().trimmed().isEmpty()) {
            MessageDlgEx(MessageTextOr(QStringLiteral("inf_NoReusableItemsToThisItem"),
                                       QStringLiteral("Артикула няма заменими артикули")),
                         mtInformation, MsgButtons({mbOK}), 0);
            return;
        }
        SetPblFilter(rows({row(QStringLiteral("N_Item.ReusableGroup_Id"), QStringLiteral("="),
                               Variant(group->AsString()), QString())}),
                     pblParams, false);
    } catch (const std::exception &e) {
        TELException(errorText(e), procName("acReusableItemsExecute"));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Barcodes

void TfBrPriceList::BarcodeCallBack(const QString &Barcode, double, int CodeType)
{
    try {
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        if (!server) return;
        const QString code = Barcode.trimmed();
        if (code.isEmpty()) return;
        Variant found;
        const int n = server->RequestValue(
            0, QStringLiteral("N_ItemCrossRef"), QStringLiteral("Item_Id"),
            rows({row(QStringLiteral("N_ItemCrossRef.Comp_Id"), QStringLiteral("="), Variant(LocalData.CompanyID),
                      QStringLiteral("AND")),
                  row(QStringLiteral("N_ItemCrossRef.Cross_Ref_Type"), QStringLiteral("="), Variant(CodeType),
                      QStringLiteral("AND")),
                  row(QStringLiteral("N_ItemCrossRef.Cross_Ref_No"), QStringLiteral("="), Variant(code), QString())}),
            found, true);
        // A negative count means that the request failed, which is different from finding nothing:
        // the list then keeps its present filter.
        if (n < 0) return;
        QStringList items;
        // An element may be a value or a row holding the value first; both are reduced to one id.
        // Empty and repeated ids are dropped, so no condition appears twice.
        auto take = [&items](const Variant &v) {
            const Variant value = v.IsArray() && v.Count() > 0 ? v[v.LowBound()] : v;
            const QString id = VarToStr(value).trimmed();
            if (!id.isEmpty() && !items.contains(id)) items << id;
        };
        // Several results come as an array to be walked, while a single one may come as a plain
        // value.
        if (n > 0 && found.IsArray())
            for (const Variant &v : found.Elements()) take(v);
        else if (n > 0)
            take(found);
        // A code without a cross reference is tried as the item's own id.
        if (items.isEmpty()) items << code;
        // For the ids 12 and 40 the rows are N_Item.Id = 12 OR, N_Item.Id = 40. The last join is
        // left empty, as nothing follows it.
        TVariantArray terms;
        for (int i = 0; i < items.size(); ++i)
            terms << row(QStringLiteral("N_Item.Id"), QStringLiteral("="), Variant(items[i]),
                         i + 1 < items.size() ? QStringLiteral("OR") : QString());
        SetPblFilter(rows(terms), pblParams, false);
    } catch (const std::exception &e) {
        TELException(errorText(e), procName("BarcodeCallBack"));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Interest requests

void TfBrPriceList::acRequestInterestExecute(TObject *)
{
    try {
        const bool empty = !cdsMaster || !cdsMaster->Active() || cdsMaster->IsEmpty();
        if (empty && cbxSearch->Text().trimmed().isEmpty()) return;
        QString item = empty ? cbxSearch->Text().trimmed() : rowText("Id");
        QString description = empty ? QString() : rowText("Description");
        QString comment, contragent;
        double quantity = 1;
        // The dialog receives these variables by reference and may change them, including the
        // item. When it returns false nothing is stored or sent.
        if (!CreateRequestInterestComment(comment, item, description, contragent, quantity, this)) return;
        // DoRequestInterest takes no parameters and reads these members, so they must be set
        // before it is called.
        prvItem_Id = item.trimmed();
        prvItem_Description = description;
        prvContragent_Id = contragent;
        prvQuantity = quantity;
        prvInterestComment = comment;
        // Compared after rounding to two decimals: 0.004 counts as no quantity, 0.01 does not. The
        // sign is ignored here, as it is when the request is sent.
        const bool noQuantity = std::round(std::fabs(quantity) * 100.0) == 0.0;
        if (!noQuantity && !prvItem_Id.isEmpty()) {
            if (DoRequestInterest())
                MessageDlgEx(
                    MessageTextOr(QStringLiteral("msg_OperSuccess"), QStringLiteral("Операцията завърши успешно!")),
                    mtInformation, MsgButtons({mbOK}), 0);
            else
                MessageDlgEx(MessageTextOr(QStringLiteral("msg_OperNotCompleted"),
                                           QStringLiteral("Операцията приключи с грешки !")),
                             mtError, MsgButtons({mbOK}), 0);
            return;
        }
        QString text =
            MessageTextOr(QStringLiteral("msg_OperNotCompleted"), QStringLiteral("Операцията приключи с грешки !"));
        // Three cases: both values missing, only the item missing, and otherwise only the quantity
        // missing. The last branch needs no test, because a request with both values has already
        // returned above.
        if (prvItem_Id.isEmpty() && noQuantity)
            text += QStringLiteral("\r\n") +
                MessageTextOr(QStringLiteral("msg_NoQuantityAndContrOrItemValues"),
                              QStringLiteral("Не са въведени количество и контрагент или артикул!"));
        else if (prvItem_Id.isEmpty())
            text += QStringLiteral(" ") +
                MessageTextOr(QStringLiteral("msg_ContragentOrItemCode"),
                              QStringLiteral("Не е въведен контрагент или код на артикул!"));
        else
            text += QStringLiteral(" ") +
                MessageTextOr(QStringLiteral("msg_QuantityValue"),
                              QStringLiteral("Количеството трябва да е различно от нула!"));
        MessageDlgEx(text, mtError, MsgButtons({mbOK}), 0);
    } catch (const std::exception &e) {
        TELException(errorText(e), procName("acRequestInterestExecute"));
    }
}

// Sends the request stored in the members. It returns true only when the procedure answers 0; an
// exception is logged and becomes false, so the caller shows a single message for any failure.
bool TfBrPriceList::DoRequestInterest()
{
    try {
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        if (!server) return false;
        // Every value is bound by the server's routine; the company and the user are the session's.
        const Variant args =
            VarArrayOf({Variant(LocalData.CompanyID), Variant(LocalData.UserId), Variant(LocalData.BGId),
                        Variant(prvItem_Id), Variant(prvItem_Description), Variant(prvContragent_Id),
                        Variant(std::fabs(prvQuantity)), Variant(prvInterestComment)});
        return server->ExecuteStoredProcedure(QStringLiteral("usp_PriceListRequestInterest"), args) == 0;
    } catch (const std::exception &e) {
        TELException(errorText(e), procName("DoRequestInterest"));
        return false;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Documents and transfers

int TfBrPriceList::TargetFormId(int Kind)
{
    const struct {
        const char *key;
        int fallback;
    } kinds[] = {{"c_PriceListToSale", 10111},
                 {"c_PriceListToSaleOrder", 10171},
                 {"c_PriceListToSaleOffer", 10161},
                 {"c_PriceListToTran", 10411}};
    // Kinds count from 1 and the table from 0, so the range is checked before indexing. The 0
    // returned here makes openDocument do nothing.
    if (Kind < 1 || Kind > 4) return 0;
    const auto &k = kinds[Kind - 1];
    bool ok = false;
    const int id = MessageTextOr(QString::fromLatin1(k.key), QString()).trimmed().toInt(&ok);
    return ok && id > 0 ? id : k.fallback;
}

// The quantity entered in the row, or 1 when the field is missing, null, zero or negative. Each
// generated line therefore has a positive quantity even if the user typed none.
double TfBrPriceList::rowQuantity() const
{
    TField *f = cdsMaster ? cdsMaster->FindField(QStringLiteral("Custom_Quantity")) : nullptr;
    const double q = f && !f->IsNull() ? f->AsFloat() : 0.0;
    return q > 0 ? q : 1.0;
}

// Opens a document screen and fills it from this list. The order is fixed: collect the lines, open
// the screen, find it, fill it, then walk its lines if asked. Header goes in with the opening
// request, the lines only afterwards.
void TfBrPriceList::openDocument(int FormId, const TDefaultValues &Header, bool SaleLines, bool WalkQuantities)
{
    if (FormId <= 0 || !cdsMaster || !cdsMaster->Active() || cdsMaster->IsEmpty()) return;
    // The lines first, from the marks (in their order) or the current row: the new screen's opening moves nothing here.
    TDefaultValues values;
    // Adds one line as two values, with the last flag true on the second of them. For two marked
    // rows, A with quantity 3 and B with none, a sale gets Code A, Quantity 3, Code B, Quantity 1.
    // Transfers use Item_Id and put the quantity first.
    auto add = [&]() {
        const Variant id(rowText("Id")), quantity(rowQuantity());
        if (SaleLines) {
            values.append({QStringLiteral("Code"), id, 1, false});
            values.append({QStringLiteral("Quantity"), quantity, 1, true});
        } else {
            values.append({QStringLiteral("Quantity"), quantity, 1, false});
            values.append({QStringLiteral("Item_Id"), id, 1, true});
        }
    };
    const int marked = dbgMaster ? dbgMaster->SelectedCount() : 0;
    if (marked > 0) {
        // The marks are copied before the cursor moves, and the current position is kept so that
        // the user's row can be restored afterwards.
        QList<TBookmark> marks;
        for (int i = 0; i < marked; ++i) marks << dbgMaster->SelectedBookmark(i);
        const TBookmark here = cdsMaster->GetBookmark();
        // A mark whose row is no longer in the data set is skipped instead of moving the cursor to
        // a wrong place.
        for (const TBookmark &m : marks)
            if (cdsMaster->BookmarkValid(m)) {
                cdsMaster->GotoBookmark(m);
                add();
            }
        if (cdsMaster->BookmarkValid(here)) cdsMaster->GotoBookmark(here);
    } else {
        add();
    }
    // The filter 2 = 1 matches nothing, so the screen opens without existing documents. This list
    // is passed as the last argument, and the search below relies on finding it as the caller.
    RequestForm(FormId, {so_Normal},
                rows({row(QStringLiteral("2"), QStringLiteral("="), Variant(QStringLiteral("1")), QString())}),
                Variant::Null(), Variant::Null(), nullptr, Header, nullptr, this);
    // The new screen: the first one whose caller is this list.
    IBaseIntf *target = nullptr;
    TCustomForm *targetForm = nullptr;
    for (int i = 0; i < Screen()->FormCount() && !target; ++i) {
        auto *intf = dynamic_cast<IBaseIntf *>(Screen()->Forms(i));
        if (intf && intf->GetFormCaller() == this) {
            target = intf;
            targetForm = Screen()->Forms(i);
        }
    }
    if (!target) return;
    // Both flags are changed only while the values are being written and are set back right after,
    // so the user's own input later works as usual.
    target->SetSelectorWithoutLikeFlag(true);
    target->SetCheckItemQtyFlag(false);
    if (targetForm) targetForm->BringToFront();
    // The lines are written in one go, in the order in which they were collected.
    target->SetCdsValues(values, true, true, false);
    // The link to this list is cut once the lines are in. Otherwise the next generated document
    // could find this screen first and be added to it.
    target->SetFormCaller(nullptr);
    target->SetSelectorWithoutLikeFlag(false);
    target->SetCheckItemQtyFlag(true);
    target->UpdateActionState();
    // Sale documents ask for this pass; the transfers do not, so they are finished at this point.
    if (!WalkQuantities || !targetForm) return;
    // Each line's quantity once more: its handler prices the line for the final quantity.
    auto *lines = dynamic_cast<TDataSet *>(targetForm->FindComponent(QStringLiteral("cdsDetail")));
    if (!lines || !lines->Active()) return;
    lines->First();
    while (!lines->Eof()) {
        TField *q = lines->FindField(QStringLiteral("Quantity"));
        if (q) {
            // A line that is already being edited or inserted is not put into edit mode again.
            if (lines->State() != dsEdit && lines->State() != dsInsert) lines->Edit();
            // Assigning the same value looks idle but is the purpose of the loop: it makes the
            // field's handler run. Removing it would leave the line's price as it was before the
            // quantity was final.
            q->SetValue(q->Value());
            lines->Post();
        }
        lines->Next();
    }
}

// The common path of the three sale commands. Kind 4 is refused here because the transfer needs
// other line fields and no price pass.
void TfBrPriceList::GenerateSaleDocument(int Kind)
{
    try {
        if (Kind < 1 || Kind > 3) return;
        openDocument(TargetFormId(Kind), {}, true, true);
    } catch (const std::exception &e) {
        TELException(errorText(e), procName("GenerateSaleDocument"));
    }
}

void TfBrPriceList::acGenerateSaleExecute(TObject *)
{
    GenerateSaleDocument(1);
}

void TfBrPriceList::acGenerateSaleOrderExecute(TObject *)
{
    GenerateSaleDocument(2);
}

void TfBrPriceList::acGenerateSaleOfferExecute(TObject *)
{
    GenerateSaleDocument(3);
}

// Uses the same form as the receiving transfer but passes no header values, so the stores are left
// to the screen's own defaults.
void TfBrPriceList::acGenerateTransferExecute(TObject *)
{
    try {
        openDocument(TargetFormId(4), {}, false, false);
    } catch (const std::exception &e) {
        TELException(errorText(e), procName("acGenerateTransferExecute"));
    }
}

// Differs from the sending transfer only in the two header values, which decide the direction.
void TfBrPriceList::acGenerateTransferReceiptExecute(TObject *)
{
    try {
        // The user's store receives; no store sends.
        openDocument(TargetFormId(4),
                     TDefaultValues{{QStringLiteral("Businessgroup_Id"), Variant::Null(), 0, false},
                                    {QStringLiteral("RecvBGroup_Id"), Variant(LocalData.BGId), 0, false}},
                     false, false);
    } catch (const std::exception &e) {
        TELException(errorText(e), procName("acGenerateTransferReceiptExecute"));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Picking items

void TfBrPriceList::acSelectExecute(TObject *Sender)
{
    // Taken out before the inherited selection runs, so that it does not treat the list as opened
    // for a new selection.
    pblShowOption.Exclude(so_SelectNew);
    TfBaseEditGridFilterPanel::acSelectExecute(Sender);
}

// In an ordinary list the button keeps its inherited meaning. In a picker it starts one of two
// actions according to the choice made in its menu.
void TfBrPriceList::btnOkClick(TObject *Sender)
{
    if (!pblShowOption.ContainsAny({so_SelectSingle, so_SelectMulty, so_SelectNew})) {
        TfBaseEditGridFilterPanel::btnOkClick(Sender);
        return;
    }
    if (pblSelectAndClose)
        acSelect->Execute();
    else
        acSelectWithoutClose->Execute();
}

// In a picker a double click does the same as the OK button, so it follows the remembered choice
// between closing and staying open.
void TfBrPriceList::dbgMasterDblClick(TObject *Sender)
{
    if (!pblShowOption.ContainsAny({so_SelectSingle, so_SelectMulty, so_SelectNew})) {
        TfBaseEditGridFilterPanel::dbgMasterDblClick(Sender);
        return;
    }
    btnOkClick(Sender);
}
