// Real window events on a plain form: Shift and Control pressed alone reach the form's (key preview) and the focused
// control's key events with their shift state while shortcuts and typing work as before; a list's row dragged with
// the mouse onto a panel (pressed, moved in steps, let go) tells the panel where, shows the refusal over a control
// that takes no drops, and a short move or Escape drops nothing.
#include "testkit/QtFixture.h"
#include "testkit/QtRealEvents.h"

#include "platform/qt/QtUIService.h"
#include "platform/qt/QtUserInput.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QtGui/QCursor>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

namespace QtDragKeysTestUnit {

namespace re = realevents;

namespace {

class TDragKeysForm : public TForm {
public:
    explicit TDragKeysForm(TComponent *owner) : TForm(owner)
    {
        SetBounds(60, 60, 420, 260);
        SetCaption(QStringLiteral("Влачене"));
        SetKeyPreview(true);
        edit = add<TEdit>("edName", 10, 10, 150, 22);
        list = add<TListBox>("lbItems", 10, 40, 150, 150);
        for (const char *item : {"Първи", "Втори", "Трети"}) list->Items()->Add(QString::fromUtf8(item));
        list->SetDragMode(dmAutomatic);
        panel = add<TPanel>("pnlTarget", 200, 40, 200, 100);
        memo = add<TMemo>("mmNote", 200, 150, 200, 60);
        actions = new TActionList(this);
        save = new TAction(this);
        save->SetActionList(actions);
        save->SetShortCut(ShortCut('S', ssCtrl));
        save->OnExecute = [this](TObject *) { log << QStringLiteral("save"); };
        OnKeyDown = [this](TObject *, Word &key, TShiftState shift) { log << keyText("form down", key, shift); };
        OnKeyUp = [this](TObject *, Word &key, TShiftState shift) { log << keyText("form up", key, shift); };
        edit->OnKeyDown = [this](TObject *, Word &key, TShiftState shift) { log << keyText("edit down", key, shift); };
        list->OnClick = [this](TObject *) { log << QStringLiteral("click %1").arg(list->ItemIndex()); };
        list->OnStartDrag = [this](TObject *, TDragObject *&) {
            log << QStringLiteral("start %1").arg(list->ItemIndex());
        };
        list->OnEndDrag = [this](TObject *, TObject *target, int, int) {
            log << QStringLiteral("end %1").arg(target ? static_cast<TComponent *>(target)->Name()
                                                       : QStringLiteral("-"));
        };
        panel->OnDragOver = [this](TObject *, TObject *source, int, int, TDragState state, bool &accept) {
            accept = source == list;
            if (state == dsDragEnter) log << QStringLiteral("enter");
            if (state == dsDragLeave) log << QStringLiteral("leave");
        };
        panel->OnDragDrop = [this](TObject *, TObject *, int x, int y) {
            log << QStringLiteral("drop");
            dropAt = QPoint(x, y);
        };
    }
    template <class T> T *add(const char *name, int x, int y, int w, int h)
    {
        auto *c = new T(this);
        c->SetName(QString::fromLatin1(name));
        c->SetParent(this);
        c->SetBounds(x, y, w, h);
        return c;
    }
    static QString keyText(const char *what, Word key, TShiftState shift)
    {
        QString s = QStringLiteral("%1 %2").arg(QString::fromLatin1(what)).arg(key);
        if (shift & ssShift) s += QStringLiteral(" shift");
        if (shift & ssCtrl) s += QStringLiteral(" ctrl");
        return s;
    }

    TEdit *edit;
    TListBox *list;
    TPanel *panel;
    TMemo *memo;
    TActionList *actions;
    TAction *save;
    QStringList log;
    QPoint dropAt{-1, -1};
};

class DragKeys : public QtTest {
protected:
    void SetUp() override
    {
        QtTest::SetUp();
        f = new TDragKeysForm(nullptr);
        f->Show();
        ASSERT_TRUE(waitUntil([this] { return re::IsWindowShown(f) && re::ActiveWindowForm() == f; }, "shown"));
        re::ProcessPending();
        top = TQtUIService::WidgetOf(f->list)->window();
    }
    void TearDown() override
    {
        if (f) f->Free();
        re::ProcessPending();
        QtTest::TearDown();
    }
    QPoint at(const TQtSpot &spot) const { return spot.widget->mapTo(top, spot.Center()); }
    static Qt::CursorShape cursor()
    {
        return QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
    }
    // Pressed at from, moved in steps to to, let go there (or Escape pressed first); the cursor shown at the end.
    Qt::CursorShape drag(QPoint from, QPoint to, bool escape = false)
    {
        QWindow *w = top->windowHandle();
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
        re::ProcessPending();
        for (int i = 1; i <= 6; ++i) {
            QTest::mouseMove(w, from + (to - from) * i / 6);
            re::ProcessPending();
        }
        const Qt::CursorShape shown = cursor();
        if (escape) qtinput::PressKey(w, Qt::Key_Escape);
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
        re::ProcessPending();
        return shown;
    }

    TDragKeysForm *f = nullptr;
    QWidget *top = nullptr;
};

}   // namespace

TEST_F(DragKeys, ShiftAndControlAloneReachTheKeyEventsAndShortcutsAndTypingStayAsTheyWere)
{
    ASSERT_TRUE(re::Click(f->edit));
    ASSERT_TRUE(waitFocus(TQtUIService::WidgetOf(f->edit)));
    QWindow *w = top->windowHandle();
    ASSERT_TRUE(qtinput::KeyDown(w, Qt::Key_Control));
    ASSERT_TRUE(qtinput::KeyUp(w, Qt::Key_Control, Qt::ControlModifier));
    EXPECT_EQ(f->log, (QStringList{"form down 17 ctrl", "edit down 17 ctrl", "form up 17"}));

    // Control held, then S: the shortcut runs once and nothing is typed.
    f->log.clear();
    ASSERT_TRUE(qtinput::KeyDown(w, Qt::Key_Control));
    ASSERT_TRUE(re::PressKey(f, Qt::Key_S, Qt::ControlModifier, QStringLiteral("\x13")));
    ASSERT_TRUE(qtinput::KeyUp(w, Qt::Key_Control, Qt::ControlModifier));
    EXPECT_EQ(f->log.count(QStringLiteral("save")), 1) << f->log.join(u'|').toStdString();
    EXPECT_EQ(f->log.first(), QStringLiteral("form down 17 ctrl"));
    EXPECT_EQ(f->log.last(), QStringLiteral("form up 17"));
    EXPECT_EQ(f->edit->Text(), QString());

    // Shift held, then a: the capital is typed; Shift went down with its own state.
    f->log.clear();
    ASSERT_TRUE(qtinput::KeyDown(w, Qt::Key_Shift));
    ASSERT_TRUE(re::PressKey(f, Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A")));
    ASSERT_TRUE(qtinput::KeyUp(w, Qt::Key_Shift, Qt::ShiftModifier));
    re::ProcessPending();
    EXPECT_EQ(f->edit->Text(), QStringLiteral("A"));
    EXPECT_EQ(qobject_cast<QLineEdit *>(TQtUIService::WidgetOf(f->edit))->text(), QStringLiteral("A"));
    EXPECT_EQ(f->log.first(), QStringLiteral("form down 16 shift"));
    EXPECT_EQ(f->log.last(), QStringLiteral("form up 16"));
}

TEST_F(DragKeys, AListRowDraggedOntoAPanelIsDroppedThereAndRefusalsAndCancelsDropNothing)
{
    const QPoint row = at(qtinput::SpotOfRow(f->list, 1));
    const TQtSpot panel = qtinput::SpotOfControl(f->panel);
    const QPoint onPanel = panel.widget->mapTo(top, QPoint(30, 20));

    // Over the memo (no drag events): refused, and nothing dropped there; the source hears no target.
    EXPECT_EQ(drag(row, at(qtinput::SpotOfControl(f->memo))), Qt::ForbiddenCursor);
    // The press chose the row (its click) before the drag began; the way down passed over the panel.
    EXPECT_EQ(f->log, (QStringList{"click 1", "start 1", "enter", "leave", "end -"}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Onto the panel: entered, left, dropped at the panel's own point, the source told.
    f->log.clear();
    EXPECT_EQ(drag(row, onPanel), Qt::DragCopyCursor);
    EXPECT_EQ(f->log, (QStringList{"start 1", "enter", "leave", "drop", "end pnlTarget"}));
    EXPECT_LE((f->dropAt - QPoint(30, 20)).manhattanLength(), 2) << f->dropAt.x() << "," << f->dropAt.y();

    // Escape while over the panel: cancelled.
    f->log.clear();
    EXPECT_EQ(drag(row, onPanel, true), Qt::DragCopyCursor);
    // (Escape's release goes on to the key events.)
    EXPECT_EQ(f->log.mid(0, 4), (QStringList{"start 1", "enter", "leave", "end -"}));
    EXPECT_FALSE(f->log.contains(QStringLiteral("drop")));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A move shorter than the drag distance is a click on the row.
    f->log.clear();
    const QPoint other = at(qtinput::SpotOfRow(f->list, 2));
    drag(other, other + QPoint(2, 0));
    EXPECT_EQ(f->log, (QStringList{"click 2"}));
    save(TQtUIService::Grab(f), QStringLiteral("drag-keys-form"));
}

}   // namespace QtDragKeysTestUnit
