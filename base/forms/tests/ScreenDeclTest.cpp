// Screen declarations: components, properties, event bindings by handler name, inheritance, the laid-out editor
// lines, the command table, and the loud failure of a bad declaration.
#include "base/forms/ScreenDecl.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "base/connection/SessionState.h"
#include "platform/rtl/DateUtils.h"
#include "testkit/Print.h"
#include "testkit/Variants.h"
#include "testkit/UiFixture.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UIService.h"

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ScreenDeclTestUnit {

// A screen root for these tests: a form that applies its declarations when it is created.
class TfDeclRoot : public TForm, public TScreenDeclared {
public:
    using TForm::TForm;
    void AfterConstruction() override
    {
        ApplyScreenDeclarations(this);
        TForm::AfterConstruction();
    }
    virtual void acCheckExecute(TObject *) { Calls << "root.check"; }
    virtual void FormShow(TObject *) { Calls << "show"; }
    virtual void cdsMasterAfterScroll(TDataSet *) { Calls << "scroll"; }
    int OpenCommand(const TCommandRequest &R) override
    {
        Opened << R;
        return 7;
    }
    QStringList Calls;
    QList<TCommandRequest> Opened;
};

static const TScreenDeclaration DeclRoot(typeid(TfDeclRoot), R"~(
# the root: a client panel, a pager, a master dataset, an action and a pop-up menu
object pnlClient: TPanel Align=alClient Caption=""
object pcMain: TPageControl in pnlClient Align=alClient
object cdsMaster: TClientDataSet
object alMain: TActionList
object acCheck: TAction in alMain Caption="Проверка" ShortCut="Ctrl+K" Hint="Проверява записа"
object pmRelated: TPopupMenu
on self.OnShow FormShow
on acCheck.OnExecute acCheckExecute
on cdsMaster.AfterScroll cdsMasterAfterScroll
dataset cdsMaster fields=ID,Code,Name,Address,IsActive,RemovesRecords
tab pcMain tsMain "Основни"
field Code "Код" edit Width=90
field Name "Име" edit
section "Адрес"
field Address "Адрес" memo Width=520
field IsActive "Активен" check
field RemovesRecords "Изтр. на счет. записи при анулиране на документа" check
# a statement over three lines; the two halves of the quoted default values join
command acSales "Продажби" form=1301 options=so_Normal|so_ShowMaximized filter="ContragentID,=,<#Field(ID)#>" \
    defaults="ContragentID=<#Field(ID)#>;" \
    "Note=от картона" in=pmRelated
command acPayments "Плащания" form=1401 restrict="PartnerID,=,<#Field(ID)#>" in=pmRelated ShortCut="Ctrl+P"
)~",
                                         {SCREEN_HANDLER(TfDeclRoot, acCheckExecute),
                                          SCREEN_HANDLER(TfDeclRoot, FormShow),
                                          SCREEN_HANDLER(TfDeclRoot, cdsMasterAfterScroll)});

// A descendant: changes an inherited component, adds a page and a section to an inherited page, overrides a handler
// and a command row's handler.
class TfDeclChild : public TfDeclRoot {
public:
    using TfDeclRoot::TfDeclRoot;
    void acCheckExecute(TObject *Sender) override
    {
        Calls << "child.check";
        TfDeclRoot::acCheckExecute(Sender);
    }
    virtual void acSalesExecute(TObject *)
    {
        Calls << "child.sales";
        RunCommand("acSales");
    }
};

static const TScreenDeclaration DeclChild(typeid(TfDeclChild), R"~(
set acCheck Caption="Проверка на записа"
tab pcMain tsMore "Още"
field Name "Име (отново)" edit
tab pcMain tsMain "Основни"
section "Бележки"
field Code "Код (отново)" edit
on acSales.OnExecute acSalesExecute
command acOrders "Поръчки" form=1501 in=pmRelated
)~",
                                          {SCREEN_HANDLER(TfDeclChild, acSalesExecute)});

namespace {
class ScreenDeclTest : public UiTest {
protected:
    template <class T> T *make()
    {
        T *f = new T(nullptr);
        f->Construct();
        forms << f;
        return f;
    }
    void TearDown() override
    {
        for (TForm *f : forms) FreeComponentNow(f);
        UiTest::TearDown();
    }
    static void fill(TDataSet *ds)
    {
        auto *cds = static_cast<TClientDataSet *>(ds);
        cds->AddFieldDef("ID", TFieldType::ftInteger);
        cds->AddFieldDef("Code", TFieldType::ftWideString, 20);
        cds->AddFieldDef("Name", TFieldType::ftWideString, 100);
        cds->CreateDataSet();
        cds->Append();
        cds->FieldByName("ID")->SetAsInteger(42);
        cds->FieldByName("Code")->SetAsString("K-42");
        cds->Post();
    }
    QList<TForm *> forms;
};
}

TEST_F(ScreenDeclTest, ComponentsPropertiesAndEventsComeFromTheDeclaration)
{
    auto *f = make<TfDeclRoot>();
    auto *pager = dynamic_cast<TPageControl *>(f->FindComponent("pcMain"));
    ASSERT_NE(pager, nullptr);
    EXPECT_EQ(pager->Parent(), f->FindComponent("pnlClient"));
    EXPECT_EQ(pager->Align(), alClient);
    auto *check = dynamic_cast<TAction *>(f->FindComponent("acCheck"));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->Caption(), "Проверка");
    EXPECT_EQ(check->Hint(), "Проверява записа");
    EXPECT_EQ(check->ShortCut(), TextToShortCut("Ctrl+K"));
    check->Execute();
    f->Show();
    EXPECT_EQ(f->Calls, (QStringList{"root.check", "show"}));
    // The bound handlers are method references of the screen, so they compare as such.
    EXPECT_EQ(check->OnExecute, TNotifyEvent(f, &TfDeclRoot::acCheckExecute));
    EXPECT_EQ(static_cast<TDataSet *>(f->FindComponent("cdsMaster"))->AfterScroll,
              TDataSetNotifyEvent(f, &TfDeclRoot::cdsMasterAfterScroll));
}

TEST_F(ScreenDeclTest, FieldLinesAreLaidOutByTabAndSection)
{
    auto *f = make<TfDeclRoot>();
    auto *page = f->FindComponent("tsMain");
    ASSERT_NE(page, nullptr);
    const TFieldLine *code = f->FieldLine("Code"), *name = f->FieldLine("Name");
    const TFieldLine *address = f->FieldLine("Address"), *active = f->FieldLine("IsActive");
    ASSERT_TRUE(code && name && address && active);
    auto *codeEd = dynamic_cast<TDBEdit *>(code->Editor);
    ASSERT_NE(codeEd, nullptr);
    EXPECT_EQ(codeEd->DataField(), "Code");
    EXPECT_EQ(codeEd->DataSource()->DataSet(), f->FindComponent("cdsMaster"));
    EXPECT_EQ(codeEd->Width(), 90);   // the line's own property
    EXPECT_EQ(static_cast<TLabel *>(code->Label)->Caption(), "Код");
    EXPECT_EQ(static_cast<TLabel *>(code->Label)->FocusControl(), codeEd);
    // One line under the other, label left of the editor, in tab order.
    auto *nameEd = static_cast<TWinControl *>(name->Editor);
    EXPECT_GT(nameEd->Top(), codeEd->Top() + codeEd->Height() - 1);
    EXPECT_EQ(nameEd->Left(), codeEd->Left());
    EXPECT_LT(static_cast<TControl *>(code->Label)->Left() + static_cast<TControl *>(code->Label)->Width(),
              codeEd->Left());
    EXPECT_LT(codeEd->TabOrder(), nameEd->TabOrder());
    // The section is a titled group on the page below the lines before it; its lines are inside it.
    auto *memo = dynamic_cast<TDBMemo *>(address->Editor);
    ASSERT_NE(memo, nullptr);
    auto *group = dynamic_cast<TGroupBox *>(memo->Parent());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Caption(), "Адрес");
    EXPECT_EQ(group->Parent(), page);
    EXPECT_GT(group->Top(), nameEd->Top());
    EXPECT_EQ(active->Editor->ClassName(), "TDBCheckBox");
    EXPECT_EQ(active->Label, nullptr);   // a check box carries its own caption
    EXPECT_EQ(static_cast<TControl *>(active->Editor)->Caption(), "Активен");
    EXPECT_GE(group->Height(),
              static_cast<TControl *>(active->Editor)->Top() + static_cast<TControl *>(active->Editor)->Height());
    // A section is as wide as its widest line: the wide memo lies wholly inside the group's frame.
    EXPECT_EQ(memo->Width(), 520);
    EXPECT_GT(group->Width(), memo->Left() + memo->Width());
    // A check box is as wide as its caption needs, and at least as wide as the other editors.
    auto *shortCheck = static_cast<TControl *>(active->Editor);
    const TFieldLine *removes = f->FieldLine("RemovesRecords");
    ASSERT_NE(removes, nullptr);
    auto *longCheck = static_cast<TControl *>(removes->Editor);
    EXPECT_EQ(shortCheck->Width(), 200);
    EXPECT_GT(longCheck->Width(), UIService()->TextWidth(longCheck->Caption(), *longCheck->Font()));
    EXPECT_GT(longCheck->Width(), 200);
    EXPECT_GT(group->Width(), longCheck->Left() + longCheck->Width());
}

TEST_F(ScreenDeclTest, CommandRowsOpenWithTheirValuesResolvedFromTheRecord)
{
    auto *f = make<TfDeclRoot>();
    fill(static_cast<TDataSet *>(f->FindComponent("cdsMaster")));
    auto *sales = dynamic_cast<TAction *>(f->FindComponent("acSales"));
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(sales->Caption(), "Продажби");
    auto *menu = static_cast<TPopupMenu *>(f->FindComponent("pmRelated"));
    ASSERT_EQ(menu->Items()->Count(), 2);
    EXPECT_EQ(menu->Items()->Items(0)->Action(), sales);
    EXPECT_EQ(static_cast<TAction *>(f->FindComponent("acPayments"))->ShortCut(), TextToShortCut("Ctrl+P"));

    menu->Items()->Items(0)->Click();
    ASSERT_EQ(f->Opened.size(), 1);
    const TCommandRequest &r = f->Opened[0];
    EXPECT_EQ(r.FormID, 1301);
    EXPECT_EQ(r.Options, (QStringList{"so_Normal", "so_ShowMaximized"}));
    EXPECT_EQ(VariantText(r.Filter), VariantText(VarArrayOf({FilterRow("ContragentID", "=", Variant(42), "")})));
    EXPECT_TRUE(VarIsNull(r.RestrictFilter));
    ASSERT_EQ(r.DefValues.size(), 2);
    EXPECT_EQ(r.DefValues[0].first, "ContragentID");
    EXPECT_EQ(VariantText(r.DefValues[0].second), VariantText(Variant(42)));
    EXPECT_EQ(r.DefValues[1].first, "Note");
    EXPECT_EQ(VarToStr(r.DefValues[1].second), "от картона");

    EXPECT_EQ(f->RunCommand("acPaymentsExecute"), 7);
    EXPECT_EQ(VariantText(f->Opened.last().RestrictFilter),
              VariantText(VarArrayOf({FilterRow("PartnerID", "=", Variant(42), "")})));
    EXPECT_EQ(f->RunCommand("acNothing"), 0);
}

// The values of the current record go into the parsed filter rows as values: a comma, "&" or "|" in a value,
// a Null and a date cannot change the rows the command sends.
TEST_F(ScreenDeclTest, CommandRowValuesAreResolvedAfterTheFilterIsRead)
{
    static const TScreenDeclaration decl(typeid(TfDeclRoot), R"~(
object cds: TClientDataSet
dataset cds
command acByName "По име" form=12 filter="Name,=,<#Field(Name)#>,&Code,LIKE,<#Field(Code)#>," \
    restrict="Since,>=,<#Field(Since)#>,|Comp,=,<#(CURRENTCOMPANY)#>," defaults="Name=<#Field(Name)#>;Since=<#Field(Since)#>"
)~",
                                         {}, false);
    auto *f = new TfDeclRoot(nullptr);
    forms << f;
    ApplyScreenDeclaration(f, decl);
    auto *cds = static_cast<TClientDataSet *>(f->FindComponent("cds"));
    cds->AddFieldDef("Name", TFieldType::ftWideString, 60);
    cds->AddFieldDef("Code", TFieldType::ftWideString, 20);
    cds->AddFieldDef("Since", TFieldType::ftDate);
    cds->CreateDataSet();
    struct Case {
        const char *name;
        Variant code;   // Null or a text
        bool dated;
    } cases[] = {
        {"Петров, Иван & син | сие", Variant(QStringLiteral("K,1")), true},
        {"a,=,b,&c", Variant::Null(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cds->Append();
        cds->FieldByName("Name")->SetAsString(QString::fromUtf8(c.name));
        cds->FieldByName("Code")->SetValue(c.code);
        if (c.dated) cds->FieldByName("Since")->SetAsDateTime(EncodeDate(2026, 3, 5));
        cds->Post();
        EXPECT_EQ(f->RunCommand("acByName"), 7);
        const TCommandRequest &r = f->Opened.last();
        const Variant since = c.dated ? Variant(QStringLiteral("20260305")) : Variant::Null();
        EXPECT_EQ(VariantText(r.Filter),
                  VariantText(VarArrayOf({FilterRow("Name", "=", Variant(QString::fromUtf8(c.name)), "AND"),
                                          FilterRow("Code", "LIKE", c.code, "")})));
        EXPECT_EQ(
            VariantText(r.RestrictFilter),
            VariantText(VarArrayOf({FilterRow("Since", ">=", since, "OR"),
                                    FilterRow("Comp", "=", Variant(QStringLiteral("<#(CURRENTCOMPANY)#>")), "")})));
        ASSERT_EQ(r.DefValues.size(), 2);
        EXPECT_EQ(VariantText(r.DefValues[0].second), VariantText(Variant(QString::fromUtf8(c.name))));
        EXPECT_EQ(VariantText(r.DefValues[1].second), VariantText(since));
    }
}

TEST_F(ScreenDeclTest, ADescendantAddsChangesAndOverrides)
{
    auto *f = make<TfDeclChild>();
    fill(static_cast<TDataSet *>(f->FindComponent("cdsMaster")));
    auto *check = static_cast<TAction *>(f->FindComponent("acCheck"));
    EXPECT_EQ(check->Caption(), "Проверка на записа");
    EXPECT_EQ(f->Calls, QStringList{"scroll"});   // the inherited dataset binding holds
    f->Calls.clear();
    check->Execute();   // the virtual override runs and calls the inherited handler
    EXPECT_EQ(f->Calls, (QStringList{"child.check", "root.check"}));
    // The inherited pages stay and the new one follows; its line is laid out from the top of the new page.
    auto *pager = static_cast<TPageControl *>(f->FindComponent("pcMain"));
    ASSERT_EQ(pager->PageCount(), 2);
    EXPECT_EQ(pager->Pages(1)->Caption(), "Още");
    EXPECT_EQ(static_cast<TControl *>(f->FindComponent("edName2"))->Parent(), pager->Pages(1));
    // A section it adds to an inherited page goes under the lines the ancestor laid there.
    auto *address = static_cast<TControl *>(f->FindComponent("edAddress"))->Parent();
    auto *notes = static_cast<TControl *>(f->FindComponent("edCode2"))->Parent();
    ASSERT_NE(notes, address);
    EXPECT_EQ(notes->Parent(), pager->Pages(0));
    EXPECT_GT(notes->Top(), address->Top() + address->Height());
    // The command row's handler is replaced; the replacement runs the row's opening itself.
    f->Calls.clear();
    static_cast<TAction *>(f->FindComponent("acSales"))->Execute();
    EXPECT_EQ(f->Calls, QStringList{"child.sales"});
    ASSERT_EQ(f->Opened.size(), 1);
    EXPECT_EQ(f->Opened[0].FormID, 1301);
    // The descendant's own row joins the pop-up menu.
    EXPECT_EQ(static_cast<TPopupMenu *>(f->FindComponent("pmRelated"))->Items()->Count(), 3);
    EXPECT_EQ(f->CommandRows().size(), 3);
}

// A bad declaration is refused with the class, the line and the reason.
class TfDeclBad : public TForm, public TScreenDeclared {
public:
    using TForm::TForm;
    void Handler(TObject *) {}
    void DataSetHandler(TDataSet *) {}
};

TEST_F(ScreenDeclTest, MalformedDeclarationsFailLoudly)
{
    struct Case {
        const char *Text;
        const char *Message;
    };
    const Case cases[] = {
        {"object pnl: TNoSuchPanel", "unknown component class TNoSuchPanel"},
        {"object pnl TPanel", "expected: object <Name>: <Class>"},
        {"object pnl: TPanel Colour=clRed", "pnl (TPanel) has no property Colour"},
        {"object pnl: TPanel Align=alMiddle", "unknown alignment alMiddle"},
        {"object pnl: TPanel Width=wide", "not a whole number: wide"},
        {"object pnl: TPanel\nobject pnl: TPanel", "a component pnl exists already"},
        {"object pnl: TPanel in nowhere", "no component nowhere"},
        {"object ac: TAction Caption=\"open", "a quoted value is not closed"},
        {"object ac: TAction ShortCut=Ctrl+Nothing", "unknown shortcut Ctrl+Nothing"},
        {"object b: TButton\non b.OnClick NoSuchHandler", "no handler NoSuchHandler"},
        {"object b: TButton\non b.OnSpin Handler", "b (TButton) has no event OnSpin"},
        {"object b: TButton\non b.OnClick DataSetHandler", "handler DataSetHandler does not fit b.OnClick"},
        {"frobnicate all", "unknown statement frobnicate"},
        {"object cds: TClientDataSet\ndataset cds fields=ID,Name\nfield Code \"Код\" edit", "cds has no field Code"},
        {"object cds: TClientDataSet\ndataset cds\nfield Code \"Код\" slider", "unknown field kind slider"},
        {"field Code \"Код\" edit", "a field line needs a dataset statement"},
        {"command acX \"X\"  filter=a,=,1", "a command row needs form=<FormID>"},
        {"command acX \"X\" form=12 defaults=Name", "a default value is Field=Value: Name"},
        {"command acX \"X\" form=12 options=so_Normal|so_Maximised", "unknown show option so_Maximised"},
        {"command acX \"X\" form=12 filter=\"Town,=\"", "filter: row 1 is not field,operator,value,"},
        {"command acX \"X\" form=12 filter=\"Town,=,a,b,\"", "filter: row 1 is not field,operator,value,"},
        {"command acX \"X\" form=12 restrict=\"Town,=,a,&\"", "restrict: row 2 is not field,operator,value,"},
        {"command acX \"X\" form=12 filter=\"Town,==,a,\"", "the operator \"==\", which is not allowed"},
        {"command acX \"X\" form=12 filter=\",=,a,\"", "row 1 names no field"},
        {"command acX \"X\" form=12 filter=\"Town,=,a,x\"", "row 1 has \"x\" after its value"},
        {"command acX \"X\" form=12 filter=\"(Town,=,a,|Code,=,b,\"", "1 opening and 0 closing brackets"},
        {"command acX \"X\" form=12 filter=\"Town,=,<#Field(Town),\"", "is no placeholder"},
        {"command acX \"X\" form=12 filter=\"Town,=,x<#Field(Town)#>,\"", "is no placeholder"},
        {"command acX \"X\" form=12 defaults=\"Town=<#Fld(Town)#>\"", "defaults: \"<#Fld(Town)#>\" is no placeholder"},
        {"object cds: TClientDataSet\ndataset cds\nfield Name \"Име\" edit Beside=1",
         "Beside=1 needs a field line before it"},
        {"object cds: TClientDataSet\ndataset cds fields=ID,Name\ncommand acX \"X\" form=12 "
         "filter=\"Town,=,<#Field(Twn)#>,\"",
         "the placeholder names no field of the dataset: Twn"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        TScreenDeclaration decl(typeid(TfDeclBad), c.Text,
                                {SCREEN_HANDLER(TfDeclBad, Handler), SCREEN_HANDLER(TfDeclBad, DataSetHandler)}, false);
        auto *f = new TfDeclBad(nullptr);
        try {
            ApplyScreenDeclaration(f, decl);
            ADD_FAILURE() << "accepted";
        } catch (const EScreenDeclError &e) {
            EXPECT_TRUE(e.Message().startsWith("TfDeclBad, line ")) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(c.Message)) << e.Message().toStdString();
        }
        FreeComponentNow(f);
    }
}

// A line with Beside=1 puts its editor right of the previous line's editor, on its row and without a label; the
// line after it goes under both.
TEST_F(ScreenDeclTest, ALineBesideThePreviousSharesItsRowWithoutALabel)
{
    TScreenDeclaration decl(typeid(TfDeclBad), R"~(
object cds: TClientDataSet
dataset cds
field Code "Град" edit
field Name "Име на град" edit Beside=1 Width=150
field Address "Адрес" edit
)~",
                            {SCREEN_HANDLER(TfDeclBad, Handler), SCREEN_HANDLER(TfDeclBad, DataSetHandler)}, false);
    auto *f = new TfDeclBad(nullptr);
    ApplyScreenDeclaration(f, decl);
    auto *code = dynamic_cast<TDBEdit *>(f->FindComponent("edCode"));
    auto *name = dynamic_cast<TDBEdit *>(f->FindComponent("edName"));
    auto *address = dynamic_cast<TDBEdit *>(f->FindComponent("edAddress"));
    ASSERT_TRUE(code && name && address);
    EXPECT_EQ(name->Top(), code->Top());
    EXPECT_GT(name->Left(), code->Left() + code->Width());
    EXPECT_EQ(name->Width(), 150);
    EXPECT_EQ(name->DataField(), "Name");
    EXPECT_EQ(f->FindComponent("lblName"), nullptr);
    EXPECT_NE(f->FindComponent("lblCode"), nullptr);
    EXPECT_EQ(address->Left(), code->Left());
    EXPECT_EQ(address->Top(), code->Top() + code->Height() + 5);
    EXPECT_LT(code->TabOrder(), name->TabOrder());
    EXPECT_LT(name->TabOrder(), address->TabOrder());
    FreeComponentNow(f);
}

// A label longer than the label column is read whole: the page's editors move right, unless that would lay its
// sections over a control placed by hand on the page; one placed clear of them does not hold the page back, and a
// section's room beyond its editors takes the move before the section grows.
TEST_F(ScreenDeclTest, ALongLabelWidensItsPageUnlessTheSectionsWouldReachAControlPlacedByHand)
{
    struct Case {
        int HandLeft;
        int CodeWidth;   // the section's widest editor
        bool Widened;
    };
    for (const Case c : {Case{1400, 300, true}, Case{530, 300, false}, Case{530, 200, true}}) {
        SCOPED_TRACE(c.HandLeft);
        const QString text = QStringLiteral(R"~(
object pc: TPageControl Align=alClient
object cds: TClientDataSet
dataset cds
tab pc tsMain "Основни"
object lblPeriod: TLabel in tsMain Caption="Период:" Left=%1 Top=14 Width=60 Height=20
section "Фирма"
field Code "Код" edit Width=%2
field Name "Дата на регистрация по закона за данъка" date
)~")
                                 .arg(c.HandLeft)
                                 .arg(c.CodeWidth);
        const std::string utf8 = text.toStdString();   // the declaration keeps the text's pointer
        TScreenDeclaration decl(typeid(TfDeclBad), utf8.c_str(),
                                {SCREEN_HANDLER(TfDeclBad, Handler), SCREEN_HANDLER(TfDeclBad, DataSetHandler)}, false);
        auto *f = new TfDeclBad(nullptr);
        ApplyScreenDeclaration(f, decl);
        auto *label = dynamic_cast<TLabel *>(f->FindComponent("lblName"));
        auto *code = dynamic_cast<TWinControl *>(f->FindComponent("edCode"));
        auto *name = dynamic_cast<TWinControl *>(f->FindComponent("edName"));
        auto *hand = dynamic_cast<TLabel *>(f->FindComponent("lblPeriod"));
        ASSERT_TRUE(label && code && name && hand);
        const int needs = UIService()->TextWidth(label->Caption(), *label->Font());
        EXPECT_EQ(label->Width() >= needs, c.Widened) << label->Width() << " of " << needs;
        EXPECT_EQ(code->Left(), name->Left());   // the editors still line up
        EXPECT_EQ(hand->Left(), c.HandLeft);     // what was placed by hand stays where it was put
        auto *section = dynamic_cast<TControl *>(code->Parent());
        ASSERT_NE(section, nullptr);
        EXPECT_FALSE(QRect(section->Left(), section->Top(), section->Width(), section->Height())
                         .intersects(QRect(hand->Left(), hand->Top(), hand->Width(), hand->Height())));
        FreeComponentNow(f);
    }
}

TEST_F(ScreenDeclTest, EveryRegisteredDeclarationNamesItsClass)
{
    const QStringList names = DeclaredScreenClasses();
    EXPECT_TRUE(names.contains("TfDeclRoot"));
    EXPECT_TRUE(names.contains("TfDeclChild"));
    EXPECT_EQ(FindScreenDeclaration("TfDeclChild"), &DeclChild);
    EXPECT_EQ(FindScreenDeclaration("TfNobody"), nullptr);
}
}
