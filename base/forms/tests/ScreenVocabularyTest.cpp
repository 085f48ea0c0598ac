// The declaration vocabulary registered by the classes, typed members bound to declared components, handlers that
// a descendant's cannot silently lose to, command rows that need a current record, and the filter-row builder.
#include "base/forms/ScreenDecl.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "controls/datetimepicker/DBDateTimePicker.h"
#include "testkit/Print.h"
#include "testkit/UiFixture.h"
#include "testkit/Variants.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DeclVocabulary.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/FilterRows.h"
#include "base/utils/uCorvanCommonUtilsFilters.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>
#include <optional>

// Its own scope: the test files of an executable are compiled together in batches.
namespace ScreenVocabularyTestUnit {

namespace {
// A form that applies the declarations of its class when it is created.
class TfVocabularyRoot : public TForm, public TScreenDeclared {
public:
    using TForm::TForm;
    // Runs after the constructors, when typeid of the object names the class finally made. Inside
    // a constructor of this root the object would still count as the root, and the declarations of
    // its descendants could not be found by type.
    void AfterConstruction() override
    {
        // The declared components are in place before the base class does its own step. A
        // declaration error thrown here leaves that step undone.
        ApplyScreenDeclarations(this);
        TForm::AfterConstruction();
    }
};

// Holds the forms a test creates through make until TearDown frees them, so a test must not free
// such a form itself.
class VocabularyTest : public UiTest {
protected:
    // Creates the screen; the declaration's error, if any, in error.
    template <class T> T *make(QString *error = nullptr)
    {
        // Building is split from Construct so that f already points to the whole object when a
        // declaration is refused. With the work done inside new, there would be no pointer to free
        // and no form to inspect.
        auto *f = new T(nullptr);
        try {
            f->Construct();
        } catch (const EScreenDeclError &e) {
            // A refused form is freed at once and does not enter forms, so TearDown cannot free it
            // a second time. The caller gets nullptr, and the reason only if it passed error.
            FreeComponentNow(f);
            if (error) *error = e.Message();
            return nullptr;
        }
        forms << f;
        return f;
    }
    void TearDown() override
    {
        // The forms go before the base fixture is torn down, while the services that fixture set
        // up still stand.
        for (TForm *f : forms) FreeComponentNow(f);
        UiTest::TearDown();
    }
    QList<TForm *> forms;
};
}

// ---------------------------------------------------------------------------------------------------------------
// The vocabulary

// The recipe's list of classes, properties and events is the registry's (the date-time picker's library is
// loaded by this executable, as it is by the client).
TEST(DeclVocabulary, TheRecipeListsWhatTheClassesRegister)
{
    // Naming the type makes this executable refer to the picker's library, whose registration the
    // last check of this test looks for.
    ASSERT_NE(typeid(TDBDateTimePicker).name(), nullptr);
    // The path is joined from a compile-time literal, so the test reads the document in the source
    // tree and needs that tree at run time.
    QFile doc(QStringLiteral(CORVAN_SOURCE_DIR "/docs/adding-a-screen.md"));
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(doc.readAll());
    const QString begin = QStringLiteral("<!-- declaration vocabulary: begin -->"),
                  end = QStringLiteral("<!-- declaration vocabulary: end -->");
    // indexOf gives -1 for a missing marker. The first check catches a missing begin; the second
    // catches both a missing end and an end that stands before begin.
    const qsizetype from = text.indexOf(begin), to = text.indexOf(end);
    ASSERT_GE(from, 0);
    ASSERT_GT(to, from);
    // Cuts out what stands strictly between the markers. The begin marker has 38 characters, so
    // with from = 100 and to = 500 this takes 362 characters from position 138. Trimming both
    // sides makes blank lines next to the markers harmless, but any difference inside the section
    // still fails.
    const QString section = text.mid(from + begin.size(), to - from - begin.size()).trimmed();
    const QString generated = DeclVocabularyMarkdown().trimmed();
    EXPECT_EQ(section, generated) << "the section between the markers should read:\n" << generated.toStdString();
    // Equality alone would also hold if the document and the registry both lacked the picker, so
    // its row is asked for by name.
    EXPECT_TRUE(generated.contains(QLatin1String("| TDBDateTimePicker | yes | TWinControl |")));
}

namespace {
// A control of a package: the framework knows nothing of it.
class TProbeGauge : public TWinControl {
public:
    using TWinControl::TWinControl;
    int Level = 0;
    // Nothing in this control fires the event; the test calls it directly to see whether the
    // declaration bound it.
    TNotifyEvent OnLevel;
};

class TfGaugeScreen : public TfVocabularyRoot {
public:
    using TfVocabularyRoot::TfVocabularyRoot;
    // Virtual because a class that lists a non-virtual handler in its table cannot have
    // descendants made from it, as the TfPlainChild test shows.
    virtual void GaugeLevel(TObject *) { ++Calls; }
    int Calls = 0;
};

// Describes the control for the registry. The class becomes known when the test builds a
// TDeclRegistration from this part, and unknown again when that object is destroyed.
TDeclClassPart gaugeVocabulary()
{
    return DeclClass<TProbeGauge>()
        .Creatable()
        .Property("Level", [](TProbeGauge *c, const TDeclValue &v) { c->Level = v.Int(); })
        .Event("OnLevel", &TProbeGauge::OnLevel);
}
}

TEST_F(VocabularyTest, APackageControlIsDeclarableByItsOwnRegistrationOnly)
{
    // Made before TProbeGauge is registered, which works because the class names in the text are
    // looked up when a form is created, not when the declaration is built.
    const TScreenDeclaration decl(typeid(TfGaugeScreen), R"~(
object gauge: TProbeGauge Level=3 Width=40 TabStop=false
on gauge.OnLevel GaugeLevel
)~",
                                  {SCREEN_HANDLER(TfGaugeScreen, GaugeLevel)});
    // Kept in an optional so that the registration can be ended in the middle of the test while
    // the form made under it lives on.
    auto registration = std::make_optional<TDeclRegistration>(gaugeVocabulary());
    EXPECT_TRUE(DeclClassNames().contains(QStringLiteral("TProbeGauge")));
    auto *f = make<TfGaugeScreen>();
    ASSERT_NE(f, nullptr);
    auto *gauge = dynamic_cast<TProbeGauge *>(f->FindComponent("gauge"));
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->Level, 3);
    EXPECT_EQ(gauge->Width(), 40);   // the ancestors' properties come with the class
    EXPECT_FALSE(gauge->TabStop());
    gauge->OnLevel(gauge);
    EXPECT_EQ(f->Calls, 1);

    // Unregistered (its library gone), the class and its properties are unknown again, with class and line.
    registration.reset();
    EXPECT_FALSE(DeclClassNames().contains(QStringLiteral("TProbeGauge")));
    QString error;
    EXPECT_EQ(make<TfGaugeScreen>(&error), nullptr);
    EXPECT_EQ(error, "TfGaugeScreen, line 2: unknown component class TProbeGauge");
    const TScreenDeclaration setLevel(typeid(TfVocabularyRoot), "set gauge Level=4", {}, false);
    const TScreenDeclaration bindLevel(typeid(TfVocabularyRoot), "on gauge.OnLevel GaugeLevel", {}, false);
    try {
        // The gauge made earlier still exists in f, so the lookup gets past the component and
        // stops at the property. The message names the class the declaration was written for,
        // TfVocabularyRoot, and not the class of f.
        ApplyScreenDeclaration(f, setLevel);
        // Reached only if nothing was thrown. It records a failure without leaving the test, so
        // the event row below is tried as well.
        ADD_FAILURE() << "accepted";
    } catch (const EScreenDeclError &e) {
        EXPECT_EQ(e.Message(), "TfVocabularyRoot, line 1: gauge (TProbeGauge) has no property Level");
    }
    try {
        ApplyScreenDeclaration(f, bindLevel);
        ADD_FAILURE() << "accepted";
    } catch (const EScreenDeclError &e) {
        EXPECT_EQ(e.Message(), "TfVocabularyRoot, line 1: gauge (TProbeGauge) has no event OnLevel");
    }
}

TEST_F(VocabularyTest, TheDateTimePickerRegistersItsDataPropertiesAndKind)
{
    struct Case {
        const char *Text;
        const char *Error;   // empty: accepted
    };
    // The first case sets each property that is read back below. The others are refused for one
    // property each; DataSource=dtp names the picker itself, which is found but has the wrong
    // type.
    const Case cases[] = {
        {"object cds: TClientDataSet\nobject ds: TDataSource DataSet=cds\n"
         "object dtp: TDBDateTimePicker DataSource=ds DataField=DocDate Kind=dtkTime ShowCheckbox=true Left=170",
         ""},
        {"object dtp: TDBDateTimePicker Kind=dtkWeek", "line 1: unknown kind dtkWeek (dtkDate, dtkTime)"},
        {"object dtp: TDBDateTimePicker DataSource=dtp", "line 1: dtp is no data source"},
        {"object dtp: TDBDateTimePicker Color=clPink", "line 1: not a colour name or $BBGGRR: clPink"},
        {"object dtp: TDBDateTimePicker Items=a|b", "line 1: dtp (TDBDateTimePicker) has no property Items"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        const TScreenDeclaration decl(typeid(TfVocabularyRoot), c.Text, {}, false);
        // Construct is not called, so AfterConstruction does not run and the declaration under
        // test is applied by hand just below.
        auto *f = new TfVocabularyRoot(nullptr);
        try {
            ApplyScreenDeclaration(f, decl);
            // Reached only when the declaration was accepted, so a case that expects a refusal
            // fails here.
            EXPECT_STREQ(c.Error, "");
            auto *dtp = dynamic_cast<TDBDateTimePicker *>(f->FindComponent("dtp"));
            ASSERT_NE(dtp, nullptr);
            EXPECT_EQ(dtp->DataSource(), f->FindComponent("ds"));
            EXPECT_EQ(dtp->DataField(), "DocDate");
            EXPECT_EQ(dtp->Kind(), dtkTime);
            EXPECT_TRUE(dtp->ShowCheckbox());
            EXPECT_EQ(dtp->Left(), 170);
        } catch (const EScreenDeclError &e) {
            EXPECT_TRUE(e.Message().endsWith(QString::fromUtf8(c.Error))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().startsWith("TfVocabularyRoot, line ")) << e.Message().toStdString();
        }
        // This form was not made through make, so TearDown does not know it and it has to be freed
        // here.
        FreeComponentNow(f);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Typed members

namespace {
class TfPartsProbe : public TfVocabularyRoot {
public:
    using TfVocabularyRoot::TfVocabularyRoot;
    // The member is tied to a component by its own name, so renaming either the member or the
    // declared object alone makes the form fail to be created. The type given here must fit the
    // component as well.
    CORVAN_DECLARED(TAction, acGo);
    CORVAN_DECLARED(TPanel, pnlMain);
};
}

TEST_F(VocabularyTest, TypedMembersAreFilledAndCheckedWhenTheDeclarationIsApplied)
{
    const QString member = QStringLiteral("the member acGo of TfPartsProbe");
    struct Case {
        const char *Text;
        QString Error;   // empty: created
    };
    const Case cases[] = {
        {"object alMain: TActionList\nobject acGo: TAction in alMain\nobject pnlMain: TPanel", {}},
        {"object pnlMain: TPanel\nobject acGo: TButton",
         "TfPartsProbe, line 2: acGo is a TButton, but " + member + " wants a TAction"},
        {"object pnlMain: TPanel", "TfPartsProbe: no component acGo for " + member},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        // Lives for one pass of the loop. The next form must not get this text too, or the last
        // case would still find an acGo.
        const TScreenDeclaration decl(typeid(TfPartsProbe), c.Text);
        QString error;
        TfPartsProbe *f = make<TfPartsProbe>(&error);
        EXPECT_EQ(error, c.Error);
        if (c.Error.isEmpty()) {
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->acGo.get(), f->FindComponent("acGo"));
            EXPECT_EQ(f->pnlMain->Name(), "pnlMain");
        } else {
            EXPECT_EQ(f, nullptr);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Handlers

namespace {
// The handler of the root's table is virtual: a descendant's handler of the same name is the one that runs, listed
// in the descendant's table or not.
class TfHandlerRoot : public TfVocabularyRoot {
public:
    using TfVocabularyRoot::TfVocabularyRoot;
    virtual void acRunExecute(TObject *) { Calls << "root"; }
    QStringList Calls;
};
class TfHandlerChild : public TfHandlerRoot {
public:
    using TfHandlerRoot::TfHandlerRoot;
    // Calls the inherited handler after noting itself, so the expected order is child, then root.
    // No table lists this method; it is reached through the virtual call on the root's entry.
    void acRunExecute(TObject *Sender) override
    {
        Calls << "child";
        TfHandlerRoot::acRunExecute(Sender);
    }
};
const char kRunDeclaration[] = "object alMain: TActionList\n"
                               "object acRun: TAction in alMain\n"
                               "on acRun.OnExecute acRunExecute\n";
// Declared for the root only. TfHandlerChild has no declaration of its own and gets its action and
// the binding from this one.
const TScreenDeclaration HandlerRootDecl(typeid(TfHandlerRoot), kRunDeclaration,
                                         {SCREEN_HANDLER(TfHandlerRoot, acRunExecute)});

// The old way to lose: a non-virtual handler in the root's table and one of the same name in a descendant that
// its table leaves out. The root's would run for the descendant; the descendant's screen is refused instead.
class TfPlainRoot : public TfVocabularyRoot {
public:
    using TfVocabularyRoot::TfVocabularyRoot;
    void acRunExecute(TObject *) { Calls << "root"; }
    QStringList Calls;
};
class TfPlainChild : public TfPlainRoot {
public:
    using TfPlainRoot::TfPlainRoot;
    // Hides the root's method instead of overriding it, so a call through the root's table entry
    // would end in TfPlainRoot and never come here.
    void acRunExecute(TObject *) { Calls << "child"; }
};
const TScreenDeclaration PlainRootDecl(typeid(TfPlainRoot), kRunDeclaration,
                                       {SCREEN_HANDLER(TfPlainRoot, acRunExecute)});
}

TEST_F(VocabularyTest, ADescendantsHandlerRunsEvenWhenItsTableLeavesItOut)
{
    auto *child = make<TfHandlerChild>();
    ASSERT_NE(child, nullptr);
    static_cast<TAction *>(child->FindComponent("acRun"))->Execute();
    EXPECT_EQ(child->Calls, QStringList({"child", "root"}));
    auto *root = make<TfHandlerRoot>();
    ASSERT_NE(root, nullptr);
    static_cast<TAction *>(root->FindComponent("acRun"))->Execute();
    EXPECT_EQ(root->Calls, QStringList({"root"}));
}

TEST_F(VocabularyTest, ADescendantOfATableWithANonVirtualHandlerIsRefused)
{
    QString error;
    EXPECT_EQ(make<TfPlainChild>(&error), nullptr);
    EXPECT_EQ(error,
              "TfPlainChild: the handler acRunExecute of TfPlainRoot is not virtual, so a handler "
              "acRunExecute of TfPlainChild would not be called; declare it virtual in TfPlainRoot");
    // The class itself, which nothing derives from, is made.
    auto *root = make<TfPlainRoot>();
    ASSERT_NE(root, nullptr);
    static_cast<TAction *>(root->FindComponent("acRun"))->Execute();
    EXPECT_EQ(root->Calls, QStringList({"root"}));
}

// ---------------------------------------------------------------------------------------------------------------
// Command rows that need a current record

namespace {
class TfRecordProbe : public TfVocabularyRoot {
public:
    using TfVocabularyRoot::TfVocabularyRoot;
    // Takes the place of opening a screen: the request is kept for inspection, and the 1 returned
    // comes back from RunCommand, where 0 means that nothing was opened.
    int OpenCommand(const TCommandRequest &R) override
    {
        Opened << R;
        return 1;
    }
    QList<TCommandRequest> Opened;
};
// Only acOpen asks for a record, because its filter takes the ID from the current one; acList
// serves as the contrast. With ID 42 the filter becomes one row: Id, =, 42.
const TScreenDeclaration RecordProbeDecl(typeid(TfRecordProbe), R"~(
object cdsMaster: TClientDataSet
command acOpen "Отвори" form=5 needs=record filter="Id,=,<#Field(ID)#>,"
command acList "Списък" form=6
)~");
}

TEST_F(VocabularyTest, ACommandRowThatNeedsARecordIsOffAndDoesNothingWithoutOne)
{
    auto *f = make<TfRecordProbe>();
    ASSERT_NE(f, nullptr);
    auto *open = static_cast<TAction *>(f->FindComponent("acOpen"));
    auto *list = static_cast<TAction *>(f->FindComponent("acList"));
    auto *cds = static_cast<TClientDataSet *>(f->FindComponent("cdsMaster"));
    // Enabled shows the result of the last update, so the states are refreshed before they are
    // read. The order in the list is acOpen, acList, HasCurrentRecord.
    auto states = [&] {
        f->UpdateCommandStates();
        return QList<bool>{open->Enabled(), list->Enabled(), f->HasCurrentRecord()};
    };
    EXPECT_EQ(states(), QList<bool>({false, true, false}));   // closed
    // Called by name, past the disabled action, to show that the command itself also refuses to
    // run without a record.
    EXPECT_EQ(f->RunCommand("acOpen"), 0);
    EXPECT_TRUE(f->Opened.isEmpty());

    // The field has to be defined before CreateDataSet, which builds the empty data set from the
    // definitions.
    cds->AddFieldDef("ID", TFieldType::ftInteger);
    cds->CreateDataSet();
    EXPECT_EQ(states(), QList<bool>({false, true, false}));   // empty
    EXPECT_EQ(f->RunCommand("acOpenExecute"), 0);
    cds->Append();
    cds->FieldByName("ID")->SetAsInteger(42);
    EXPECT_EQ(states(), QList<bool>({false, true, false}));   // a new record not yet posted
    // Posting is what turns the appended row into a current record; until then acOpen stays off
    // although ID already holds 42.
    cds->Post();
    EXPECT_EQ(states(), QList<bool>({true, true, true}));
    open->Execute();
    // A size of exactly one also proves that the earlier refused calls left no request behind.
    ASSERT_EQ(f->Opened.size(), 1);
    EXPECT_PRED2(SameVariant, f->Opened[0].Filter, FilterRows().Where("Id", "=", 42).Rows());
    EXPECT_EQ(f->RunCommand("acList"), 1);   // a row without needs=record opens in any case

    QString error;
    // One letter too many in the value: an unknown word after needs= is refused, not ignored, so a
    // misspelling cannot leave a command enabled without a record.
    const TScreenDeclaration bad(typeid(TfRecordProbe), "command acX \"X\" form=5 needs=records", {}, false);
    try {
        ApplyScreenDeclaration(f, bad);
        ADD_FAILURE() << "accepted";
    } catch (const EScreenDeclError &e) {
        EXPECT_EQ(e.Message(), "TfRecordProbe, line 1: needs= takes record, not records");
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Filter rows

TEST(FilterRowsBuilder, GivesTheRowsTheCompactFilterTextReadsAs)
{
    struct Case {
        const char *Text;
        Variant Rows;
    };
    // Each condition in the text is field, operator and value, each closed by a comma; | before
    // the next one matches Or, and & matches And. The last case shows that a further Where joins
    // like And, and that Town,=,, gives a row with an empty value.
    const Case cases[] = {
        {"c.Id,=,K-1,", FilterRows().Where("c.Id", "=", "K-1")},
        {"Kind,=,1,|Kind,=,2,", FilterRows().Where("Kind", "=", "1").Or("Kind", "=", "2")},
        {"Name,LIKE,a b%,&Closed,<>,1,&Town,=,,",
         FilterRows().Where("Name", "LIKE", "a b%").And("Closed", "<>", "1").Where("Town", "=", "")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_PRED2(SameVariant, c.Rows, BuildFilterFromStr(QString::fromUtf8(c.Text)));
    }
    // A builder without conditions gives Null and not an empty array, so callers can test for no
    // filter with VarIsNull.
    EXPECT_TRUE(VarIsNull(FilterRows().Rows()));
    // A value with the separators stays one value of one row.
    const Variant rows = FilterRows().Where("Name", "=", "a,=,b,|c");
    // The expected value is spelled out as an array instead of being read from text, where the
    // commas and the | inside the value would act as separators. The row has four items, the last
    // of them empty for a single condition.
    EXPECT_EQ(VariantText(rows), VariantText(VarArrayOf({VarArrayOf({"Name", "=", "a,=,b,|c", ""})})));
}
}
