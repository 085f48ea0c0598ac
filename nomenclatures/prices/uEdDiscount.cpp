/*
 * Turns the choices in four filter controls into conditions on the discount rows, and shows the
 * same rows in a browse form whose caption follows the rows loaded. FormCreate fills the two lists
 * and pairs each control with a field. The drop-down handlers then ask a selector method which
 * form to open for the current list choice, and BuildTabFilter reads the controls to extend the
 * filter it is given. List positions double as stored values throughout, so the order of the list
 * texts matters as much as their wording.
 */
#include "nomenclatures/prices/uEdDiscount.h"

#include "base/connection/DataModule.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

// Only the two list boxes have an OnChange wired here; the code boxes get drop-down, enter and
// exit events, so typing a code does not itself call ListControlChange.
CORVAN_SCREEN(TfEdDiscount, R"~(
set self Width=980 Height=520
object lbSaleType: TLabel in TabSheet1 Caption="Филтър по вид продажба" Left=8 Top=12 Width=150 Height=15
object cbSaleType: TComboBox in TabSheet1 Left=160 Top=8 Width=150 Height=23 TabOrder=0
object lbSaleCode: TLabel in TabSheet1 Caption="Филтър по код продажба" Left=320 Top=12 Width=150 Height=15
object cbSaleCode: TwwDBComboBox in TabSheet1 Left=472 Top=8 Width=130 Height=23 TabOrder=1
object lbTypeFilter: TLabel in TabSheet1 Caption="Филтър по вид " Left=8 Top=42 Width=150 Height=15
object cbTypeFilter: TComboBox in TabSheet1 Left=160 Top=38 Width=150 Height=23 TabOrder=2
object lbCode: TLabel in TabSheet1 Caption="Филтър по код " Left=320 Top=42 Width=150 Height=15
object dbcbCode: TwwDBComboBox in TabSheet1 Left=472 Top=38 Width=130 Height=23 TabOrder=3
on cbSaleType.OnChange ListControlChange
on cbTypeFilter.OnChange ListControlChange
on cbSaleCode.OnDropDown cbSaleCodeDropDown
on dbcbCode.OnDropDown dbcbCodeDropDown
on cbSaleCode.OnEnter OnEnter
on dbcbCode.OnEnter OnEnter
on cbSaleCode.OnExit OnExit
on dbcbCode.OnExit OnExit
)~",
              {SCREEN_HANDLER(TfEdDiscount, ListControlChange), SCREEN_HANDLER(TfEdDiscount, cbSaleCodeDropDown),
               SCREEN_HANDLER(TfEdDiscount, dbcbCodeDropDown)});

// The caption set here is the sales wording; cdsMasterAfterOpen replaces it once the rows show
// which side they belong to.
CORVAN_SCREEN(TfBrDiscount, R"~(
set self Caption="Отстъпки по ред при продажби"
)~");

TfEdDiscount::~TfEdDiscount() = default;
TfBrDiscount::~TfBrDiscount() = default;

void TfEdDiscount::FormCreate(TObject *Sender)
{
    TfBaseEditGridFilter::FormCreate(Sender);
    // The position of each text is the SalesType value that BuildTabFilter compares with: picking
    // the second entry filters on 1. Reordering or inserting texts changes which rows are found.
    cbSaleType->Items()->Assign(
        QStringList{QStringLiteral("Контрагенти"), QStringLiteral("Гр. отст. контрагенти"), QStringLiteral("Всички")});
    cbTypeFilter->Items()->Assign(QStringList{QStringLiteral("Артикул"), QStringLiteral("Гр. отст. артикули"),
                                              QStringLiteral("Продуктова Група"),
                                              QStringLiteral("Категория/Прод. група")});
    prFilterControls.resize(4);
    const struct {
        TWinControl *c;
        const char *f;
    } controls[] = {{cbSaleType, "SalesType"}, {cbSaleCode, "SalesCode"}, {cbTypeFilter, "Type"}, {dbcbCode, "Code"}};
    // Each slot ties a control to the field it filters.
    for (int i = 0; i < 4; ++i) {
        prFilterControls[i].fControl = controls[i].c;
        prFilterControls[i].fField = QString::fromLatin1(controls[i].f);
    }
}

// The last customer kind and an empty choice (index -1) both give 0, because neither has a code to
// pick.
int TfEdDiscount::SaleCodeSelector() const
{
    switch (cbSaleType->ItemIndex()) {
    case 0:
        return 410;
    case 1:
        return 470;
    default:
        return 0;
    }
}

int TfEdDiscount::CodeSelector() const
{
    // The table is indexed by the chosen level, so level 1 opens 540. A 0 entry means there is
    // nothing to pick, and the bound in the return must stay equal to the table's length.
    static const int forms[] = {400, 540, 610, 2180, 330, 0, 2200, 2260, 2130, 2230};
    const int level = cbTypeFilter->ItemIndex();
    return level >= 0 && level < 10 ? forms[level] : 0;
}

void TfEdDiscount::cbSaleCodeDropDown(TObject *Sender)
{
    const int form = SaleCodeSelector();
    if (form == 0) return;
    // Form 410 is asked for its Code field, the other one for Id.
    DoExecuteControlSelector(form, form == 410 ? QStringLiteral("Code") : QStringLiteral("Id"), Sender, Variant::Null(),
                             Variant::Null(), TDefaultValues(), QString());
}

void TfEdDiscount::dbcbCodeDropDown(TObject *Sender)
{
    const int form = CodeSelector();
    if (form == 0) return;
    DoExecuteControlSelector(form, QStringLiteral("Id"), Sender, Variant::Null(), Variant::Null(), TDefaultValues(),
                             QString());
}

// Conditions are added to the incoming Filter, which is both changed in place and returned, so
// whatever it already held still applies.
Variant TfEdDiscount::BuildTabFilter(Variant &Filter)
{
    // Prefers the field's origin, then its own name, and falls back to the plain name when the
    // dataset or field is absent.
    auto origin = [&](const char *name) {
        TField *f = cdsMaster ? cdsMaster->FindField(QString::fromLatin1(name)) : nullptr;
        return f ? (f->Origin().isEmpty() ? f->FieldName() : f->Origin()) : QString::fromLatin1(name);
    };
    // Builds a filter of a single condition: column, operator, value as text and an empty last
    // element. Index 2 for SalesType gives SalesType = "2".
    auto indexRow = [&](const char *name, int index) {
        return Variant(TVariantArray{Variant(TVariantArray{Variant(origin(name)), Variant(QStringLiteral("=")),
                                                           Variant(QString::number(index)), Variant(QString())})});
    };
    // A blank or all-space box adds no condition, and neither does a field the dataset lacks.
    auto textRows = [&](const char *name, TwwDBComboBox *box) {
        TField *f = cdsMaster ? cdsMaster->FindField(QString::fromLatin1(name)) : nullptr;
        if (f && !box->Text().trimmed().isEmpty())
            Filter = GetAllFilter(Filter, BuildFilter(f, box->Text().trimmed(), origin(name)));
    };
    if (cbSaleType->ItemIndex() >= 0) Filter = GetAllFilter(Filter, indexRow("SalesType", cbSaleType->ItemIndex()));
    textRows("SalesCode", cbSaleCode);
    if (cbTypeFilter->ItemIndex() >= 0) Filter = GetAllFilter(Filter, indexRow("Type", cbTypeFilter->ItemIndex()));
    textRows("Code", dbcbCode);
    return Filter;
}

void TfBrDiscount::cdsMasterAfterOpen(TDataSet *DataSet)
{
    // The base handler runs first, so the caption set below is the last one. SetFormCaption does
    // nothing in this class and cannot replace it.
    TfEdDiscount::cdsMasterAfterOpen(DataSet);
    TField *side = DataSet->FindField(QStringLiteral("SaleOrPurchase"));
    // Only the current row is looked at, so the rows are taken to be all of one side. An empty
    // result or an absent field gives the sales caption.
    const bool purchase = side && !DataSet->IsEmpty() && side->AsInteger() != 0;
    SetCaption(purchase
                   ? MessageTextOr(QStringLiteral("c_PurchaseDiscount"), QStringLiteral("Отстъпки по ред при доставки"))
                   : MessageTextOr(QStringLiteral("c_SaleDiscount"), QStringLiteral("Отстъпки по ред при продажби")));
}
