// The full-size contragent card declared on the base screen: opened through RequestForm, drawn by the Qt
// renderer offscreen (pictures in <build>/screenshots), two rows of its command table run: one opens the list
// through RequestForm with the row's restricting rows, the other is replaced in a descendant.
#include "ContragentCardFixture.h"
#include "testkit/ScreenServices.h"
#include "testkit/Screens.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"

#include "base/connection/LocalData.h"
#include "platform/data/ClientDataSet.h"
#include "platform/qt/QtUIService.h"
#include "testkit/Print.h"
#include "testkit/QtFixture.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/ErrLogUtils.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QImage>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtContragentCardTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
}

// The list the "Записи" row opens.
class TfTestEntries : public TfBase {
public:
    using TfBase::TfBase;
};
static const TScreenDeclaration TestEntriesDecl(typeid(TfTestEntries), R"~(
object dbgMaster: TwwDBGrid Align=alClient DataSource=dsMaster
)~");

// A card of a later package: its sales command does something else.
class TfTestDealerCard : public TfTestContragentCard {
public:
    using TfTestContragentCard::TfTestContragentCard;
    void miSalesClick(TObject *) { Log << "dealer sales"; }
};
static const TScreenDeclaration TestDealerCardDecl(typeid(TfTestDealerCard), R"~(
set btnSales Caption="Продажби (дилър)"
)~",
                                                   {SCREEN_HANDLER(TfTestDealerCard, miSalesClick)});

namespace {
TScreenTable contragent()
{
    TScreenTable t;
    const char *fields[] = {"Id",       "Code",         "Name",
                            "Address",  "BULSTAT",      "VATRegistrationNo",
                            "E_Mail",   "City_Name",    "CustomerDisc_Group",
                            "Blocked",  "CustomerType", "CreditLimit_LCY",
                            "BankName", "BankAccount",  "PhoneNo"};
    for (const char *f : fields) {
        const bool numeric = !qstrcmp(f, "Id") || !qstrcmp(f, "Blocked") || !qstrcmp(f, "CustomerType");
        t.Data.Fields << TPacketField{QString::fromLatin1(f),
                                      numeric                              ? TFieldType::ftInteger
                                          : !qstrcmp(f, "CreditLimit_LCY") ? TFieldType::ftFloat
                                                                           : TFieldType::ftWideString,
                                      numeric ? 0 : 100};
    }
    QList<Variant> row{Variant(17),
                       Variant(QStringLiteral("K-017")),
                       Variant(QStringLiteral("Тракия Трейд ООД")),
                       Variant(QStringLiteral("ул. Гладстон 12")),
                       Variant(QStringLiteral("115632450")),
                       Variant(QStringLiteral("BG115632450")),
                       Variant(QStringLiteral("office@trakia.bg")),
                       Variant(QStringLiteral("Пловдив")),
                       Variant(QStringLiteral("ЕДРО")),
                       Variant(0),
                       Variant(0),
                       Variant(5000.0),
                       Variant(QStringLiteral("ОББ")),
                       Variant(QStringLiteral("BG80BNBG96611020345678")),
                       Variant(QStringLiteral("032 634 120"))};
    // Every other field the card's lines show, empty: a screen fails to open over data that lacks one.
    static const QRegularExpression line(QStringLiteral("^field (\\w+) "), QRegularExpression::MultilineOption);
    const TScreenDeclaration *decl = FindScreenDeclaration(QStringLiteral("TfTestContragentCard"));
    for (auto m = line.globalMatch(QString::fromUtf8(decl ? decl->Text() : "")); m.hasNext();) {
        const QString name = m.next().captured(1);
        bool known = false;
        for (const TPacketField &f : std::as_const(t.Data.Fields)) known = known || f.Name == name;
        if (known) continue;
        t.Data.Fields << TPacketField{name, TFieldType::ftWideString, 100};
        row << Variant::Null();
    }
    t.Data.Rows << row;
    t.Data.AllFetched = true;
    return t;
}

TScreenTable entries()
{
    TScreenTable t;
    t.Data.Fields = {TPacketField{"Id", TFieldType::ftInteger}, TPacketField{"Document", TFieldType::ftWideString, 40}};
    t.Data.Rows << QList<Variant>{Variant(1), Variant(QStringLiteral("Фактура 0000001201"))};
    t.Data.AllFetched = true;
    return t;
}

class ContragentCardTest : public QtTest {
protected:
    void SetUp() override
    {
        QtTest::SetUp();
        InitFormClassList();
        classesBefore = FormClassCount();
        RegisterFormClass<TfTestContragentCard>();
        RegisterFormClass<TfTestDealerCard>();
        RegisterFormClass<TfTestEntries>();
        LocalData = TLocalData();
        LocalData.UserId = QStringLiteral("SYSADMIN");
        LocalData.CompanyID = QStringLiteral("1");
        module = std::make_unique<TScreenDataModule>(
            QHash<int, TScreenTable>{{9101, contragent()}, {9103, contragent()}, {380, entries()}});
        AddFormData(
            "9101",
            TFormData("Контрагент", "TfTestContragentCard", "Name", 91, "", "N_Contragent", 0, "", "", "", false));
        AddFormData(
            "9103",
            TFormData("Контрагент (дилър)", "TfTestDealerCard", "Name", 91, "", "N_Contragent", 0, "", "", "", false));
        AddFormData(
            "380",
            TFormData("Записи по контрагент", "TfTestEntries", "", 38, "", "dv_ContragentEntry", 0, "", "", "", false));
    }
    void TearDown() override
    {
        FreeScreens();
        module.reset();
        LocalData = TLocalData();
        DropFormClassesFrom(classesBefore);   // the test's own classes; the package's stay
        QtTest::TearDown();
    }
    int classesBefore = 0;
    template <class T> static T *open() { return FindOpenScreen<T>(); }
    std::unique_ptr<TScreenDataModule> module;
};
}

TEST_F(ContragentCardTest, TheCardOpensRendersAndOpensTheEntriesOfTheContragent)
{
    EXPECT_EQ(RequestForm(9101, {so_Normal}), 0);
    auto *card = open<TfTestContragentCard>();
    ASSERT_NE(card, nullptr);
    card->SetBounds(40, 40, 620, 700);
    EXPECT_EQ(card->Caption(), "Контрагент - Тракия Трейд ООД");
    // Five tabs of its own, three buttons with their menus, nineteen command rows and the attach command.
    auto *pager = static_cast<TPageControl *>(card->FindComponent("pcMaster"));
    ASSERT_EQ(pager->PageCount(), 5);
    EXPECT_EQ(pager->Pages(3)->Caption(), "Плащания");
    EXPECT_EQ(card->CommandRows().size(), 19);
    EXPECT_EQ(static_cast<TPopupMenu *>(card->FindComponent("pmContragent"))->Items()->Count(), 10);
    EXPECT_EQ(static_cast<TMenuItem *>(card->FindComponent("miMarketing"))->Count(), 7);
    auto *name = dynamic_cast<TCustomEdit *>(card->FieldLine("Name")->Editor);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->Text(), "Тракия Трейд ООД");

    settle();
    QWidget *window = TQtUIService::WindowOf(card);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    const QImage main = TQtUIService::Grab(card);
    EXPECT_FALSE(main.isNull());
    save(main, QStringLiteral("contragent_card_main"));
    pager->SelectPage(pager->Pages(3));
    settle();
    save(TQtUIService::Grab(card), QStringLiteral("contragent_card_payments"));
    EXPECT_EQ(card->Log, QStringList{"page"});

    // "Записи": the list of the contragent's entries, restricted to this contragent, with the card as caller.
    static_cast<TAction *>(card->FindComponent("acRecords"))->Execute();
    auto *list = open<TfTestEntries>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetFormCaller(), card);
    EXPECT_EQ(list->cdsMaster->RecordCount(), 1);
    const Variant sent = module->server().filters.last();
    ASSERT_TRUE(VarIsArray(sent));
    const Variant &row = sent[VarArrayLowBound(sent)];
    EXPECT_EQ(VarToStr(row[VarArrayLowBound(row)]), "dv_ContragentEntry.Contragent_ID");
    EXPECT_EQ(VarToStr(row[VarArrayLowBound(row) + 2]), "17");
    list->SetBounds(80, 80, 480, 240);
    settle();
    save(TQtUIService::Grab(list), QStringLiteral("contragent_entries"));
}

TEST_F(ContragentCardTest, ADescendantReplacesACommandRowsHandler)
{
    EXPECT_EQ(RequestForm(9103, {so_Normal}), 0);
    auto *card = open<TfTestDealerCard>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(static_cast<TButton *>(card->FindComponent("btnSales"))->Caption(), "Продажби (дилър)");
    const int requests = module->server().calls.size();
    static_cast<TAction *>(card->FindComponent("acSales"))->Execute();
    EXPECT_EQ(card->Log, QStringList{"dealer sales"});
    EXPECT_EQ(module->server().calls.size(), requests);   // nothing opened
}
}
