// The choice of screens whose saved settings are cleared: which screens it lists for each kind of settings, and
// what "Ok" and "Отказ" leave in the user's settings document.
#include "base/settings/uSelectForm.h"

#include "base/settings/uSettings.h"
#include "base/utils/CommonUtilsIds.h"
#include "base/utils/CommonUtilsXml.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/Print.h"
#include "testkit/ScreenFixture.h"

#include <QtXml/QDomDocument>

// Its own scope: the test files of an executable are compiled together in batches.
namespace SelectFormTestUnit {

namespace {

// Fills a settings document with known nodes and checks how the selection form reads and clears
// them. The fixture logs in and saves the nodes with put; the first two tests fill the form
// directly, after setting buttonId, and look at its rows and ticks. The last test reaches the form
// through the settings dialog's buttons, so the form runs modally inside a click, and then reads
// the document back with leaves. Expected messages and modal handlers have to be queued before the
// call that triggers them.
const QString kSettings = QStringLiteral("Настройки");                              // 2680
const QString kMethods = QStringLiteral("Фискални принтери по метод на плащане");   // 11970

class SelectFormTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("select-form"));
        login();
        // A fatal assertion inside login() only returns from login() itself, so the failure is
        // checked here before dm is used.
        if (HasFatalFailure()) return;
        put("Form_Id2680", {"Filter=a", "SortOrder=b", "FormHeight=300"});
        put("Form_Id99999", {"Filter=z"});
        // The id abc is not a number and Other lacks the Form_Id prefix, so neither of these two
        // nodes may add a row for any kind.
        put("Form_Idabc", {"Filter=q"});
        put("Other", {"Filter=q", "FormWidth=1"});
        put("Form_Id11970", {"SortOrder=x", "FormWidth=500"});
        put("Form_Id2680Tag_Id1", {"Col=1"});
        put("Form_Id2680Tag_Id2", {"Col=2"});
    }
    void put(const char *node, const QStringList &lines)
    {
        TStringList list;
        for (const QString &l : lines) list.Add(l);
        SaveNodeToXml(dm->xmlSettings(), QString::fromLatin1(node), list, true);
    }
    // Child tag names in document order. A missing node gives a null element and so an empty list,
    // the same as a node without leaves.
    QStringList leaves(const char *node)
    {
        TStringList list;
        QDomElement e = dm->xmlSettings()->documentElement().firstChildElement(QString::fromLatin1(node));
        for (QDomElement leaf = e.firstChildElement(); !leaf.isNull(); leaf = leaf.nextSiblingElement())
            list.Add(leaf.tagName());
        return list.ToStringList();
    }
};

}

TEST_F(SelectFormTest, EachKindListsItsScreensOnceByCaption)
{
    struct Case {
        int kind;
        QStringList captions;
        bool unknownSaid;   // Form_Id99999 is neither in the catalogue nor on the server
    };
    // Kind 1 finds Filter or SortOrder in 2680, 11970 and 99999; kind 2 finds the two Tag_Id nodes
    // of 2680, which make one row; kind 3 finds FormHeight or FormWidth; kind 4 matches nothing.
    const Case cases[] = {
        {1, {kSettings, kMethods}, true},
        {2, {kSettings}, false},
        {3, {kSettings, kMethods}, false},
        {4, {}, false},
    };
    for (const Case &c : cases) {
        if (c.unknownSaid) ui.ExpectMessage(mrOk, QStringLiteral("99999"));
        std::unique_ptr<TfSelectForm> f(New<TfSelectForm>(nullptr));
        f->buttonId = c.kind;
        f->FillListBox();
        EXPECT_EQ(f->lbxForms->Items()->ToStringList(), c.captions) << c.kind;
        EXPECT_EQ(ui.PendingExpectations(), 0) << c.kind;
        for (int i = 0; i < f->lbxForms->Items()->Count(); ++i) {
            // Each row carries its screen id as an attached object, so the caption and the id are
            // checked as a pair.
            auto *id = dynamic_cast<TIdStore *>(f->lbxForms->Items()->Objects(i));
            ASSERT_NE(id, nullptr);
            EXPECT_EQ(id->id, f->lbxForms->Items()->Strings(i) == kSettings ? "2680" : "11970") << c.kind;
        }
    }
}

TEST_F(SelectFormTest, TheTickButtonsSelectAllNoneAndTheOthers)
{
    std::unique_ptr<TfSelectForm> f(New<TfSelectForm>(nullptr));
    // Kind 3 lists both screens without the message about 99999, so no expectation is needed here.
    f->buttonId = 3;
    f->FillListBox();
    ASSERT_EQ(f->lbxForms->Items()->Count(), 2);
    // Only row 1 (11970) is ticked, so inverting must leave exactly 2680.
    f->lbxForms->SetChecked(1, true);
    f->btnInvert->Click();
    EXPECT_EQ(f->CheckedFormIds(), (QList<int>{2680}));
    f->btnSelectAll->Click();
    EXPECT_EQ(f->CheckedFormIds(), (QList<int>{2680, 11970}));
    f->btnUnselectAll->Click();
    EXPECT_TRUE(f->CheckedFormIds().isEmpty());
}

TEST_F(SelectFormTest, OkClearsTheTickedScreensSettingsOfItsKindAndCancelClearsNothing)
{
    TfSettings *settings = New<TfSettings>(nullptr);
    // "Отказ" with everything ticked: nothing goes. (The unknown screen is said while the list is filled.)
    ui.ExpectMessage(mrOk, QStringLiteral("99999"));
    ui.ExpectModal(
        [](TCustomForm *form) {
            auto *f = dynamic_cast<TfSelectForm *>(form);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->buttonId, 1);
            f->btnSelectAll->Click();
            f->btnCancel->Click();
        },
        QStringLiteral("TfSelectForm"));
    settings->btnFilter->Click();
    EXPECT_EQ(leaves("Form_Id2680"), (QStringList{"Filter", "SortOrder", "FormHeight"}));
    EXPECT_EQ(leaves("Form_Id11970"), (QStringList{"SortOrder", "FormWidth"}));

    // Grid layouts of the ticked screen: its grids' sections go, its filters stay.
    ui.ExpectModal(
        [](TCustomForm *form) {
            auto *f = dynamic_cast<TfSelectForm *>(form);
            ASSERT_NE(f, nullptr);
            // Two grid nodes were saved for 2680, yet the screen is offered once.
            ASSERT_EQ(f->lbxForms->Items()->Count(), 1);
            f->lbxForms->ClickCheck(0);
            f->btnOk->Click();
        },
        QStringLiteral("TfSelectForm"));
    settings->btnGrids->Click();
    EXPECT_TRUE(leaves("Form_Id2680Tag_Id1").isEmpty());
    EXPECT_TRUE(leaves("Form_Id2680Tag_Id2").isEmpty());
    EXPECT_EQ(leaves("Form_Id2680"), (QStringList{"Filter", "SortOrder", "FormHeight"}));

    // Window sizes of the second screen only.
    ui.ExpectModal(
        [](TCustomForm *form) {
            auto *f = dynamic_cast<TfSelectForm *>(form);
            ASSERT_NE(f, nullptr);
            // The row is looked up by its caption, so the test does not depend on the order of the
            // list.
            f->lbxForms->SetChecked(f->lbxForms->Items()->IndexOf(kMethods), true);
            f->btnOk->Click();
        },
        QStringLiteral("TfSelectForm"));
    settings->btnForms->Click();
    // FormWidth is gone while SortOrder, which belongs to another kind, stays.
    EXPECT_EQ(leaves("Form_Id11970"), (QStringList{"SortOrder"}));
    EXPECT_EQ(leaves("Form_Id2680"), (QStringList{"Filter", "SortOrder", "FormHeight"}));
    FreeComponentNow(settings);
}

}
