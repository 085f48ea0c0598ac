// The synchronisation schema editor worked with the mouse and the Control key as a user works it, through real
// window events against the real application server: a node row of the list dragged onto a node of the tree (the
// mouse pressed, moved in steps, let go), the cursor refusing the drop over other controls, a drop on a control
// that refuses it and a drag cancelled by Escape changing nothing, a tree node dragged before another (ordering)
// and, with Control held, into another (insertion), the mode label following the Control key. Pictures in
// <build>/screenshots.
#include "base/exchange/uSynchNodes.h"

#include "platform/data/ClientDataSet.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"
#include "testkit/ScreenFixture.h"

#include <QtGui/QCursor>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

namespace QtSynchSchemaDragTestUnit {

namespace {
::testing::Environment *const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

namespace re = realevents;

QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

struct Kit : QtTest {
    using QtTest::save;
    using QtTest::settle;
    using QtTest::waitUntil;
};

class QtSynchSchemaDragTest : public ScreenServerTest {
protected:
    void SetUp() override
    {
        SetUpScreens(QStringLiteral("qt-synch-drag"));
        if (HasFatalFailure()) return;
        scriptedUi = SetUIService(&qtUi);
        manualTimers = SetTimerHost(nullptr);
        login("SYSADMIN", "admin");
        RequestForm(2572, {so_Normal});
        f = FindOpenScreen<TfEdSynchSchema>();
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(Kit::waitUntil([this] { return re::IsWindowShown(f); }, "the schema editor shown"));
        Kit::settle(100);
        top = TQtUIService::WidgetOf(f->lbxNodes)->window();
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

    // A point of a spot in the window's coordinates.
    QPoint at(const TQtSpot &spot) const { return spot.widget->mapTo(top, spot.Center()); }
    // The cursor the program shows now (its override while a drag runs).
    static Qt::CursorShape cursor()
    {
        return QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
    }
    // The left button pressed at from, the mouse moved to to in steps (the cursor noted on the way: the shape at
    // the last step), and let go there, or Escape pressed there instead.
    Qt::CursorShape drag(QPoint from, QPoint to, bool cancel = false)
    {
        QWindow *w = top->windowHandle();
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
        qtinput::ProcessPending();
        const int steps = 8;
        for (int i = 1; i <= steps; ++i) {
            QTest::mouseMove(w, from + (to - from) * i / steps);
            qtinput::ProcessPending();
        }
        const Qt::CursorShape shown = cursor();
        if (cancel) {
            qtinput::PressKey(w, Qt::Key_Escape);
            QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
        } else {
            QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
        }
        qtinput::ProcessPending();
        return shown;
    }
    int listRow(const QString &name) const
    {
        for (int i = 0; i < f->lbxNodes->Items()->Count(); ++i)
            if (f->lbxNodes->Items()->Strings(i) == name) return i;
        return -1;
    }
    TTreeNode *node(const QString &text) const
    {
        for (TTreeNode *n = f->tvSchema->Items()->GetFirstNode(); n; n = n->GetNext())
            if (n->Text() == text) return n;
        return nullptr;
    }
    QStringList shape() const
    {
        QStringList lines;
        for (TTreeNode *n = f->tvSchema->Items()->GetFirstNode(); n; n = n->GetNext())
            lines << QString(2 * n->Level(), QLatin1Char(' ')) + n->Text();
        return lines;
    }
    QString modeShown() const
    {
        auto *label = qobject_cast<QLabel *>(TQtUIService::WidgetOf(f->lTreeMode));
        return label ? label->text() : QString();
    }

    TQtUIService qtUi;
    TUIService *scriptedUi = nullptr;
    TTimerHost *manualTimers = nullptr;
    TfEdSynchSchema *f = nullptr;
    QWidget *top = nullptr;
};
}   // namespace

TEST_F(QtSynchSchemaDragTest, ANodeRowDraggedOntoATreeNodeBecomesItsChildAndRefusedOrCancelledDragsChangeNothing)
{
    const QStringList before = shape();
    ASSERT_EQ(before, (QStringList{s("Артикули"), s("  Продажни цени"), s("Контрагенти")}));
    const int row = listRow(s("Контрагенти"));
    ASSERT_GE(row, 0);
    const QPoint from = at(qtinput::SpotOfRow(f->lbxNodes, row));

    // Onto the kind chooser above the list: the cursor refuses, nothing is added, the record stays unchanged.
    EXPECT_EQ(drag(from, at(qtinput::SpotOfControl(f->cbxFormType))), Qt::ForbiddenCursor);
    EXPECT_EQ(shape(), before);
    EXPECT_EQ(f->cdsMaster->State(), dsBrowse);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Over the tree but cancelled by Escape.
    TTreeNode *partners = node(s("Контрагенти"));
    ASSERT_NE(partners, nullptr);
    EXPECT_EQ(drag(from, at(qtinput::SpotOfTreeNode(partners)), true), Qt::DragCopyCursor);
    EXPECT_EQ(shape(), before);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Let go over the node: the row's node is its child, with the row's data; the record is being edited.
    EXPECT_EQ(drag(from, at(qtinput::SpotOfTreeNode(partners))), Qt::DragCopyCursor);
    EXPECT_EQ(shape(), (QStringList{s("Артикули"), s("  Продажни цени"), s("Контрагенти"), s("  Контрагенти")}));
    TSchemaNode *added = TfEdSynchSchema::SchemaNodeOf(node(s("Контрагенти"))->GetFirstChild());
    ASSERT_NE(added, nullptr);
    auto *data = dynamic_cast<TNodeData *>(f->lbxNodes->Items()->Objects(row));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(added->FId, data->Id);
    EXPECT_FALSE(added->FBeforeParent);
    EXPECT_EQ(f->cdsMaster->State(), dsEdit);
    // Below the last node (empty space): a new top-level node.
    const TQtSpot tree = qtinput::SpotOfControl(f->tvSchema);
    const QPoint empty = tree.widget->mapTo(top, QPoint(tree.rect.center().x(), tree.rect.bottom() - 10));
    EXPECT_EQ(drag(from, empty), Qt::DragCopyCursor);
    EXPECT_EQ(shape().last(), s("Контрагенти"));
    EXPECT_EQ(f->tvSchema->Items()->RootCount(), 3);
    Kit::save(TQtUIService::Grab(f), QStringLiteral("synch-schema-dropped"));
}

TEST_F(QtSynchSchemaDragTest, TheControlKeySwitchesTheModeAndATreeNodeMovesBeforeOrIntoTheTarget)
{
    QWindow *w = top->windowHandle();
    ASSERT_TRUE(re::Click(f->tvSchema));
    ASSERT_TRUE(Kit::waitUntil([this] { return TQtUIService::WidgetOf(f->tvSchema)->hasFocus(); }, "tree focused"));
    EXPECT_EQ(modeShown(), s("Подреждане"));
    ASSERT_TRUE(qtinput::KeyDown(w, Qt::Key_Control, Qt::NoModifier));
    qtinput::ProcessPending();
    EXPECT_EQ(f->TreeMode(), tmInsert);
    EXPECT_EQ(modeShown(), s("Вмъкване"));
    Kit::save(TQtUIService::Grab(f), QStringLiteral("synch-schema-insert-mode"));
    ASSERT_TRUE(qtinput::KeyUp(w, Qt::Key_Control, Qt::ControlModifier));
    qtinput::ProcessPending();
    EXPECT_EQ(f->TreeMode(), tmOrder);
    EXPECT_EQ(modeShown(), s("Подреждане"));

    // Ordering: "Контрагенти" dragged onto "Артикули" goes before it.
    EXPECT_EQ(
        drag(at(qtinput::SpotOfTreeNode(node(s("Контрагенти")))), at(qtinput::SpotOfTreeNode(node(s("Артикули"))))),
        Qt::DragCopyCursor);
    EXPECT_EQ(shape(), (QStringList{s("Контрагенти"), s("Артикули"), s("  Продажни цени")}));
    EXPECT_EQ(f->cdsMaster->State(), dsEdit);
    // Insertion, Control held through the drag: "Контрагенти" becomes the last child of "Артикули".
    ASSERT_TRUE(qtinput::KeyDown(w, Qt::Key_Control, Qt::NoModifier));
    qtinput::ProcessPending();
    drag(at(qtinput::SpotOfTreeNode(node(s("Контрагенти")))), at(qtinput::SpotOfTreeNode(node(s("Артикули")))));
    ASSERT_TRUE(qtinput::KeyUp(w, Qt::Key_Control, Qt::ControlModifier));
    qtinput::ProcessPending();
    EXPECT_EQ(shape(), (QStringList{s("Артикули"), s("  Продажни цени"), s("  Контрагенти")}));
    EXPECT_EQ(f->TreeMode(), tmOrder);
    // Onto itself: nothing moves.
    const QPoint self = at(qtinput::SpotOfTreeNode(node(s("Артикули"))));
    drag(self, self + QPoint(24, 2));
    EXPECT_EQ(shape(), (QStringList{s("Артикули"), s("  Продажни цени"), s("  Контрагенти")}));
    Kit::save(TQtUIService::Grab(f), QStringLiteral("synch-schema-moved"));
}

}   // namespace QtSynchSchemaDragTestUnit
