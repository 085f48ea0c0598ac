/*
 * Shows a grid screen narrowed by two combo boxes and turns their contents into a row filter.
 * FormCreate ties each box to a field by its place in prFilterControls, and BuildTabFilter reads
 * the values back by the same places, so both must keep one order. The drop-down handlers open the
 * selector for the box that raised the event.
 */
#include "nomenclatures/units/uEdStockKeepingUnit.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "base/forms/ScreenRegistration.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"

CORVAN_SCREEN(TfEdStockKeepingUnit, R"~(
set self Caption="Параметри на артикули по обекти" Width=820 Height=480
object lbBGroup: TLabel in TabSheet1 Caption="Обект" Left=8 Top=12 Width=60 Height=15
object cbBGroup: TwwDBComboBox in TabSheet1 Left=72 Top=8 Width=140 Height=23 TabOrder=0
object lbArticle: TLabel in TabSheet1 Caption="Артикул No." Left=232 Top=12 Width=80 Height=15
object cbArticle: TwwDBComboBox in TabSheet1 Left=316 Top=8 Width=160 Height=23 TabOrder=1
on cbBGroup.OnDropDown cbBGroupDropDown
on cbArticle.OnDropDown cbArticleDropDown
on cbBGroup.OnEnter OnEnter
on cbArticle.OnEnter OnEnter
on cbBGroup.OnExit OnExit
on cbArticle.OnExit OnExit
on cdsMaster.AfterInsert cdsMasterAfterInsert
)~",
              {SCREEN_HANDLER(TfEdStockKeepingUnit, FormCreate), SCREEN_HANDLER(TfEdStockKeepingUnit, cbBGroupDropDown),
               SCREEN_HANDLER(TfEdStockKeepingUnit, cbArticleDropDown),
               SCREEN_HANDLER(TfEdStockKeepingUnit, cdsMasterAfterInsert)});

void TfEdStockKeepingUnit::FormCreate(TObject *Sender)
{
    // The base handler runs first, so the two entries below are set on top of whatever it leaves
    // in prFilterControls.
    TfBaseEditGridFilter::FormCreate(Sender);
    prFilterControls.resize(2);
    prFilterControls[0].fControl = cbBGroup;
    prFilterControls[0].fField = QStringLiteral("BusinessGroup_Id");
    prFilterControls[1].fControl = cbArticle;
    prFilterControls[1].fField = QStringLiteral("Item_Id");
}

void TfEdStockKeepingUnit::cbBGroupDropDown(TObject *Sender)
{
    DoExecuteControlSelector(110, QStringLiteral("Id"), Sender, Variant::Null(), Variant::Null(), TDefaultValues(),
                             QString());
}

void TfEdStockKeepingUnit::cbArticleDropDown(TObject *Sender)
{
    DoExecuteControlSelector(400, QStringLiteral("Id"), Sender, Variant::Null(), Variant::Null(), TDefaultValues(),
                             QString());
}

Variant TfEdStockKeepingUnit::BuildTabFilter(Variant &Filter)
{
    const struct {
        TwwDBComboBox *Box;
        int Entry;
        const char *Field;
    } controls[] = {{cbBGroup, 0, "BusinessGroup_Id"}, {cbArticle, 1, "Item_Id"}};
    // Filter grows from round to round: with both boxes filled, the second round joins Item_Id to
    // a filter that already holds BusinessGroup_Id; with both blank it is returned as it came.
    for (const auto &c : controls) {
        // The text only decides whether a box takes part; the value compared is the entry's
        // fValue. The size check keeps the index in range while the entries are not yet made.
        if (!c.Box || c.Box->Text().trimmed().isEmpty() || c.Entry >= prFilterControls.size()) continue;
        TField *field = cdsMaster ? cdsMaster->FindField(QString::fromLatin1(c.Field)) : nullptr;
        if (!field) continue;
        // A field without an origin is filtered by its own name.
        const QString origin = field->Origin().isEmpty() ? field->FieldName() : field->Origin();
        Filter = GetAllFilter(Filter, BuildFilter(field, VarToStr(prFilterControls[c.Entry].fValue), origin));
    }
    return Filter;
}
