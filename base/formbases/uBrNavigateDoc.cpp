/*
 * Shows how many related records a chosen document has and opens the list behind a count when it
 * is clicked. A document arrives either through the default values read in FormShow or through the
 * selector result handled in ProcessSelectedRecords; both store its id, ask the server for counts
 * in ShowDocDetails and then rebuild the filter table in InitFloatFilters. A click combines the
 * item's index with the selected side and kind to find a filter and passes it to ReloadQuery. One
 * numbering ties this together: captions, panel items, server counts and the first index of
 * FFloatFilters must keep the same order.
 */
#include "base/formbases/uBrNavigateDoc.h"

#include "base/connection/DataModule.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/data/ClientDataSet.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/StdCtrls.h"

// The side, the kind and the document on the filter page; the counts on the quick-links panel (FormCreate).
CORVAN_SCREEN(TfBrNavigateDoc, R"~(
set self Caption="Навигация на документи"
set tsMaster Caption="Записи"
object Label2: TLabel in TabSheet1 Left=8 Top=12 Width=90 Height=15 Caption="Тип документ: "
object cbSaleOrPurch: TComboBox in TabSheet1 Left=100 Top=8 Width=140 Height=23 \
    Items="Продажби|Доставки|Сервизно изделие"
object cbTypeDoc: TComboBox in TabSheet1 Left=248 Top=8 Width=160 Height=23
object Label1: TLabel in TabSheet1 Left=424 Top=12 Width=80 Height=15 Caption="Документ №: "
object cbDocumentId: TwwDBComboBox in TabSheet1 Left=508 Top=8 Width=180 Height=23
on cbSaleOrPurch.OnChange cbSaleOrPurchChange
on cbDocumentId.OnDropDown cbDocumentIdDropDown
)~",
              {SCREEN_HANDLER(TfBrNavigateDoc, FormCreate), SCREEN_HANDLER(TfBrNavigateDoc, FormShow),
               SCREEN_HANDLER(TfBrNavigateDoc, FormDestroy), SCREEN_HANDLER(TfBrNavigateDoc, cbSaleOrPurchChange),
               SCREEN_HANDLER(TfBrNavigateDoc, cbDocumentIdDropDown)});

namespace {
using base_helpers::errorText;

// The position of a caption becomes the index of its panel item, which is later used as the link
// type. Moving an entry here means moving the link constants and the server's counts with it.
const char *const kLinkCaptions[TfBrNavigateDoc::LinkTypeCount] = {"Осч. фактури",
                                                                   "Осч. кредитни известия",
                                                                   "Осч. дебитни известия",
                                                                   "Осч. складови документи",
                                                                   "Записи за редове",
                                                                   "Записи за стойност",
                                                                   "Счетоводни записи",
                                                                   "ДДС записи",
                                                                   "Записи за контрагент",
                                                                   "Подробни записи за контрагент",
                                                                   "Записи за парично средство",
                                                                   "Платежни документи",
                                                                   "Осч. Сервизни поръчки"};

// One filter row: field = value, no join word.
Variant oneRow(const char *Field, const Variant &Value)
{
    // The outer array is the list of conditions, the inner one a single condition, for example
    // D_ShipmentHeader.Id, =, the document id and an empty join word. Both levels are needed even
    // for one condition.
    return VarArrayOf(
        {VarArrayOf({Variant(QString::fromLatin1(Field)), Variant(QStringLiteral("=")), Value, Variant(QString())})});
}

TInspectorPanel *countsPanel(TInspectorBar *Bar)
{
    // Panel 0 is the one FormCreate adds after clearing the bar. Null when the bar or the panel is
    // missing, which callers must test.
    return Bar && Bar->PanelCount() > 0 ? Bar->Panels(0) : nullptr;
}

// The document's number as the one item of the document box (a drop-down list shows only its items).
void showDocumentNo(TwwDBComboBox *Combo, const QString &DocNo)
{
    Combo->Items()->Assign(DocNo.isEmpty() ? QStringList() : QStringList{DocNo});
    Combo->SetItemIndex(DocNo.isEmpty() ? -1 : 0);
}

// Replaces the items and selects the first, so a caller that wants another entry has to select it
// afterwards. A null list empties the box.
void fillCombo(TComboBox *Combo, const TStringList *Items)
{
    QStringList items;
    if (Items)
        for (int i = 0; i < Items->Count(); ++i) items << Items->Strings(i);
    Combo->Items()->Assign(items);
    if (!items.isEmpty()) Combo->SetItemIndex(0);
}
}   // namespace

TfBrNavigateDoc::~TfBrNavigateDoc()
{
    freeKindLists();
}

// The form owns the three lists. Resetting the pointers lets this run repeatedly, as it does from
// FormCreate, FormDestroy and the destructor, without deleting a list twice.
void TfBrNavigateDoc::freeKindLists()
{
    delete slTypesPurch;
    delete slTypesSale;
    delete slTypesService;
    slTypesPurch = slTypesSale = slTypesService = nullptr;
}

void TfBrNavigateDoc::FormCreate(TObject *Sender)
{
    TfBaseEditGridFilterMultyQuery::FormCreate(Sender);
    try {
        // The boxes have different classes, hence the casts to their common base. The list style
        // limits the user to the offered items.
        for (TCustomComboBox *combo :
             {static_cast<TCustomComboBox *>(cbSaleOrPurch.get()), static_cast<TCustomComboBox *>(cbTypeDoc.get()),
              static_cast<TCustomComboBox *>(cbDocumentId.get())})
            combo->SetStyle(csDropDownList);
        // Ties the document box to the selector fields: Id is the value behind it, DocumentNo the
        // text shown.
        prFilterControls.clear();
        FilterControlInfo info;
        info.fControl = cbDocumentId;
        info.fField = QStringLiteral("Id");
        info.fDisplayField = QStringLiteral("DocumentNo");
        prFilterControls.append(info);

        freeKindLists();
        // The order of the strings matters, because the selected index is used directly as the
        // document kind in the filter table and in SelectorFormId. Index 2, for instance, is the
        // store document on both the purchase and the sale side.
        slTypesPurch = new TStringList;
        for (const char *t : {"Фактура", "Кредитно известие", "Складова разписка", "Запис в журнал"})
            slTypesPurch->Add(QString::fromUtf8(t));
        slTypesSale = new TStringList;
        for (const char *t : {"Фактура", "Кредитно известие", "Експ. бележка", "Запис в журнал"})
            slTypesSale->Add(QString::fromUtf8(t));
        // A single entry, so index 0 is the one kind selectable for service orders.
        slTypesService = new TStringList;
        slTypesService->Add(QStringLiteral("Сервизна поръчка"));

        if (ibFloat) {
            // Old panels go first, so the new one becomes panel 0, where countsPanel looks for it.
            ibFloat->ClearPanels();
            TInspectorPanel *panel = ibFloat->AddPanel(QStringLiteral("Вид записи"));
            for (const char *caption : kLinkCaptions) {
                TInspectorItem *item = panel->AddItem(QString::fromUtf8(caption), ptInteger);
                // The items display counts and serve as links; their values are not for editing.
                item->SetReadOnly(true);
                item->SetIntValue(0);
            }
            ibFloat->OnItemClick = TInspectorItemEvent(this, &TfBrNavigateDoc::ibFloatItemClick);
        }
        InitFloatFilters();
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBrNavigateDoc.FormCreate");
    }
}

void TfBrNavigateDoc::FormDestroy(TObject *Sender)
{
    TfBaseEditGridFilterMultyQuery::FormDestroy(Sender);
    freeKindLists();
}

void TfBrNavigateDoc::FormShow(TObject *Sender)
{
    TfBaseEditGridFilterMultyQuery::FormShow(Sender);
    try {
        if (!pblDefaultValues.isEmpty()) {
            // Read by position, as the callers build them.
            const TDefaultValues values = pblDefaultValues;
            // A position past the end reads as Null, so callers may pass a shorter list.
            auto at = [&values](int i) { return i < values.size() ? values[i].Value : Variant::Null(); };
            pblDocId = VarToStr(at(0));
            pblDocNo = VarToStr(at(1));
            // A missing date is stored as zero.
            pblDocDate = at(2).IsNull() || at(2).IsEmpty() ? TDateTime(0) : VarToDateTime(at(2));
            cbSaleOrPurch->SetItemIndex(StrToIntDef(VarToStr(at(3)), -1));
            // Called directly to load the kinds of the chosen side. It has to come before the kind
            // is selected, since it refills that box and selects its first entry.
            cbSaleOrPurchChange(cbSaleOrPurch);
            const int kind = StrToIntDef(VarToStr(at(4)), -1);
            // An index outside the side's list selects nothing: kind 2 with the one-entry service
            // list becomes -1.
            cbTypeDoc->SetItemIndex(kind >= 0 && kind < cbTypeDoc->Items()->Count() ? kind : -1);
            // Tested by size instead of through at(), so a shorter list leaves these members at
            // their present values instead of clearing them.
            if (values.size() > 5) pblAppliesToDocId = values[5].Value;
            if (values.size() > 6) pblApliesToDocType = values[6].Value;
            if (values.size() > 7) pblContragent_Id = VarToStr(values[7].Value);
            // Used up once; a later show without new default values keeps the current document.
            pblDefaultValues.clear();
            ShowDocDetails();
        }
        // Done on every show, with or without default values.
        showDocumentNo(cbDocumentId, pblDocNo);
        // Comes after the ids are taken over, because the filters contain the ids as they are at
        // this moment.
        InitFloatFilters();
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBrNavigateDoc.FormShow");
    }
}

// With no side selected, the kind box keeps its present items.
void TfBrNavigateDoc::cbSaleOrPurchChange(TObject *)
{
    try {
        switch (cbSaleOrPurch->ItemIndex()) {
        case Sale:
            fillCombo(cbTypeDoc, slTypesSale);
            break;
        case Purchase:
            fillCombo(cbTypeDoc, slTypesPurch);
            break;
        case ServiceOrder:
            fillCombo(cbTypeDoc, slTypesService);
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBrNavigateDoc.cbSaleOrPurchChange");
    }
}

// Needs the document id, the counterparty id and both box selections set beforehand, as all four
// go to the server.
void TfBrNavigateDoc::ShowDocDetails()
{
    try {
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        if (!server) return;
        Variant values;
        const int result = server->GetCountOfDocs(pblDocId, cbSaleOrPurch->ItemIndex(), cbTypeDoc->ItemIndex(),
                                                  pblContragent_Id, values);
        TInspectorPanel *panel = countsPanel(ibFloat);
        // Any result other than 0, or an answer that is not an array, leaves the numbers already
        // on the panel.
        if (result != 0 || !VarIsArray(values) || !panel) return;
        const int low = VarArrayLowBound(values, 1);
        // Item i takes element low + i, so the array's lower bound does not matter: with bounds 1
        // to 13, item 0 takes element 1. Surplus elements are ignored, items without an element
        // keep their value, and text that is not a number counts as 0.
        for (int i = 0; i <= VarArrayHighBound(values, 1) - low && i < panel->ItemCount(); ++i)
            panel->Items(i)->SetIntValue(StrToIntDef(VarToStr(values[low + i]).trimmed(), 0));
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBrNavigateDoc.ShowDocDetails");
    }
}

// Must run again whenever pblDocId or pblAppliesToDocId changes. The field depends on the starting
// document: from a sales invoice, the invoice link searches D_SaleInvoiceHeader.Id for the
// document itself, while from a sales credit memo it searches the same field for the document that
// memo applies to.
void TfBrNavigateDoc::InitFloatFilters()
{
    // Clears the whole table first, so a combination not set below has an empty filter and
    // clicking its link does nothing.
    for (auto &sides : FFloatFilters)
        for (auto &kinds : sides)
            for (TFilterNode &node : kinds) node = TFilterNode();
    const Variant doc(pblDocId);
    const Variant applies = pblAppliesToDocId;
    // Writes the same condition into every pairing of the given sides and kinds; two sides with
    // three kinds fill six cells. A later call for the same cell would replace the earlier one.
    auto set = [this](int Link, std::initializer_list<int> Sides, std::initializer_list<int> Kinds, int DsIndex,
                      const char *Field, const Variant &Value) {
        for (int side : Sides)
            for (int kind : Kinds) FFloatFilters[Link][side][kind] = TFilterNode{DsIndex, oneRow(Field, Value)};
    };
    const std::initializer_list<int> allSides = {Sale, Purchase, ServiceOrder};
    const std::initializer_list<int> allKinds = {dtInvoice, dtCrMemo, dtStoreDocument, dtJournalEntry};

    set(ltInvoice, {Sale}, {dtInvoice}, 6, "D_SaleInvoiceHeader.Id", doc);
    set(ltInvoice, {Sale}, {dtCrMemo, dtStoreDocument, dtJournalEntry}, 6, "D_SaleInvoiceHeader.Id", applies);
    set(ltInvoice, {Purchase}, {dtInvoice}, 3, "D_PurchInvoiceHeader.Id", doc);
    set(ltInvoice, {Purchase}, {dtCrMemo, dtStoreDocument, dtJournalEntry}, 3, "D_PurchInvoiceHeader.Id", applies);
    set(ltInvoice, {ServiceOrder}, {dtInvoice}, 6, "D_SaleInvoiceHeader.AppliesToDocId", doc);

    set(ltCrMemo, {Sale}, {dtInvoice}, 8, "D_SaleCrMemoHeader.AppliesToDocID", doc);
    set(ltCrMemo, {Sale}, {dtCrMemo}, 8, "D_SaleCrMemoHeader.ID", doc);
    set(ltCrMemo, {Purchase}, {dtInvoice}, 5, "D_PurchCrMemoHeader.AppliesToDoc_id", doc);
    set(ltCrMemo, {Purchase}, {dtCrMemo}, 5, "D_PurchCrMemoHeader.ID", doc);

    set(ltStoreDoc, {Sale}, {dtInvoice, dtCrMemo}, 7, "D_ShipmentHeader.AppliesToDoc_Id", doc);
    set(ltStoreDoc, {Sale}, {dtStoreDocument}, 7, "D_ShipmentHeader.Id", doc);
    set(ltStoreDoc, {Purchase}, {dtInvoice, dtCrMemo}, 4, "D_PurchReceiptHeader.AppliedToDoc_Id", doc);
    set(ltStoreDoc, {Purchase}, {dtStoreDocument}, 4, "D_PurchReceiptHeader.ID", doc);

    set(ltRowsEntry, {Sale, ServiceOrder}, {dtInvoice, dtCrMemo, dtJournalEntry}, 9,
        "dv_ItemEntryAndShipmentHeader.AppliesToDoc_Id", doc);
    set(ltRowsEntry, {Sale, ServiceOrder}, {dtStoreDocument}, 9, "dv_ItemEntryAndShipmentHeader.Document_Id", doc);
    set(ltRowsEntry, {Purchase}, {dtInvoice, dtCrMemo, dtJournalEntry}, 2,
        "dv_ItemEntryAndReceiptHeader.AppliedToDoc_Id", doc);
    set(ltRowsEntry, {Purchase}, {dtStoreDocument}, 2, "dv_ItemEntryAndReceiptHeader.Document_Id", doc);

    set(ltValueEntry, allSides, allKinds, 10, "dv_ItemValueEntry.Document_Id", doc);
    set(ltGLEntry, allSides, allKinds, 11, "dv_Entry.Document_Id", doc);
    set(ltVATEntry, allSides, allKinds, 12, "dv_VATEntry.Document_Id", doc);
    set(ltContragentEntry, allSides, allKinds, 13, "dv_ContragentEntry.Document_Id", doc);
    set(ltContragentDetailEntry, allSides, allKinds, 14, "dv_ContragentEntryDetail.Document_Id", doc);
    set(ltBankAccountEntry, allSides, allKinds, 15, "G_LBankAccountEntry.Document_Id", doc);
    set(ltPayments, allSides, {dtInvoice, dtCrMemo, dtStoreDocument}, 16, "G_LJnlLine_Archive.AppliesToDoc_Id", doc);
    set(ltPayments, allSides, {dtJournalEntry}, 16, "G_LJnlLine_Archive.Id", doc);

    set(ltServiceOrder, {Sale}, {dtInvoice}, 17, "D_PostServiceOrderHeader.Id", applies);
    set(ltServiceOrder, {ServiceOrder}, {dtInvoice}, 17, "D_PostServiceOrderHeader.Id", doc);
}

// The range test is needed because a box without a selection reports index -1. Such a lookup gives
// an empty node, as an unset cell does.
TfBrNavigateDoc::TFilterNode TfBrNavigateDoc::FloatFilter(int LinkType, int Side, int DocType) const
{
    if (LinkType < 0 || LinkType >= LinkTypeCount || Side < 0 || Side >= SideCount || DocType < 0 ||
        DocType >= DocTypeCount)
        return TFilterNode();
    return FFloatFilters[LinkType][Side][DocType];
}

void TfBrNavigateDoc::ibFloatItemClick(TObject *, TInspectorPanel *, TInspectorItem *Item)
{
    try {
        if (!Item) return;
        const TFilterNode node = FloatFilter(Item->Index(), cbSaleOrPurch->ItemIndex(), cbTypeDoc->ItemIndex());
        // An empty node means there is no list for this link and document kind, so the current
        // query stays as it is.
        if (node.Filter.IsNull() || node.Filter.IsEmpty()) return;
        // The node carries both halves of the request: which dataset to load and the condition to
        // load it with.
        ReloadQuery(NavigateDocFormId, node.Filter, node.DsIndex);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBrNavigateDoc.ibFloatItemClick");
    }
}

// Rows follow the side box and columns the kind box: side 0 with kind 2 gives 10130. The service
// row repeats one id, so its result does not depend on the kind. An index out of range gives 0.
int TfBrNavigateDoc::SelectorFormId(int Side, int DocType)
{
    static const int ids[SideCount][DocTypeCount] = {
        {10120, 10140, 10130, 960}, {10020, 10040, 10050, 1100}, {10490, 10490, 10490, 10490}};
    if (Side < 0 || Side >= SideCount) return 0;
    if (DocType < 0 || DocType >= DocTypeCount) return 0;
    return ids[Side][DocType];
}

// ProcessSelectedRecords reads these fields by position, so their order, and the condition for the
// two extra ones, must be changed in both places together.
QString TfBrNavigateDoc::SelectorFields(int Side, int DocType)
{
    QString fields = QStringLiteral("Id,DocumentNo,DocumentDate");
    if (Side == Sale && DocType == dtInvoice) fields += QStringLiteral(",AppliesToDocId,AppliesToDoc_Type");
    return fields;
}

// Opens the selector that suits the side and kind chosen at this moment. The picked record comes
// back through ProcessSelectedRecords, which recognises it by the cbDocumentId control.
void TfBrNavigateDoc::cbDocumentIdDropDown(TObject *)
{
    try {
        const int side = cbSaleOrPurch->ItemIndex(), kind = cbTypeDoc->ItemIndex();
        DoExecuteControlSelector(SelectorFormId(side, kind), SelectorFields(side, kind), cbDocumentId, Variant::Null(),
                                 Variant::Null(), TDefaultValues(), QString());
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBrNavigateDoc.cbDocumentIdDropDown");
    }
}

bool TfBrNavigateDoc::ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &inShowOption,
                                             bool inSelectorWithoutClose)
{
    try {
        // Both levels are checked, because the next line reads the first entry of the first
        // record.
        const bool hasRow = !inSelectedRecords.isEmpty() && !inSelectedRecords.first().isEmpty();
        // A selection made for another control, or an empty one, is left to the inherited
        // handling.
        if (!hasRow || inSelectedRecords.first().first().cdsControl != cbDocumentId.get())
            return TfBaseEditGridFilterMultyQuery::ProcessSelectedRecords(inSelectedRecords, inShowOption,
                                                                          inSelectorWithoutClose);
        // After the control's own entry come the asked fields in order: id, number, date (and, for a sales
        // invoice, the applied-to document and its kind).
        const TRecordLine &row = inSelectedRecords.first();
        auto at = [&row](int i) { return i < row.size() ? row[i].FieldValue : Variant::Null(); };
        pblDocId = VarToStr(at(1));
        pblDocNo = VarToStr(at(2));
        pblDocDate = at(3).IsNull() || at(3).IsEmpty() ? TDateTime(0) : VarToDateTime(at(3));
        // The same condition as in SelectorFields: for other combinations positions 4 and 5 were
        // not requested.
        if (cbSaleOrPurch->ItemIndex() == Sale && cbTypeDoc->ItemIndex() == dtInvoice) {
            pblAppliesToDocId = at(4);
            pblApliesToDocType = at(5);
        }
        // Runs after the new id is stored, since both this call and the filter rebuild read it.
        ShowDocDetails();
        InitFloatFilters();
        // The rows loaded there belong to the previous document, so they are closed until a link
        // is clicked again.
        if (!pblUsedCDS.isEmpty() && pblUsedCDS[0].CDS) pblUsedCDS[0].CDS->Close();
        showDocumentNo(cbDocumentId, pblDocNo);
        ClearPanelItemsFormat();
        return true;
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfBrNavigateDoc.ProcessSelectedRecords");
    }
    // Reached only after a logged error; the members assigned before it keep their new values.
    return false;
}
