// The Qt UI service: message boxes, questions, file and colour dialogs, modal forms, toasts, cursor, keys.
#include "testkit/QtFixture.h"
#include "testkit/TestFolder.h"

#include "platform/ui/ActnList.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/qt/QtConvert.h"
#include "platform/ui/ScriptedUIService.h"
#include "platform/ui/StdCtrls.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtDialogsTestUnit {

namespace {

// Finds a button by its object name, which is "mb" followed by the number of the TMsgDlgBtn value,
// so the service has to name its buttons that way. The result is null when the box lacks the
// button, and the callers below use it unchecked, so ask only for buttons in the set given to
// MessageDlg.
QAbstractButton *buttonOf(QMessageBox *box, TMsgDlgBtn b)
{
    return box->findChild<QAbstractButton *>(QStringLiteral("mb%1").arg(int(b)));
}

// Types a name into the dialog's file name box, as a user would.
void typeFileName(QFileDialog *dlg, const QString &name)
{
    // fileNameEdit is the object name inside Qt's own file dialog widget; a native system dialog
    // has no such child.
    auto *edit = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    // A failed ASSERT leaves only this helper: the caller's lambda goes on to accept the dialog,
    // which keeps the modal call from waiting forever.
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
}

}   // namespace

// A classic filter alternates captions and masks, parted by bars. Semicolons between masks become
// spaces, and the masks are added in brackets only when the caption does not show them already:
// "All|*.*" gives "All (*.*)", while "Text files (*.txt)|*.txt" keeps its caption. A closing bar
// adds no further filter, and an empty string gives an empty list.
TEST(QtConvert, ClassicFiltersBecomeQtNameFilters)
{
    struct Case {
        QString classic;
        QStringList qt;
    } cases[] = {
        {QStringLiteral("Text files (*.txt)|*.txt|All|*.*"),
         {QStringLiteral("Text files (*.txt)"), QStringLiteral("All (*.*)")}},
        {QStringLiteral("Таблици|*.xls;*.xlsx"), {QStringLiteral("Таблици (*.xls *.xlsx)")}},
        {QStringLiteral("Всички файлове (*.*)|*.*|"), {QStringLiteral("Всички файлове (*.*)")}},
        {QString(), {}},
    };
    for (const Case &c : cases) EXPECT_EQ(qtconv::ToNameFilters(c.classic), c.qt) << c.classic.toStdString();
}

TEST(QtConvert, ColoursKeepTheirChannels)
{
    EXPECT_EQ(qtconv::ToQColor(clRed), QColor(255, 0, 0));
    EXPECT_EQ(qtconv::ToQColor(clNavy), QColor(0, 0, 128));
    // TColor holds red in its lowest byte and blue in the third, so red 0x12, green 0x34, blue
    // 0x56 read as 0x563412. Three different channel values are used because a swap would go
    // unseen with equal ones.
    EXPECT_EQ(qtconv::FromQColor(QColor(0x12, 0x34, 0x56)), TColor(0x563412));
    // clNone is no colour at all, so it has to become an invalid QColor and not black.
    EXPECT_FALSE(qtconv::ToQColor(clNone).isValid());
}

TEST_F(QtTest, MessageBoxAnswersWithTheClassicResults)
{
    // The Escape rows show the order of fallback: Cancel if the box has it, else No for a Yes/No
    // box, else OK when that is the sole button. The rows without a given default expect Yes, OK,
    // Retry or All, depending on the set. Their def value is just a filler, since useDefault is
    // false.
    struct Case {
        TMsgDlgType type;
        TMsgDlgButtons buttons;
        bool useDefault;
        TMsgDlgBtn def;
        TMsgDlgBtn expectedDefault;
        int press;   // a button to click, or -1 for Escape
        TModalResult result;
        QString caption;
    } cases[] = {
        {mtConfirmation, mbYesNo, true, mbNo, mbNo, mbYes, mrYes, QStringLiteral("Потвърждение")},
        {mtConfirmation, mbYesNoCancel, false, mbCancel, mbYes, -1, mrCancel, QStringLiteral("Потвърждение")},
        {mtWarning, mbYesNo, false, mbCancel, mbYes, -1, mrNo, QStringLiteral("Внимание")},
        {mtError, mbOKOnly, false, mbCancel, mbOK, -1, mrOk, QStringLiteral("Грешка")},
        {mtInformation, mbAbortRetryIgnore, false, mbCancel, mbRetry, mbIgnore, mrIgnore, QStringLiteral("Информация")},
        {mtConfirmation, MsgButtons({mbYesToAll, mbNoToAll, mbAll, mbClose}), false, mbCancel, mbAll, mbAll, mrAll,
         QStringLiteral("Потвърждение")},
    };
    for (const Case &c : cases) {
        QString seenCaption;
        QString seenDefault;
        // The answer has to be arranged before MessageDlg is called, because that call does not
        // return until the box is closed. The lambda runs while the call is waiting, so the locals
        // it captures by reference are still alive.
        whenShown<QMessageBox>([&](QMessageBox *box) {
            seenCaption = box->windowTitle();
            // Without a default button the text stays empty and the comparison below fails,
            // instead of a null pointer being followed. The texts are copied here so that the
            // checks after the call do not need the box.
            if (box->defaultButton()) seenDefault = box->defaultButton()->text();
            if (c.press < 0)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                buttonOf(box, TMsgDlgBtn(c.press))->click();
        });
        // The shorter call leaves the choice of the default button to MessageDlg; the longer one
        // names it, as in the first row, where No is the default although Yes gets clicked.
        TModalResult r = c.useDefault
            ? MessageDlg(QStringLiteral("Да се изтрие ли записът?"), c.type, c.buttons, 0, c.def)
            : MessageDlg(QStringLiteral("Да се изтрие ли записът?"), c.type, c.buttons, 0);
        EXPECT_EQ(r, c.result) << int(c.type);
        EXPECT_EQ(seenCaption, c.caption);
        EXPECT_EQ(seenDefault, qtconv::ButtonCaption(c.expectedDefault));
    }
}

TEST_F(QtTest, MessageBoxScreenshot)
{
    whenShown<QMessageBox>([](QMessageBox *box) {
        // Lets the box finish its pending layout and painting before the picture is taken. The
        // click on No must come last, as it ends the box and gives mrNo.
        settle();
        save(box->grab().toImage(), QStringLiteral("message_box_confirmation"));
        buttonOf(box, mbNo)->click();
    });
    EXPECT_EQ(MessageDlg(QStringLiteral("Документът е променен. Да се запише ли?"), mtConfirmation, mbYesNoCancel, 0),
              mrNo);
}

TEST_F(QtTest, InputQueryReturnsTheTypedText)
{
    whenShown<QInputDialog>([](QInputDialog *dlg) {
        EXPECT_EQ(dlg->labelText(), QStringLiteral("Брой копия:"));
        dlg->setTextValue(QStringLiteral("3"));
        dlg->accept();
    });
    // The variable is both the starting text and the place for the answer: accepting replaces 1
    // with 3.
    QString v = QStringLiteral("1");
    EXPECT_TRUE(InputQuery(QStringLiteral("Печат"), QStringLiteral("Брой копия:"), v));
    EXPECT_EQ(v, QStringLiteral("3"));
    // A rejected dialog returns false and must leave the variable as it was, so it still holds 3
    // from the first round.
    whenShown<QInputDialog>([](QInputDialog *dlg) { dlg->reject(); });
    EXPECT_FALSE(InputQuery(QStringLiteral("Печат"), QStringLiteral("Брой копия:"), v));
    EXPECT_EQ(v, QStringLiteral("3"));
}

TEST_F(QtTest, FileDialogsTakeClassicFiltersAndReportTheChoice)
{
    const auto scratch = MakeTestFolder(QStringLiteral("qt-filedialog"));
    // Only a reference into what scratch holds, so scratch has to stay in scope for as long as the
    // folder is used.
    QTemporaryDir &dir = *scratch;
    ASSERT_TRUE(dir.isValid());
    // An empty file is enough: the open dialog needs an existing name to choose, not its contents.
    QFile f(dir.filePath(QStringLiteral("опис.csv")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    TOpenDialog open(nullptr);
    open.SetFilter(QStringLiteral("Text files (*.txt)|*.txt|Таблици|*.csv;*.xls|All|*.*"));
    // The filter index counts from 1, so 2 selects the second caption and mask pair, the one with
    // *.csv and *.xls. After the dialog is accepted the index is still 2.
    open.SetFilterIndex(2);
    open.SetInitialDir(dir.path());
    QStringList filters;
    QString selectedFilter;
    whenShown<QFileDialog>([&](QFileDialog *dlg) {
        filters = dlg->nameFilters();
        selectedFilter = dlg->selectedNameFilter();
        typeFileName(dlg, QStringLiteral("опис.csv"));
        // QFileDialog declares accept() protected while QDialog has it public, hence the cast. The
        // call is virtual, so the file dialog's own checks of the typed name still run.
        static_cast<QDialog *>(dlg)->accept();
    });
    ASSERT_TRUE(open.Execute());
    EXPECT_EQ(filters,
              (QStringList{QStringLiteral("Text files (*.txt)"), QStringLiteral("Таблици (*.csv *.xls)"),
                           QStringLiteral("All (*.*)")}));
    EXPECT_EQ(selectedFilter, QStringLiteral("Таблици (*.csv *.xls)"));
    EXPECT_EQ(open.FileName(), f.fileName());
    EXPECT_EQ(open.FilterIndex(), 2);

    // From here to the end of the test this name hides the fixture's save() function, so a picture
    // cannot be saved below this line without renaming the variable. The action in the shortcut
    // test does the same.
    TSaveDialog save(nullptr);
    save.SetFilter(QStringLiteral("Text files (*.txt)|*.txt"));
    // The name typed below has no extension, so the default one is added: "отчет" comes back as
    // "отчет.txt" in the initial folder.
    save.SetDefaultExt(QStringLiteral("txt"));
    save.SetInitialDir(dir.path());
    whenShown<QFileDialog>([&](QFileDialog *dlg) {
        typeFileName(dlg, QStringLiteral("отчет"));
        static_cast<QDialog *>(dlg)->accept();
    });
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName(), dir.filePath(QStringLiteral("отчет.txt")));

    whenShown<QFileDialog>([](QFileDialog *dlg) { dlg->reject(); });
    EXPECT_FALSE(open.Execute());
}

TEST_F(QtTest, ColourDialogGivesAModelColour)
{
    // The colour is checked in both directions: clNavy must reach the Qt dialog as 0, 0, 128, and
    // the red picked there must come back as clRed.
    TColorDialog dlg(nullptr);
    dlg.SetColor(clNavy);
    QColor initial;
    whenShown<QColorDialog>([&](QColorDialog *d) {
        initial = d->currentColor();
        d->setCurrentColor(QColor(255, 0, 0));
        d->accept();
    });
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(initial, QColor(0, 0, 128));
    EXPECT_EQ(dlg.Color(), clRed);
}

namespace {

// A small form shared by the tests below, with one edit, a default OK button and a Cancel button.
// The controls are created with the form as owner, and the tests free the form alone.
class TDialogForm : public TForm {
public:
    explicit TDialogForm(TComponent *owner, const QString &caption) : TForm(owner)
    {
        SetCaption(caption);
        SetBounds(0, 0, 300, 120);
        SetPosition(poScreenCenter);
        edit = new TEdit(this);
        edit->SetParent(this);
        edit->SetBounds(10, 10, 200, 24);
        // The key tests wait for this edit to have the focus before they type into it.
        edit->SetTabStop(true);
        ok = new TButton(this);
        ok->SetParent(this);
        ok->SetBounds(10, 50, 80, 26);
        ok->SetCaption(QStringLiteral("OK"));
        ok->SetModalResult(mrOk);
        // Return pressed in the edit acts as this button, which closes a modal form with mrOk. The
        // Cancel button below answers Escape in the same way with mrCancel.
        ok->SetDefault(true);
        cancel = new TButton(this);
        cancel->SetParent(this);
        cancel->SetBounds(100, 50, 80, 26);
        cancel->SetCaption(QStringLiteral("Отказ"));
        cancel->SetModalResult(mrCancel);
        cancel->SetCancel(true);
    }
    TEdit *edit;
    TButton *ok;
    TButton *cancel;
};

}   // namespace

TEST_F(QtTest, ModalFormsNestAndReturnTheirResults)
{
    auto *outer = new TDialogForm(nullptr, QStringLiteral("Външен"));
    auto *inner = new TDialogForm(nullptr, QStringLiteral("Вътрешен"));
    QStringList order;
    TModalResult innerResult = mrNone;
    // later() puts the work off until the outer form's modal loop runs, so the inner form opens
    // inside that loop and not inside the show handler. The inner ShowModal blocks there, so the
    // click on the outer OK comes only after the inner form has been cancelled.
    outer->OnShow = [&](TObject *) {
        later([&] {
            innerResult = inner->ShowModal();   // a loop inside the outer form's loop
            order << QStringLiteral("inner done");
            QTest::mouseClick(TQtUIService::WidgetOf(outer->ok), Qt::LeftButton);
        });
    };
    inner->OnShow = [&](TObject *) {
        later([&] {
            save(TQtUIService::Grab(inner), QStringLiteral("modal_dialog"));
            QTest::mouseClick(TQtUIService::WidgetOf(inner->cancel), Qt::LeftButton);
        });
    };
    const TModalResult r = outer->ShowModal();
    order << QStringLiteral("outer done");
    EXPECT_EQ(innerResult, mrCancel);
    EXPECT_EQ(r, mrOk);
    EXPECT_EQ(order, (QStringList{QStringLiteral("inner done"), QStringLiteral("outer done")}));
    // ShowModal hides the form when it ends but does not free it, so both the model and the real
    // window are checked, and the test frees the two forms itself.
    EXPECT_FALSE(outer->Visible());
    EXPECT_FALSE(TQtUIService::WindowOf(outer)->isVisible());
    outer->Free();
    inner->Free();
}

TEST_F(QtTest, ModalFormEndsByKeysAndByItsWindowClose)
{
    // Return reaches the default button, Escape the cancel button, and closing the window counts
    // as a cancel though no button is pressed.
    struct Case {
        std::function<void(TDialogForm *)> act;
        TModalResult result;
    } cases[] = {
        {[](TDialogForm *f) { QTest::keyClick(TQtUIService::WidgetOf(f->edit), Qt::Key_Return); }, mrOk},
        {[](TDialogForm *f) { QTest::keyClick(TQtUIService::WidgetOf(f->edit), Qt::Key_Escape); }, mrCancel},
        {[](TDialogForm *f) { TQtUIService::WindowOf(f)->close(); }, mrCancel},
    };
    for (const Case &c : cases) {
        // Each case gets a new form, so no modal result or focus is carried over from the case
        // before.
        auto *f = new TDialogForm(nullptr, QStringLiteral("Диалог"));
        // The keys go to the focused edit, as a user's would: only once the window is active and the edit has
        // the focus.
        f->OnShow = [&c, f](TObject *) { whenFocused(f->edit, [&c, f] { c.act(f); }); };
        EXPECT_EQ(f->ShowModal(), c.result);
        f->Free();
    }
}

TEST_F(QtTest, FormReleasedByItsOwnHandlerDuringTheModalLoopGoesAfterIt)
{
    auto *f = new TDialogForm(nullptr, QStringLiteral("Освобождаване"));
    // Shows whether the form still exists without touching it, which a plain pointer could not do
    // after the release.
    TWeak<TDialogForm> weak(f);
    // The button's modal result and the release come from the same click. Release() must not
    // destroy the form at once, as its handler and its modal loop are still on the stack;
    // ShowModal still has to return mrOk.
    f->ok->OnClick = [f](TObject *) { f->Release(); };
    f->OnShow = [f](TObject *) { later([f] { QTest::mouseClick(TQtUIService::WidgetOf(f->ok), Qt::LeftButton); }); };
    EXPECT_EQ(f->ShowModal(), mrOk);
    // The postponed release is carried out while messages are processed, so the weak reference is
    // checked only after this.
    Application()->ProcessMessages();
    settle();
    EXPECT_FALSE(weak);
}

TEST_F(QtTest, KeysReachShortcutsAndFocusFollowsTheModel)
{
    auto *f = new TDialogForm(nullptr, QStringLiteral("Клавиши"));
    auto *list = new TActionList(f);
    auto *save = new TAction(f);
    save->SetActionList(list);
    save->SetShortCut(ShortCut('S', ssCtrl));
    int saved = 0;
    save->OnExecute = [&](TObject *) { ++saved; };
    auto *second = new TEdit(f);
    second->SetParent(f);
    second->SetBounds(10, 84, 200, 24);
    second->SetTabStop(true);
    second->OnExit = [](TObject *) { throw Exception(QStringLiteral("Невалидна стойност")); };
    f->Show();
    ASSERT_TRUE(waitFocus(TQtUIService::WidgetOf(f->edit)));
    // The key goes to the edit and not to the action: the shortcut has to be found through the
    // form's action list while a control has the focus.
    QTest::keyClick(TQtUIService::WidgetOf(f->edit), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saved, 1);

    // This move succeeds because the first edit has no exit handler. Only leaving the second edit
    // raises the exception.
    ASSERT_TRUE(waitFocus(TQtUIService::WidgetOf(second)));
    EXPECT_EQ(f->ActiveControl(), second);
    // Leaving the second edit is refused: the model keeps it and so does the window.
    TScriptedUIService scripted;   // the error box of the refusal is answered here
    // The expectation is matched by a part of the exception's text and must be in place before the
    // service is swapped in and the focus is moved.
    scripted.ExpectMessage(mrOk, QStringLiteral("Невалидна"));
    SetUIService(&scripted);
    // The focus is moved through the Qt widget, as a click or Tab would do it, so the refusal has
    // to travel from the window to the model and back.
    TQtUIService::WidgetOf(f->edit)->setFocus();
    // The refusal is reported and the focus goes back to the second edit.
    waitUntil(
        [&] {
            // Both conditions are awaited, since the message may be answered before the focus has
            // returned.
            return scripted.PendingExpectations() == 0 && QApplication::focusWidget() == TQtUIService::WidgetOf(second);
        },
        "the refused exit to be reported and the focus to come back");
    settle();
    // The fixture's service has to be put back before scripted goes out of scope, or a destroyed
    // object would remain installed.
    SetUIService(&ui);
    EXPECT_EQ(f->ActiveControl(), second);
    EXPECT_TRUE(TQtUIService::WidgetOf(second)->hasFocus());
    EXPECT_EQ(scripted.PendingExpectations(), 0);
    // The throwing handler is removed first, so that a loss of focus while the form is torn down
    // cannot raise the exception again.
    second->OnExit = nullptr;
    f->Free();
    settle();
}

TEST_F(QtTest, ToastShowsTheTextOverTheMainWindowWithoutTheFocus)
{
    auto *main = new TDialogForm(nullptr, QStringLiteral("Главен"));
    Application()->SetMainForm(main);
    main->Show();
    settle();
    TToastRequest r;
    r.Owner = main;
    // The text carries markup with an image tag. The tag must not show up in the label, while the
    // words of the message must.
    r.Text = QStringLiteral("<IMG src=\"IDX:2\">   <P align=\"center\">Записът е запазен</P>");
    r.IntervalMs = 0;
    const int h = ui.ShowToast(r);
    settle();
    auto *label = qobject_cast<QLabel *>(ui.ToastWidget(h));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_FALSE(label->text().contains(QStringLiteral("IDX:")));
    EXPECT_TRUE(label->text().contains(QStringLiteral("Записът е запазен")));
    EXPECT_FALSE(label->hasFocus());
    save(label->grab().toImage(), QStringLiteral("toast"));
    const QPoint centre = TQtUIService::WindowOf(main)->frameGeometry().center();
    // Two pixels are allowed for rounding: a centre computed from even and odd sizes can be one
    // pixel off in each direction.
    EXPECT_LE((label->geometry().center() - centre).manhattanLength(), 2);
    ui.CloseToast(h);
    settle();
    EXPECT_EQ(ui.ToastWidget(h), nullptr);
    // The main form is unset before it is freed, so that the application is not left holding a
    // form that is gone.
    Application()->SetMainForm(nullptr);
    main->Free();
}

// The toast's picture: the request's image index reaches the installed icon provider (or the text's image tag
// names it); without a provider, or when it has no picture for the index, a style icon stands in; no index, no
// picture.
TEST_F(QtTest, ToastDrawsThePictureOfItsImageIndex)
{
    // A picture of one solid colour lets a single pixel at its centre tell the provider's icon
    // from a style icon.
    QPixmap red(32, 32);
    red.fill(Qt::red);
    QList<int> asked;
    // The provider records each index it is asked for and has a picture only for 7 and 3; for
    // others it returns a null icon. It captures locals by reference, so it must be removed before
    // the test ends.
    SetQtIconProvider([&](int index) {
        asked << index;
        return index == 7 || index == 3 ? QIcon(red) : QIcon();
    });
    struct Case {
        int imageIndex;
        const char *text;
        QList<int> asked;
        bool picture;
        bool providers;   // the provider's red picture (else a style icon)
    };
    // The second row has no index in the request, so 3 is taken from the image tag in the text.
    // For 12 the provider is asked but has nothing, and a style icon is drawn. With neither an
    // index nor a tag the provider is not asked at all and no icon label is made.
    const Case cases[] = {
        {7, "Записът е запазен", {7}, true, true},
        {-1, "<IMG src=\"IDX:3\">   <P align=\"center\">Записът е запазен</P>", {3}, true, true},
        {12, "Няма картинка в списъка", {12}, true, false},
        {-1, "Без картинка", {}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The list is shared by all the cases, so it is emptied to compare just the calls of this
        // one.
        asked.clear();
        TToastRequest r;
        r.Text = QString::fromUtf8(c.text);
        r.ImageIndex = c.imageIndex;
        r.IntervalMs = 0;
        const int h = ui.ShowToast(r);
        settle();
        auto *toast = qobject_cast<QLabel *>(ui.ToastWidget(h));
        ASSERT_NE(toast, nullptr);
        EXPECT_EQ(asked, c.asked);
        EXPECT_FALSE(toast->text().contains(QStringLiteral("IDX:")));
        auto *picture = toast->findChild<QLabel *>(QStringLiteral("toastIcon"));
        ASSERT_EQ(picture != nullptr, c.picture);
        if (picture) {
            EXPECT_TRUE(picture->isVisible());
            ASSERT_FALSE(picture->pixmap().isNull());
            const QColor centre = picture->pixmap().toImage().pixelColor(picture->pixmap().rect().center());
            EXPECT_EQ(centre == QColor(Qt::red), c.providers);
            // The text keeps clear of the picture.
            EXPECT_GT(toast->contentsRect().left() + toast->margin(), picture->geometry().right());
            if (c.providers && c.imageIndex == 7) save(toast->grab().toImage(), QStringLiteral("toast-icon"));
        }
        ui.CloseToast(h);
        settle();
    }
    // Also sets up the last two checks: without a provider an index of 3 still gives a style icon,
    // while -1 gives none.
    SetQtIconProvider(nullptr);
    EXPECT_FALSE(QtIconOfImageIndex(3).isNull()) << "a style icon without a provider";
    EXPECT_TRUE(QtIconOfImageIndex(-1).isNull());
}

TEST_F(QtTest, ScreenCursorFollowsTheModel)
{
    Screen()->SetCursor(crHourGlass);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Qt keeps override cursors on a stack, so the second cursor has to replace the first and not
    // be pushed over it. Otherwise the single return to crDefault below would uncover the
    // hourglass, and the override cursor would not be null.
    Screen()->SetCursor(crSQLWait);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    Screen()->SetCursor(crDefault);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(QtTest, TheRendererGivesTheScreenItsLogicalResolution)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // A value is set first so that the zero after it has something to overwrite; 200 must survive.
    Screen()->SetPixelsPerInch(200);
    Screen()->SetPixelsPerInch(0);
    EXPECT_EQ(Screen()->PixelsPerInch(), 200) << "no resolution is not taken";
    // Constructing the service is what writes the primary screen's logical resolution, rounded to
    // a whole number, over the 200 set above.
    TQtUIService renderer;
    EXPECT_EQ(Screen()->PixelsPerInch(), qRound(screen->logicalDotsPerInch()));
}

TEST_F(QtTest, PopupMenuRunsTheChosenItem)
{
    auto *f = new TDialogForm(nullptr, QStringLiteral("Меню"));
    auto *menu = new TPopupMenu(f);
    int copies = 0;
    bool popupRan = false;
    menu->OnPopup = [&](TObject *) { popupRan = true; };
    menu->Items()->Add(NewItem(
        f, QStringLiteral("Копирай"), 0, [&](TObject *) { ++copies; }, QStringLiteral("miCopy")));
    // An item whose caption is a single dash must become a separator in the Qt menu. It still
    // counts as an entry, which puts the disabled item at position 2.
    menu->Items()->Add(NewItem(f, QStringLiteral("-"), 0, nullptr, QStringLiteral("miLine")));
    auto *off = NewItem(f, QStringLiteral("Изтрий"), 0, nullptr, QStringLiteral("miDelete"));
    off->SetEnabled(false);
    menu->Items()->Add(off);
    f->Show();
    settle();
    QStringList texts;
    // Arranged before Popup, which returns only after the menu has closed; that is why the results
    // can be checked right after it.
    whenShown<QMenu>([&](QMenu *m) {
        for (QAction *a : m->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        EXPECT_FALSE(m->actions().value(2)->isEnabled());
        // trigger() runs the item's handler but leaves the menu open, so close() is needed to let
        // Popup return.
        m->actions().value(0)->trigger();
        m->close();
    });
    menu->Popup(10, 10);
    EXPECT_TRUE(popupRan);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Копирай"), QStringLiteral("-"), QStringLiteral("Изтрий")}));
    EXPECT_EQ(copies, 1);
    f->Free();
}
}
