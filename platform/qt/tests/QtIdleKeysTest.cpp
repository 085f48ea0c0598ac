// The renderer's share of the application's run: the idle step of the real event loop (action updates reach the
// drawn buttons), key routing to buttons as the screen model routes keys, and the screen's metrics.
#include "testkit/QtFixture.h"

#include "platform/ui/ActnList.h"
#include "platform/qt/QtConvert.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QEventLoop>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtIdleKeysTestUnit {

namespace {

// Runs the real event loop (the one that waits for events) for ms milliseconds.
void runLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the real event loop until pred holds (looking every 10 ms); a failure naming what when it has not held
// within 5 s.
void runLoopUntil(const std::function<bool()> &pred, const char *what)
{
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    bool held = pred();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        held = pred();
        if (held || clock.elapsed() > 5000) loop.quit();
    });
    poll.start(10);
    if (!held) loop.exec();
    if (!held) ADD_FAILURE() << "the event loop ran 5 s in vain for " << what;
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

}   // namespace

TEST_F(QtTest, IdleStepUpdatesActionsAndTheirButtonsAfterEvents)
{
    auto *f = new TActionForm(nullptr);
    f->Show();
    runLoopUntil([f] { return f->updates > 0; }, "an idle step after the form was shown");
    auto *widget = qobject_cast<QPushButton *>(TQtUIService::WidgetOf(f->button));
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->isEnabled());

    // The state behind the handler changes; the next events let the idle step carry it to the button.
    f->canSave = false;
    const int before = f->updates;
    QTest::mouseMove(widget);
    runLoopUntil([&] { return f->updates > before && !widget->isEnabled(); }, "an idle step that disables the button");
    EXPECT_FALSE(f->save->Enabled());
    EXPECT_FALSE(f->button->Enabled());
    EXPECT_FALSE(widget->isEnabled());

    f->canSave = true;
    QTest::mouseMove(widget, QPoint(5, 5));
    runLoopUntil([&] { return widget->isEnabled(); }, "an idle step that enables the button");
    EXPECT_TRUE(f->button->Enabled());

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
    runLoopUntil([f] { return f->updates >= 1; }, "an idle step after the form was shown");
    runLoop(80);
    EXPECT_EQ(deepest, 1);
    f->Free();
    settle();
}

TEST_F(QtTest, IdleStepSkipsHiddenFormsAndReportsFailures)
{
    auto *f = new TActionForm(nullptr);
    f->Show();
    runLoopUntil([f] { return f->updates > 0; }, "an idle step after the form was shown");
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
    runLoopUntil([&] { return !failures.isEmpty(); }, "the failing handler to be reported");
    f->save->OnUpdate = nullptr;
    Application()->OnException = nullptr;
    ASSERT_FALSE(failures.isEmpty());
    EXPECT_EQ(failures.first(), QStringLiteral("Грешка при обновяване"));
    f->Free();
    settle();
}

namespace {

// A form with an edit, a plain button, the default button and, when asked, a cancel button. Clicks and the
// keys that reach the form's key-down handler (key preview) are written down.
class TKeyForm : public TForm {
public:
    TKeyForm(TComponent *owner, bool withCancel) : TForm(owner)
    {
        SetCaption(QStringLiteral("Клавиши"));
        SetBounds(0, 0, 360, 120);
        SetKeyPreview(true);
        OnKeyDown = [this](TObject *, Word &key, TShiftState) { trace << QStringLiteral("key %1").arg(key); };
        edit = addControl<TEdit>(QStringLiteral("edit"), 10);
        plain = addControl<TButton>(QStringLiteral("plain"), 90);
        ok = addControl<TButton>(QStringLiteral("ok"), 170);
        ok->SetDefault(true);
        if (withCancel) {
            cancel = addControl<TButton>(QStringLiteral("cancel"), 250);
            cancel->SetCancel(true);
        }
        for (TButton *b : {plain, ok, cancel})
            if (b) b->OnClick = [this, b](TObject *) { trace << b->Name(); };
    }
    template <class T> T *addControl(const QString &name, int left)
    {
        auto *c = new T(this);
        c->SetName(name);
        c->SetParent(this);
        c->SetBounds(left, 40, 70, 26);
        c->SetTabStop(true);
        return c;
    }
    TWinControl *control(const QString &name) { return static_cast<TWinControl *>(FindComponent(name)); }
    TEdit *edit;
    TButton *plain, *ok, *cancel = nullptr;
    QStringList trace;
};

struct KeyCase {
    const char *focus;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool withCancel;
    QStringList expected;   // clicked buttons and keys seen by the form's handler
};

}   // namespace

// The modifier keys the toolkit's test keyboard presses before a key with modifiers (and releases after it), as
// the model's key codes: Shift, Control, Alt go down alone first and reach the key events too.
QStringList modifierKeys(Qt::KeyboardModifiers m, const char *format)
{
    QStringList out;
    if (m & Qt::ShiftModifier) out << QString::fromLatin1(format).arg(VK_SHIFT);
    if (m & Qt::ControlModifier) out << QString::fromLatin1(format).arg(VK_CONTROL);
    if (m & Qt::AltModifier) out << QString::fromLatin1(format).arg(VK_MENU);
    return out;
}

TEST_F(QtTest, KeysReachButtonsAsTheModelRoutesThem)
{
    const QString enter = QStringLiteral("key %1").arg(VK_RETURN), escape = QStringLiteral("key %1").arg(VK_ESCAPE);
    const KeyCase cases[] = {
        // Enter on a focused button clicks that button, not the default one.
        {"plain", Qt::Key_Return, Qt::NoModifier, true, {QStringLiteral("plain")}},
        {"ok", Qt::Key_Return, Qt::NoModifier, true, {QStringLiteral("ok")}},
        {"cancel", Qt::Key_Enter, Qt::KeypadModifier, true, {QStringLiteral("cancel")}},
        // Elsewhere Enter clicks the default button, before the form's handler would see it.
        {"edit", Qt::Key_Return, Qt::NoModifier, true, {QStringLiteral("ok")}},
        // Escape clicks the cancel button, from a button too; without one the key goes to the handlers.
        {"edit", Qt::Key_Escape, Qt::NoModifier, true, {QStringLiteral("cancel")}},
        {"plain", Qt::Key_Escape, Qt::NoModifier, true, {QStringLiteral("cancel")}},
        {"edit", Qt::Key_Escape, Qt::NoModifier, false, {escape}},
        // With a modifier held Enter is no dialog key.
        {"edit", Qt::Key_Return, Qt::ShiftModifier, true, {enter}},
        {"plain", Qt::Key_Return, Qt::ControlModifier, true, {enter}},
    };
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.focus << " key " << c.key << " modifiers " << int(c.modifiers)
                                          << (c.withCancel ? " with" : " without") << " cancel button");
        auto *f = new TKeyForm(nullptr, c.withCancel);
        f->Show();
        QWidget *w = TQtUIService::WidgetOf(f->control(QString::fromLatin1(c.focus)));
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(waitFocus(w));
        ASSERT_EQ(f->ActiveControl(), f->control(QString::fromLatin1(c.focus)));
        QTest::keyClick(w, c.key, c.modifiers);
        settle();
        const std::string expected = c.expected.join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(f->trace.join(QStringLiteral(", ")).toStdString(),
                  (modifierKeys(c.modifiers, "key %1") + c.expected).join(QStringLiteral(", ")).toStdString())
            << "drawn window";

        // The model's own routing of the same key answers the same.
        auto *twin = new TKeyForm(nullptr, c.withCancel);
        twin->Show();
        twin->control(QString::fromLatin1(c.focus))
            ->PressKey(qtconv::ToVirtualKey(c.key), qtconv::ToShiftState(c.modifiers & ~Qt::KeypadModifier));
        EXPECT_EQ(twin->trace.join(QStringLiteral(", ")).toStdString(), expected) << "screen model";
        twin->Free();
        f->Free();
        settle();
    }
}

namespace {

// A form whose Tab order differs from the order its controls were made in (edA, edC, edB, memo, plainMemo, ok),
// with a memo that wants returns, one that does not, and the default button. With key preview, the keys that go
// down and come up and the clicks are written down.
class TRouteForm : public TForm {
public:
    explicit TRouteForm(TComponent *owner) : TForm(owner)
    {
        SetCaption(QStringLiteral("Ред на клавишите"));
        SetBounds(0, 0, 420, 160);
        SetKeyPreview(true);
        OnKeyDown = [this](TObject *, Word &key, TShiftState) { trace << QStringLiteral("down %1").arg(key); };
        OnKeyUp = [this](TObject *, Word &key, TShiftState) { trace << QStringLiteral("up %1").arg(key); };
        edA = add<TEdit>(QStringLiteral("edA"), 10, 10);
        edB = add<TEdit>(QStringLiteral("edB"), 90, 10);
        edC = add<TEdit>(QStringLiteral("edC"), 170, 10);
        memo = add<TMemo>(QStringLiteral("memo"), 10, 50);
        memo->SetText(QStringLiteral("Ред"));
        plainMemo = add<TMemo>(QStringLiteral("plainMemo"), 170, 50);
        plainMemo->SetText(QStringLiteral("Ред"));
        plainMemo->SetWantReturns(false);
        ok = add<TButton>(QStringLiteral("ok"), 330, 10);
        ok->SetDefault(true);
        ok->OnClick = [this](TObject *) { trace << QStringLiteral("ok"); };
        edC->SetTabOrder(1);
        // The classic decimal key: a comma typed in the edits becomes a point.
        OnKeyPress = [this](TObject *, QChar &key) {
            if (key == u',' && ActiveControl() != memo) key = u'.';
        };
    }
    template <class T> T *add(const QString &name, int left, int top)
    {
        auto *c = new T(this);
        c->SetName(name);
        c->SetParent(this);
        c->SetBounds(left, top, 70, name.contains(QStringLiteral("emo")) ? 60 : 26);
        return c;
    }
    TWinControl *control(const QString &name) { return static_cast<TWinControl *>(FindComponent(name)); }
    QString focusName() const { return ActiveControl() ? ActiveControl()->Name() : QString(); }
    TEdit *edA, *edB, *edC;
    TMemo *memo, *plainMemo;
    TButton *ok;
    QStringList trace;
};

struct RouteCase {
    const char *focus;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QStringList afterDown;   // written down while the key is held
    QStringList afterUp;     // and once it is released
    const char *focusAfter;
    const char *text;   // the text of the control focused at first, afterwards (nullptr: not looked at)
};

QString joined(const QStringList &l)
{
    return l.join(QStringLiteral(", "));
}

}   // namespace

// The screen model and the drawn window take every key the same way: the model's key route decides and the
// window does what it answers.
TEST_F(QtTest, KeysTakeOneRouteInTheModelAndTheWindow)
{
    const RouteCase cases[] = {
        // Tab follows the controls' tab order, not the order they were made in; Shift+Tab goes back.
        {"edA", Qt::Key_Tab, Qt::NoModifier, {}, {QStringLiteral("up 9")}, "edC", nullptr},
        {"edC", Qt::Key_Tab, Qt::NoModifier, {}, {QStringLiteral("up 9")}, "edB", nullptr},
        {"edC", Qt::Key_Tab, Qt::ShiftModifier, {}, {QStringLiteral("up 9")}, "edA", nullptr},
        {"edB", Qt::Key_Tab, Qt::NoModifier, {}, {QStringLiteral("up 9")}, "memo", nullptr},
        // A memo that wants returns takes the line break and clicks nothing; one that does not clicks the
        // default button.
        {"memo",
         Qt::Key_Return,
         Qt::NoModifier,
         {QStringLiteral("down 13")},
         {QStringLiteral("up 13")},
         "memo",
         "Ред\r\n"},
        {"plainMemo",
         Qt::Key_Return,
         Qt::NoModifier,
         {QStringLiteral("ok")},
         {QStringLiteral("up 13")},
         "plainMemo",
         "Ред"},
        {"edA", Qt::Key_Return, Qt::NoModifier, {QStringLiteral("ok")}, {QStringLiteral("up 13")}, "edA", nullptr},
        // Space clicks a focused button once, after the key-down handlers.
        {"ok",
         Qt::Key_Space,
         Qt::NoModifier,
         {QStringLiteral("down 32"), QStringLiteral("ok")},
         {QStringLiteral("up 32")},
         "ok",
         nullptr},
        // A key comes up when it is released, not when it goes down.
        {"edA", Qt::Key_F5, Qt::NoModifier, {QStringLiteral("down 116")}, {QStringLiteral("up 116")}, "edA", nullptr},
        // The character a key types goes through OnKeyPress, which may replace it.
        // (A key the model has no code for goes down and up unseen; its character is typed all the same.)
        {"edA", Qt::Key_Comma, Qt::NoModifier, {}, {}, "edA", "."},
        {"memo", Qt::Key_Comma, Qt::NoModifier, {}, {}, "memo", "Ред,"},
    };
    for (const RouteCase &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.focus << " key " << c.key << " modifiers " << int(c.modifiers));
        const QString focus = QString::fromLatin1(c.focus);
        const Word vk = qtconv::ToVirtualKey(c.key);
        const TShiftState shift = qtconv::ToShiftState(c.modifiers);
        const QString down = joined(c.afterDown), all = joined(c.afterDown + c.afterUp);
        auto text = [&](TRouteForm *f) { return f->control(focus)->Text(); };

        // The drawn window: the key goes down, then up.
        auto *f = new TRouteForm(nullptr);
        f->Show();
        QWidget *w = TQtUIService::WidgetOf(f->control(focus));
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(waitFocus(w));
        ASSERT_EQ(f->focusName(), focus);
        if (auto *pe = qobject_cast<QPlainTextEdit *>(w))
            pe->moveCursor(QTextCursor::End);   // typing goes on at the end
        QTest::keyPress(w, c.key, c.modifiers);
        settle();
        // The modifiers held go down alone first and come up last.
        const QStringList modifiersDown = modifierKeys(c.modifiers, "down %1");
        EXPECT_EQ(joined(f->trace), joined(modifiersDown + c.afterDown)) << "drawn window, key down";
        QWidget *now = QApplication::focusWidget() ? QApplication::focusWidget() : w;
        QTest::keyRelease(now, c.key, c.modifiers);
        settle();
        EXPECT_EQ(joined(f->trace),
                  joined(modifiersDown + c.afterDown + c.afterUp + modifierKeys(c.modifiers, "up %1")))
            << "drawn window, key up";
        EXPECT_EQ(f->focusName(), QString::fromLatin1(c.focusAfter)) << "drawn window";
        EXPECT_EQ(QApplication::focusWidget(), TQtUIService::WidgetOf(f->control(QString::fromLatin1(c.focusAfter))))
            << "drawn window: the keyboard focus";
        if (c.text) {
            EXPECT_EQ(text(f), QString::fromUtf8(c.text)) << "drawn window";
        }

        // The model's route of the same key, down and up.
        auto *twin = new TRouteForm(nullptr);
        twin->Show();
        twin->control(focus)->SetFocus();
        const QChar ch = c.key == Qt::Key_Return ? QChar(u'\r') : c.key == Qt::Key_Comma ? QChar(u',') : QChar();
        const TKeyAnswer answer = twin->control(focus)->DispatchKeyDown(vk, shift, ch);
        EXPECT_EQ(joined(twin->trace), down) << "screen model, key down";
        if (c.key == Qt::Key_Comma) {
            EXPECT_EQ(answer.Char, QString::fromUtf8(c.text).back()) << "screen model: the replaced character";
        }
        if (vk) twin->ActiveControl()->DispatchKeyUp(vk, shift);
        EXPECT_EQ(joined(twin->trace), all) << "screen model, key up";
        EXPECT_EQ(twin->focusName(), QString::fromLatin1(c.focusAfter)) << "screen model";
        twin->Free();

        // The headless keyboard presses the key (down, the character it types, up).
        auto *pressed = new TRouteForm(nullptr);
        pressed->Show();
        pressed->control(focus)->SetFocus();
        if (vk)
            pressed->control(focus)->PressKey(vk, shift);
        else
            pressed->control(focus)->TypeChar(ch);
        EXPECT_EQ(joined(pressed->trace), all) << "headless keyboard";
        EXPECT_EQ(pressed->focusName(), QString::fromLatin1(c.focusAfter)) << "headless keyboard";
        if (c.text) {
            EXPECT_EQ(text(pressed), QString::fromUtf8(c.text)) << "headless keyboard";
        }
        pressed->Free();
        f->Free();
        settle();
    }
}

// The widgets' own Tab chain (what Qt's focus navigation and accessibility follow) is the model's tab order, also
// after a change while shown; a control that is no tab stop leaves it.
TEST_F(QtTest, TheWidgetsTabChainFollowsTheTabOrder)
{
    auto *f = new TRouteForm(nullptr);
    f->Show();
    settle();
    auto chain = [f] {
        QStringList names;
        QWidget *first = TQtUIService::WidgetOf(f->edA);
        QWidget *w = first;
        do {
            for (TWinControl *c : {static_cast<TWinControl *>(f->edA), static_cast<TWinControl *>(f->edB),
                                   static_cast<TWinControl *>(f->edC), static_cast<TWinControl *>(f->memo),
                                   static_cast<TWinControl *>(f->plainMemo), static_cast<TWinControl *>(f->ok)})
                if (TQtUIService::WidgetOf(c) == w && (w->focusPolicy() & Qt::TabFocus)) names << c->Name();
            w = w->nextInFocusChain();
        } while (w && w != first);
        return names.join(QStringLiteral(" "));
    };
    EXPECT_EQ(chain(), QStringLiteral("edA edC edB memo plainMemo ok"));
    // (The chain is a ring: read from edA, the first control comes last.)
    f->edB->SetTabOrder(0);
    EXPECT_EQ(chain(), QStringLiteral("edA edC memo plainMemo ok edB"));
    f->edB->SetTabStop(false);
    EXPECT_EQ(chain(), QStringLiteral("edA edC memo plainMemo ok"));
    f->edB->SetTabStop(true);
    EXPECT_EQ(chain(), QStringLiteral("edA edC memo plainMemo ok edB"));
    f->Free();
    settle();
}

TEST_F(QtTest, EscapeEndsAModalFormOnlyThroughItsCancelButton)
{
    for (const bool withCancel : {true, false}) {
        SCOPED_TRACE(withCancel ? "with cancel button" : "without cancel button");
        auto *f = new TKeyForm(nullptr, withCancel);
        if (f->cancel) f->cancel->SetModalResult(mrCancel);
        TModalResult afterEscape = mrNone;
        f->OnShow = [f, &afterEscape](TObject *) {
            whenFocused(f->edit, [f, &afterEscape] {
                QTest::keyClick(TQtUIService::WidgetOf(f->edit), Qt::Key_Escape);
                afterEscape = f->ModalResult();
                if (afterEscape == mrNone) later([f] { f->SetModalResult(mrAbort); });   // ends the loop
            });
        };
        const TModalResult r = f->ShowModal();
        EXPECT_EQ(afterEscape, withCancel ? mrCancel : mrNone);
        EXPECT_EQ(r, withCancel ? mrCancel : mrAbort);
        f->Free();
        settle();
    }
}

TEST_F(QtTest, TheRendererGivesTheScreenItsSizeAndWorkArea)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect size = screen->geometry(), work = screen->availableGeometry();
    Screen()->SetMetrics(3, 2, TRect{1, 1, 2, 2});   // anything but the real screen
    TQtUIService renderer;
    EXPECT_EQ(Screen()->Width(), size.width());
    EXPECT_EQ(Screen()->Height(), size.height());
    EXPECT_EQ(Screen()->WorkAreaLeft(), work.left());
    EXPECT_EQ(Screen()->WorkAreaTop(), work.top());
    EXPECT_EQ(Screen()->WorkAreaWidth(), work.width());
    EXPECT_EQ(Screen()->WorkAreaHeight(), work.height());
}
}
