// The weight-barcode template dialog and the codes' screen against the real application server: the hint and the
// page tab as the caller asks, the stored parts offered and appended ("Добави" twice appends twice), Cancel leaving
// the caller's result untouched and the record as it was, OK storing the composed template in the record; and a
// list that is no array leaving the dialog without parts.
#include "DialogsFixture.h"

#include "base/formbases/uBaseCreateTemplate.h"
#include "base/forms/FormCatalogue.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ItemList.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Print.h"

// Its own scope: the test files of an executable are compiled together in batches.
namespace BarcodeTemplateTestUnit {

namespace {
TDialogParams hintParams(const QString &sheetCaption)
{
    TDialogParams p;
    p.HintCaption = QStringLiteral("Създаване");
    p.HintText = QStringLiteral("Текст на подсказката");
    p.BaseSheetCaption = sheetCaption;
    p.CustomParam = 7;
    return p;
}

int openTemplateDialog(TDialogParams &params, Variant &result)
{
    TSelectionList none;
    return RequestForm(4100, {so_Normal}, Variant::Null(), Variant::Null(), Variant::Null(), &none, {}, nullptr,
                       nullptr, &params, &result);
}

// A dialog whose list source answers no array.
class TfNoPartsTemplate : public TfBaseCreatTemplate {
public:
    using TfBaseCreatTemplate::TfBaseCreatTemplate;
    Variant GetcbxFilterItems() override { return Variant(QStringLiteral("not rows")); }
};
}   // namespace

TEST_F(DialogsServerTest, TheHintShowsThePageTabOnlyWithACaptionAndAddAppendsTheSelectedPartEachTime)
{
    login("SYSADMIN", "admin");
    struct TCase {
        const char *sheetCaption;
        bool tabShown;
    } cases[] = {{"", false}, {"Добавяне на шаблон", true}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.sheetCaption);
        ui.ExpectModal(
            [&c](TCustomForm *f) {
                auto *d = static_cast<TfBaseCreatTemplate *>(f);
                EXPECT_EQ(d->tsBaseSheet->TabVisible(), c.tabShown);
                if (c.tabShown) EXPECT_EQ(d->tsBaseSheet->Caption(), QString::fromUtf8(c.sheetCaption));
                EXPECT_EQ(d->lHintCaption->Caption(), "Създаване");
                EXPECT_EQ(d->lHintText->Caption(), "Текст на подсказката");
                EXPECT_EQ(d->CustomParam(), 7);
                EXPECT_EQ(d->Caption(), "Шаблон за теглови баркод");
                // The stored parts, the first selected.
                ASSERT_EQ(d->dbcbChTemplate->Items()->Count(), 4);
                EXPECT_EQ(d->dbcbChTemplate->Items()->Strings(0), "Тегло (5 цифри)");
                EXPECT_EQ(d->dbcbChTemplate->ItemIndex(), 0);
                d->btnAddTemplate->Click();
                d->btnAddTemplate->Click();
                EXPECT_EQ(d->dbeTemplate->Text(), "WWWWWWWWWW");
                d->dbcbChTemplate->SetItemIndex(2);
                d->btnAddTemplate->Click();
                EXPECT_EQ(d->dbeTemplate->Text(), "WWWWWWWWWWC");
                d->btnOk->Click();
            },
            QStringLiteral("TfBaseCreatTemplate"));
        TDialogParams params = hintParams(QString::fromUtf8(c.sheetCaption));
        Variant result = Variant::Null();
        EXPECT_EQ(openTemplateDialog(params, result), mrOk);
        EXPECT_EQ(VarToStr(result), "WWWWWWWWWWC");
        Application()->ProcessMessages();
        EXPECT_EQ(CountScreens<TfBaseCreatTemplate>(), 0);
    }
}

TEST_F(DialogsServerTest, CancelLeavesTheCallersResultUntouched)
{
    login("SYSADMIN", "admin");
    ui.ExpectModal(
        [](TCustomForm *f) {
            auto *d = static_cast<TfBaseCreatTemplate *>(f);
            d->btnAddTemplate->Click();
            EXPECT_EQ(d->dbeTemplate->Text(), "WWWWW");
            d->btnCancel->Click();
        },
        QStringLiteral("TfBaseCreatTemplate"));
    TDialogParams params = hintParams(QString());
    Variant result(QStringLiteral("untouched"));
    EXPECT_EQ(openTemplateDialog(params, result), mrCancel);
    EXPECT_EQ(VarToStr(result), "untouched");
}

TEST_F(DialogsServerTest, WithoutAMenuNodeTheDialogTakesTheRightsOfTheScreenThatOpensIt)
{
    login("DEMO", "demo");
    // Opened by no screen: no right, the root's refusal, nothing shown.
    ui.ExpectMessage(mrOk, QStringLiteral("4100"));
    TDialogParams params = hintParams(QString());
    Variant result(QStringLiteral("untouched"));
    EXPECT_EQ(openTemplateDialog(params, result), 0);
    EXPECT_EQ(VarToStr(result), "untouched");
    EXPECT_TRUE(ui.ShownOf(TShownKind::Modal).isEmpty());
    Application()->ProcessMessages();
    EXPECT_EQ(CountScreens<TfBaseCreatTemplate>(), 0);
    // Opened by the codes' screen, whose edit right the sales role has: shown.
    TfComplianceItems *screen = complianceItems();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->pblFormRights.EditRight);
    ui.ExpectModal(
        [](TCustomForm *f) {
            auto *d = static_cast<TfBaseCreatTemplate *>(f);
            EXPECT_TRUE(d->pblFormRights.ReadRight);
            EXPECT_TRUE(d->pblFormRights.EditRight);
            d->btnCancel->Click();
        },
        QStringLiteral("TfBaseCreatTemplate"));
    screen->miAddTemplate->Click();
}

TEST_F(DialogsServerTest, AListThatIsNoArrayLeavesTheDialogWithoutPartsAndAddAppendsNothing)
{
    login("DEMO", "demo");
    auto *d = New<TfNoPartsTemplate>(nullptr);
    d->LoadCbxFilterItems();
    EXPECT_EQ(d->dbcbChTemplate->Items()->Count(), 0);
    EXPECT_EQ(d->dbcbChTemplate->ItemIndex(), -1);
    d->dbeTemplate->SetText(QStringLiteral("WW"));
    d->btnAddTemplate->Click();
    EXPECT_EQ(d->dbeTemplate->Text(), "WW");
    FreeComponentNow(d);
}

TEST_F(DialogsServerTest, TheCodesScreenStoresTheComposedTemplateAndCancelChangesNothing)
{
    login("DEMO", "demo");
    TfComplianceItems *screen = complianceItems();
    ASSERT_NE(screen, nullptr);
    TClientDataSet *m = screen->cdsMaster;
    EXPECT_EQ(m->RecordCount(), 3);   // company 1's codes only
    ASSERT_TRUE(m->Locate(QStringLiteral("Id"), Variant(QStringLiteral("CI-3")), {}));
    const QString select =
        QStringLiteral("SELECT BarCodeTemplate FROM N_ComplianceItems WHERE Comp_Id = '1' AND Id = 'CI-3'");

    // Cancelled: the record is not touched.
    ui.ExpectModal([](TCustomForm *f) { static_cast<TfBaseCreatTemplate *>(f)->btnCancel->Click(); },
                   QStringLiteral("TfBaseCreatTemplate"));
    screen->miAddTemplate->Click();
    EXPECT_EQ(m->State(), dsBrowse);
    EXPECT_TRUE(m->FieldByName(QStringLiteral("BarCodeTemplate"))->IsNull());
    EXPECT_EQ(stored(select), "");

    // Weight, length and check digit composed and stored.
    ui.ExpectModal(
        [](TCustomForm *f) {
            auto *d = static_cast<TfBaseCreatTemplate *>(f);
            EXPECT_EQ(d->tsBaseSheet->Caption(), "Довавяне на шаблон за теглови баркод");
            EXPECT_EQ(d->lHintCaption->Caption(), "Създаване на теголви баркод");
            for (int i : {0, 1, 2}) {
                d->dbcbChTemplate->SetItemIndex(i);
                d->btnAddTemplate->Click();
            }
            d->btnOk->Click();
        },
        QStringLiteral("TfBaseCreatTemplate"));
    screen->miAddTemplate->Click();
    EXPECT_EQ(m->State(), dsBrowse);
    ASSERT_TRUE(m->Locate(QStringLiteral("Id"), Variant(QStringLiteral("CI-3")), {}));
    EXPECT_EQ(m->FieldByName(QStringLiteral("BarCodeTemplate"))->AsString(), "WWWWWLLLC");
    EXPECT_EQ(stored(select), "WWWWWLLLC");
    EXPECT_TRUE(logged.filter(QStringLiteral("TfComplianceItems")).isEmpty()) << logged.join('\n').toStdString();
}

}   // namespace BarcodeTemplateTestUnit
