/*
 * Filters the price rows by customer kind, code and item, and copies the same choices into newly
 * inserted rows. FormCreate links the three controls to their fields, and FormShow rearranges them
 * when the form is opened as 710, the purchase side. From then on the controls are the shared
 * state: the selector, BuildTabFilter and cdsMasterAfterInsert all read them directly. The index
 * in the kind list is itself the SalesType value.
 */
#include "nomenclatures/prices/uEdPrices.h"

#include "base/connection/DataModule.h"
#include "base/forms/ScreenRegistration.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

// The AfterInsert line connects the dataset to cdsMasterAfterInsert, which is how a new row picks
// up the values in the controls.
CORVAN_SCREEN(TfEdPrices, R"~(
set self Width=900 Height=520
object lbContragenType: TLabel in TabSheet1 Caption="Вид цена" Left=8 Top=12 Width=70 Height=15
object dbcbContragenType: TComboBox in TabSheet1 Left=82 Top=8 Width=130 Height=23 TabOrder=0
object lbSaleCode: TLabel in TabSheet1 Caption="Код продажба" Left=224 Top=12 Width=90 Height=15
object cbSaleCode: TwwDBComboBox in TabSheet1 Left=318 Top=8 Width=140 Height=23 TabOrder=1
object lbArticle: TLabel in TabSheet1 Caption="Артикул No." Left=470 Top=12 Width=80 Height=15
object cbArticle: TwwDBComboBox in TabSheet1 Left=554 Top=8 Width=160 Height=23 TabOrder=2
on dbcbContragenType.OnChange ListControlChange
on cbSaleCode.OnDropDown cbSaleCodeDropDown
on cbArticle.OnDropDown cbArticleDropDown
on cbSaleCode.OnEnter OnEnter
on cbArticle.OnEnter OnEnter
on cbSaleCode.OnExit OnExit
on cbArticle.OnExit OnExit
on cdsMaster.AfterInsert cdsMasterAfterInsert
)~",
              {SCREEN_HANDLER(TfEdPrices, ListControlChange), SCREEN_HANDLER(TfEdPrices, cbArticleDropDown),
               SCREEN_HANDLER(TfEdPrices, cbSaleCodeDropDown), SCREEN_HANDLER(TfEdPrices, cdsMasterAfterInsert)});

TfEdPrices::~TfEdPrices() = default;

void TfEdPrices::FormCreate(TObject *Sender)
{
    TfBaseEditGridFilter::FormCreate(Sender);
    // The order of the texts fixes the stored numbers: 0, 1 and 2 are written to SalesType and
    // compared with it as they stand.
    dbcbContragenType->Items()->Assign(
        QStringList{QStringLiteral("Контрагент"), QStringLiteral("Ценова група"), QStringLiteral("Всички ")});
    prFilterControls.resize(3);
    // Slot 0 has to stay the SalesType one, because FormShow writes its value by that index.
    prFilterControls[0].fControl = dbcbContragenType;
    prFilterControls[0].fField = QStringLiteral("SalesType");
    prFilterControls[1].fControl = cbSaleCode;
    prFilterControls[1].fField = QStringLiteral("SalesCode");
    prFilterControls[2].fControl = cbArticle;
    prFilterControls[2].fField = QStringLiteral("Item_Id");
}

void TfEdPrices::FormShow(TObject *Sender)
{
    // The screen declares no caption of its own: it takes the catalogue's ("Цени на услуги", ...), which the grid's
    // page shows too.
    if (Caption().isEmpty()) SetCaption(prtFormCaption);
    TfBaseEditGridFilter::FormShow(Sender);
    // Everything below applies to purchase prices only; any other form id keeps all three controls
    // as laid out.
    if (pblForm_Id != 710) return;
    // Purchase prices are kept per supplier: no price type to choose, the code is the supplier's.
    lbContragenType->SetVisible(false);
    dbcbContragenType->SetVisible(false);
    // The code label and box move into the place of the hidden pair, the box 20 further right to
    // leave room for the longer caption.
    lbSaleCode->SetLeft(lbContragenType->Left());
    cbSaleCode->SetLeft(dbcbContragenType->Left() + 20);
    lbSaleCode->SetCaption(MessageTextOr(QStringLiteral("c_SupplierCode"), QStringLiteral("Код доставчик")));
    // The flag is up only while the code itself sets the list, which separates this from a choice
    // made by the user.
    inCheckPblFilter = true;
    // The hidden list still counts: index 0 makes BuildTabFilter ask for SalesType = 0 and makes
    // inserted rows carry 0. Left at -1, neither would happen.
    dbcbContragenType->SetItemIndex(0);
    inCheckPblFilter = false;
    // Keeps the filter slot's value in step with the index just set.
    prFilterControls[0].fValue = Variant(0);
}

// On form 710 the answer is 410 whatever the list holds. Elsewhere kind 0 gives 410, kind 1 gives
// 430, and kind 2 or no choice gives 0, which opens nothing.
int TfEdPrices::SaleCodeSelector() const
{
    const int type = dbcbContragenType->ItemIndex();
    if (pblForm_Id == 710 || type == 0) return 410;
    if (type == 1) return 430;
    return 0;
}

void TfEdPrices::cbSaleCodeDropDown(TObject *Sender)
{
    const int form = SaleCodeSelector();
    if (form == 0) return;
    DoExecuteControlSelector(form, form == 410 ? QStringLiteral("Code") : QStringLiteral("Id"), Sender, Variant::Null(),
                             Variant::Null(), TDefaultValues(), QString());
}

void TfEdPrices::cbArticleDropDown(TObject *Sender)
{
    DoExecuteControlSelector(400, QStringLiteral("Id"), Sender, Variant::Null(), Variant::Null(), TDefaultValues(),
                             QString());
}

// Starts a new row with the values being filtered on, so that it matches the conditions in view.
// With kind 1 and an item code entered, the row gets SalesType 1 and that Item_Id. Controls left
// blank leave their fields untouched.
void TfEdPrices::cdsMasterAfterInsert(TDataSet *DataSet)
{
    try {
        // Fields are assigned only while the dataset is in insert or edit state.
        if (DataSet->State() != dsInsert && DataSet->State() != dsEdit) return;
        if (dbcbContragenType->ItemIndex() >= 0)
            DataSet->FieldByName(QStringLiteral("SalesType"))->SetAsInteger(dbcbContragenType->ItemIndex());
        if (!cbSaleCode->Text().trimmed().isEmpty())
            DataSet->FieldByName(QStringLiteral("SalesCode"))->SetAsString(cbSaleCode->Text().trimmed());
        if (!cbArticle->Text().trimmed().isEmpty())
            DataSet->FieldByName(QStringLiteral("Item_Id"))->SetAsString(cbArticle->Text().trimmed());
    } catch (const std::exception &e) {
        // The error is logged under the method's name and then passed on, so the caller still sees
        // the insert fail.
        TELException(QString::fromUtf8(e.what()), "TfEdPrices.cdsMasterAfterInsert");
        throw;
    }
}

Variant TfEdPrices::BuildTabFilter(Variant &Filter)
{
    try {
        // The controls alone select the rows: the user filter is rebuilt from them.
        pblFilter = Variant::Null();
        auto origin = [&](const char *name) {
            TField *f = cdsMaster ? cdsMaster->FindField(QString::fromLatin1(name)) : nullptr;
            return f ? (f->Origin().isEmpty() ? f->FieldName() : f->Origin()) : QString::fromLatin1(name);
        };
        // An index of -1 means no kind is chosen and rows of every kind pass. Index 1 adds
        // SalesType = "1".
        if (dbcbContragenType->ItemIndex() >= 0)
            Filter = GetAllFilter(Filter,
                                  Variant(TVariantArray{Variant(TVariantArray{
                                      Variant(origin("SalesType")), Variant(QStringLiteral("=")),
                                      Variant(QString::number(dbcbContragenType->ItemIndex())), Variant(QString())})}));
        // The item and code conditions need the field itself, since BuildFilter works from it and
        // the trimmed text; without the field or the text the condition is left out.
        if (TField *f = cdsMaster ? cdsMaster->FindField(QStringLiteral("Item_Id")) : nullptr;
            f && !cbArticle->Text().trimmed().isEmpty())
            Filter = GetAllFilter(Filter, BuildFilter(f, cbArticle->Text().trimmed(), origin("Item_Id")));
        if (TField *f = cdsMaster ? cdsMaster->FindField(QStringLiteral("SalesCode")) : nullptr;
            f && !cbSaleCode->Text().trimmed().isEmpty())
            Filter = GetAllFilter(Filter, BuildFilter(f, cbSaleCode->Text().trimmed(), origin("SalesCode")));
        return Filter;
    } catch (const std::exception &e) {
        TELException(QString::fromUtf8(e.what()), "TfEdPrices.BuildTabFilter");
        throw;
    }
}
