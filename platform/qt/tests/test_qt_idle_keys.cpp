// The renderer's share of the application's run: the idle step of the real event loop (action updates reach the
// drawn buttons), key routing to buttons as the screen model routes keys, and the screen's metrics.
#include "QtTestSupport.h"

#include "ActnList.h"
#include "StdCtrls.h"

#include <QtCore/QEventLoop>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>

namespace {

// Runs the real event loop (the one that waits for events) for ms milliseconds.
void runLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A form with an action list, one action and a button linked to it.
class TActionForm : public TForm {
public:
    explicit TActionForm(TComponent *owner) : TForm(owner)
    {
        SetCaption(QStringLiteral("Действия"));
        SetBounds(0, 0, 300, 120);
        list = new TActionList(this);
        save = new TAction(this);
        save->SetActionList(list);
        save->SetCaption(QStringLiteral("Запис"));
        save->OnUpdate = TNotifyEvent(this, &TActionForm::saveUpdate);
        button = new TButton(this);
        button->SetParent(this);
        button->SetBounds(10, 10, 100, 26);
        button->SetAction(save);
    }
    void saveUpdate(TObject *)
    {
        ++updates;
        save->SetEnabled(canSave);
    }
    TActionList *list;
    TAction *save;
    TButton *button;
    bool canSave = true;
    int updates = 0;
};

} // namespace

TEST_F(QtTest, IdleStepUpdatesActionsAndTheirButtonsAfterEvents)
{
    auto *f = new TActionForm(nullptr);
    f->Show();
    runLoop(40);
    auto *widget = qobject_cast<QPushButton *>(TQtUIService::WidgetOf(f->button));
    ASSERT_NE(widget, nullptr);
    EXPECT_GT(f->updates, 0) << "no idle step ran after the form was shown";
    EXPECT_TRUE(widget->isEnabled());

    // The state behind the handler changes; the next events let the idle step carry it to the button.
    f->canSave = false;
    const int before = f->updates;
    QTest::mouseMove(widget);
    runLoop(40);
    EXPECT_GT(f->updates, before);
    EXPECT_FALSE(f->save->Enabled());
    EXPECT_FALSE(f->button->Enabled());
    EXPECT_FALSE(widget->isEnabled());

    f->canSave = true;
    QTest::mouseMove(widget, QPoint(5, 5));
    runLoop(40);
    EXPECT_TRUE(widget->isEnabled());

    // A quiet loop runs no steps of its own: one per batch of events, not one per turn of the loop.
    runLoop(20);
    const int quiet = f->updates;
    runLoop(150);
    EXPECT_LE(f->updates - quiet, 4);
    f->Free();
    settle();
}

TEST_F(QtTest, IdleStepDoesNotNestWhenAHandlerRunsAnEventLoop)
{
    auto *f = new TActionForm(nullptr);
    int depth = 0, deepest = 0;
    f->save->OnUpdate = [&](TObject *) {
        ++depth;
        deepest = qMax(deepest, depth);
        ++f->updates;
        if (f->updates < 3) runLoop(10);   // events are delivered inside the step
        --depth;
    };
    f->Show();
    runLoop(80);
    EXPECT_GE(f->updates, 1);
    EXPECT_EQ(deepest, 1);
    f->Free();
    settle();
}

TEST_F(QtTest, IdleStepSkipsHiddenFormsAndReportsFailures)
{
    auto *f = new TActionForm(nullptr);
    f->Show();
    runLoop(40);
    f->Hide();
    runLoop(20);
    const int hidden = f->updates;
    QTest::mouseMove(TQtUIService::WindowOf(f));
    runLoop(40);
    EXPECT_EQ(f->updates, hidden);

    // A failing handler goes to the application's exception handling and the loop goes on.
    QStringList failures;
    Application()->OnException = [&](TObject *, const std::exception &e) { failures << QString::fromUtf8(e.what()); };
    f->save->OnUpdate = [](TObject *) { throw Exception(QStringLiteral("Грешка при обновяване")); };
    f->Show();
    runLoop(40);
    f->save->OnUpdate = nullptr;
    Application()->OnException = nullptr;
    ASSERT_FALSE(failures.isEmpty());
    EXPECT_EQ(failures.first(), QStringLiteral("Грешка при обновяване"));
    f->Free();
    settle();
}
