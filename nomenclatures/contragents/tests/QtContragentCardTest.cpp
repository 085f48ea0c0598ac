// The contragent card (FormID 411) against the real application server, drawn by the Qt renderer offscreen
// (pictures in <build>/screenshots): opened through RequestForm, its pages and command menus shown, its "Записи"
// row opening the contragent's entries restricted to the contragent with the card as caller; and a descendant of
// the card opened under the same FormID whose own handler replaces a command row's opening.
#include "nomenclatures/contragents/uBRContragentRecord.h"
#include "nomenclatures/contragents/uEdContragent.h"

#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "base/utils/FilterRows.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/QtFixture.h"
#include "testkit/ScreenFixture.h"
#include "testkit/TestServer.h"

#include <QtGui/QImage>
#include <QtWidgets/QApplication>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtContragentCardTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
};
}   // namespace

// A card of a later package: its sales command does something else.
class TfTestDealerCard : public TfEdContragent {
public:
    using TfEdContragent::TfEdContragent;
    void miSalesClick(TObject *) { Log << "dealer sales"; }
    QStringList Log;
};
static const TScreenDeclaration TestDealerCardDecl(typeid(TfTestDealerCard), R"~(
set btnSales Caption="Продажби (дилър)"
)~",
                                                   {SCREEN_HANDLER(TfTestDealerCard, miSalesClick)});

namespace {
class QtContragentCardTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        generatedDemoRows = true;   // the demo as a user has it
        SetUpScreens(QStringLiteral("contragent-card-qt"));
        if (HasFatalFailure()) return;
        classesBefore = FormClassCount();
        RegisterFormClass<TfTestDealerCard>();
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
    }
    void TearDown() override
    {
        FreeScreens();
        Kit::settle();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        DropFormClassesFrom(classesBefore);   // the test's own class; the packages' stay
        peek.reset();
        ScreenServerTest::TearDown();
    }
    static Variant contragent(const char *id)
    {
        return FilterRows().Where(QStringLiteral("c.Id"), QStringLiteral("="), QString::fromLatin1(id));
    }
    QString stored(const QString &select)
    {
        if (!peek) {
            peek = std::make_unique<TTestClient>(server->Port());
            EXPECT_EQ(peek->LogIn(QStringLiteral("SYSADMIN"), QStringLiteral("admin")), 0);
        }
        return VarToStr(peek->Value(select));
    }

    int classesBefore = 0;
    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
    std::unique_ptr<TTestClient> peek;
};
}   // namespace

TEST_F(QtContragentCardTest, TheCardOpensRendersAndOpensTheEntriesOfTheContragent)
{
    login("SYSADMIN", "admin");
    EXPECT_EQ(RequestForm(411, {so_Card}, contragent("1")), 0);
    auto *card = FindOpenScreen<TfEdContragent>();
    ASSERT_NE(card, nullptr);
    card->SetBounds(40, 40, 760, 700);
    const QString name = stored(QStringLiteral("SELECT Name FROM N_Contragent WHERE Id = '1'"));
    ASSERT_FALSE(name.isEmpty());
    EXPECT_TRUE(card->Caption().contains(name)) << card->Caption().toStdString();
    auto *nameEdit = dynamic_cast<TCustomEdit *>(card->FieldLine("Name")->Editor);
    ASSERT_NE(nameEdit, nullptr);
    EXPECT_EQ(nameEdit->Text(), name);
    ASSERT_EQ(card->pcMaster->Pages(3)->Caption(), "Плащания");
    // Every command row of the card is an action on one of its menus.
    ASSERT_FALSE(card->CommandRows().isEmpty());
    auto *marketing = static_cast<TMenuItem *>(card->FindComponent("miMarketing"));
    ASSERT_NE(marketing, nullptr);
    EXPECT_EQ(marketing->Count(), 7);

    Kit::settle();
    QWidget *window = TQtUIService::WindowOf(card);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    const QImage main = TQtUIService::Grab(card);
    EXPECT_FALSE(main.isNull());
    Kit::save(main, QStringLiteral("contragent_card_main"));
    card->pcMaster->SelectPage(card->pcMaster->Pages(3));
    Kit::settle();
    Kit::save(TQtUIService::Grab(card), QStringLiteral("contragent_card_payments"));

    // "Записи": the contragent's entries, restricted to this contragent, with the card as caller; the rows are
    // those the server holds for it.
    static_cast<TAction *>(card->FindComponent("acRecords"))->Execute();
    auto *list = FindOpenScreen<TfBrContragentRecord>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetFormCaller(), card);
    const int entries =
        stored(QStringLiteral("SELECT count(*) FROM G_ContragentEntry WHERE Comp_Id = '1' AND Contragent_Id = '1'"))
            .toInt();
    ASSERT_GT(entries, 0);
    EXPECT_EQ(list->cdsMaster->RecordCount(), entries);
    for (list->cdsMaster->First(); !list->cdsMaster->Eof(); list->cdsMaster->Next())
        EXPECT_EQ(list->cdsMaster->FieldByName("Contragent_ID")->AsString(), "1");
    list->SetBounds(80, 80, 640, 300);
    Kit::settle();
    Kit::save(TQtUIService::Grab(list), QStringLiteral("contragent_entries"));
}

TEST_F(QtContragentCardTest, ADescendantReplacesACommandRowsHandler)
{
    login("SYSADMIN", "admin");
    // The card's FormID opens the descendant, as a later package's catalogue names its own class.
    TFormData *entry = GetFromDataObject(QStringLiteral("411"), 0);
    ASSERT_NE(entry, nullptr);
    entry->FormClass = QStringLiteral("TfTestDealerCard");
    EXPECT_EQ(RequestForm(411, {so_Card}, contragent("1")), 0);
    auto *card = FindOpenScreen<TfTestDealerCard>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->cdsMaster->FieldByName("Id")->AsString(), "1");
    EXPECT_EQ(static_cast<TButton *>(card->FindComponent("btnSales"))->Caption(), "Продажби (дилър)");
    const int screens = Screen()->FormCount();
    static_cast<TAction *>(card->FindComponent("acSales"))->Execute();
    EXPECT_EQ(card->Log, QStringList{"dealer sales"});
    EXPECT_EQ(Screen()->FormCount(), screens);   // nothing opened
}

}   // namespace QtContragentCardTestUnit
