/*
 * Lets the user pick one row of N_SubDocument and hands its id and code back to the opener. On
 * show, the number from CustomParam() is split into two digits that filter the server request, and
 * each row returned becomes a list entry with a TIdStore attached. SetResultValues later reads the
 * answer from the selected entry's TIdStore, not from its visible text. Loading and answering both
 * catch their exceptions and pass them to TELException, so a failed load can leave the list empty.
 */
#include "sales/documents/uSelectSubDocumentType.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

CORVAN_DIALOG(TfSelectSubDocumentType,
              "the sub-document type choice a sale offer opens by its FormID 10770 before it makes another document",
              R"~(
set self Caption="Избор на подвид документ"
object gbSubDocuments: TGroupBox in tsBaseSheet Caption="Подвидове документи" Left=12 Top=76 Width=420 Height=80
object lblSubDocumentType: TLabel in gbSubDocuments Caption="Подвид документ за операцията" Left=12 Top=22 \
    Width=390 Height=18
object cboxSubDocumentType: TComboBox in gbSubDocuments Left=12 Top=44 Width=390 Height=24
set btnHelp Visible=false
on self.OnShow FormShow
)~",
              {SCREEN_HANDLER(TfSelectSubDocumentType, FormShow)});

namespace {
QString errorText(const std::exception &e)
{
    // The pointer form of dynamic_cast gives null for other exception types instead of throwing,
    // so those fall through to what(), read as UTF-8.
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}
}   // namespace

TfSelectSubDocumentType::TfSelectSubDocumentType(TComponent *AOwner) : TfBaseHintDialog(AOwner) {}

TfSelectSubDocumentType::~TfSelectSubDocumentType() = default;

void TfSelectSubDocumentType::AfterConstruction()
{
    TfBaseHintDialog::AfterConstruction();
    SetWidth(460);
    SetHeight(270);
    // With this style the user can only pick a listed entry, not type text, so the selection is a
    // loaded row or nothing.
    cboxSubDocumentType->SetStyle(csDropDownList);
}

void TfSelectSubDocumentType::DocumentKind(int Code, QString &DocumentType, QString &SaleOrPurchase)
{
    // Works on the decimal text: 12 gives "1" and "2", 123 gives the same pair, and 5 gives "5"
    // with "0" as the second value.
    const QString digits = QString::number(Code);
    DocumentType = digits.left(1);
    SaleOrPurchase = Code >= 10 ? digits.mid(1, 1) : QStringLiteral("0");
}

void TfSelectSubDocumentType::FormShow(TObject *Sender)
{
    TfBaseHintDialog::FormShow(Sender);
    LoadSubDocumentTypeValues();
    if (cboxSubDocumentType->CanFocus()) cboxSubDocumentType->SetFocus();
}

void TfSelectSubDocumentType::LoadSubDocumentTypeValues()
{
    try {
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        // Without a server connection the list stays empty, and OK then answers nothing.
        if (!server) return;
        QString documentType, saleOrPurchase;
        DocumentKind(CustomParam(), documentType, saleOrPurchase);
        // The kind's digits are bound values; the last row's joiner orders the rows by code.
        const Variant filter = VarArrayOf(
            {VarArrayOf({Variant(QStringLiteral("N_SubDocument.Comp_Id")), Variant(QStringLiteral("=")),
                         Variant(LocalData.CompanyID), Variant(QStringLiteral("AND"))}),
             VarArrayOf({Variant(QStringLiteral("N_SubDocument.SaleOrPurchase")), Variant(QStringLiteral("=")),
                         Variant(saleOrPurchase), Variant(QStringLiteral("AND"))}),
             VarArrayOf({Variant(QStringLiteral("N_SubDocument.DocumentType")), Variant(QStringLiteral("=")),
                         Variant(documentType), Variant(QStringLiteral(" ORDER BY Code"))})});
        Variant rows;
        // The order of the requested columns fixes the offsets read below: Id at low, Code at low
        // + 1, Name at low + 2.
        if (server->RequestValue(0, QStringLiteral("N_SubDocument"), QStringLiteral("Id, Code, Name"), filter, rows,
                                 true) <= 0 ||
            !VarIsArray(rows))
            return;
        for (int i = VarArrayLowBound(rows); i <= VarArrayHighBound(rows); ++i) {
            const Variant &row = rows[i];
            // Three columns span a difference of 2 between the bounds, so a shorter row is skipped
            // before its cells are read.
            if (row.IsNull() || !VarIsArray(row) || VarArrayHighBound(row) - VarArrayLowBound(row) < 2) continue;
            const int low = VarArrayLowBound(row);
            // m_items owns the entry and the combo box gets only a raw pointer, so m_items must
            // not be cleared while the list still refers to it. Growth of the vector moves the
            // unique_ptrs, not the objects they point to.
            m_items.push_back(std::make_unique<TIdStore>(VarToStr(row[low]), VarToStr(row[low + 1])));
            cboxSubDocumentType->Items()->AddObject(
                VarToStr(row[low + 1]) + QStringLiteral(" - ") + VarToStr(row[low + 2]), m_items.back().get());
        }
        if (cboxSubDocumentType->Items()->Count() > 0) cboxSubDocumentType->SetItemIndex(0);
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfSelectSubDocumentType.LoadSubDocumentTypeValues");
    }
}

void TfSelectSubDocumentType::SetResultValues()
{
    try {
        if (!FResultValues || ModalResult() != mrOk) return;
        const int index = cboxSubDocumentType->ItemIndex();
        // An empty list has no selection, so the index is -1 and the opener's variable is left as
        // it was.
        if (index < 0) return;
        const auto *item = dynamic_cast<const TIdStore *>(cboxSubDocumentType->Items()->Objects(index));
        if (!item) return;
        *FResultValues = VarArrayOf({Variant(item->id), Variant(item->Code)});
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfSelectSubDocumentType.SetResultValues");
    }
}
