/*
 * Runs the Intrastat journal screen for arrivals or dispatches and turns its lines into XML files,
 * with a dialog for the declaration's header. The form's id settles the flow, which then filters
 * the grid, limits the batches offered and marks new lines. Lines come from typing or from a
 * selector of records for the batch's period. Both exports first save pending changes and check
 * the lines; the enveloped one then asks the server for the header, lets the user complete it in
 * the dialog, writes the file and at the end stores the declaration number. Header values travel
 * by column position, so the column list and the dialog's indexes must change together.
 */
#include "accounting/intrastat/uEdIntrastatJournal.h"

#include "accounting/intrastat/IntrastatXml.h"
#include "accounting/ledger/ControlClasses.h"
#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/ScreenRegistration.h"
#include "base/forms/Selectors.h"
#include "base/utils/CommonUtilsDataSet.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/RtlException.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QSaveFile>

namespace {

// The constructor of the constant below runs during static initialisation, so the ledger's control
// classes are registered without any screen here having to ask for it.
struct TControlClasses {
    TControlClasses() { ledger::RegisterControlClasses(); }
} const controlClasses;

// The platform's Exception carries its text in Message(), so that type is tried first; any other
// standard exception falls back to what(), read as UTF-8.
QString errorTextOf(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

void errorBox(const QString &Text)
{
    MessageDlgEx(Text, mtError, MsgButtons({mbOK}), 0);
}

// The values of the first row of a RequestValue answer (a row, or rows of which the first; one value alone).
Variant firstRow(const Variant &Answer)
{
    // A bare value is wrapped so that callers can treat every non-null result as a row: the answer
    // '032024' becomes a row of one cell, and cell(row, 0) gives '032024' back.
    if (!Answer.IsArray()) return VarArrayOf({Answer});
    // An array with no elements has its high bound below its low bound. It gives Null, from which
    // cell() in turn returns Null.
    if (Answer.HighBound() < Answer.LowBound()) return Variant::Null();
    const Variant first = Answer[Answer.LowBound()];
    // If the first element is an array, the answer is a list of rows and that element is the first
    // row; otherwise the answer is itself the row.
    return first.IsArray() ? first : Answer;
}

// Reads the i-th value counted from the row's own low bound, so it works whatever bound the array
// starts at. A row that is no array, or is shorter than asked, yields Null instead of an error; i
// must not be negative.
Variant cell(const Variant &Row, int i)
{
    if (!Row.IsArray() || Row.LowBound() + i > Row.HighBound()) return Variant::Null();
    return Row[Row.LowBound() + i];
}

// The comma is the separator, so a single item cannot contain one. The order of the items matters
// too, because the combo boxes filled from them are set and read by index.
QStringList itemsOf(const QString &Key, const QString &Default)
{
    return MessageTextOr(Key, Default).split(u',');
}

// The header columns of fn_GetIntrastatDeclarationInfo, in its order.
const char *const kHeaderFields =
    "CompBulstat, CompEIKtype, CompName, CompAddress, CompCity, CompPostCode, CompPhone, CompFaxNo, EmployeeName, "
    "EmployeeAddress, EmployeeCity, EmployeePostCode, EmployeePhone, EmployeeMobile, EmployeeEmail, DeclarationNo, "
    "AccPeriod, AccPeriodName, [Function], RowType, TotalMass, TotalAmount, StatisticVAlue, LinesCount";

}   // namespace

// ---- the dialog ---------------------------------------------------------------------------------------------------

CORVAN_DIALOG(TfIntrastatDeclaration, "the Intrastat declaration's header, made by the Intrastat journal", R"~(
set self Caption="Генериране на интрастат декларация" Width=640 Height=560
set tsBaseSheet Caption="Декларация"
set btnOk Caption="&Експорт" ModalResult=0
set btnHelp Visible=false
object gbCompany: TGroupBox in tsBaseSheet Caption="Информация за фирмата" Left=8 Top=8 Width=600 Height=140
object lCompBulstat: TLabel in gbCompany Caption="ЕИК" Left=10 Top=22 Width=70 Height=20
object edCompBulstat: TEdit in gbCompany Left=84 Top=18 Width=120 Height=24 ReadOnly=true
object lCompEIKtype: TLabel in gbCompany Caption="Тип" Left=214 Top=22 Width=40 Height=20
object cbCompEIKtype: TComboBox in gbCompany Left=258 Top=18 Width=200 Height=24 ReadOnly=true
object lCompName: TLabel in gbCompany Caption="Име" Left=10 Top=50 Width=70 Height=20
object edCompName: TEdit in gbCompany Left=84 Top=46 Width=500 Height=24 ReadOnly=true
object lCompAddress: TLabel in gbCompany Caption="Адрес" Left=10 Top=78 Width=70 Height=20
object edCompAddress: TEdit in gbCompany Left=84 Top=74 Width=300 Height=24 ReadOnly=true
object lCompCity: TLabel in gbCompany Caption="Град" Left=392 Top=78 Width=40 Height=20
object edCompCity: TEdit in gbCompany Left=436 Top=74 Width=148 Height=24 ReadOnly=true
object lCompPostCode: TLabel in gbCompany Caption="П.К." Left=10 Top=106 Width=70 Height=20
object edCompPostCode: TEdit in gbCompany Left=84 Top=102 Width=80 Height=24 ReadOnly=true
object lCompPhone: TLabel in gbCompany Caption="Телефон" Left=172 Top=106 Width=60 Height=20
object edCompPhone: TEdit in gbCompany Left=236 Top=102 Width=140 Height=24 ReadOnly=true
object lCompFaxNo: TLabel in gbCompany Caption="Факс" Left=392 Top=106 Width=40 Height=20
object edCompFaxNo: TEdit in gbCompany Left=436 Top=102 Width=148 Height=24 ReadOnly=true
object gbEmployee: TGroupBox in tsBaseSheet Caption="Информация за лицето изготвящо декларацията" Left=8 Top=152 \
    Width=600 Height=116
object lEmploeeName: TLabel in gbEmployee Caption="Име" Left=10 Top=22 Width=70 Height=20
object edEmploeeName: TEdit in gbEmployee Left=84 Top=18 Width=300 Height=24
object lEmployeeAddress: TLabel in gbEmployee Caption="Адрес" Left=10 Top=50 Width=70 Height=20
object edEmployeeAddress: TEdit in gbEmployee Left=84 Top=46 Width=300 Height=24
object lEmployeeCity: TLabel in gbEmployee Caption="Град" Left=392 Top=50 Width=40 Height=20
object edEmployeeCity: TEdit in gbEmployee Left=436 Top=46 Width=148 Height=24
object lEmployeepostCode: TLabel in gbEmployee Caption="П.К." Left=392 Top=22 Width=40 Height=20
object edEmployeepostCode: TEdit in gbEmployee Left=436 Top=18 Width=80 Height=24
object lEmployeePhone: TLabel in gbEmployee Caption="Телефон" Left=10 Top=78 Width=70 Height=20
object edEmployeePhone: TEdit in gbEmployee Left=84 Top=74 Width=120 Height=24
object lEmployeeMoble: TLabel in gbEmployee Caption="Мобилен" Left=212 Top=78 Width=60 Height=20
object edEmployeeMoble: TEdit in gbEmployee Left=276 Top=74 Width=108 Height=24
object lEmployeeEmail: TLabel in gbEmployee Caption="e-Mail" Left=392 Top=78 Width=40 Height=20
object edEmployeeEmail: TEdit in gbEmployee Left=436 Top=74 Width=148 Height=24
object gbDeclaration: TGroupBox in tsBaseSheet Caption="Информация за декларацията" Left=8 Top=272 Width=600 \
    Height=146
object lDeclarationNo: TLabel in gbDeclaration Caption="Номер" Left=10 Top=22 Width=100 Height=20
object edDeclarationNo: TSpinEdit in gbDeclaration Left=114 Top=18 Width=90 Height=24 MaxValue=32000
object lAccPeriod: TLabel in gbDeclaration Caption="Реферален период" Left=300 Top=22 Width=120 Height=20
object edAccPeriod: TEdit in gbDeclaration Left=424 Top=18 Width=160 Height=24 ReadOnly=true
object lFunction: TLabel in gbDeclaration Caption="Тип" Left=10 Top=50 Width=100 Height=20
object cbFunction: TComboBox in gbDeclaration Left=114 Top=46 Width=160 Height=24 ReadOnly=true
object lFlowCode: TLabel in gbDeclaration Caption="Поток" Left=300 Top=50 Width=120 Height=20
object cbFlowCode: TComboBox in gbDeclaration Left=424 Top=46 Width=160 Height=24 ReadOnly=true
object lTotalAmount: TLabel in gbDeclaration Caption="Стойност" Left=10 Top=78 Width=100 Height=20
object edTotalAmount: TEdit in gbDeclaration Left=114 Top=74 Width=160 Height=24 ReadOnly=true
object lStatisticVAlue: TLabel in gbDeclaration Caption="Стат. стойност" Left=300 Top=78 Width=120 Height=20
object edStatisticVAlue: TEdit in gbDeclaration Left=424 Top=74 Width=160 Height=24 ReadOnly=true
object lTotalMass: TLabel in gbDeclaration Caption="Нето/тегло" Left=10 Top=106 Width=100 Height=20
object edTotalMass: TEdit in gbDeclaration Left=114 Top=102 Width=160 Height=24 ReadOnly=true
object lLinesCount: TLabel in gbDeclaration Caption="Бр. транзакции" Left=300 Top=106 Width=120 Height=20
object edLinesCount: TEdit in gbDeclaration Left=424 Top=102 Width=160 Height=24 ReadOnly=true
on btnOk.OnClick btnOkClick
)~",
              {SCREEN_HANDLER(TfIntrastatDeclaration, btnOkClick),
               SCREEN_HANDLER(TfIntrastatDeclaration, ControlExit)});

TfIntrastatDeclaration::~TfIntrastatDeclaration() = default;

// Prepares what the design text leaves open: the entries of the three drop-down lists and the exit
// handler of the fields. FillFromHeader selects entries by number, so the lists have to be filled
// before it is called.
void TfIntrastatDeclaration::FormCreate(TObject *Sender)
{
    TfBaseDialog::FormCreate(Sender);
    const struct {
        TComboBox *box;
        const char *key, *items;
    } lists[] = {{cbCompEIKtype, "cb_CompeEIKtype_Items", "ЕИК по БУЛСТАТ,ЕГН,Личен номер на чужденец,Служебен номер"},
                 {cbFunction, "cb_Function_Items", "Редовна,Коригираща"},
                 {cbFlowCode, "cb_FlowCode_Items", "Пристигания,Изпращания"}};
    // A text found under the key replaces the default list, and must keep its order: the server's
    // RowType 0 selects the first entry of cbFlowCode (arrivals), 1 the second (dispatches).
    for (const auto &l : lists) {
        l.box->SetStyle(csDropDownList);
        l.box->Items()->Clear();
        for (const QString &item : itemsOf(QString::fromLatin1(l.key), QString::fromUtf8(l.items)))
            l.box->Items()->Add(item);
    }
    // Leaving any of these fields rechecks the whole form. The list is wider than the required
    // fields of ValidateDeclaration: the company's name and the employee's address, city, post
    // code, mobile and e-mail are here too.
    for (TWinControl *c : std::initializer_list<TWinControl *>{
             edCompBulstat, cbCompEIKtype, edEmploeeName, edEmployeePhone, edDeclarationNo, edAccPeriod, cbFunction,
             cbFlowCode, edTotalAmount, edStatisticVAlue, edTotalMass, edLinesCount, edCompName, edEmployeeAddress,
             edEmployeeCity, edEmployeepostCode, edEmployeeMoble, edEmployeeEmail})
        c->OnExit = TNotifyEvent(this, &TfIntrastatDeclaration::ControlExit);
}

// Checks once as the dialog opens, so that required fields the server left empty are already red
// before the user has left any field.
void TfIntrastatDeclaration::FormShow(TObject *Sender)
{
    TfBaseDialog::FormShow(Sender);
    ValidateDeclaration();
}

void TfIntrastatDeclaration::ControlExit(TObject *)
{
    ValidateDeclaration();
}

// Finds a field's label through a table of pairs and the label's component name. The table covers
// the same twelve controls as the required list in ValidateDeclaration; a field made required
// there needs its pair here, or its label will not change colour. Other controls, and a name that
// finds no TLabel, give null.
TLabel *TfIntrastatDeclaration::LabelOf(TControl *Control) const
{
    const std::pair<TControl *, const char *> labels[] = {
        {edCompBulstat, "lCompBulstat"},     {cbCompEIKtype, "lCompEIKtype"},
        {edEmploeeName, "lEmploeeName"},     {edEmployeePhone, "lEmployeePhone"},
        {edDeclarationNo, "lDeclarationNo"}, {edAccPeriod, "lAccPeriod"},
        {cbFunction, "lFunction"},           {cbFlowCode, "lFlowCode"},
        {edTotalAmount, "lTotalAmount"},     {edStatisticVAlue, "lStatisticVAlue"},
        {edTotalMass, "lTotalMass"},         {edLinesCount, "lLinesCount"}};
    for (const auto &[control, name] : labels)
        if (control == Control) return dynamic_cast<TLabel *>(FindComponent(QString::fromLatin1(name)));
    return nullptr;
}

// Colours the label of each required field and tells whether all of them are filled. The loop does
// not stop at the first empty field, so one pass marks everything that is missing and also turns
// labels black again once their field is filled.
bool TfIntrastatDeclaration::ValidateDeclaration()
{
    bool valid = true;
    const QList<TControl *> required{edCompBulstat,   cbCompEIKtype,    edEmploeeName, edEmployeePhone,
                                     edDeclarationNo, edAccPeriod,      cbFunction,    cbFlowCode,
                                     edTotalAmount,   edStatisticVAlue, edTotalMass,   edLinesCount};
    // Each kind of control has its own idea of empty: a combo box without a selected item, a spin
    // edit at 0 or below, an edit with nothing but spaces. A declaration number of 0 therefore
    // counts as missing, while the text "0" in the lines' count passes.
    for (TControl *c : required) {
        QString text;
        if (auto *box = dynamic_cast<TComboBox *>(c))
            text = box->ItemIndex() >= 0 ? box->Items()->Strings(box->ItemIndex()) : QString();
        else if (auto *spin = dynamic_cast<TSpinEdit *>(c))
            text = spin->Value() > 0 ? QString::number(spin->Value()) : QString();
        else if (auto *edit = dynamic_cast<TEdit *>(c))
            text = edit->Text();
        const bool empty = text.trimmed().isEmpty();
        // Black, not clWindowText: the renderer keeps a colour it was given until another replaces it.
        if (TLabel *l = LabelOf(c)) l->Font()->SetColor(empty ? clRed : clBlack);
        if (empty) valid = false;
    }
    return valid;
}

// The design sets the button's ModalResult to 0, so a click does not close the dialog by itself.
// It closes with mrOk from here once the required fields are filled; otherwise it stays open with
// the empty ones in red.
void TfIntrastatDeclaration::btnOkClick(TObject *)
{
    if (ValidateDeclaration()) {
        SetModalResult(mrOk);
        return;
    }
    errorBox(MessageTextOr(QStringLiteral("err_IntrastatDeclarationFields"),
                           QStringLiteral("Попълнете полетата, отбелязани в червено.")));
}

// Spreads the server's header row over the controls by column position, counted from 0 in the
// order of kHeaderFields. A column added or moved there shifts the numbers used here, as well as
// those used in acGenerateDeclarationXMLExecute.
void TfIntrastatDeclaration::FillFromHeader(const Variant &Row)
{
    auto text = [&](int i) { return VarToStr(cell(Row, i)); };
    // Null or text that is no whole number becomes 0. For a combo box that selects the first
    // entry; for the declaration number it is the value ValidateDeclaration treats as missing.
    auto number = [&](int i) {
        bool ok = false;
        const int n = text(i).trimmed().toInt(&ok);
        return ok ? n : 0;
    };
    // Columns 0 to 14 in order. The gap at 1 is the type of the company's number, which goes to a
    // combo box below; without the null entry each later text would land one field too early.
    TEdit *edits[] = {edCompBulstat,   nullptr,           edCompName,     edCompAddress,
                      edCompCity,      edCompPostCode,    edCompPhone,    edCompFaxNo,
                      edEmploeeName,   edEmployeeAddress, edEmployeeCity, edEmployeepostCode,
                      edEmployeePhone, edEmployeeMoble,   edEmployeeEmail};
    for (int i = 0; i < 15; ++i)
        if (edits[i]) edits[i]->SetText(text(i));
    // Column 17 is the period's name, for display. The period itself, column 16, is not shown and
    // returns to the header through the parameter of Header().
    edAccPeriod->SetText(text(17));
    edTotalMass->SetText(intrastat::ValueText(cell(Row, 20)));
    edTotalAmount->SetText(intrastat::ValueText(cell(Row, 21)));
    edStatisticVAlue->SetText(intrastat::ValueText(cell(Row, 22)));
    edLinesCount->SetText(intrastat::ValueText(cell(Row, 23)));
    cbCompEIKtype->SetItemIndex(number(1));
    edDeclarationNo->SetValue(number(15));
    cbFunction->SetItemIndex(number(18));
    cbFlowCode->SetItemIndex(number(19));
}

// Reads the controls back into the structure the XML is made from, including what the user has
// changed. The combo boxes give their index, -1 when nothing is selected. The period comes from
// the caller because the dialog shows its name alone.
intrastat::THeader TfIntrastatDeclaration::Header(const QString &AccPeriod) const
{
    intrastat::THeader h;
    h.CompBulstat = edCompBulstat->Text();
    h.EIKTypeIndex = cbCompEIKtype->ItemIndex();
    h.CompName = edCompName->Text();
    h.CompAddress = edCompAddress->Text();
    h.CompCity = edCompCity->Text();
    h.CompPostCode = edCompPostCode->Text();
    h.CompPhone = edCompPhone->Text();
    h.CompFaxNo = edCompFaxNo->Text();
    h.EmployeeName = edEmploeeName->Text();
    h.EmployeeAddress = edEmployeeAddress->Text();
    h.EmployeeCity = edEmployeeCity->Text();
    h.EmployeePostCode = edEmployeepostCode->Text();
    h.EmployeePhone = edEmployeePhone->Text();
    h.EmployeeMobile = edEmployeeMoble->Text();
    h.EmployeeEmail = edEmployeeEmail->Text();
    h.DeclarationNo = QString::number(edDeclarationNo->Value());
    h.AccPeriod = AccPeriod;
    h.FunctionIndex = cbFunction->ItemIndex();
    h.FlowIndex = cbFlowCode->ItemIndex();
    h.TotalNetMass = edTotalMass->Text();
    h.TotalAmount = edTotalAmount->Text();
    h.TotalStatisticValue = edStatisticVAlue->Text();
    h.LinesCount = edLinesCount->Text();
    return h;
}

// ---- the journal --------------------------------------------------------------------------------------------------

CORVAN_SCREEN(TfEdIntrastatJournal, R"~(
set self Width=980 Height=560
object pmFunctions: TPopupMenu
object btnFunctions: TAdvGlowButton in pMainHolder Caption="Функции" Align=alLeft Width=100 PopupMenu=pmFunctions
object acGenerateRecords: TAction in AcListBase Caption="Генериране на записи" ShortCut=Ctrl+G
object acGenerateXMLFile: TAction in AcListBase Caption="Генериране на XML файл"
object acGenerateDeclarationXML: TAction in AcListBase Caption="Генериране на XML (в плик)"
object miGenerateRecords: TMenuItem in pmFunctions Action=acGenerateRecords
object miGenerateXMLFile: TMenuItem in pmFunctions Action=acGenerateXMLFile
object miGenerateDeclarationXML: TMenuItem in pmFunctions Action=acGenerateDeclarationXML
on btnFunctions.OnClick btnFunctionsClick
on dbcbBatchName.OnDropDown dbcbBatchNameDropDown
on acGenerateRecords.OnExecute acGenerateRecordsExecute
on acGenerateXMLFile.OnExecute acGenerateXMLFileExecute
on acGenerateDeclarationXML.OnExecute acGenerateDeclarationXMLExecute
)~",
              {SCREEN_HANDLER(TfEdIntrastatJournal, FormCreate), SCREEN_HANDLER(TfEdIntrastatJournal, FormShow),
               SCREEN_HANDLER(TfEdIntrastatJournal, cdsMasterAfterInsert),
               SCREEN_HANDLER(TfEdIntrastatJournal, dbcbBatchNameDropDown),
               SCREEN_HANDLER(TfEdIntrastatJournal, btnFunctionsClick),
               SCREEN_HANDLER(TfEdIntrastatJournal, acGenerateRecordsExecute),
               SCREEN_HANDLER(TfEdIntrastatJournal, acGenerateXMLFileExecute),
               SCREEN_HANDLER(TfEdIntrastatJournal, acGenerateDeclarationXMLExecute)});

TfEdIntrastatJournal::~TfEdIntrastatJournal() = default;

// The flow of the form in the terms of the RowType column: form 11160 gives 1 (dispatches), form
// 11230 gives 0 (arrivals). Any other form gives -1, for no flow; the filters and the new line's
// RowType test for that before using the value.
int TfEdIntrastatJournal::RowTypeOfForm() const
{
    return pblForm_Id == 11160 ? 1 : pblForm_Id == 11230 ? 0 : -1;
}

void TfEdIntrastatJournal::FormCreate(TObject *Sender)
{
    TfBaseEditGridJournal::FormCreate(Sender);
    // The two lists correspond name by name and differ in the second place alone, Bal_AccountNo
    // against Bal_Account_Id. A field added to one needs its counterpart at the same place in the
    // other.
    pblStrBatchCopyFields =
        QStringLiteral("Bal_AccountType,Bal_AccountNo,AccountType,Account_Id,Post_Series_Id,Series_Id,AccPeriod");
    pblStrBatchCopyDefValsFldNames =
        QStringLiteral("Bal_AccountType,Bal_Account_Id,AccountType,Account_Id,Post_Series_Id,Series_Id,AccPeriod");
    // Ties the batch control to the lines' JournalBatch_Id, with Batchname as the text shown and
    // form 930 as its source. CheckPblFilter and dbcbBatchNameDropDown read the form's number from
    // this entry.
    FilterControlInfo &batch = prFilterControls[kBatchEntry];
    batch.fField = QStringLiteral("JournalBatch_Id");
    batch.fDisplayField = QStringLiteral("Batchname");
    batch.fDisplayFieldSourceFormId = 930;
    FilterControlInfo &type = prFilterControls[kJournalTypeEntry];
    type.fField = QStringLiteral("JournalType");
}

void TfEdIntrastatJournal::GetFormSettings()
{
    // Set before the base method runs, so that the base finds the journal type already in place.
    // Both flows share type 6, which is why the type alone cannot tell an arrivals' batch from a
    // dispatches' one and OtherFlowBatches is needed.
    prFilterControls[kJournalTypeEntry].fValue = Variant(pblForm_Id == 11160 || pblForm_Id == 11230 ? 6 : -1);
    // One class shows both flows: the window is titled by its catalogue entry ("Интрастат - изпращания", ...).
    if (!prtFormCaption.isEmpty()) SetCaption(prtFormCaption);
    TfBaseEditGridJournal::GetFormSettings();
}

// Removes the commands this journal does not have. It runs after the base's FormShow so that these
// settings are the last ones made and the base cannot bring the buttons back while showing.
void TfEdIntrastatJournal::FormShow(TObject *Sender)
{
    TfBaseEditGridJournal::FormShow(Sender);
    // No posting in this journal.
    for (TAction *a : {static_cast<TAction *>(acPostDocument), static_cast<TAction *>(acPostAndPrintDocument)}) {
        a->SetEnabled(false);
        a->SetVisible(false);
    }
    btnPosting->SetVisible(false);
    // No item's card or records either: the "Артикул" button would open an empty menu.
    miCard->SetVisible(false);
    miRecords->SetVisible(false);
    btnArticle->SetVisible(false);
}

// Opens the button's own menu directly beneath it: the point (0, height) is the button's lower
// left corner, turned into screen coordinates. A sender that is no control, or has no menu, is
// ignored.
void TfEdIntrastatJournal::btnFunctionsClick(TObject *Sender)
{
    auto *button = dynamic_cast<TControl *>(Sender);
    if (!button || !button->PopupMenu()) return;
    const TPoint at = button->ClientToScreen(TPoint{0, button->Height()});
    button->PopupMenu()->Popup(at.X, at.Y);
}

// Rebuilds the restriction on the lines and leaves it in pblRestrictFilter; the returned Null
// carries nothing. For the arrivals' screen on batch ИНТР-П-0324 it adds JournalBatch_Id =
// 'ИНТР-П-0324' and RowType = 0 to the form's own restrictions and the user's security filter.
Variant TfEdIntrastatJournal::BuildTabFilter(Variant &)
{
    // Starts again from the original restriction on each call. Building on the previous result
    // would keep the condition of the batch shown before, and no line can be in two batches.
    pblRestrictFilter = GetAllFilter(pblOriginalRestrictFilter, pblFormRights.SecurityFilter);
    const QString batch = VarToStr(BatchId()).trimmed();
    if (!batch.isEmpty())
        pblRestrictFilter = GetAllFilter(pblRestrictFilter,
                                         FilterRows().Where(QStringLiteral("G_IntrastatDeclaration.JournalBatch_Id"),
                                                            QStringLiteral("="), Variant(VarToStr(BatchId()))));
    // The dispatches' screen lists dispatches, the arrivals' arrivals, whichever batch is shown.
    if (RowTypeOfForm() >= 0)
        pblRestrictFilter = GetAllFilter(pblRestrictFilter,
                                         FilterRows().Where(QStringLiteral("G_IntrastatDeclaration.RowType"),
                                                            QStringLiteral("="), Variant(RowTypeOfForm())));
    return Variant::Null();
}

// Fills in the batch's name when a batch is set but its box is still blank, as the id alone does
// not show the user which batch is open. A name already there is left as it is.
void TfEdIntrastatJournal::CheckPblFilter()
{
    TfBaseEditGridJournal::CheckPblFilter();
    try {
        const QString batch = VarToStr(BatchId()).trimmed();
        if (batch.isEmpty() || !dbcbBatchName->Text().isEmpty()) return;
        const FilterControlInfo &info = prFilterControls[kBatchEntry];
        // The source form's catalogue entry supplies the query id, through which the batch's
        // Batchname is requested by its Id. With no entry, server connection or display field the
        // box stays blank.
        TFormData *entry = GetFromDataObject(QString::number(info.fDisplayFieldSourceFormId), 0);
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        if (!entry || !server || info.fDisplayField.isEmpty()) return;
        Variant name = Variant::Null();
        if (server->RequestValue(entry->SQL_ID, QString(), info.fDisplayField,
                                 FilterRows().Where(QStringLiteral("Id"), QStringLiteral("="), Variant(batch)), name,
                                 false) > 0)
            dbcbBatchName->SetText(VarToStr(name));
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), "TfEdIntrastatJournal.CheckPblFilter");
    }
}

// Ignores its parameters and joins the same two filters the grid works with, so a report follows
// the flow and batch last set by BuildTabFilter.
Variant TfEdIntrastatJournal::BuildRaveFilter(const QString &, int, const QString &)
{
    return GetAllFilter(pblFilter, pblRestrictFilter);
}

// Finds the batches this screen must not use: those of the company holding at least one line whose
// RowType differs from the form's. A batch without lines does not appear, so either flow may take
// it. The list is empty when the form has no flow or there is no server. Errors are left to the
// callers, both of which catch them.
QStringList TfEdIntrastatJournal::OtherFlowBatches()
{
    QStringList out;
    const int flow = RowTypeOfForm();
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (flow < 0 || !server) return out;
    Variant rows;
    if (server->RequestValue(
            0, QStringLiteral("G_IntrastatDeclaration"), QStringLiteral("JournalBatch_Id"),
            FilterRows()
                .Where(QStringLiteral("G_IntrastatDeclaration.Comp_Id"), QStringLiteral("="),
                       Variant(LocalData.CompanyID))
                .And(QStringLiteral("G_IntrastatDeclaration.RowType"), QStringLiteral("<>"), Variant(flow)),
            rows, true) <= 0 ||
        !rows.IsArray())
        return out;
    // The request returns one entry per line, not per batch, so repeats are dropped regardless of
    // case: two dispatches in ИНТР-И-0324 give that id once. An entry may be a row or a bare
    // value; the latter is wrapped so that cell() can read both.
    for (int i = rows.LowBound(); i <= rows.HighBound(); ++i) {
        const QString id = VarToStr(cell(rows[i].IsArray() ? rows[i] : VarArrayOf({rows[i]}), 0));
        if (!id.isEmpty() && !out.contains(id, Qt::CaseInsensitive)) out << id;
    }
    return out;
}

// A batch is refused when it is known to hold lines of the other flow. If the lookup itself fails,
// the answer is true, so an error in reading does not leave the screen without a batch.
bool TfEdIntrastatJournal::BatchAllowed(const QString &BatchId)
{
    try {
        return !OtherFlowBatches().contains(BatchId, Qt::CaseInsensitive);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), "TfEdIntrastatJournal.BatchAllowed");
        return true;
    }
}

// Opens the batch selector restricted to this journal's type and without the other flow's batches,
// each excluded by its own condition. On the arrivals' screen, with dispatches in ИНТР-И-0324, the
// restriction includes Id <> 'ИНТР-И-0324'.
void TfEdIntrastatJournal::dbcbBatchNameDropDown(TObject *)
{
    try {
        const int type = JournalType();
        FilterRows rows;
        if (type > -1) rows.Where(QStringLiteral("G_LJournalBatch.JournalType"), QStringLiteral("="), Variant(type));
        for (const QString &other : OtherFlowBatches())
            rows.And(QStringLiteral("G_LJournalBatch.Id"), QStringLiteral("<>"), Variant(other));
        const Variant restrict = rows.Rows();
        DoExecuteControlSelector(prFilterControls[kBatchEntry].fDisplayFieldSourceFormId, QStringLiteral("Id"),
                                 static_cast<TwwDBComboBox *>(dbcbBatchName), Variant::Null(), restrict,
                                 TDefaultValues(), pblStrBatchCopyFields);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), "TfEdIntrastatJournal.dbcbBatchNameDropDown");
    }
}

// Gives a new line its batch, number and flow. These are the values BuildTabFilter restricts the
// grid by, apart from the number, so a line without them would not belong to the list it was
// entered in.
void TfEdIntrastatJournal::cdsMasterAfterInsert(TDataSet *DataSet)
{
    TfBaseEditGridJournal::cdsMasterAfterInsert(DataSet);
    // The flag is raised while the fields are written and then put back to its former value, not
    // simply to false, so that a call made inside another field change does not end that one
    // early. The catch below makes sure the restoring line is reached.
    const bool inChange = pblInFieldChange;
    pblInFieldChange = true;
    try {
        // Fields can be written in the insert or edit state alone; if the base's handler has left
        // the record in another state, it is reopened.
        if (cdsMaster->State() != dsInsert && cdsMaster->State() != dsEdit) cdsMaster->Edit();
        if (TField *f = cdsMaster->FindField(QStringLiteral("JournalBatch_Id"))) f->SetAsString(VarToStr(BatchId()));
        // The next number after the highest of the journal (the dataset's aggregate Agg_Line_No).
        TAggregate *agg = cdsMaster->Aggregates().Find(QStringLiteral("Agg_Line_No"));
        if (TField *no = cdsMaster->FindField(QStringLiteral("RowNo")); no && agg) {
            const Variant highest = agg->Value();
            no->SetAsInteger(VarIsNull(highest) ? 1 : highest.ToInt() + 1);
        }
        if (TField *type = cdsMaster->FindField(QStringLiteral("RowType")); type && RowTypeOfForm() >= 0)
            type->SetAsInteger(RowTypeOfForm());
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), "TfEdIntrastatJournal.cdsMasterAfterInsert");
    }
    pblInFieldChange = inChange;
}

// Creates the maximum of RowNo that cdsMasterAfterInsert looks up by the same name; without it new
// lines would get no number. The check for an existing aggregate lets this run repeatedly on the
// same dataset without adding a second one.
void TfEdIntrastatJournal::AttachDynamicEvents(TDataSet *DS)
{
    TfBaseEditGridJournal::AttachDynamicEvents(DS);
    if (DS == cdsMaster && cdsMaster->FindField(QStringLiteral("RowNo")) &&
        !cdsMaster->Aggregates().Find(QStringLiteral("Agg_Line_No")))
        CreateDynamicAggregate(cdsMaster, QStringLiteral("Agg_Line_No"), QStringLiteral("MAX(RowNo)"));
}

// Turns an exception from the base into false, so ProcessMarkedRecords and other callers see a
// failed selection as an ordinary result.
bool TfEdIntrastatJournal::ProcessSelectedRecords(const TSelectionList &inSelectedRecords,
                                                  const TShowOption &inShowOption, bool inSelectorWithoutClose)
{
    try {
        return TfBaseEditGridJournal::ProcessSelectedRecords(inSelectedRecords, inShowOption, inSelectorWithoutClose);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), "TfEdIntrastatJournal.ProcessSelectedRecords");
        return false;
    }
}

// Takes over the marked records with the current line's values as defaults. The defaults are
// appended to prvDefaultValues for this one call and cut back to the earlier count afterwards,
// also after an exception, so they do not leak into lines entered later.
bool TfEdIntrastatJournal::ProcessMarkedRecords(const TSelectionList &SelectedRecords, const TShowOption &ShowOption)
{
    const qsizetype before = prvDefaultValues.size();
    bool result = false;
    try {
        // Fields that must not be copied from the current line: its id and company, who and when,
        // and the flow and batch, which cdsMasterAfterInsert sets. The names are in capitals
        // because the comparison below uses the upper-case field name.
        const QStringList skipped{QStringLiteral("C_BUSINESSGROUP_ID"),
                                  QStringLiteral("C_USER_ID"),
                                  QStringLiteral("C_DATETIME"),
                                  QStringLiteral("COMP_ID"),
                                  QStringLiteral("ID"),
                                  QStringLiteral("ROWTYPE"),
                                  prFilterControls[kBatchEntry].fField.toUpper()};
        // With no current line there is nothing to copy, and the records are processed with the
        // defaults already present.
        if (cdsMaster->Active() && !cdsMaster->IsEmpty())
            for (TField *f : cdsMaster->Fields()) {
                if (skipped.contains(f->FieldName().toUpper())) continue;
                TDefaultValue dv;
                dv.FieldName = f->FieldName();
                dv.Value = f->Value();
                prvDefaultValues.append(dv);
            }
        result = ProcessSelectedRecords(SelectedRecords, ShowOption, false);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), "TfEdIntrastatJournal.ProcessMarkedRecords");
    }
    while (prvDefaultValues.size() > before) prvDefaultValues.removeLast();
    return result;
}

// Offers the records of the batch's period for selection as new lines. The period is read from the
// batch on the server, not from the screen, and without a valid one nothing is opened.
void TfEdIntrastatJournal::acGenerateRecordsExecute(TObject *)
{
    try {
        TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
        if (!server) return;
        Variant answer;
        const int n = server->RequestValue(
            0, QStringLiteral("G_LJournalBatch"), QStringLiteral("AccPeriod"),
            FilterRows()
                .Where(QStringLiteral("G_LJournalBatch.JournalType"), QStringLiteral("="), Variant(JournalType()))
                .And(QStringLiteral("G_LJournalBatch.Id"), QStringLiteral("="), Variant(VarToStr(BatchId()))),
            answer, false);
        // No batch found, a Null period and one of spaces all end as an empty text, and so give
        // the same message.
        const QString period = n > 0 ? VarToStr(cell(firstRow(answer), 0)).trimmed() : QString();
        if (period.isEmpty()) {
            errorBox(MessageTextOr(QStringLiteral("err_NoJournalBatchDate"),
                                   QStringLiteral("Няма въведен Период(ммгггг) в папката!")));
            return;
        }
        QString start, end;
        // The period is written as month and year in six digits, such as 032024 for March 2024.
        // The bounds filled in here become the selector's pStartPeriod and pEndPeriod.
        if (!intrastat::PeriodBounds(period, start, end)) {
            errorBox(MessageTextOr(QStringLiteral("err_WrongAccPeriod"),
                                   QStringLiteral("Въвели сте некоректна стойност за период!\r\nВъведете периода във "
                                                  "вид ммгггг.")));
            return;
        }
        // Each parameter is a pair of name and value. pRowType carries the form's flow, 0 for
        // arrivals and 1 for dispatches.
        const Variant params =
            VarArrayOf({VarArrayOf({Variant(QStringLiteral("pStartPeriod")), Variant(start)}),
                        VarArrayOf({Variant(QStringLiteral("pEndPeriod")), Variant(end)}),
                        VarArrayOf({Variant(QStringLiteral("pRowType")), Variant(RowTypeOfForm())})});
        // When this hook is set it receives the finished parameters in place of the selector, so
        // the period checks above apply to both ways.
        if (OpenSelection) {
            OpenSelection(params);
            return;
        }
        bool inSelector = false;
        // The two field lists pair the selector's columns with the journal's by position. They
        // differ at one place, Weigth against Weight, so the spelling in each must stay as it is
        // and a new column goes into both.
        GetSelector(11300,
                    QStringLiteral("Item_Id,Country_Code,DealKind,StatProcedure,TermsOfDelivery,TransportType,"
                                   "TransportNationality,Region_Code,Weigth,Quantity_ExMeasure,Value_LCY,StatValue_LCY,"
                                   "CountryOfOrigin"),
                    QStringLiteral("Item_Id,Country_Code,DealKind,StatProcedure,TermsOfDelivery,TransportType,"
                                   "TransportNationality,Region_Code,Weight,Quantity_ExMeasure,Value_LCY,StatValue_LCY,"
                                   "CountryOfOrigin"),
                    cdsMaster, Variant::Null(), Variant::Null(), false, inSelector, true,
                    {so_SelectMulty, so_AllowEdit}, TDefaultValues(), this, QStringLiteral("<#NoField#>"), &params);
    } catch (const std::exception &e) {
        TELException(errorTextOf(e), "TfEdIntrastatJournal.acGenerateRecordsExecute");
    }
}

// Returns the chosen path, or an empty text when the user cancels, which the callers take as the
// end of the export. The name is copied out before the dialog is freed; left to its owner, one
// dialog would remain per export until the screen closes.
QString TfEdIntrastatJournal::askFileName()
{
    auto *dlg = new TSaveDialog(this);
    QString name;
    dlg->SetDefaultExt(QStringLiteral("xml"));
    dlg->SetFilter(QStringLiteral("XML Files (*.xml)|*.xml|"));
    dlg->SetOverwritePrompt(true);
    if (dlg->Execute()) name = dlg->FileName();
    FreeComponentNow(dlg);
    return name;
}

// Makes sure the lines on the screen are those on the server before a file is made. A line still
// being edited is posted first, as only then does it count among the changes to save. The change
// count is read again after saving because the save may not have gone through.
bool TfEdIntrastatJournal::savedLines()
{
    if (cdsMaster->State() == dsEdit || cdsMaster->State() == dsInsert) cdsMaster->Post();
    if (cdsMaster->ChangeCount() > 0) acSave->Execute();
    if (cdsMaster->ChangeCount() == 0) return true;
    errorBox(QStringLiteral("Редовете не са записани: файлът се съставя само от записани редове."));
    return false;
}

// QSaveFile writes to a temporary file and replaces the target at commit, so a failed or short
// write leaves an existing file of that name as it was. m_lastFile is set after a successful
// commit and thus names a complete file.
bool TfEdIntrastatJournal::writeFile(const QString &FileName, const QByteArray &Bytes)
{
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(Bytes) != Bytes.size() || !file.commit()) {
        errorBox(QStringLiteral("Файлът „%1“ не може да бъде записан: %2").arg(FileName, file.errorString()));
        return false;
    }
    m_lastFile = FileName;
    return true;
}

// Exports the items alone, without a header. The lines are checked before the name is asked for,
// so the user does not choose a file for lines that would be refused.
void TfEdIntrastatJournal::acGenerateXMLFileExecute(TObject *)
{
    if (!savedLines()) return;
    const QList<intrastat::TLine> lines = intrastat::LinesOf(cdsMaster);
    const QString refusal = intrastat::CheckLines(lines, RowTypeOfForm());
    if (!refusal.isEmpty()) {
        errorBox(refusal);
        return;
    }
    const QString name = askFileName();
    if (name.isEmpty()) return;
    writeFile(name, intrastat::ItemsXml(lines));
}

// Exports the lines with the declaration's header around them. Every step that can refuse or be
// cancelled comes before the file is written, and the declaration number is stored last: a
// cancelled dialog or a failed write leaves the company's setup unchanged.
void TfEdIntrastatJournal::acGenerateDeclarationXMLExecute(TObject *)
{
    // The header's totals are the server's over the saved lines: the items are made from the same lines.
    if (!savedLines()) return;
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server) return;
    const QList<intrastat::TLine> lines = intrastat::LinesOf(cdsMaster);
    const QString refusal = intrastat::CheckLines(lines, RowTypeOfForm());
    if (!refusal.isEmpty()) {
        errorBox(refusal);
        return;
    }
    TField *batchField = cdsMaster->FindField(QStringLiteral("JournalBatch_Id"));
    TField *rowType = cdsMaster->FindField(QStringLiteral("RowType"));
    // The current line's own batch and flow come first, as they describe the lines being exported;
    // the screen's batch and the form's flow stand in when a field is absent or Null. A form
    // without a flow gives 0 here, not -1.
    const QString batch = batchField && !batchField->IsNull() ? batchField->AsString() : VarToStr(BatchId());
    const QString flow =
        rowType && !rowType->IsNull() ? rowType->AsString() : QString::number(std::max(0, RowTypeOfForm()));
    Variant answer;
    // The function takes its arguments as text inside the query, so each goes through QuotedStr,
    // which doubles a quote within the value. The dispatches' batch ends the call with
    // 'ИНТР-И-0324','1').
    const QString call = QStringLiteral("fn_GetIntrastatDeclarationInfo(") + QuotedStr(LocalData.CompanyID) +
        QStringLiteral(", ") + QuotedStr(LocalData.UserId) + QStringLiteral(", ") + QuotedStr(batch) +
        QStringLiteral(",") + QuotedStr(flow) + u')';
    const int n = server->RequestValue(0, call, QString::fromLatin1(kHeaderFields), Variant::Null(), answer, true);
    const Variant header = n > 0 ? firstRow(answer) : Variant::Null();
    if (!header.IsArray()) {
        errorBox(QStringLiteral("Данните за декларацията не могат да бъдат прочетени от сървъра."));
        return;
    }
    const QString accPeriod = VarToStr(cell(header, 16));
    auto *dialog = New<TfIntrastatDeclaration>(this);
    dialog->FillFromHeader(header);
    const bool confirmed = ShowDeclarationDialog ? ShowDeclarationDialog(dialog) : dialog->ShowModal() == mrOk;
    // The header and the list sizes are read while the dialog still exists. It is then freed
    // before the answer is looked at, so cancelling does not leave it behind.
    const intrastat::THeader h = dialog->Header(accPeriod);
    const int functions = dialog->cbFunction->Items()->Count(), flows = dialog->cbFlowCode->Items()->Count(),
              types = dialog->cbCompEIKtype->Items()->Count();
    dialog->Free();
    if (!confirmed) return;
    // The list sizes go along because the header holds the combo boxes' choices as bare indexes,
    // which mean nothing without the number of entries.
    const QString bad = intrastat::CheckHeader(h, types, functions, flows);
    if (!bad.isEmpty()) {
        errorBox(bad);
        return;
    }
    const QString name = askFileName();
    if (name.isEmpty()) return;
    if (!writeFile(name, intrastat::EnvelopeXml(h, lines, Now()))) return;
    // The header's number, stored for this company only.
    server->ExecuteSQLScript(QStringLiteral("UPDATE C_GLSetup SET IntrastatDeclarationNo = ") +
                             QuotedStr(VarToStr(cell(header, 15))) + QStringLiteral(" WHERE C_GLSetup.id = ") +
                             QuotedStr(LocalData.CompanyID));
}
