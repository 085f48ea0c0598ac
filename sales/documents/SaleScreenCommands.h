// What the sale order, offer and invoice screens (descendants of TfEdBaseSaleDocument) do alike, in one place, so
// that each screen states only where it differs:
// - the field bindings: which header and line field change calls which sale procedure (uSaleCallculations), the
//   handler a field had before running first; a screen hands its own handlers for the fields it may handle itself;
// - the distribution of a line-description group's wanted total over its lines (CalcLinesDisc);
// - the currency-rate command, the print documents of the sub-document type, the customer's advance payment on the
//   side panel, the ledger-subject list and the adding of item packages;
// - the side panel's two panels, each screen with its own captions.
#pragma once

#include "sales/VendaraExport.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QHash>

#include <span>

class TCustomComboBox;
class TInspectorBar;
class TDataSet;
class TField;
class TfEdBaseSaleDocument;

namespace SaleScreenCommands {

// The screen's own handlers of the fields a screen may handle itself (an empty one: the field is bound to the
// shared handler where there is one, else left unbound).
struct TOwnHandlers {
    // Header.
    TFieldNotifyEvent PayTerm;   // PayTerm_Id and DocumentDate
    TFieldNotifyEvent Contragent, SubDocType, BusinessGroup, Currency, PriceIncludingVAT;
    // Lines.
    TFieldNotifyEvent Quantity, Measure, Code, LineDiscount /* UnitPrice and LineDiscount */, LineDiscountAmount,
        QtyPerUnitOfMeasure, UnitCostWithVAT;
};

// Binds the fields of DS (the screen's header or lines dataset; any other is left alone) that DS has: the screen's
// own handler where it gives one, else the shared one. The handler a field had before the first binding runs first
// (Before keeps it, so that binding again does not call a handler twice).
VENDARA_API void BindFields(TfEdBaseSaleDocument *Screen, TDataSet *DS, const TOwnHandlers &Own,
                            QHash<TField *, TFieldNotifyEvent> &Before);

// The shared handlers, for a screen that binds a field itself.
// AllowInvoiceDisc of a line set to 0: its invoice discount goes, its unit values and totals follow.
VENDARA_API void AllowInvoiceDiscOnChange(TfEdBaseSaleDocument *Screen, TField *Sender);
// VATBusPostGroup_Id of a line: the VAT product group's rule runs again for the line.
VENDARA_API void VATBusPostingGroupOnChange(TfEdBaseSaleDocument *Screen, TField *Sender);

// The line-description groups of the document (D_ServiceOrderLinesDescription): each group's lines get the discount
// that brings their net total to the group's wanted total; the cents the percentage leaves go to the group's first
// line's discount amount (RestLineType not 0: the group's first line of that Type; a group without one keeps them).
// Nothing without groups; a failure is logged and leaves every line as it was before.
VENDARA_API void CalcLinesDisc(TfEdBaseSaleDocument *Screen, int RestLineType = 0);

// The currency-rate command: the document's factor (else the day's rate of its currency) shown in the rate dialog;
// OK takes the typed rate and recomputes every line, back on the line that was current. A rate that is no number
// is said (logged) and changes nothing.
VENDARA_API void SetCurrencyFactor(TfEdBaseSaleDocument *Screen);

// The print documents of the document's sub-document type (S_PrintDocuments of the sale side and the company): the
// rows [PF_Id, Form_id, Copies, PF_Type, Doc_Type]; Result unchanged when there are none or the read fails.
VENDARA_API void GetPrintDocument(TDataSet *Master, Variant &Result);

// What stays of the customer's advance payments (fn_GetContragentAdvancePayment, or the function the message key
// proc_GetContragentAdvancePayment names); 0 without a customer, without one row or on a failure (logged).
VENDARA_API double ContragentAdvancePayment(const QString &Contragent);
// The side panel's customer item 4 shows it ("0.00" form).
VENDARA_API void ShowContragentAdvancePayment(TfEdBaseSaleDocument *Screen);

// The ledger-subject list: Combo filled with every Id of N_LedgerSubjectTypes and set to the header's
// LedgerSubjectType; left empty when the table gives none. A combo bound to the header's field writes the choice.
VENDARA_API void FillLedgerSubjectTypes(TCustomComboBox *Combo, TDataSet *Master);

// The adding of item packages: refused while anything of the screen is unsaved (err_SaveBeforePostQuestion); nothing
// for a document not saved yet; err_NoPackageDeclare when the company has no item package; else the package choice
// (4450) with the document's Id and DocumentType (0 a sale document, 1 a service order).
VENDARA_API void AddPackage(TfEdBaseSaleDocument *Screen, int DocumentType = 0);

// The item charge assignment (10600) of the current line of Screen, a charge line (Type 4; on another line
// inf_SelectItemCharge is said): restricted to the charge line's shares, with the ten default values of the charge
// (TableName the document's line table, whose item lines the assignment offers, then the document, the charge's
// local value, the customer, entry type 1 of the sale side, the charge's code, quantity and line).
VENDARA_API void OpenItemChargeAssignment(TfEdBaseSaleDocument *Screen, const QString &LineTable);

// One item of the side panel: its caption, the Tag its click is dispatched on, a figure (else a text), and whether it
// is a link (card, history: read-only).
struct TPanelItem {
    const char *caption;
    int tag;
    bool figure;
    bool link;
};
// The item panel of the sale screens: the current line's item (card, history, stock by store, substitutes, prices,
// discounts, free and ordered quantity, the item's history with the customer).
inline constexpr TPanelItem kItemPanel[] = {{"Карта (F11)", 0, false, true},
                                            {"История (F10)", 1, false, true},
                                            {"Нал. по обекти (F12)", 2, true, false},
                                            {"Заменими артикули", 3, true, false},
                                            {"Цени", 4, true, false},
                                            {"Отстъпки", 5, true, false},
                                            {"Свободно количество", 6, true, false},
                                            {"Количество на поръчка", 7, true, false},
                                            {"История артикул/клиент", 8, false, true}};
// Adds the side panel's customer panel "Клиенти" (panel 0) and item panel "Артикул" (panel 1) to Bar.
VENDARA_API void AddSidePanels(TInspectorBar *Bar, std::span<const TPanelItem> Customer,
                               std::span<const TPanelItem> Item);

}   // namespace SaleScreenCommands
