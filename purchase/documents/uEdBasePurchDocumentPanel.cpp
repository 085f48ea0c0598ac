// The purchase side of the side panel of the purchase document screens (TfBaseTradeDocumentPanel): the vendor's due
// amounts, its open entries of purchases (posting type 0), its due documents (3730), the purchases setup's
// advance-payment account, the purchase prices (710) and the business group's stock as the company's figure; the
// article map opens the line's item card.
#include "purchase/documents/uEdBasePurchDocument.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/InspectorBar.h"

// The descriptor is a function-local static, so the returned reference stays valid after the call
// and one constant object serves all instances of the class.
const TTradePanelSide &TfEdBasePurchDocument::PanelSide() const
{
    static const TTradePanelSide side{/*Sale*/ false,     "TfEdBasePurchDocument", /*DueFormId*/ 3730,
                                      "C_PurchasesSetup", /*PriceFormId*/ 710,     /*CompanyStoreAt*/ 2,
                                      /*PriceAt*/ 4,
                                      /*DiscountAt*/ 5};
    return side;
}

// The base fills the panels first; then the items tagged 4 on the first panel are put to 0.00,
// replacing what the base may have written there. The order matters, since a later base call could
// overwrite the zero.
void TfEdBasePurchDocument::GetPanelDetailsMaster()
{
    TfBaseTradeDocumentPanel::GetPanelDetailsMaster();
    if (!ibFloat || ibFloat->PanelCount() == 0) return;
    TInspectorPanel *vendor = ibFloat->Panels(0);   // the vendor's panel
    for (int i = 0; i < vendor->ItemCount(); ++i)
        if (vendor->Items(i)->Tag() == 4) vendor->Items(i)->SetTextValue(QStringLiteral("0.00"));
}

// Rebuilds the side panel from two item lists. The vendor's panel is added first and so becomes
// Panels(0), the index that GetPanelDetailsMaster and ShowVendorAdvancePayment rely on.
void TfEdBasePurchDocument::SetPurchasePanels(const QString &Vendor, std::initializer_list<TPanelItemSpec> VendorItems,
                                              const QString &Item, std::initializer_list<TPanelItemSpec> ItemItems)
{
    if (!ibFloat) return;
    // Without the clearing a second call would append its panels behind the old ones, and
    // Panels(0) would still be the earlier vendor panel.
    ibFloat->ClearPanels();
    const auto fill = [](TInspectorPanel *panel, std::initializer_list<TPanelItemSpec> items) {
        for (const TPanelItemSpec &i : items) {
            TInspectorItem *item = panel->AddItem(QString::fromUtf8(i.Caption), TPropertyType(i.Type));
            item->SetTag(i.Tag);
            item->SetReadOnly(i.Link);
        }
    };
    fill(ibFloat->AddPanel(Vendor), VendorItems);
    fill(ibFloat->AddPanel(Item), ItemItems);
}

// Asks a server function for the vendor's advance payment and writes it into the fifth item of the
// first panel. A missing vendor, an unanswered request or a failure all end in 0.00, so the
// previous vendor's figure does not linger.
void TfEdBasePurchDocument::ShowVendorAdvancePayment()
{
    // Items(4) is addressed by position, not by tag, so the panel must hold at least five items.
    if (!ibFloat || ibFloat->PanelCount() == 0 || ibFloat->Panels(0)->ItemCount() <= 4) return;
    QString shown = QStringLiteral("0.00");
    try {
        TField *vendor =
            cdsMaster && cdsMaster->Active() ? cdsMaster->FindField(QStringLiteral("Contragent_Id")) : nullptr;
        const QString id = vendor && !vendor->IsNull() ? vendor->AsString().trimmed() : QString();
        // The function's name can be replaced through the message texts; the built-in name serves
        // when that text is blank.
        QString name = MessageTextOr(QStringLiteral("proc_GetContragentAdvancePayment"), QString()).trimmed();
        if (name.isEmpty()) name = QStringLiteral("fn_GetContragentAdvancePayment");
        // Only a plain function name goes into the statement.
        bool plain = true;
        // The name is pasted into the statement unquoted, unlike the two arguments. Letters,
        // digits, underscores and dots pass, so "dbo.fn_X" is accepted, while a space or a bracket
        // raises below.
        for (const QChar c : name)
            if (!c.isLetterOrNumber() && c != u'_' && c != u'.') plain = false;
        if (!plain) throw Exception(QStringLiteral("\"%1\" is no name of a server function").arg(name));
        Variant rows;
        if (!id.isEmpty() && DM && DM->GetServerMethods() &&
            DM->GetServerMethods()->RequestValue(
                0, QStringLiteral("%1(%2,%3,1)").arg(name, QuotedStr(LocalData.CompanyID), QuotedStr(id)),
                QStringLiteral("COALESCE(ContragentAdvancePayment, 0.00) As ContragentAdvancePayment"), Variant::Null(),
                rows, true) == 1 &&
            VarIsArray(rows)) {
            // The answer is an array of rows, and its first row may be an array of columns or the
            // bare value; both shapes are reduced to one value.
            const Variant row = rows[VarArrayLowBound(rows)];
            const Variant value = VarIsArray(row) ? row[VarArrayLowBound(row)] : row;
            shown = FormatFloat(QStringLiteral("0.00"), SafeFloatDef(value, 0));
        }
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdBasePurchDocument.ShowVendorAdvancePayment");
    }
    // Stands outside the try, so the item is also written after a logged failure.
    ibFloat->Panels(0)->Items(4)->SetTextValue(shown);
}

void TfEdBasePurchDocument::acShowArticleMapExecute(TObject *)
{
    try {
        if (!cdsDetail || !cdsDetail->Active() || cdsDetail->IsEmpty()) return;
        acItemCardExecute(nullptr);
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdBasePurchDocument.acShowArticleMapExecute");
    }
}
