// The side panel of the work order and offer cards (SrvOrderQuickLinks.h).
#include "service/orders/SrvOrderQuickLinks.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/connection/uServerMethods.h"
#include "base/formbases/BaseEditDocumentPanel.h"
#include "base/forms/BaseUtils.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/Selectors.h"
#include "base/utils/CommonUtilsLists.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"
#include "base/utils/uCorvanUtilsMessages.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/InspectorBar.h"

#include <span>

namespace SrvOrderQuickLinks {

namespace {

// The tag of the section at each position.
constexpr int kSectionTag[] = {0, 2, 1, 3};
// The Type a line must have for its stock figures to be read; FillDetail and the free quantity
// link both turn away a line of another Type.
constexpr int kPartLine = 1;

// One row of a section's table. LayOut turns row i into the item at position i, so the row order
// decides where the figures land, while Tag decides what a click opens. Moving a row therefore
// means changing the positions used by FillMaster, FillVehicle or FillDetail.
struct TItemDef {
    const char *Caption;
    const char *Hint;
    // Distinct within one section only: tag 1 is the credit for the customer, the card for the
    // vehicle and the history for the part line.
    int Tag;
    TPropertyType Kind;
    bool ReadOnly;
    // The text shown until the first refresh; LayOut also gives an integer item the number 0.
    const char *Initial;
    // A hidden row is still added to its section, so the positions of the other rows do not depend
    // on it.
    bool Visible = true;
};

// Position and tag differ here: the overdue amount is at position 2 with tag 3, the history at
// position 3 with tag 2. The advance payment must stay last, because LayOut gives an offer only
// the first four rows.
constexpr TItemDef kCustomer[] = {
    {"Карта  ", "", 0, ptText, true, ""},
    {"Разполагаем кредит", "Разполагаем кредит", 1, ptFloat, false, "0.00"},
    {"Просрочени задължения", "", 3, ptFloat, false, "0.00"},
    {"История", "", 2, ptText, true, ""},
    {"Аванс.плащ.(без ДДС)", "Авансови плащания (без ДДС)", 4, ptText, false, ""},
};
// FillVehicle writes positions 2 to 7 in exactly this order. The tags of those rows have no case
// in vehicleClick, so clicking them opens nothing.
constexpr TItemDef kVehicle[] = {
    {"Карта", "", 1, ptText, false, ""},
    {"История", "", 0, ptText, false, ""},
    {"Марка", "", 2, ptText, false, ""},
    {"Модел", "", 3, ptText, false, ""},
    {"Модификация", "", 4, ptText, false, ""},
    {"Двигател №", "", 5, ptText, false, ""},
    {"Последна дата сервиз", "", 6, ptText, false, ""},
    {"Пробег", "", 7, ptInteger, false, "0"},
    {"Управление на сервизно изделие", "Управление на сервизно изделие", 8, ptText, false, ""},
};
// Position and tag agree in this table. FillDetail writes positions 2 to 7; those at 3, 4 and 5
// are counts, which setInt shows without decimals although the items are of the float kind.
constexpr TItemDef kPart[] = {
    {"Карта", "", 0, ptText, true, ""},
    {"История на артикул", "", 1, ptText, true, ""},
    {"Наличност по обекти", "", 2, ptFloat, false, "0.0"},
    {"Заменими артикули", "", 3, ptFloat, false, "0.0"},
    {"Цени", "", 4, ptFloat, false, "0.0"},
    {"Отстъпки", "", 5, ptFloat, false, "0.0"},
    {"Свободно количество", "", 6, ptFloat, false, "0.0"},
    {"Количество на поръчка", "", 7, ptFloat, false, "0.0"},
};
// The labour line's prices and discounts are kept out of sight: the panel fills no figure for them.
constexpr TItemDef kLabour[] = {
    {"Карта", "", 0, ptText, true, ""},
    {"Цени", "", 1, ptFloat, false, "0.0", false},
    {"Отстъпки", "", 2, ptFloat, false, "0.0", false},
};

// The platform's Exception carries its text as a QString in Message, so it is tried first; another
// exception has only what(), read as UTF-8.
QString errorText(const std::exception &e)
{
    if (auto *x = dynamic_cast<const Exception *>(&e)) return x->Message();
    return QString::fromUtf8(e.what());
}

// A new line being inserted into an empty dataset counts as a record, so the links and figures
// work before its first post.
bool hasRecord(TDataSet *Data)
{
    return Data && Data->Active() && (!Data->IsEmpty() || Data->State() == dsInsert);
}

// Keeps the field's own type, unlike textOf; a missing dataset, a closed one and an unknown field
// all give Null, so callers need no checks of their own.
Variant valueOf(TDataSet *Data, const char *Field)
{
    TField *f = Data && Data->Active() ? Data->FindField(QString::fromLatin1(Field)) : nullptr;
    return f ? f->Value() : Variant::Null();
}

// A field's text, empty for an empty field or one the dataset lacks.
QString textOf(TDataSet *Data, const char *Field)
{
    TField *f = Data && Data->Active() ? Data->FindField(QString::fromLatin1(Field)) : nullptr;
    return f && !f->IsNull() ? f->AsString() : QString();
}

// Server answers may hold numbers or text: " 12 " gives 12, while Null, Empty and unreadable text
// give 0.
double numberOf(const Variant &v)
{
    if (v.IsNull() || v.IsEmpty()) return 0;
    if (v.IsNumeric()) return v.ToDouble();
    return StrToFloatDef(VarToStr(v).trimmed(), 0);
}

// i counts from 0 whatever the array's lower bound: in an array running from 1 to 3, i = 0 reads
// element 1 and i = 3 gives Null. A value that is no array gives Null too, so a short answer never
// raises a range error here.
Variant elementOf(const Variant &Array, int i)
{
    if (!VarIsArray(Array)) return Variant::Null();
    const int low = VarArrayLowBound(Array, 1);
    return low + i <= VarArrayHighBound(Array, 1) ? Array[low + i] : Variant::Null();
}

// A line without a Type, or with an empty one, is of type 0, which is not kPartLine.
int lineType(TDataSet *Lines)
{
    const Variant t = valueOf(Lines, "Type");
    return t.IsNull() || t.IsEmpty() ? 0 : int(numberOf(t));
}

// The current part line: none when the lines are empty, or when it is a labour line of a dataset holding both.
TDataSet *partLine(const TCard &Card)
{
    if (!hasRecord(Card.Parts)) return nullptr;
    // Only a dataset shared by both kinds of line needs the Type test; with separate datasets each
    // record is a part line by its place.
    if (Card.Parts == Card.Labour && Card.LabourType >= 0 && lineType(Card.Parts) == Card.LabourType) return nullptr;
    return Card.Parts;
}

// The mirror of partLine: in a shared dataset at most one of the two returns the current record,
// so the part and labour links never act on the same line.
TDataSet *labourLine(const TCard &Card)
{
    if (!hasRecord(Card.Labour)) return nullptr;
    if (Card.Parts == Card.Labour && Card.LabourType >= 0 && lineType(Card.Labour) != Card.LabourType) return nullptr;
    return Card.Labour;
}

// Only the bar and the section are checked. The position is taken as given, so it must be one that
// LayOut has created; position 4 of the customer section, for example, is absent on an offer.
TInspectorItem *itemAt(TInspectorBar *Bar, int Section, int Position)
{
    if (!Bar || Section >= Bar->PanelCount()) return nullptr;
    return Bar->Panels(Section)->Items(Position);
}

// A text value; an integer item takes its number.
void setText(TInspectorBar *Bar, int Section, int Position, const QString &Text)
{
    TInspectorItem *item = itemAt(Bar, Section, Position);
    if (!item) return;
    // The number is set before the text, and the text is set in either case. An empty mileage thus
    // stores 0 and shows nothing.
    if (item->PropertyType() == ptInteger) item->SetIntValue(StrToIntDef(Text.trimmed(), 0));
    item->SetTextValue(Text);
}

// An integer value; an item of another kind shows it as its text.
void setInt(TInspectorBar *Bar, int Section, int Position, int Value)
{
    TInspectorItem *item = itemAt(Bar, Section, Position);
    if (!item) return;
    item->SetIntValue(Value);
    if (item->PropertyType() != ptInteger) item->SetTextValue(QString::number(Value));
}

// Every item's integer value 0 (a figure shows "0"; a link keeps its empty text).
void clearSection(TInspectorBar *Bar, int Section)
{
    if (!Bar || Section >= Bar->PanelCount()) return;
    for (int i = 0; i < Bar->Panels(Section)->ItemCount(); ++i) {
        TInspectorItem *item = Bar->Panels(Section)->Items(i);
        item->SetIntValue(0);
        if (item->PropertyType() == ptFloat) item->SetTextValue(QStringLiteral("0"));
    }
}

// A number as the panel shows it: no fixed decimals, no thousands.
QString plain(double v)
{
    return FloatToStr(v);
}

// One condition of a filter: field, operator, value and the word joining it to the next condition,
// empty on the last. The field is a Variant so that a constant can stand in its place, as in the 1
// = 2 condition of vehicleClick.
Variant row(const Variant &Field, const char *Op, const Variant &Value, const char *Join)
{
    return VarArrayOf({Field, Variant(QString::fromLatin1(Op)), Value, Variant(QString::fromLatin1(Join))});
}

Variant row(const char *Field, const char *Op, const Variant &Value, const char *Join)
{
    return row(Variant(QString::fromLatin1(Field)), Op, Value, Join);
}

// The fifth element holds the brackets that group this condition with its neighbours. They must
// balance over the whole filter, as prices shows.
Variant row(const char *Field, const char *Op, const Variant &Value, const char *Join, const char *Bracket)
{
    return VarArrayOf({Variant(QString::fromLatin1(Field)), Variant(QString::fromLatin1(Op)), Value,
                       Variant(QString::fromLatin1(Join)), Variant(QString::fromLatin1(Bracket))});
}

// A name and value pair for the Params argument of open, not a condition: it has no operator and
// no join.
Variant param(const char *Name, const Variant &Value)
{
    return VarArrayOf({Variant(QString::fromLatin1(Name)), Value});
}

QString today()
{
    // Year first and without separators, so 5 March 2024 becomes 20240305.
    return FormatDateTime(QStringLiteral("yyyymmdd"), Date());
}

// Throws instead of returning null, so callers can use the result directly. FillMaster and
// FillDetail catch and log the exception; from a click it goes on to the caller of ItemClick.
TrdmCorvanClient *serverMethods()
{
    TrdmCorvanClient *server = DM ? DM->GetServerMethods() : nullptr;
    if (!server) throw Exception(QStringLiteral("ParentConnection is not assigned"));
    return server;
}

// Unwraps up to two levels, since a lookup may answer a plain value, a list or a list of rows:
// "A", ["A"] and [["A", "B"]] all give "A". An empty array gives Null.
Variant firstValue(const Variant &Values)
{
    Variant v = VarIsArray(Values) ? elementOf(Values, 0) : Values;
    if (VarIsArray(v)) v = elementOf(v, 0);
    return v;
}

// Opens FormId as a screen of its own, owned and called by the card.
void open(const TCard &Card, int FormId, const TShowOption &Options, const Variant &Filter, const Variant &Restrict,
          const Variant &Params = Variant::Null(), const TDefaultValues &Defaults = {}, bool Owned = true)
{
    // The list lives only for this call, and nothing reads it afterwards. With Owned false the
    // screen gets no owner, but the card is still passed as its caller.
    TSelectionList selected;
    RequestForm(FormId, Options, Filter, Restrict, Params, &selected, Defaults, Owned ? Card.Screen : nullptr,
                Card.Screen);
}

// The links follow the invoiced customer (InvToContragent_Id). Card.Screen is used unchecked,
// because ItemClick has already refused a card without one.
void customerClick(const TCard &Card, int Tag)
{
    TDataSet *master = Card.Screen->cdsMaster;
    const Variant customer(textOf(master, "InvToContragent_Id"));
    const TShowOption normal{so_Normal};
    switch (Tag) {
    case 0:
        // The customer card reads N_Contragent under the alias c.
        open(Card, 411, normal, VarArrayOf({row("c.Id", "=", customer, "")}), Variant::Null());
        break;
    case 1:
        open(Card, 380, normal, VarArrayOf({row("dv_ContragentEntry.Contragent_ID", "=", customer, "")}),
             Variant::Null());
        break;
    case 3:
        open(Card, 2740, TShowOption(), Variant::Null(), Variant::Null(),
             VarArrayOf({param("Contragent_id", customer), param("DueDate", Variant(Date()))}));
        break;
    case 2:
        // This screen gets no filter: the customer's id, code and name go in as default values,
        // taken from the header as it stands now, posted or not.
        open(Card, 2060, TShowOption(), Variant::Null(), Variant::Null(), Variant::Null(),
             TDefaultValues{{QStringLiteral("Contragent_Id"), valueOf(master, "InvToContragent_Id")},
                            {QStringLiteral("Cntr_Code"), valueOf(master, "InvCntr_Code")},
                            {QStringLiteral("Cntr_Name"), valueOf(master, "InvCntr_Name")}});
        break;
    case 4: {
        // The offer's bar has no item with this tag; the test keeps the case closed should one be
        // added.
        if (Card.Offer) break;
        // The advance payment account is a setting of the company, so it is looked up first. It
        // then narrows the entries to this customer, reference type 0 and that one account.
        Variant account;
        serverMethods()->RequestValue(0, QStringLiteral("C_SalesSetup"), QStringLiteral("AdvancePaymentAccount"),
                                      VarArrayOf({row("C_SalesSetup.Id", "=", Variant(LocalData.CompanyID), "")}),
                                      account, false);
        open(Card, 9070, normal, Variant::Null(),
             VarArrayOf({row("G_LAccountDimension.ReferenceType", "=", Variant(0), "AND"),
                         row("G_LAccountDimension.Reference_Id", "=", customer, "AND"),
                         row("G_LAccountDimension.Account_Id", "=", firstValue(account), "")}));
        break;
    }
    default:
        break;
    }
}

// Looks up the item's group of interchangeable items, then opens a selector on the part lines
// limited to that group. An item without a group ends with a message instead of an empty selector.
void reusableItems(const TCard &Card, TDataSet *Line)
{
    TfBaseEditDocumentPanel *screen = Card.Screen;
    const QString code = textOf(Line, "Code");
    Variant group;
    const int found =
        serverMethods()->RequestValue(0, QStringLiteral("N_Item"), QStringLiteral("ReusableGroup_Id"),
                                      VarArrayOf({row("N_Item.Id", "=", Variant(code), "AND"),
                                                  row("N_Item.Comp_Id", "=", Variant(LocalData.CompanyID), "")}),
                                      group, false);
    // An item whose row holds no group has none either.
    const Variant g = firstValue(group);
    if (found < 1 || g.IsNull() || g.IsEmpty() || VarToStr(g).trimmed().isEmpty()) {
        MessageDlgEx(MessageTextOr(QStringLiteral("inf_NoReusableItemsToThisItem"),
                                   QStringLiteral("Артикулът няма заменими артикули.")),
                     mtInformation, MsgButtons({mbOK}), 0);
        return;
    }
    Variant description;
    // The description of the Code field is a text split by semicolons, from which the selector is
    // set up: its form number, two names and a filter text. Without the field it stays empty and
    // the form number falls back to -1.
    if (TField *codeField = Card.Parts ? Card.Parts->FindField(QStringLiteral("Code")) : nullptr)
        screen->GetFieldDescription(codeField, 16, description);
    const QString d = description.IsNull() || description.IsEmpty() ? QString() : VarToStr(description);
    // For group A7 this builds "N_Item.ReusableGroup_Id,=,A7,"; the closing comma leaves the join
    // empty, as on the last condition of a filter.
    const Variant filter =
        BuildFilterFromStr(QStringLiteral("N_Item.ReusableGroup_Id,=,") + VarToStr(g) + QLatin1Char(','));
    const Variant restrict = BuildSelectorFilter(GetItemAtPos(d, QStringLiteral(";"), 5), Card.Parts, nullptr, nullptr);
    GetSelector(StrToIntDef(GetItemAtPos(d, QStringLiteral(";"), 1).trimmed(), -1),
                GetItemAtPos(d, QStringLiteral(";"), 2), GetItemAtPos(d, QStringLiteral(";"), 3), Card.Parts, filter,
                restrict, false, screen->pblInFieldChange, true, TShowOption{so_SelectSingle, so_SelectMulty},
                TDefaultValues(), screen, QStringLiteral("Code"));
}

// Offers the sales prices that hold today for the line's item: those of the customer, of the
// customer's price group and of sales type 2. The group has to be read before the filter can be
// built.
void prices(const TCard &Card, TDataSet *Line)
{
    TfBaseEditDocumentPanel *screen = Card.Screen;
    TDataSet *master = screen->cdsMaster;
    Variant group;
    const int found = serverMethods()->RequestValue(
        0, QStringLiteral("N_Contragent"), QStringLiteral("CustomerPriceGroup"),
        VarArrayOf({row("N_Contragent.Id", "=", Variant(textOf(master, "Contragent_Id")), "AND"),
                    row("N_Contragent.Comp_ID", "=", Variant(LocalData.CompanyID), "")}),
        group, false);
    // Anything but exactly one customer row ends the click here, before a selector opens with a
    // wrong group.
    if (found != 1) throw Exception(QStringLiteral("Error Getting Client price group!"));
    const Variant g = firstValue(group);
    const Variant day(QuotedStr(today()));
    // The brackets give: item AND ((customer AND type 0) OR (group AND type 1) OR type 2) AND
    // ((start <= day OR no start) AND (end >= day OR no end)). On 20240305 a price starting
    // 20240101 with no end is listed, and one that ended 20240304 is not. A missing group is
    // compared as an empty text.
    const Variant filter = VarArrayOf(
        {row("N_SalesPrice.Item_Id", "=", Variant(textOf(Line, "Code")), "AND"),
         row("N_SalesPrice.SalesCode", "=", Variant(textOf(master, "Cntr_Code")), "AND", "(( "),
         row("N_SalesPrice.SalesType", "=", Variant(0), "OR ", ")"),
         row("N_SalesPrice.SalesCode", "=", Variant(g.IsNull() || g.IsEmpty() ? QString() : VarToStr(g)), "AND", "("),
         row("N_SalesPrice.SalesType", "=", Variant(1), "OR", ")"),
         row("N_SalesPrice.SalesType", "=", Variant(2), "AND", ")"),
         row("N_SalesPrice.StartingDate", "<=", day, "OR", "(("),
         row("N_SalesPrice.StartingDate", "IS", Variant::Null(), "AND", ")"),
         row("N_SalesPrice.EndingDate", ">=", day, "OR", "("),
         row("N_SalesPrice.EndingDate", "IS", Variant::Null(), "", "))")});
    // One price only can be picked, whereas reusableItems also allows several items at once.
    GetSelector(440, QStringLiteral("UnitPrice"), QStringLiteral("UnitPrice"), Card.Parts, filter, Variant::Null(),
                false, screen->pblInFieldChange, true, TShowOption{so_SelectSingle}, TDefaultValues(), screen,
                QStringLiteral("<#NoField#>"));
}

// The line is null when the current record is a labour line or there is none. textOf then gives an
// empty code, so the cases that need nothing but the code still run; a case reading the line
// itself must test it first.
void partClick(const TCard &Card, int Tag)
{
    TDataSet *line = partLine(Card);
    TDataSet *master = Card.Screen->cdsMaster;
    const Variant code(textOf(line, "Code"));
    const TShowOption normal{so_Normal};
    switch (Tag) {
    case 0:
        open(Card, 401, normal, VarArrayOf({row("N_Item.Id", "=", code, "")}), Variant::Null());
        break;
    case 1:
        open(Card, 390, normal, Variant::Null(),
             VarArrayOf({row("dv_ItemEntry.Item_Id", "=", code, "AND"),
                         row("dv_ItemEntry.Comp_Id", "=", Variant(LocalData.CompanyID), "AND"),
                         row("dv_ItemEntry.BusinessGroup_Id", "=", Variant(LocalData.BGId), "")}));
        break;
    case 2:
        open(Card, 880, normal, Variant::Null(),
             VarArrayOf({row("G_LItemEntry_0.SLevel", "=", Variant(3), "AND"),
                         row("G_LItemEntry_0.fComp_Id", "=", Variant(LocalData.CompanyID), "AND"),
                         row("G_LItemEntry_0.fItem_Id", "=", code, "")}));
        break;
    case 3:
        reusableItems(Card, line);
        break;
    case 4:
        prices(Card, line);
        break;
    case 5:
        // The discounts depend on the document as well as on the item, so the day and the invoiced
        // customer are passed along as parameters.
        open(Card, 622, normal, Variant::Null(), Variant::Null(),
             VarArrayOf({param("SaleOrPurhchase", Variant(0)), param("Item_id", code),
                         param("DocumentDate", Variant(today())),
                         param("Contragent_id", Variant(textOf(master, "InvToContragent_Id")))}));
        break;
    case 6:
        // The test for the field comes before its value, and the null test before both, because
        // the next statement reads the line's ID.
        if (!line || !line->FindField(QStringLiteral("Type")) || lineType(line) != kPartLine) break;
        // The line's own ID is excluded, so the list shows what other lines hold of this item in
        // the header's business group.
        open(Card, 10800, normal, Variant::Null(),
             VarArrayOf({row("dv_BlockedQty.Code", "=", code, "AND"),
                         row("dv_BlockedQty.BusinessGroup_Id", "=", Variant(textOf(master, "BusinessGroup_Id")), "AND"),
                         row("dv_BlockedQty.Line_Id", "<>", Variant(textOf(line, "ID")), "")}));
        break;
    case 7:
        open(Card, 10790, normal, Variant::Null(), VarArrayOf({row("Code", "=", code, "")}));
        break;
    default:
        break;
    }
}

// Tags 0, 1 and 8 are links; the other items of the section only show data and fall to the default
// case.
void vehicleClick(const TCard &Card, int Tag)
{
    TDataSet *master = Card.Screen->cdsMaster;
    const QString vehicle = textOf(master, "SrvItem_Id");
    const TShowOption normal{so_Normal};
    switch (Tag) {
    case 1:
        open(Card, 2211, normal, Variant::Null(), VarArrayOf({row("N_SrvItem.Id", "=", Variant(vehicle), "AND")}));
        break;
    case 0:
        open(Card, 10490, normal, Variant::Null(),
             VarArrayOf({row("D_PostServiceOrderHeader.SrvItem_Id", "=", Variant(vehicle), "AND"),
                         row("D_PostServiceOrderHeader.Comp_Id", "=", Variant(LocalData.CompanyID), "AND")}));
        break;
    case 8:
        // The management screen is opened for one particular vehicle, so without one the user gets
        // a message and nothing opens. The other two links make no such demand.
        if (vehicle.isEmpty()) {
            MessageDlgEx(QStringLiteral("Няма въведена стойност в полето \" Сервизно изделие\""), mtError,
                         MsgButtons({mbOK}), 0);
            return;
        }
        // No record meets 1 = 2, so the screen starts empty, with the vehicle as the default
        // value. Owned is false here, unlike in the other links, so the card does not own this
        // screen.
        open(Card, 11540, normal, VarArrayOf({row(Variant(1), "=", Variant(2), "")}), Variant::Null(), Variant::Null(),
             TDefaultValues{{QStringLiteral("SrvItem_Id"), valueOf(master, "SrvItem_Id")}}, false);
        break;
    default:
        break;
    }
}

// Tags 1 and 2 belong to rows that kLabour hides, so with the present table only the card link can
// be clicked.
void labourClick(const TCard &Card, int Tag)
{
    TDataSet *line = labourLine(Card);
    const QString code = textOf(line, "Code");
    const TShowOption normal{so_Normal};
    switch (Tag) {
    case 0:
        open(Card, 2201, normal, Variant::Null(), VarArrayOf({row("N_Service.Id", "=", Variant(code), "AND")}));
        break;
    case 1:
        open(Card, 2250, normal, Variant::Null(), VarArrayOf({row("N_SalesPrice.Item_Id", "=", Variant(code), "AND")}));
        break;
    case 2:
        // The brackets are written into the field names and joins here: (this service AND type 6)
        // OR (its service group AND type 7) OR type 8. Code and type 6 are also the default
        // values, matching the first of these pairs.
        open(Card, 2540, normal,
             VarArrayOf({row("(Code", "=", Variant(code), " AND"), row("Type", "=", Variant(6), ") OR"),
                         row("(Code", "=", Variant(textOf(line, "N_Service_ServiceGroup_Id")), " AND"),
                         row("Type", "=", Variant(7), ") OR"), row("Type", "=", Variant(8), "")}),
             Variant::Null(), Variant::Null(),
             TDefaultValues{{QStringLiteral("Code"), Variant(code)}, {QStringLiteral("Type"), Variant(6)}});
        break;
    default:
        break;
    }
}

// The panel as wide as its captions and the widest value it shows need, so that a long make or model does not push
// the figures out of sight (never narrower than it is).
void fitWidth(TfBaseEditDocumentPanel *Screen)
{
    TInspectorBar *bar = Screen->ibFloat;
    if (!bar || !Screen->pFloat) return;
    constexpr int frame = 4;
    // The sample figure sets the least width, so the panel does not depend on how long today's
    // amounts happen to be; the loop then raises it for longer texts.
    int width = bar->FitCaptions(QStringLiteral("-9999999.99"));
    for (int p = 0; p < bar->PanelCount(); ++p)
        for (int i = 0; i < bar->Panels(p)->ItemCount(); ++i)
            width = qMax(width, bar->FitCaptions(bar->Panels(p)->Items(i)->TextValue()));
    // Widens only: with a needed width of 200, a panel of 190 becomes 204 and one of 250 stays as
    // it is.
    if (Screen->pFloat->FullWidth() < width + frame) Screen->pFloat->SetFullWidth(width + frame);
}

}   // namespace

// The order of the four section calls must match TSection and kSectionTag, since both the figures
// and the clicks find a section by its position.
void LayOut(TInspectorBar *Bar, bool Offer)
{
    if (!Bar || Bar->PanelCount() > 0) return;
    Bar->SetMode(imMultiPanelActive);
    Bar->PanelCaptionFont()->SetStyle(fsUnderline);
    Bar->PanelCaptionFont()->SetColor(clBlue);
    // Count may be less than the table's length: the offer uses the customer table without its
    // last row.
    const auto section = [Bar](const QString &Caption, std::span<const TItemDef> Items, int Count) {
        TInspectorPanel *panel = Bar->AddPanel(Caption);
        panel->SetItemHeight(18);
        panel->SetOpen(true);
        panel->CaptionFont()->SetStyle(fsUnderline);
        panel->CaptionFont()->SetColor(clBlue);
        for (int i = 0; i < Count; ++i) {
            const TItemDef &d = Items[i];
            TInspectorItem *item = panel->AddItem(QString::fromUtf8(d.Caption), d.Kind);
            item->SetTag(d.Tag);
            item->SetReadOnly(d.ReadOnly);
            item->SetHint(QString::fromUtf8(d.Hint));
            item->SetVisible(d.Visible);
            if (d.Kind == ptInteger) item->SetIntValue(0);
            item->SetTextValue(QString::fromUtf8(d.Initial));
        }
        return panel;
    };
    TInspectorPanel *customer = section(Offer ? QStringLiteral("Клиенти") : QStringLiteral("Клиенти "), kCustomer,
                                        Offer ? 4 : int(std::size(kCustomer)));
    // The shared table's caption ends in spaces; the offer shows it without them.
    if (Offer) customer->Items(0)->SetCaption(QStringLiteral("Карта"));
    section(QStringLiteral("Сервизно изделие"), kVehicle, int(std::size(kVehicle)));
    section(QStringLiteral("Артикули"), kPart, int(std::size(kPart)));
    section(QStringLiteral("Услуги"), kLabour, int(std::size(kLabour)));
}

// Position is translated to a section tag, and that picks the handler: the second section has
// position 1 and tag 2, so it goes to vehicleClick, and the third has position 2 and tag 1, so it
// goes to partClick.
void ItemClick(const TCard &Card, TInspectorPanel *Panel, TInspectorItem *Item)
{
    if (!Card.Screen || !Panel || !Item) return;
    const int position = Panel->Index();
    // A section added beyond the table has no tag, so its clicks are ignored instead of reading
    // past the array.
    if (position < 0 || position >= int(std::size(kSectionTag))) return;
    const int tag = int(Item->Tag());
    switch (kSectionTag[position]) {
    case 0:
        customerClick(Card, tag);
        break;
    case 1:
        partClick(Card, tag);
        break;
    case 2:
        vehicleClick(Card, tag);
        break;
    case 3:
        labourClick(Card, tag);
        break;
    default:
        break;
    }
}

// Fills the header's part of the panel in a fixed order: credit and overdue amount, vehicle,
// advance payment. An exception stops it at that point, so items not yet reached keep their
// earlier values.
void FillMaster(const TCard &Card)
{
    if (!Card.Screen) return;
    TInspectorBar *bar = Card.Screen->ibFloat;
    TDataSet *master = Card.Screen->cdsMaster;
    try {
        QString credit = QStringLiteral("0.00"), overdue = QStringLiteral("0.00");
        const QString customer = textOf(master, "InvToContragent_Id");
        // Without an invoiced customer the server is not asked for the debt, and both amounts are
        // written as 0.00, replacing those of the previous customer.
        if (!customer.isEmpty()) {
            Variant due;
            // Here 0 means success, unlike GetItemParams, where a positive result does. On another
            // answer the two amounts stay 0.00.
            if (serverMethods()->GetContragentDue(customer, 0, today(), due) == 0) {
                credit = FormatFloat(QStringLiteral("0.00"), numberOf(elementOf(due, 0)));
                overdue = FormatFloat(QStringLiteral("0.00"), numberOf(elementOf(due, 1)));
            }
        }
        // The second argument counts sections and the third items by position, not by tag: the
        // overdue amount goes to 2 although its tag is 3.
        setText(bar, CustomerSection, 1, credit);
        setText(bar, CustomerSection, 2, overdue);
        // Comes before the offer's early return, so that both cards show the vehicle.
        FillVehicle(Card);
        if (Card.Offer) return;
        // The name of the database function can be replaced through the message texts; a blank
        // entry falls back to the built-in name.
        QString name = MessageTextOr(QStringLiteral("proc_GetContragentAdvancePayment"),
                                     QStringLiteral("fn_GetContragentAdvancePayment"))
                           .trimmed();
        if (name.isEmpty()) name = QStringLiteral("fn_GetContragentAdvancePayment");
        // The function call takes the place of a table name: for company 01 and customer C5 it
        // reads fn_GetContragentAdvancePayment('01','C5',0). All three places are replaced in one
        // pass, so a percent sign in a value is not taken for another place.
        const QString table =
            QStringLiteral("%1(%2,%3,0)").arg(name, QuotedStr(LocalData.CompanyID), QuotedStr(customer));
        Variant rows;
        double amount = 0;
        if (serverMethods()->RequestValue(0, table, QStringLiteral("COALESCE(ContragentAdvancePayment, 0.00)"),
                                          Variant::Null(), rows, true) == 1)
            amount = numberOf(firstValue(rows));
        setText(bar, CustomerSection, 4, FormatFloat(QStringLiteral("0.00"), amount));
    } catch (const std::exception &e) {
        TELException(errorText(e), QString::fromLatin1(Card.UnitName) + QStringLiteral(".GetPanelDetailsMaster"));
    }
}

void FillVehicle(const TCard &Card)
{
    if (!Card.Screen) return;
    // Position 2 is the first row after the two links. The field list must keep the order of
    // kVehicle, ending with the counter at position 7; a field the header lacks shows as an empty
    // text.
    int at = 2;
    for (const char *field : {"N_MakeAndModel_MakeDescr", "N_Model_ModelDescr", "N_Model_SubModelDescr",
                              "N_SrvItem_EngineNo", "N_SrvItem_LastServiceDate", "N_SrvItem_CounterValue"})
        setText(Card.Screen->ibFloat, VehicleSection, at++, textOf(Card.Screen->cdsMaster, field));
    // Must follow the loop, because the width is measured from the texts just set.
    fitWidth(Card.Screen);
}

// Figures is written only after the server has answered; when the section is cleared first and
// false returned, it still holds what the caller passed in.
bool FillDetail(const TCard &Card, TItemFigures &Figures)
{
    if (!Card.Screen) return false;
    TInspectorBar *bar = Card.Screen->ibFloat;
    TDataSet *master = Card.Screen->cdsMaster;
    TDataSet *line = partLine(Card);
    // The figures are read for every part line with an item, the order's customer given or not: the stock check
    // of a line reads them too.
    if (!line || lineType(line) != kPartLine || textOf(line, "Code").isEmpty()) {
        ClearPartSection(bar);
        return false;
    }
    try {
        const Variant date = valueOf(master, "DocumentDate");
        // The server reads these by place, so Null holds the unused place 7 and nothing may be
        // left out. The values come from the fields as they stand, so a line not yet posted is
        // measured with its new quantity.
        const Variant request =
            VarArrayOf({Variant(1), Variant(textOf(line, "Code")), Variant(textOf(master, "InvToContragent_Id")),
                        Variant(textOf(line, "Measure_Id")), Variant(textOf(master, "Currency_Id")),
                        Variant(textOf(master, "VATBusPostGroup_Id")),
                        Variant(int(numberOf(valueOf(master, "PriceIncludingVAT")))), Variant::Null(),
                        Variant(numberOf(valueOf(line, "Quantity"))),
                        date.IsNull() || date.IsEmpty() ? Variant::Null() : Variant(VarToDateTime(date)),
                        Variant(numberOf(valueOf(line, "Quantity_Base"))), Variant(textOf(line, "VATProdPostGroup_Id")),
                        Variant(numberOf(valueOf(master, "CurrencyFactor"))), Variant(textOf(line, "Id")),
                        Variant(textOf(line, "BusinessGroup_Id"))});
        Variant r;
        // Zero or a negative result means no figures; the section is cleared so that the previous
        // item's values do not remain beside this line.
        if (serverMethods()->GetItemParams(request, r) <= 0) {
            ClearPartSection(bar);
            return false;
        }
        // Counts places from 0 and gives 0 for one that is missing or empty, so a shorter answer
        // still fills the panel.
        const auto at = [&r](int i) { return numberOf(elementOf(r, i)); };
        Figures.Store = at(2);
        Figures.Ordered = at(9);
        Figures.Invoiced = at(11);
        Figures.Reusable = int(at(3));
        Figures.ServiceUsed = at(12);
        Figures.Exported = at(14);
        // Prices and discounts: the counts of rows that apply, 0 for none or for a refusal (negative).
        for (const auto &[position, figure] : {std::pair{4, 6}, std::pair{5, 7}}) {
            // Element 6 goes to position 4 and element 7 to position 5. An answer of -1 is shown
            // as 0.
            const Variant v = elementOf(r, figure);
            const int n = v.IsNumeric() ? int(numberOf(v)) : 0;
            setInt(bar, PartSection, position, n >= 0 ? n : 0);
        }
        setText(bar, PartSection, 2, VarToStr(elementOf(r, 0)));
        setInt(bar, PartSection, 3, Figures.Reusable);
        const double exported = Figures.Exported;
        // A negative export figure lowers the free quantity; a positive one is left out here and
        // added to the ordered quantity below. With stock 20, invoiced 5, used 2, exported -3 and
        // element 15 equal to 1, the result is 9; with exported 4 it is 12.
        setText(bar, PartSection, 6,
                plain(at(2) - Figures.Invoiced - Figures.ServiceUsed + (exported > 0 ? 0 : exported) - at(15)));
        // With element 8 equal to 10 and exported 4 this shows 14; a negative export figure leaves
        // it at 10.
        setText(bar, PartSection, 7, plain(at(8) + (exported > 0 ? exported : 0)));
        return true;
    } catch (const std::exception &e) {
        TELException(errorText(e), QString::fromLatin1(Card.UnitName) + QStringLiteral(".GetPanelDetailsDetail"));
    }
    return false;
}

// The cards call this themselves when the line part is emptied; on a bar not yet laid out it does
// nothing.
void ClearPartSection(TInspectorBar *Bar)
{
    clearSection(Bar, PartSection);
}

void ClearCustomerSection(TInspectorBar *Bar)
{
    clearSection(Bar, CustomerSection);
}

}   // namespace SrvOrderQuickLinks
