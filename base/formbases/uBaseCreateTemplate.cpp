/*
 * Composes a weight label template as text out of stored parts. Showing the dialog fetches the
 * rows from the server, lists their captions in the combo box and attaches each part's text to its
 * item. The add button appends the attached text to the edit field, and SetResultValues copies
 * that field to the caller after OK. The edit field is the sole holder of the composed text, so
 * what the user types there counts as well.
 */
#include "base/formbases/uBaseCreateTemplate.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/Base.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/BaseUtils.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

// Enter is given to the add button instead of OK, so pressing it in the edit field appends a part
// and keeps the dialog open.
CORVAN_DIALOG(TfBaseCreatTemplate,
              "the weight-barcode template dialog the codes' screen (4101) opens by its FormID 4100",
              R"~(
set self Caption="Шаблон за теглови баркод"
object dbcbChTemplate: TComboBox in tsBaseSheet Left=12 Top=80 Width=300 Height=24
object btnAddTemplate: TButton in tsBaseSheet Caption="Добави" Default=true Left=320 Top=79 Width=96 Height=26
object dbeTemplate: TEdit in tsBaseSheet Left=12 Top=116 Width=404 Height=24
set btnOk Default=false
on btnAddTemplate.OnClick btnAddTemplateClick
on self.OnShow FormShow
)~",
              {SCREEN_HANDLER(TfBaseCreatTemplate, btnAddTemplateClick),
               SCREEN_HANDLER(TfBaseCreatTemplate, FormShow)});

TfBaseCreatTemplate::TfBaseCreatTemplate(TComponent *AOwner) : TfBaseHintDialog(AOwner) {}

TfBaseCreatTemplate::~TfBaseCreatTemplate() = default;

void TfBaseCreatTemplate::AfterConstruction()
{
    TfBaseHintDialog::AfterConstruction();
    SetWidth(440);
    SetHeight(260);
    dbcbChTemplate->SetStyle(csDropDownList);
}

void TfBaseCreatTemplate::SetFormRights(int inForm_ID, bool SetFullIfNotDefined)
{
    TfBaseHintDialog::SetFormRights(inForm_ID, SetFullIfNotDefined);
    // What the base set stands for SYSADMIN, in any letter case, and when the menu tree has rights
    // for this ID. Otherwise the opener's two rights overwrite it, unless the owner is missing or
    // is no TfBase.
    try {
        if (LocalData.UserId.toUpper() == QLatin1String("SYSADMIN")) return;
        TRecFormRights own;
        if (ReadFormRightsFromTree(inForm_ID, own)) return;
        if (auto *opener = dynamic_cast<TfBase *>(Owner())) {
            pblFormRights.ReadRight = opener->pblFormRights.ReadRight;
            pblFormRights.EditRight = opener->pblFormRights.EditRight;
        }
    } catch (const std::exception &e) {
        TELException(base_helpers::errorText(e), "TfBaseCreatTemplate.SetFormRights");
    }
}

void TfBaseCreatTemplate::FormShow(TObject *Sender)
{
    TfBaseHintDialog::FormShow(Sender);
    LoadCbxFilterItems();
}

Variant TfBaseCreatTemplate::GetcbxFilterItems()
{
    // Without a server connection the Null goes back as it is, and LoadCbxFilterItems skips it
    // because it is no array.
    Variant rows = Variant::Null();
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server) return rows;
    server->RequestValue(0, QStringLiteral("N_BarcodeTemplate"), QStringLiteral("Template,Caption"), Variant::Null(),
                         rows, true);
    return rows;
}

void TfBaseCreatTemplate::LoadCbxFilterItems()
{
    try {
        const Variant rows = GetcbxFilterItems();
        if (VarIsArray(rows)) {
            for (int i = VarArrayLowBound(rows); i <= VarArrayHighBound(rows); ++i) {
                const Variant &row = rows[i];
                if (!VarIsArray(row)) continue;
                const int low = VarArrayLowBound(row);
                // The list gets a bare pointer, so m_parts must own the object for as long as the
                // item exists. Growth of the vector moves the unique_ptrs, not the objects they
                // point to.
                m_parts.push_back(std::make_unique<TIdStore>(VarToStr(row[low])));
                dbcbChTemplate->Items()->AddObject(VarToStr(row[low + 1]), m_parts.back().get());
            }
        }
        if (dbcbChTemplate->ItemIndex() < 0 && dbcbChTemplate->Items()->Count() > 0) dbcbChTemplate->SetItemIndex(0);
    } catch (const std::exception &e) {
        TELException(base_helpers::errorText(e), "TfBaseCreatTemplate.LoadCbxFilterItems");
    }
}

QString TfBaseCreatTemplate::SelectedPart() const
{
    const int index = dbcbChTemplate->ItemIndex();
    if (index < 0) return QString();
    const auto *part = dynamic_cast<const TIdStore *>(dbcbChTemplate->Items()->Objects(index));
    return part ? part->id : QString();
}

void TfBaseCreatTemplate::btnAddTemplateClick(TObject *)
{
    if (dbcbChTemplate->ItemIndex() < 0) return;
    // Parts join in click order with no separator: "WWWWW" followed by "LLLL" gives "WWWWWLLLL".
    dbeTemplate->SetText(dbeTemplate->Text() + SelectedPart());
}

void TfBaseCreatTemplate::SetResultValues()
{
    try {
        // After any result but OK the caller's variable keeps its old value.
        if (FResultValues && ModalResult() == mrOk) *FResultValues = Variant(dbeTemplate->Text());
    } catch (const std::exception &e) {
        TELException(base_helpers::errorText(e), "TfBaseCreatTemplate.SetResultValues");
    }
}
