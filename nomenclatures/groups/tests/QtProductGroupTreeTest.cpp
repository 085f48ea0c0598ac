// The product groups' tree editor against the real application server with real clicks and keys (Qt renderer,
// offscreen; pictures in <build>/screenshots): nodes chosen by mouse and arrow keys move the record, a node without
// a code keeps the cursor with its message, and the window closes by its close button and by Esc, leaving no
// window behind.
#include "nomenclatures/groups/uEdItemProductGroup.h"

#include "base/utils/uCorvanUtilsTree.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Timer.h"
#include "testkit/Print.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"

#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtProductGroupTreeTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitUntil;
    using QtTest::when;
};

bool messageBoxShown()
{
    QWidget *w = QApplication::activeModalWidget();
    return w && w->inherits("QMessageBox");
}

class QtProductGroupTreeTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("product-groups-qt"));
        if (HasFatalFailure()) return;
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
    }
    void TearDown() override
    {
        FreeScreens();
        Kit::settle();
        QStringList left;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) left << w->windowTitle();
        EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
        SetUIService(scriptedUi);
        SetTimerHost(manualTimers);
        ScreenServerTest::TearDown();
    }
    TfEdItemProductGroup *shown()
    {
        RequestForm(610, {so_Normal});
        auto *f = FindOpenScreen<TfEdItemProductGroup>();
        EXPECT_NE(f, nullptr);
        if (!f) return nullptr;
        f->SetBounds(40, 40, 780, 480);
        EXPECT_TRUE(Kit::waitUntil([f] { return realevents::IsWindowShown(f); }, "the tree shown"));
        return f;
    }
    static TTreeNode *nodeOf(TTreeView *tree, const QString &key)
    {
        for (TTreeNode *n = tree->Items()->GetFirstNode(); n; n = n->GetNext())
            if (TreeNodeKey(n) == key) return n;
        return nullptr;
    }
    static QString current(TfEdItemProductGroup *f)
    {
        return f->cdsMaster->FieldByName(QStringLiteral("Id"))->AsString();
    }

    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
};
}   // namespace

TEST_F(QtProductGroupTreeTest, NodesChosenByMouseAndKeysMoveTheRecordAndTheWindowClosesByItsButtonAndByEsc)
{
    login("MARIA", "maria2024", "2");
    TfEdItemProductGroup *f = shown();
    ASSERT_NE(f, nullptr);
    Kit::settle(60);
    Kit::save(TQtUIService::Grab(f), QStringLiteral("product_group_tree"));

    // A click on a node moves the record there; the chooser shows its parent.
    ASSERT_TRUE(qtinput::Click(qtinput::SpotOfTreeNode(nodeOf(f->tvMain, QStringLiteral("ЖЕЛЕЗАР")))));
    ASSERT_TRUE(Kit::waitUntil([f] { return current(f) == "ЖЕЛЕЗАР"; }, "the record of the clicked node"));
    EXPECT_EQ(f->cbParents->ItemIndex(), 0);
    // Down goes to the next node; the record follows the tree.
    ASSERT_TRUE(realevents::PressKey(f, Qt::Key_Down));
    ASSERT_TRUE(Kit::waitUntil([f] { return current(f) != "ЖЕЛЕЗАР"; }, "the record of the next node"));
    EXPECT_EQ(TreeNodeKey(f->tvMain->Selected()), current(f));

    // A new group without a code keeps the cursor: the message is answered by Enter.
    f->acInsertRecord->Execute();
    TTreeNode *added = f->tvMain->Selected();
    ASSERT_NE(added, nullptr);
    QString said;
    Kit::when(
        messageBoxShown,
        [&said] {
            QWidget *box = QApplication::activeModalWidget();
            said = box->property("text").toString();
            qtinput::PressKey(box->windowHandle(), Qt::Key_Return);
        },
        "the message of the empty code");
    ASSERT_TRUE(qtinput::Click(qtinput::SpotOfTreeNode(nodeOf(f->tvMain, QStringLiteral("УСЛУГИ")))));
    ASSERT_TRUE(Kit::waitUntil([&said] { return !said.isEmpty() && !messageBoxShown(); }, "the message answered"));
    EXPECT_EQ(said, "Не е въведен код на елемента!");
    EXPECT_EQ(f->tvMain->Selected(), added);
    EXPECT_EQ(f->cdsMaster->State(), dsInsert);
    f->acCancel->Execute();
    EXPECT_EQ(f->tvMain->Items()->Count(), 9);

    EXPECT_TRUE(realevents::PressCloseButton(f));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdItemProductGroup>() == nullptr; }, "closed by button"));

    f = shown();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(qtinput::DoubleClick(qtinput::SpotOfTreeNode(nodeOf(f->tvMain, QStringLiteral("УСЛУГИ")))));
    ASSERT_TRUE(Kit::waitUntil([f] { return current(f) == "УСЛУГИ"; }, "the record of the double-clicked node"));
    EXPECT_TRUE(realevents::PressKey(f, Qt::Key_Escape));
    ASSERT_TRUE(Kit::waitUntil([] { return FindOpenScreen<TfEdItemProductGroup>() == nullptr; }, "closed by Esc"));
}

}   // namespace QtProductGroupTreeTestUnit
