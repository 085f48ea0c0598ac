/*
 * Lets the user choose the source and the transit business group of a transfer and hands the pair
 * back to the opener. Construction fills both lists from the server and preselects an entry in
 * each where it can. Showing the form may rename the source label from the opener's default
 * values. On OK the chosen entries become the answer, read from the id and name objects attached
 * to the list items.
 */
#include "service/transfers/uSelectObjectsForTransfer.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

// The object names in this layout are the ones the code below works with, so renaming one means
// changing both. In a raw string the backslash at a line's end stays in the text; the C++ compiler
// does not join those lines.
CORVAN_DIALOG(TfSelectObjectsForTransfer,
              "the choice of the objects of a transfer a service order opens by its FormID 10760", R"~(
set self Caption="Избор на обекти"
object gbTransferObjects: TGroupBox in tsBaseSheet Caption="Обекти използвани при трансфера" Left=12 Top=76 \
    Width=420 Height=120
object lSourceObject: TLabel in gbTransferObjects Caption="Обект източник" Left=12 Top=22 Width=390 Height=18
object cboxSourceObject: TComboBox in gbTransferObjects Left=12 Top=40 Width=390 Height=24
object lTranzitObject: TLabel in gbTransferObjects Caption="Транзитен обект" Left=12 Top=68 Width=390 Height=18
object cboxTranzitObject: TComboBox in gbTransferObjects Left=12 Top=86 Width=390 Height=24
on self.OnShow FormShow
)~",
              {SCREEN_HANDLER(TfSelectObjectsForTransfer, FormShow)});

namespace {
QString errorText(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}
}   // namespace

TfSelectObjectsForTransfer::TfSelectObjectsForTransfer(TComponent *AOwner) : TfBaseHintDialog(AOwner) {}

TfSelectObjectsForTransfer::~TfSelectObjectsForTransfer() = default;

void TfSelectObjectsForTransfer::AfterConstruction()
{
    TfBaseHintDialog::AfterConstruction();
    SetWidth(460);
    SetHeight(320);
    // A drop-down list takes no typed text, so a choice can only be one of the loaded items with
    // its id object.
    cboxSourceObject->SetStyle(csDropDownList);
    cboxTranzitObject->SetStyle(csDropDownList);
    LoadObjectValues();
}

void TfSelectObjectsForTransfer::LoadObjectValues()
{
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    // Without a server the flag stays unset, so a later call can still load. Once set, it keeps a
    // second call from adding every group twice, even if the first one failed.
    if (!server || m_loaded) return;
    m_loaded = true;
    Variant list;
    if (server->GetBGroupsList(LocalData.CompanyID, list) != 0 || !VarIsArray(list)) return;
    for (int i = VarArrayLowBound(list); i <= VarArrayHighBound(list); ++i) {
        const Variant &row = list[i];
        // A row needs at least an id and a name: bounds 0 to 1 give 1 and pass, 0 to 0 give 0 and
        // the row is skipped.
        if (!VarIsArray(row) || VarArrayHighBound(row) - VarArrayLowBound(row) < 1) continue;
        const int low = VarArrayLowBound(row);
        const QString id = VarToStr(row[low]), name = VarToStr(row[low + 1]);
        if (id == LocalData.BGId) continue;
        // The list items hold bare pointers; m_items owns the objects and must keep them as long
        // as the lists are used.
        m_items.push_back(std::make_unique<TIdStore>(id, name));
        cboxSourceObject->Items()->AddObject(name, m_items.back().get());
        m_items.push_back(std::make_unique<TIdStore>(id, name));
        cboxTranzitObject->Items()->AddObject(name, m_items.back().get());
    }
    Variant transit;
    if (server->RequestValue(-1,
                             QStringLiteral("Select N_BusinessGroup.Name From C_InventorySetup INNER JOIN "
                                            "N_BusinessGroup ON  N_BusinessGroup.Comp_Id = C_InventorySetup.Id and "
                                            "N_BusinessGroup.Id = C_InventorySetup.DefaultTransitBG"),
                             QString(),
                             FilterRows().Where(QStringLiteral("C_InventorySetup.Id"), QStringLiteral("="),
                                                Variant(LocalData.CompanyID)),
                             transit, false) != 1)
        throw Exception(QStringLiteral("Errog getting DefaultTransitBG!"));
    const QString name = VarToStr(transit);
    // The match is by name, first hit wins. The user's own group was left out above, so as the
    // default it matches nothing and no transit is preselected.
    if (!name.isEmpty())
        for (int i = 0; i < cboxTranzitObject->Items()->Count(); ++i)
            if (cboxTranzitObject->Items()->Strings(i) == name) {
                cboxTranzitObject->SetItemIndex(i);
                break;
            }
    if (cboxSourceObject->Items()->Count() > 0) cboxSourceObject->SetItemIndex(0);
}

void TfSelectObjectsForTransfer::FormShow(TObject *Sender)
{
    TfBaseHintDialog::FormShow(Sender);
    if (cboxSourceObject->CanFocus()) cboxSourceObject->SetFocus();
    // An empty value keeps the layout's caption; of several entries for the label the last one
    // wins.
    for (const TDefaultValue &d : pblDefValue)
        if (d.FieldName == QLatin1String("lSourceObject") && !VarToStr(d.Value).isEmpty())
            lSourceObject->SetCaption(VarToStr(d.Value));
}

void TfSelectObjectsForTransfer::SetResultValues()
{
    try {
        // After Cancel, or when the opener asked for no answer, nothing is written.
        if (!FResultValues || ModalResult() != mrOk) return;
        const auto *source =
            dynamic_cast<const TIdStore *>(cboxSourceObject->Items()->Objects(cboxSourceObject->ItemIndex()));
        const auto *transit =
            dynamic_cast<const TIdStore *>(cboxTranzitObject->Items()->Objects(cboxTranzitObject->ItemIndex()));
        // Both choices are checked before the answer is assigned, so a missing one leaves it as it
        // was. One group may serve as both: "2|Склад Пловдив|2|Склад Пловдив".
        if (!source || !transit) throw Exception(QStringLiteral("No object chosen"));
        *FResultValues =
            VarArrayOf({Variant(source->id), Variant(source->Code), Variant(transit->id), Variant(transit->Code)});
    } catch (const std::exception &e) {
        TELException(errorText(e), "TfSelectObjectsForTransfer.SetResultValues");
    }
}
