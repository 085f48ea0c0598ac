/*
 * Builds two modal choosers whose list items carry TIdStore objects, and keeps the report printer
 * chosen for the run. A caller fills a dialog through its Add methods, shows it, and reads the
 * choice before freeing it, because FormDestroy deletes the stores. The printer lives outside the
 * dialogs in one static string: FillPrinters selects it on show and a change in the combo writes
 * it back.
 */
#include "base/print/uSelectPF.h"

#include "base/forms/ScreenRegistration.h"
#include "base/print/ImageListBox.h"
#include "base/utils/CommonUtilsIds.h"
#include "platform/report/ReportPrinters.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/StdCtrls.h"

// The controls the dialogs declare beyond the screen model's usual set.
namespace {
template <class T> void registerOnce()
{
    if (!GetClass(TComponent::ClassNameOf(typeid(T)))) RegisterComponentClass<T>();
}
// The one static instance registers the two control classes while the program or library is being
// loaded, ahead of any dialog whose declaration names them; registerOnce leaves a class alone that
// is already registered.
struct TSelectPFControlClasses {
    TSelectPFControlClasses()
    {
        registerOnce<TRadioButton>();
        registerOnce<TSpinEdit>();
    }
} const selectPFControlClasses;

// One string for the whole run, made on first use and shared by all the print dialogs; empty means
// that no choice was made.
QString &chosenReportPrinter()
{
    static QString printer;
    return printer;
}

// Frees the TIdStore objects of a list's items.
void freeItemObjects(TItemList *Items)
{
    for (int i = 0; i < Items->Count(); ++i)
        if (auto *store = dynamic_cast<TIdStore *>(Items->Objects(i))) {
            // The item lets go of its store before the delete, so the list never holds a pointer
            // to a freed object. Items with no object or one of another class are passed over.
            Items->SetObjects(i, nullptr);
            delete store;
        }
}

// An index outside the list, such as the -1 of an empty choice, gives nullptr, so callers can pass
// ItemIndex() unchecked.
TIdStore *itemStore(const TItemList *Items, int Index)
{
    return Index >= 0 && Index < Items->Count() ? dynamic_cast<TIdStore *>(Items->Objects(Index)) : nullptr;
}
}   // namespace

IReportPrinters *PrintDialogPrinters()
{
    return &ReportPrinters();
}

QString CurrentReportPrinter()
{
    IReportPrinters *service = PrintDialogPrinters();
    if (!service) return QString();
    const QString &chosen = chosenReportPrinter();
    // The stored choice is not cleared when the service does not list it, so it counts again once
    // that printer is back.
    if (!chosen.isEmpty() && service->Printers().contains(chosen)) return chosen;
    return service->DefaultPrinter();
}

// The name is stored unchecked, as CurrentReportPrinter tests it on each read; an empty name
// returns to the default printer.
void SetCurrentReportPrinter(const QString &Printer)
{
    chosenReportPrinter() = Printer;
}

// ---------------------------------------------------------------------------------------------------------------

CORVAN_DIALOG(TfSelectPF, "the print-form choice a screen opens by class before it prints or previews", R"~(
set self Caption="Избор на печатна форма"
object gbPrintForms: TGroupBox in tsBaseSheet Align=alClient Caption="Печатни форми"
object lbPrintForms: TImageListBox in gbPrintForms Align=alClient
object chbPreview: TCheckBox in gbPrintForms Align=alBottom Height=24 Caption="Преглед"
object gbSettings: TGroupBox in tsBaseSheet Align=alBottom Height=116 Caption="Настройки"
object lblPrinter: TLabel in gbSettings Left=12 Top=28 Width=72 Height=18 Caption="Принтер"
object cbxSelectPrinter: TComboBox in gbSettings Left=92 Top=24 Width=292 Height=24
object rbPrintExactQty: TRadioButton in gbSettings Left=12 Top=56 Width=124 Height=22 Caption="Брой копия:"
object seNumberOfCopies: TSpinEdit in gbSettings Left=140 Top=55 Width=80 Height=24
object rbPrintLblForEachQty: TRadioButton in gbSettings Left=12 Top=84 Width=372 Height=22 Visible=false \
    Caption="Печат на отделен етикет за всяка бройка"
on lbPrintForms.OnDblClick lbPrintFormsDblClick
on cbxSelectPrinter.OnChange cbxSelectPrinterChange
on self.OnShow FormShow
on self.OnDestroy FormDestroy
set btnOk Caption="Ok"
set btnCancel Caption="Отказ"
)~",
              {SCREEN_HANDLER(TfSelectPF, lbPrintFormsDblClick), SCREEN_HANDLER(TfSelectPF, cbxSelectPrinterChange),
               SCREEN_HANDLER(TfSelectPF, FormShow), SCREEN_HANDLER(TfSelectPF, FormDestroy)});

void TfSelectPF::AfterConstruction()
{
    TfChoiceDialog::AfterConstruction();
    SetWidth(420);
    SetHeight(400);
    ilPrintForms = new TImageList(this);
    ilPrintForms->SetName(QStringLiteral("ilPrintForms"));
    // The order of these two calls fixes the picture numbers that AddPrintForm (0) and
    // AddWebReport (1) pass.
    ilPrintForms->Add(QStringLiteral("document-print"));
    ilPrintForms->Add(QStringLiteral("text-html"));
    lbPrintForms->SetImages(ilPrintForms);
    cbxSelectPrinter->SetStyle(csDropDownList);
    seNumberOfCopies->SetMaxValue(1000);
    seNumberOfCopies->SetMinValue(1);
    seNumberOfCopies->SetValue(1);
    // Attached after the starting value is set, so that only later changes of the number run the
    // handler.
    seNumberOfCopies->OnChange = TNotifyEvent(this, &TfSelectPF::seNumberOfCopiesChange);
    rbPrintExactQty->SetChecked(true);
}

int TfSelectPF::AddItem(const QString &Text, const QString &Id, const QString &Code, int ImageIndex)
{
    return lbPrintForms->AddItem(Text, TIdStore::CreateNew(Id, Code), ImageIndex);
}

// Sorting is switched on just long enough to order the items; items added afterwards go to the
// end. Places answered by AddItem earlier may no longer hold, so select with SelectById after
// sorting.
void TfSelectPF::SortItems()
{
    lbPrintForms->SetSorted(true);
    lbPrintForms->SetSorted(false);
}

// Ids are compared exactly, case included. Print forms and web reports share the list and the code
// is not looked at, so the first item with an equal id wins whichever kind it is.
bool TfSelectPF::SelectById(const QString &Id)
{
    for (int i = 0; i < Count(); ++i)
        if (Item(i) && Item(i)->id == Id) {
            lbPrintForms->SetItemIndex(i);
            return true;
        }
    return false;
}

int TfSelectPF::SelectedIndex() const
{
    return lbPrintForms->ItemIndex();
}

TIdStore *TfSelectPF::SelectedItem() const
{
    return Item(SelectedIndex());
}

TIdStore *TfSelectPF::Item(int Index) const
{
    return itemStore(lbPrintForms->Items(), Index);
}

int TfSelectPF::Count() const
{
    return lbPrintForms->Items()->Count();
}

int TfSelectPF::Copies() const
{
    return seNumberOfCopies->Value();
}

QString TfSelectPF::SelectedPrinter() const
{
    return cbxSelectPrinter->ItemIndex() >= 0 ? cbxSelectPrinter->Items()->Strings(cbxSelectPrinter->ItemIndex())
                                              : QString();
}

bool TfSelectPF::Preview() const
{
    return chbPreview->Checked();
}

void TfSelectPF::SetPreview(bool On)
{
    chbPreview->SetChecked(On);
}

void TfSelectPF::ShowPrintForEachQuantity(bool Show)
{
    rbPrintLblForEachQty->SetVisible(Show);
}

// A button that is checked but hidden counts as no, so a caller that never offered the option
// cannot get true.
bool TfSelectPF::PrintForEachQuantity() const
{
    return rbPrintLblForEachQty->Visible() && rbPrintLblForEachQty->Checked();
}

void TfSelectPF::FillPrinters()
{
    IReportPrinters *service = PrintDialogPrinters();
    const QStringList printers = service ? service->Printers() : QStringList();
    cbxSelectPrinter->Items()->Assign(printers);
    // The list must be in place before the index is set. With printers A and B and B current, the
    // index is 1; a current printer not in the list gives -1, which selects none.
    cbxSelectPrinter->SetItemIndex(int(printers.indexOf(CurrentReportPrinter())));
}

// Refilled at every show, so printers added or removed since the last one are picked up.
void TfSelectPF::FormShow(TObject *Sender)
{
    FillPrinters();
    TfChoiceDialog::FormShow(Sender);
}

void TfSelectPF::FormDestroy(TObject *Sender)
{
    TfBaseCommon::FormDestroy(Sender);
    if (lbPrintForms) freeItemObjects(lbPrintForms->Items());
}

void TfSelectPF::lbPrintFormsDblClick(TObject *)
{
    SetModalResult(mrOk);
}

void TfSelectPF::cbxSelectPrinterChange(TObject *)
{
    // The choice holds for the run even if the dialog is then cancelled. Without the test, an
    // index of -1 would overwrite it with an empty name.
    if (cbxSelectPrinter->ItemIndex() >= 0) SetCurrentReportPrinter(SelectedPrinter());
}

// Editing the number states the wish for that many copies, so the choice moves away from one label
// per quantity.
void TfSelectPF::seNumberOfCopiesChange(TObject *)
{
    rbPrintExactQty->SetChecked(true);
}

// ---------------------------------------------------------------------------------------------------------------

CORVAN_DIALOG(TfSelectWR, "the web-report choice a screen opens by class before it opens a web report", R"~(
set self Caption="Избор на печатна форма"
object gbPrintForms: TGroupBox in tsBaseSheet Align=alClient Caption="Печатни форми"
object lbPrintForms: TListBox in gbPrintForms Align=alClient
on lbPrintForms.OnDblClick lbPrintFormsDblClick
on self.OnDestroy FormDestroy
set btnOk Caption="Ok"
set btnCancel Caption="Отказ"
)~",
              {SCREEN_HANDLER(TfSelectWR, lbPrintFormsDblClick), SCREEN_HANDLER(TfSelectWR, FormDestroy)});

void TfSelectWR::AfterConstruction()
{
    TfChoiceDialog::AfterConstruction();
    SetWidth(380);
    SetHeight(300);
    lbPrintForms->SetSorted(true);
}

// The list is sorted, so the place answered holds only until the next insertion: "B" goes to 0,
// then "A" also goes to 0 and moves "B" to 1.
int TfSelectWR::AddItem(const QString &Text, const QString &Code)
{
    return lbPrintForms->Items()->AddObject(Text, TIdStore::CreateNew(Code));
}

int TfSelectWR::SelectedIndex() const
{
    return lbPrintForms->ItemIndex();
}

TIdStore *TfSelectWR::SelectedItem() const
{
    return Item(SelectedIndex());
}

TIdStore *TfSelectWR::Item(int Index) const
{
    return itemStore(lbPrintForms->Items(), Index);
}

int TfSelectWR::Count() const
{
    return lbPrintForms->Items()->Count();
}

void TfSelectWR::FormDestroy(TObject *Sender)
{
    TfBaseCommon::FormDestroy(Sender);
    if (lbPrintForms) freeItemObjects(lbPrintForms->Items());
}

void TfSelectWR::lbPrintFormsDblClick(TObject *)
{
    SetModalResult(mrOk);
}
