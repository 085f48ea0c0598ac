/*
 * Collects a copy template and a source document and passes both to the owner's ProcessCopyData.
 * Each drop-down opens a selector through GetControlSelector and names its own combo box;
 * ProcessSelectedRecords tells by that control which choice came back. The template has to be
 * chosen first, because it sets pblSelectorFormId, the screen the document drop-down opens.
 * pblTrgFormId must be set before the template drop-down, whose filter is built from it.
 */
#include "base/forms/uCopyDocument.h"

#include "base/connection/DataModule.h"
#include "base/connection/MultiLangCaptions.h"
#include "base/forms/BaseHelpers.h"
#include "base/forms/BaseTypes.h"
#include "base/forms/Selectors.h"
#include "base/utils/CommonUtilsNumbers.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/UIService.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

// The combo boxes only open the two choosers (their drop-down or Alt+Down); what was chosen is shown in them.
static const TScreenDeclaration CopyDocumentDeclaration(
    typeid(TfCopyDocument), R"~(
set self Caption="Копиране на документ" Width=440 Height=196 KeyPreview=true
object AdvPanel1: TAdvPanel Align=alClient
object gbxFilter: TGroupBox in AdvPanel1 Left=8 Top=6 Width=416 Height=112
object lbCopyTemplate: TLabel in gbxFilter Caption="Шаблон за копиране" Left=12 Top=24 Width=128 Height=17
object cbCopyTemplate: TComboBox in gbxFilter Left=144 Top=20 Width=260 Height=23 ReadOnly=true TabOrder=0
object lbDocument: TLabel in gbxFilter Caption="Документ" Left=12 Top=54 Width=128 Height=17
object cbDocument: TComboBox in gbxFilter Left=144 Top=50 Width=260 Height=23 ReadOnly=true TabOrder=1
object cbxCopyOnlyLines: TCheckBox in gbxFilter Caption="Само редове" Left=144 Top=82 Width=110 Height=21 TabOrder=2
object btnOK: TButton in AdvPanel1 Caption="Ok" Default=true Left=160 Top=126 Width=84 Height=28 TabOrder=1
object btnCancel: TButton in AdvPanel1 Caption="Отказ" Cancel=true Left=250 Top=126 Width=84 Height=28 TabOrder=2
object btnHelp: TButton in AdvPanel1 Caption="Помощ" Left=340 Top=126 Width=84 Height=28 TabOrder=3
on self.OnCreate FormCreate
on self.OnShow FormShow
on self.OnClose FormClose
on btnOK.OnClick btnOKClick
on btnCancel.OnClick btnCancelClick
on cbCopyTemplate.OnDropDown cbCopyTemplateDropDown
on cbDocument.OnDropDown cbDocumentDropDown
)~",
    {SCREEN_HANDLER(TfCopyDocument, FormCreate), SCREEN_HANDLER(TfCopyDocument, FormShow),
     SCREEN_HANDLER(TfCopyDocument, FormClose), SCREEN_HANDLER(TfCopyDocument, btnOKClick),
     SCREEN_HANDLER(TfCopyDocument, btnCancelClick), SCREEN_HANDLER(TfCopyDocument, cbCopyTemplateDropDown),
     SCREEN_HANDLER(TfCopyDocument, cbDocumentDropDown)});

namespace {
using base_helpers::errorText;

constexpr int kCopyTemplateList = 2110;
}   // namespace

TfCopyDocument::TfCopyDocument(TComponent *AOwner) : TForm(AOwner)
{
    SetPosition(poOwnerFormCenter);
    SetBorderStyle(bsDialog);
}

TfCopyDocument::TfCopyDocument(TComponent *AOwner, bool showForm) : TfCopyDocument(AOwner)
{
    // Only noted here; AfterConstruction applies it once the controls exist.
    m_showOnCreate = showForm ? 1 : 0;
}

void TfCopyDocument::AfterConstruction()
{
    // The declarations create the controls and bind the events, so they must be applied before
    // cbCopyTemplate is used below.
    ApplyScreenDeclarations(this);
    TForm::AfterConstruction();
    SetActiveControl(cbCopyTemplate);
    // -1, left by the one-argument constructor, does not touch the visibility; 0 hides the window
    // and 1 shows it.
    if (m_showOnCreate >= 0) SetVisible(m_showOnCreate == 1);
}

void TfCopyDocument::DoShowForm()
{
    TCustomForm *main = Application()->MainForm();
    // Without a main window, or when this window is the main one, the style stays as it is and
    // Show opens an ordinary modeless window.
    if (main && main != this && main->FormStyle() == fsMDIForm) SetFormStyle(fsMDIChild);
    Show();
}

void TfCopyDocument::FormCreate(TObject *)
{
    pblSelectorFormId = 0;
}

void TfCopyDocument::FormShow(TObject *)
{
    TForm *self = this;
    GetMultiLangCaptions(self);
}

void TfCopyDocument::FormClose(TObject *, TCloseAction &Action)
{
    Action = caFree;
}

void TfCopyDocument::btnOKClick(TObject *)
{
    // An owner that does not implement IBaseIntf gives null here, and the window then just closes
    // without copying.
    if (auto *screen = Supports<IBaseIntf>(Owner()))
        screen->ProcessCopyData(pblDocId, pblMasterId, pblSrcFormId, cbxCopyOnlyLines->Checked(), false, nullptr);
    // Comes last because FormClose answers with caFree, while the call above still reads this
    // window's fields and check box.
    Close();
}

void TfCopyDocument::btnCancelClick(TObject *)
{
    Close();
}

// Each restriction row holds a field, an operator, a value and the word that joins it to the next
// row; the last two rows add a bracket as fifth element. For target screen 500 they read:
// TrgForm_Id = 500 OR (BiDirRelation = 1 AND SrcForm_Id = 500).
void TfCopyDocument::cbCopyTemplateDropDown(TObject *)
{
    try {
        // The templates into this screen, and the bidirectional ones out of it.
        const Variant restrict = VarArrayOf({
            VarArrayOf({Variant(QStringLiteral("TrgForm_Id")), Variant(QStringLiteral("=")), Variant(pblTrgFormId),
                        Variant(QStringLiteral("OR"))}),
            VarArrayOf({Variant(QStringLiteral("BiDirRelation")), Variant(QStringLiteral("=")), Variant(1),
                        Variant(QStringLiteral("AND")), Variant(QStringLiteral("("))}),
            VarArrayOf({Variant(QStringLiteral("SrcForm_Id")), Variant(QStringLiteral("=")), Variant(pblTrgFormId),
                        Variant(QString()), Variant(QStringLiteral(")"))}),
        });
        bool inSelector = false;
        TSelectionList selected;
        TShowOption options;
        // One record is enough, as ProcessSelectedRecords reads only the first.
        options.Include(so_SelectSingle);
        // ProcessSelectedRecords reads these fields by position, 0 for Id up to 4 for Description,
        // so a change of this list has to be made there too. The combo box passed along is what it
        // recognises the template choice by.
        GetControlSelector(kCopyTemplateList, QStringLiteral("Id,SrcForm_Id,SelectorForm_Id,BiDirRelation,Description"),
                           Variant::Null(), restrict, true, {cbCopyTemplate.get()}, inSelector, selected, true, options,
                           {}, this);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfCopyDocument.cbCopyTemplateDropDown"));
    }
}

void TfCopyDocument::cbDocumentDropDown(TObject *)
{
    // 0 means that no template has given a usable selector screen yet, so there is no list to
    // open.
    if (pblSelectorFormId == 0) {
        MessageDlg(QStringLiteral("Избери шаблон за копиране!"), mtInformation, {mbOK}, 0);
        return;
    }
    try {
        bool inSelector = false;
        TSelectionList selected;
        TShowOption options;
        options.Include(so_SelectSingle);
        // Positions count here as well: 0 is the key and 2 the document number. Both restriction
        // arguments are Null, so the documents are not narrowed from here.
        GetControlSelector(pblSelectorFormId, QStringLiteral("Id,Comp_Id,DocumentNo"), Variant::Null(), Variant::Null(),
                           true, {cbDocument.get()}, inSelector, selected, true, options, {}, this);
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfCopyDocument.cbDocumentDropDown"));
    }
}

bool TfCopyDocument::ProcessSelectedRecords(const TSelectionList &inSelectedRecords, const TShowOption &)
{
    try {
        // The calls to first() below need a record with at least one field; an empty hand-back
        // leaves the earlier choice as it was.
        if (inSelectedRecords.isEmpty() || inSelectedRecords.first().isEmpty()) return false;
        const TRecordLine &row = inSelectedRecords.first();
        // A row shorter than expected reads as Null beyond its end instead of being indexed out of
        // range.
        auto value = [&row](int i) { return i < row.size() ? row[i].FieldValue : Variant::Null(); };
        if (row.first().cdsControl == cbCopyTemplate.get()) {
            // Id, SrcForm_Id, SelectorForm_Id, BiDirRelation, Description
            pblMasterId = VarToStr(value(0));
            pblSrcFormId = VarToIntDef(value(1), 0);
            cbCopyTemplate->SetText(VarToStr(value(4)));
            // Needs pblSrcFormId from above as its fallback: source 300 with a Null selector gives
            // 300, with selector 450 it gives 450. A selector that is not a number gives 0, and
            // the document drop-down then asks for a template again.
            pblSelectorFormId = value(2).IsNull() || value(2).IsEmpty() ? pblSrcFormId : VarToIntDef(value(2), 0);
            // A document of another template's screen is no longer the one to copy.
            pblDocId.clear();
            cbDocument->SetText(QString());
        } else if (row.first().cdsControl == cbDocument.get()) {
            // Id, Comp_Id, DocumentNo; a screen without document numbers shows the record's key.
            pblDocId = VarToStr(value(0));
            // An empty number falls back to the key, so the combo box still shows that something
            // was chosen.
            const QString number = VarToStr(value(2));
            cbDocument->SetText(number.isEmpty() ? pblDocId : number);
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfCopyDocument.ProcessSelectedRecords"));
    }
    return false;
}
