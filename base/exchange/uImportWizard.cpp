/*
 * Offers the import definitions registered for one screen, previews the columns of the selected
 * one and loads the confirmed one into the caller's filter. SelectImportFilter queries the server,
 * fills the combo box with one entry per definition and only then shows the dialog, because
 * FormShow selects and previews the first entry only if the box already has entries. Each entry
 * carries a TIdStore with the definition's id, which LoadFilterFields uses for the preview and
 * SelectImportFilter for the final load. The preview joins the definition's column list with the
 * screen's field captions, held in prvFieldsDescr.
 */
#include "base/exchange/uImportWizard.h"

#include "base/connection/BuiltInTexts.h"
#include "base/connection/DataModule.h"
#include "base/connection/MultiLangCaptions.h"
#include "base/connection/uServerMethods.h"
#include "base/exchange/uImportUtils.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/CommonUtilsLists.h"
#include "base/utils/ErrLogUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/UIService.h"
#include "platform/ui/StdCtrls.h"

#include <memory>

// ModalResult 1 and 2 close the dialog from the two buttons; SelectImportFilter goes on only when
// ShowModal returns mrOk. The field list is not declared here: AfterConstruction creates it in the
// gap between the combo box and lbKeyFields.
static const TScreenDeclaration ImportWizardDeclaration(typeid(TfImportWizard), R"~(
set self Caption="Импортиране на данни" Width=420 Height=400
object lbFilters: TLabel Caption="Импортни филтри" Left=10 Top=10 Width=300 Height=16
object lbSelectFilter: TComboBox Left=10 Top=28 Width=396 Height=24
object lbKeyFields: TLabel Caption="Полетата в червено се използват за търене." Left=10 Top=292 Width=396 Height=16
object lbColumnNo: TLabel Left=10 Top=310 Width=396 Height=16
object btnOk: TButton Caption="Ok" Default=true ModalResult=1 Left=236 Top=336 Width=80 Height=26
object btnCancel: TButton Caption="Отказ" Cancel=true ModalResult=2 Left=326 Top=336 Width=80 Height=26
on self.OnShow FormShow
on lbSelectFilter.OnChange lbSelectFilterChange
)~",
                                                        {SCREEN_HANDLER(TfImportWizard, FormShow),
                                                         SCREEN_HANDLER(TfImportWizard, lbSelectFilterChange)});

namespace {
// The label of a field from one dataset's description rows: the field name, replaced by the caption of every row
// of that name (the last wins), or the row's field name when it has no caption, or "n/a" when it has neither.
QString fieldLabel(const Variant &rows, const QString &field)
{
    QString label = field;
    if (!rows.IsArray()) return label;
    for (int r = rows.LowBound(); r <= rows.HighBound(); ++r) {
        const Variant &row = rows[r];
        // Rows with fewer than two elements are skipped, since the caption is read from the second
        // one.
        if (!row.IsArray() || row.Count() < 2) continue;
        const Variant &name = row[row.LowBound()];
        // The loop runs on after a match. With the rows ("Name", "Client") and ("NAME", null) and
        // the field "name", the label is first "Client" and ends as "NAME".
        if (VarToStr(name).compare(field, Qt::CaseInsensitive) != 0) continue;
        const Variant &caption = row[row.LowBound() + 1];
        if (!VarIsNullOrEmpty(caption))
            label = VarToStr(caption);
        else if (!VarIsNullOrEmpty(name))
            label = VarToStr(name);
        else
            label = QStringLiteral("n/a");
    }
    return label;
}
}   // namespace

TfImportWizard::TfImportWizard(TComponent *AOwner, const Variant &AFieldsDescr)
    : TForm(AOwner), prvFieldsDescr(AFieldsDescr)
{
    SetPosition(poScreenCenter);
    SetBorderStyle(bsDialog);
}

// The entries' objects are allocated with new in SelectImportFilter and belong to this dialog, so
// they are deleted here. The list is cleared afterwards so that it keeps no pointers to deleted
// objects.
TfImportWizard::~TfImportWizard()
{
    if (lbSelectFilter) {
        for (int i = 0; i < lbSelectFilter->Items()->Count(); ++i) delete lbSelectFilter->Items()->Objects(i);
        lbSelectFilter->Items()->Clear();
    }
}

// The declared controls are used only after ApplyScreenDeclarations has run. The list view is
// added by hand and fills the heights 60 to 284, between the combo box, which ends at 52, and the
// label at 292.
void TfImportWizard::AfterConstruction()
{
    ApplyScreenDeclarations(this);
    lbSelectFilter->SetStyle(csDropDownList);
    lbColumnNo->SetCaption(QStringLiteral("\"No\" - съответства на номера на колоната в импортния файл."));
    lvFields = new TListView(this);
    lvFields->SetName(QStringLiteral("lvFields"));
    lvFields->SetParent(this);
    lvFields->SetBounds(10, 60, 396, 224);
    lvFields->SetViewStyle(vsReport);
    lvFields->SetRowSelect(true);
    lvFields->SetReadOnly(true);
    lvFields->AddColumn(QStringLiteral("No"), 60);
    lvFields->AddColumn(QStringLiteral("Наименование"), 310);
    // Key rows are drawn in red.
    lvFields->OnCustomDrawItem = [](TObject *, const TListItem *Item, TColor &FontColor) {
        FontColor = lvFieldsCustomDrawItem(Item);
    };
    TForm::AfterConstruction();
}

// Loads the first definition by a direct call, so the preview does not depend on OnChange firing
// for a selection made in code.
void TfImportWizard::FormShow(TObject *)
{
    if (lbSelectFilter->Items()->Count() > 0) {
        lbSelectFilter->SetItemIndex(0);
        LoadFilterFields(0);
    }
    TForm *self = this;
    GetMultiLangCaptions(self);
}

void TfImportWizard::lbSelectFilterChange(TObject *)
{
    const int i = lbSelectFilter->ItemIndex();
    if (i >= 0) LoadFilterFields(i);
}

// Sub-item 1 is the key flag written by AddText. The list has only two columns, for the caption
// and sub-item 0, so the flag drives the colour without a column of its own.
TColor TfImportWizard::lvFieldsCustomDrawItem(const TListItem *Item)
{
    return Item && Item->SubItems.size() > 1 && Item->SubItems.at(1) == QLatin1String("1") ? clRed : clWindowText;
}

// The order of the sub-items matters: the label must come first, as the second column, and the "1"
// or "0" flag second, where lvFieldsCustomDrawItem looks for it. ItemChanged is called last, once
// the row has all its values.
void TfImportWizard::AddText(const QString &Caption, const QString &Label, bool IsKey)
{
    TListItem *item = lvFields->Add();
    item->Caption = Caption;
    item->SubItems = QStringList{Label, IsKey ? QStringLiteral("1") : QStringLiteral("0")};
    item->ImageIndex = IsKey ? 0 : -1;
    lvFields->ItemChanged(item);
}

void TfImportWizard::LoadFilterFields(int AIndex)
{
    Screen()->SetCursor(crHourGlass);
    try {
        // Clearing comes first, so that a failure further down cannot leave the previous
        // definition's columns under the new selection.
        lvFields->Clear();
        auto *store = AIndex >= 0 && AIndex < lbSelectFilter->Items()->Count()
            ? dynamic_cast<TIdStore *>(lbSelectFilter->Items()->Objects(AIndex))
            : nullptr;
        const QString definition = store ? store->id : QString();
        // A null description (a derived dialog's legend) lists nothing.
        if (!prvFieldsDescr.IsArray()) throw Exception(QStringLiteral("No field descriptions"));
        const int low = prvFieldsDescr.LowBound();
        // The master section takes its captions from the first element and the detail section from
        // the second. With a single element both use that one: bounds 0..1 give elements 0 and 1,
        // bounds 0..0 give 0 and 0.
        const bool twoSets = prvFieldsDescr.Count() > 1;
        const struct {
            const char *Section;
            int Element;
        } sections[] = {{"CDSMASTER", low}, {"CDSDETAIL", twoSets ? low + 1 : low}};
        for (const auto &section : sections) {
            TStringList items;
            const QString text = GetRefFieldsDescr(definition, QString::fromLatin1(section.Section));
            if (!text.isEmpty()) GetFldsDescrAsStrList(text, items, -1);
            for (int i = 0; i < items.Count(); ++i) {
                const QString item = items[i];
                // An item reads number=x|flag|field. "3=x|1|Name" gives the number "3", the field
                // "Name" and a key row, because the part at index 1 is "1". Absent parts come back
                // as empty text, and an item without "=" is taken whole as the number, with no
                // field and no key flag.
                const int eq = item.indexOf(QLatin1Char('='));
                const QString number = eq < 0 ? item : item.left(eq);
                const QStringList parts = eq < 0 ? QStringList() : item.mid(eq + 1).split(QLatin1Char('|'));
                const QString field = parts.value(2).trimmed();
                AddText(number, fieldLabel(prvFieldsDescr[section.Element], field),
                        parts.value(1) == QLatin1String("1"));
            }
        }
    } catch (const std::exception &e) {
        const auto *ex = dynamic_cast<const Exception *>(&e);
        TELException(ex ? ex->Message() : QString::fromUtf8(e.what()),
                     QStringLiteral("TfImportWizard.LoadFilterFields"));
    }
    // Reached after the catch as well, so a failed load does not leave the hourglass on.
    Screen()->SetCursor(crDefault);
}

// The null check stands outside the try and so reaches the caller. Standard exceptions raised
// after it are written to the import log and become a False result.
bool SelectImportFilter(TImportFilter *ImpFilter, const Variant &FieldsDescr)
{
    if (!ImpFilter) throw Exception(QStringLiteral("Import Filter Object not assigned!"));
    try {
        Variant rows;
        const Variant filter =
            VarArrayOf({VarArrayOf({Variant(QStringLiteral("S_DataPort.Form_Id")), Variant(QStringLiteral("=")),
                                    Variant(ImpFilter->FormId), Variant(QString())})});
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        if (!server) throw Exception(QStringLiteral("ParentConnection is not assigned"));
        const int count =
            server->RequestValue(0, QStringLiteral("S_DataPort"),
                                 QStringLiteral("DataPort ,Description, DPSchema, Form_Id"), filter, rows, true);
        if (count < 1 || !rows.IsArray() || rows.Count() < 1) {
            ShowMessage(MessageTextOr(QStringLiteral("err_NotRegistredDP"),
                                      QStringLiteral("Няма регистриран импортен филтър")));
            return false;
        }
        struct TFree {
            void operator()(TComponent *c) const { FreeComponentNow(c); }
        };
        // The deleter frees the dialog on every way out, and its destructor deletes the TIdStore
        // objects. The chosen store must therefore be used before this pointer goes out of scope.
        std::unique_ptr<TfImportWizard, TFree> dlg(New<TfImportWizard>(Application(), FieldsDescr));
        QStringList schemas;
        for (int r = rows.LowBound(); r <= rows.HighBound(); ++r) {
            const Variant &row = rows[r];
            const int b = row.LowBound();
            // The offsets follow the field list of the request: 0 DataPort, 1 Description, 2
            // DPSchema, 3 Form_Id. Changing that list means changing these offsets too.
            dlg->lbSelectFilter->Items()->AddObject(VarToStr(row[b + 1]),
                                                    new TIdStore(VarToStr(row[b]), VarToStr(row[b + 3])));
            // Schemas are kept by position, parallel to the combo box entries, and read back with
            // the chosen index. Every row must add to both, and the box must not be reordered.
            schemas << VarToStrDef(row[b + 2], QString());
        }
        if (dlg->ShowModal() != mrOk) return false;
        const int chosen = dlg->lbSelectFilter->ItemIndex();
        auto *store = chosen >= 0 ? dynamic_cast<TIdStore *>(dlg->lbSelectFilter->Items()->Objects(chosen)) : nullptr;
        if (!store) return false;
        // The definition is loaded before the schema is set, the same order as in
        // TImportXMLSet::ImportTranfer. If loading raises, DpSchema keeps its old value and the
        // result is False.
        ImpFilter->LoadImportParams(store->id);
        ImpFilter->DpSchema = schemas.value(chosen);
        return true;
    } catch (const std::exception &e) {
        const auto *ex = dynamic_cast<const Exception *>(&e);
        uImportUtils::ImportLogError(ex ? ex->Message() : QString::fromUtf8(e.what()),
                                     QStringLiteral("SelectImportFilter"));
    }
    return false;
}
