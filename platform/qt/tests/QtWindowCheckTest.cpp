// The window check finds what a user would see wrong in a shown window, each finding named by its control: a
// caption, tab or header that is an internal name, a clipped column header, overlapping controls, a window off the
// work area; a window without any of them has no finding.
#include "testkit/Print.h"
#include "testkit/QtFixture.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/qt/QtUIService.h"
#include "platform/qt/QtWindowCheck.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/UIService.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <functional>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtWindowCheckTestUnit {

namespace {

// Builds small windows with one thing wrong, or nothing wrong, and compares what the checks in
// qtcheck report with what is expected. Most tests start from the clean window of makeClean,
// change it, and read the result through findings, which shows the form, lets the events settle
// and runs the check. The placement test calls its check directly, and the message box test needs
// no window at all. The form has a class of its own because a caption equal to that class name is
// one of the faults to be found.
class TfCheckedWindow : public TForm {
public:
    using TForm::TForm;
};

// Holds one window at a time through the pointers below. The tests free only the form, since each
// control is constructed with it or with a parent on it.
class QtWindowCheckTest : public QtTest {
protected:
    void TearDown() override
    {
        // The form is null when a test made no window or has already freed it, as the table test
        // does after each case. It goes before the base class tears down, while the fixture is
        // still up.
        if (form) form->Free();
        QtTest::TearDown();
    }
    // A window whose every text is a user's text, its controls side by side.
    void makeClean()
    {
        form = new TfCheckedWindow(nullptr);
        form->SetName(QStringLiteral("fChecked"));
        form->SetCaption(QStringLiteral("Контрагенти"));
        form->SetPosition(poDesigned);
        form->SetBounds(10, 10, 500, 300);
        // The label covers x 8 to 128 and y 8 to 28, the edit x 140 to 340 and y 8 to 32, the list
        // x 8 to 488 and y 60 to 260. The tests place their extra controls in the gaps this
        // leaves: right of x 340, between y 32 and 60, and below y 260. Changing these numbers can
        // make those controls overlap and add findings the tests do not expect.
        label = new TLabel(form);
        label->SetName(QStringLiteral("lblName"));
        label->SetParent(form);
        label->SetBounds(8, 8, 120, 20);
        label->SetCaption(QStringLiteral("Име"));
        edit = new TEdit(form);
        edit->SetName(QStringLiteral("edName"));
        edit->SetParent(form);
        edit->SetBounds(140, 8, 200, 24);
        list = new TListView(form);
        list->SetName(QStringLiteral("lvLines"));
        list->SetParent(form);
        list->SetBounds(8, 60, 480, 200);
        list->SetViewStyle(vsReport);
        // Both columns are wide enough for their headers, so a clipped header appears only where a
        // test replaces the columns.
        list->AddColumn(QStringLiteral("Код"), 80);
        list->AddColumn(QStringLiteral("Наименование"), 200);
    }
    // Flattens each finding to "control: text", so that a whole result can be compared with an
    // empty list and a single one by its prefix. It can be called again after a change to the same
    // window, as the overlap and combo box tests do.
    QStringList findings()
    {
        form->Show();
        settle(50);
        QStringList out;
        for (const qtcheck::TWindowFinding &f : qtcheck::CheckWindow(form))
            out << f.Control + QStringLiteral(": ") + f.Text;
        return out;
    }

public:
    // Public because the spoil functions of the table test reach these members through a reference
    // to the fixture, and C++ refuses protected access through a base class reference even inside
    // a test body.
    TfCheckedWindow *form = nullptr;
    TLabel *label = nullptr;
    TEdit *edit = nullptr;
    TListView *list = nullptr;
};

}   // namespace

// The baseline for the other tests: if the clean window had a finding of its own, the tests that
// expect exactly one would fail for the wrong reason.
TEST_F(QtWindowCheckTest, AWindowAsAUserShouldSeeItHasNoFinding)
{
    makeClean();
    EXPECT_EQ(findings(), QStringList());
}

// Buttons whose designed width leaves the style's padding too little for the caption show it whole over the padding
// (on one line, or on the lines of a wrapped caption), with and without a tool bar that lays out its captions.
TEST_F(QtWindowCheckTest, AButtonShowsItsCaptionWholeWhereItsWidthHoldsTheText)
{
    makeClean();
    auto *b = new TButton(form);
    b->SetName(QStringLiteral("btnPost"));
    b->SetParent(form);
    b->SetCaption(QStringLiteral("Осчетоводяване"));
    // Measured with the button's own font, so the test holds whatever font is in use: the text
    // plus 8 pixels in all. The caption has to be set first, because the width is computed from
    // it.
    b->SetBounds(350, 8, UIService()->TextWidth(b->Caption(), *b->Font()) + 8, 25);
    // Shortened to end at y 180, which leaves room for the tool bar at y 190 to 220.
    list->SetBounds(8, 60, 480, 120);
    auto *bar = new TToolBar(form);
    bar->SetName(QStringLiteral("tbPost"));
    bar->SetParent(form);
    bar->SetBounds(8, 190, 480, 30);
    bar->SetShowCaptions(true);
    // No bounds are set on these buttons, unlike in the narrow tool button case further down, so
    // their widths are left to the bar.
    for (const char *caption : {"Осчетоводяване", "Осчетоводяване и печат", "Нов"}) {
        auto *t = new TToolButton(form);
        t->SetName(QStringLiteral("tbtn%1").arg(bar->ButtonCount()));
        t->SetCaption(QString::fromUtf8(caption));
        t->SetParent(bar);
    }
    EXPECT_EQ(findings(), QStringList());
}

// Runs each row on a fresh clean window with one fault added, and expects that fault to give
// exactly one finding.
TEST_F(QtWindowCheckTest, EachFaultIsFoundAndNamedByItsControl)
{
    // One row of the table: name appears in the trace of a failure, spoil adds the fault, control
    // is the name the finding must start with, and says is a part of its text. An empty control
    // means that no finding is expected.
    struct TCase {
        const char *name;
        std::function<void(QtWindowCheckTest &)> spoil;
        const char *control;
        const char *says;
    };
    // Some rows depend on exact values. The overlap row moves the edit to x 100, over the last 28
    // pixels of the label, which ends at 128; the pair is reported once, under the edit, with the
    // label named in the text. The caption "fCheckedWindow" is the class name without its leading
    // T, and differs from the form's actual name, fChecked.
    const TCase cases[] = {
        {"a label captioned with a component's name",
         [](QtWindowCheckTest &t) { t.label->SetCaption(QStringLiteral("edName")); }, "lblName", "is an internal name"},
        {"a window captioned with its class",
         [](QtWindowCheckTest &t) { t.form->SetCaption(QStringLiteral("TfCheckedWindow")); }, "fChecked",
         "is an internal name"},
        {"a window captioned with its own name",
         [](QtWindowCheckTest &t) { t.form->SetCaption(QStringLiteral("fChecked")); }, "fChecked",
         "is an internal name"},
        {"a column header that is a component's name",
         [](QtWindowCheckTest &t) {
             // The clean columns go first, so the bad header is the only column. The finding
             // carries the name of the list, as a column has no control name of its own.
             t.list->ClearColumns();
             t.list->AddColumn(QStringLiteral("lvLines"), 120);
         },
         "lvLines", "is an internal name"},
        {"a column narrower than its header",
         [](QtWindowCheckTest &t) {
             t.list->ClearColumns();
             // Only this column is too narrow; the next one has room for its short header, which
             // keeps the result at one finding.
             t.list->AddColumn(QStringLiteral("Наименование на стоката"), 30);
             t.list->AddColumn(QStringLiteral("Цена"), 80);
         },
         "lvLines", "needs"},
        {"two controls over each other", [](QtWindowCheckTest &t) { t.edit->SetBounds(100, 10, 200, 24); }, "edName",
         "overlaps lblName"},
        {"a window captioned with the name its class gives its forms",
         [](QtWindowCheckTest &t) { t.form->SetCaption(QStringLiteral("fCheckedWindow")); }, "fChecked",
         "is an internal name"},
        {"a label with a text and no size that does not size itself",
         [](QtWindowCheckTest &t) {
             // With auto-size left on, the label would take the size of its text and there would
             // be nothing to find, as ALabelWithATextAndNoSizeTakesTheSizeOfItsText shows.
             t.label->SetAutoSize(false);
             t.label->SetBounds(8, 8, 0, 0);
         },
         "lblName", "is set on a control of size 0x0"},
        {"a check box with a text and no size",
         [](QtWindowCheckTest &t) {
             auto *box = new TCheckBox(t.form);
             box->SetName(QStringLiteral("cbActive"));
             box->SetParent(t.form);
             box->SetCaption(QStringLiteral("Активен"));
             // At y 36 the box lies between the edit and the list, so its missing size is all that
             // can be reported.
             box->SetBounds(8, 36, 0, 0);
         },
         "cbActive", "is set on a control of size 0x0"},
        {"a column headed by a field name of the window's data",
         [](QtWindowCheckTest &t) {
             // Nothing connects this data set to the list. That the form has a data set with such
             // a field is enough for the header to count as an internal name.
             auto *data = new TClientDataSet(t.form);
             data->SetName(QStringLiteral("cdsLines"));
             data->AddFieldDef(QStringLiteral("AccountDimension_Id"), TFieldType::ftWideString, 20);
             data->CreateDataSet();
             t.list->ClearColumns();
             // The width of 200 leaves room for the long name, so that no clipped header is
             // reported as well.
             t.list->AddColumn(QStringLiteral("AccountDimension_Id"), 200);
         },
         "lvLines", "\"AccountDimension_Id\" is an internal name"},
        {"a data grid's column headed by its raw field name",
         [](QtWindowCheckTest &t) {
             auto *data = new TClientDataSet(t.form);
             data->SetName(QStringLiteral("cdsLines"));
             data->AddFieldDef(QStringLiteral("Contragent_Id"), TFieldType::ftWideString, 20);
             data->CreateDataSet();
             data->Append();
             data->FieldByName(QStringLiteral("Contragent_Id"))->SetAsString(QStringLiteral("К-1"));
             data->Post();
             auto *source = new TDataSource(t.form);
             source->SetDataSet(data);
             // The grid takes the very place of the list, so the list has to go or the two would
             // overlap.
             t.list->Free();
             t.list = nullptr;
             auto *grid = new TwwDBGrid(t.form);
             grid->SetName(QStringLiteral("dbgLines"));
             grid->SetParent(t.form);
             grid->SetBounds(8, 60, 480, 200);
             // No column title is set anywhere, so the grid falls back on the field name as its
             // header.
             grid->SetDataSource(source);
         },
         "dbgLines", "the column header \"Contragent_Id\" is an internal name"},
        {"a button too narrow for its caption",
         [](QtWindowCheckTest &t) {
             auto *b = new TButton(t.form);
             b->SetName(QStringLiteral("btnPost"));
             b->SetParent(t.form);
             b->SetCaption(QStringLiteral("Осчетоводяване"));
             // Forty pixels are too few for the text itself, not just for the padding, which is
             // the line between this case and the button test above.
             b->SetBounds(350, 8, 40, 25);
         },
         "btnPost", "is cut off: it needs"},
        {"a wrapped button caption with lines left over",
         [](QtWindowCheckTest &t) {
             auto *b = new TButton(t.form);
             b->SetName(QStringLiteral("btnPost"));
             b->SetParent(t.form);
             // Wrapping lets the text use several lines, but a button of 60 by 25 has no room for
             // all of them, so here the height is what falls short.
             b->SetWordWrap(true);
             b->SetCaption(QStringLiteral("Осчетоводяване и печат на документите"));
             b->SetBounds(350, 8, 60, 25);
         },
         "btnPost", "is cut off"},
        {"a tool button too narrow for its caption",
         [](QtWindowCheckTest &t) {
             auto *bar = new TToolBar(t.form);
             bar->SetName(QStringLiteral("tbPost"));
             bar->SetParent(t.form);
             bar->SetBounds(350, 8, 120, 22);
             auto *b = new TToolButton(t.form);
             b->SetName(QStringLiteral("tbtnPost"));
             b->SetParent(bar);
             b->SetCaption(QStringLiteral("Осчетоводяване"));
             // These bounds are relative to the bar, so the button lies inside it and only its
             // width of 40 is at fault.
             b->SetBounds(2, 2, 40, 18);
         },
         "tbtnPost", "is cut off: it needs"},
        {"a label cut to its room, its whole caption left in its hint",
         [](QtWindowCheckTest &t) {
             auto *l = new TLabel(t.form);
             l->SetName(QStringLiteral("lblTotal"));
             l->SetParent(t.form);
             // The caption is already shortened in the text itself, so it fits its bounds. Only
             // the hint, which begins with the same words and goes on, shows that something was
             // left out.
             l->SetCaption(QStringLiteral("Стойност без..."));
             l->SetHint(QStringLiteral("Стойност без ДДС във валута"));
             l->SetShowHint(true);
             l->SetBounds(350, 8, 120, 18);
         },
         "lblTotal", "\" is cut to \""},
        {"a window without a control a user can work with",
         [](QtWindowCheckTest &t) {
             // What remains is the label, which shows text but takes no input. The next makeClean
             // sets all the pointers anew.
             t.edit->Free();
             t.list->Free();
         },
         "fChecked", "no control a user can work with"},
        {"a window past the work area's edge",
         [](QtWindowCheckTest &t) {
             // On a work area 1920 pixels wide starting at 0, right() is 1919, so the form is
             // asked to start at 1819 and would reach about 400 pixels past the edge.
             const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
             t.form->SetBounds(area.right() - 100, 10, 500, 300);
         },
         "", ""},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.name);
        makeClean();
        c.spoil(*this);
        const QStringList found = findings();
        if (QString::fromLatin1(c.control).isEmpty()) {
            // The renderer keeps a window of its own inside the work area: nothing to find.
            EXPECT_EQ(found, QStringList());
        } else {
            // Exactly one, so a fault that sets off a second check fails here too. The assertion
            // leaves the test at once, and TearDown then frees the form.
            ASSERT_EQ(found.size(), 1) << found.join(u'\n').toStdString();
            EXPECT_TRUE(found.at(0).startsWith(QString::fromLatin1(c.control) + QStringLiteral(": ")))
                << found.at(0).toStdString();
            EXPECT_TRUE(found.at(0).contains(QString::fromLatin1(c.says))) << found.at(0).toStdString();
        }
        form->Free();
        // Cleared so that TearDown does not free the last case's form a second time.
        form = nullptr;
    }
}

TEST_F(QtWindowCheckTest, AButtonEmbeddedInAFieldIsNoOverlap)
{
    makeClean();
    auto *button = new TButton(form);
    button->SetName(QStringLiteral("btnChoose"));
    button->SetParent(form);
    button->SetCaption(QStringLiteral("..."));
    // Left is 140 + 200 - 22 = 318, so the button covers x 318 to 338 and y 10 to 30, wholly
    // inside the edit, which ends at x 340 and y 32.
    button->SetBounds(edit->Left() + edit->Width() - 22, edit->Top() + 2, 20, 20);
    EXPECT_EQ(findings(), QStringList());
    // Half out of the field, it overlaps it.
    button->SetLeft(edit->Left() + edit->Width() - 10);
    // The button now starts at 330 and ends at 350, ten of its twenty pixels beyond the edit. The
    // finding is named after the button, not the field.
    const QStringList found = findings();
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found.at(0).startsWith(QStringLiteral("btnChoose: overlaps edName"))) << found.at(0).toStdString();
}

// A label declared with a text and no size sizes itself to its text (as labels do unless told not to): it is seen.
TEST_F(QtWindowCheckTest, ALabelWithATextAndNoSizeTakesTheSizeOfItsText)
{
    makeClean();
    auto *balance = new TLabel(form);
    balance->SetName(QStringLiteral("lblBalance"));
    balance->SetParent(form);
    balance->SetLeft(8);
    // Below the list, which ends at y 260. Only the position is set; the size must come from the
    // caption.
    balance->SetTop(272);
    balance->SetCaption(QStringLiteral("Салдо продажби: 0.00"));
    EXPECT_EQ(findings(), QStringList());
    QWidget *w = TQtUIService::WidgetOf(balance);
    ASSERT_NE(w, nullptr);
    // Loose lower bounds, as the exact size depends on the font. They only prove that the label
    // did not stay at zero.
    EXPECT_GT(w->width(), 60);
    EXPECT_GT(w->height(), 8);
    // The control must report the new width as well, not just its widget, or code that lays out by
    // Width would still see an empty label.
    EXPECT_GT(balance->Width(), 60);
}

// A data combo box over an option list shows the caption of the stored number; one that shows the number itself
// while its list has the caption is a finding.
TEST_F(QtWindowCheckTest, AComboBoxShowingAStoredCodeWhereItsListHasTheCaptionIsFound)
{
    makeClean();
    auto *data = new TClientDataSet(form);
    data->SetName(QStringLiteral("cdsCard"));
    data->AddFieldDef(QStringLiteral("Blocked"), TFieldType::ftInteger);
    data->CreateDataSet();
    data->Append();
    // The record is posted before the combo box is connected, so the box has the stored 1 to show
    // as soon as it gets its field.
    data->FieldByName(QStringLiteral("Blocked"))->SetAsInteger(1);
    data->Post();
    auto *source = new TDataSource(form);
    source->SetDataSet(data);
    auto *combo = new TDBComboBox(form);
    combo->SetName(QStringLiteral("cbBlocked"));
    combo->SetParent(form);
    // Fits exactly between its neighbours: below the edit, which ends at y 32, and down to y 60,
    // where the list starts. Touching edges are no overlap.
    combo->SetBounds(140, 36, 200, 24);
    // The order matters: counted from zero, item 1 is "Блокиран", the caption the finding must
    // name for the stored 1.
    for (const char *c : {"Активен", "Блокиран"}) combo->Items()->Add(QString::fromUtf8(c));
    combo->SetDataSource(source);
    combo->SetDataField(QStringLiteral("Blocked"));
    // The field's captions come after the combo box showed the number: it still shows "1".
    data->FieldByName(QStringLiteral("Blocked"))->OnGetText = TFieldGetTextEvent([](TField *f, QString &text, bool) {
        text = f->AsInteger() == 1 ? QStringLiteral("Блокиран") : QStringLiteral("Активен");
    });
    QStringList found = findings();
    ASSERT_EQ(found.size(), 1) << found.join(u'\n').toStdString();
    EXPECT_TRUE(found.at(0).startsWith(QStringLiteral("cbBlocked: shows the stored code \"1\" where its list has "
                                                      "\"Блокиран\"")))
        << found.at(0).toStdString();
    // Shown again from the record, it shows the caption: nothing to find.
    data->Edit();
    // Cancelling an edit that changed nothing keeps the stored 1. The pair serves only to make the
    // combo box read its text again, this time through OnGetText.
    data->Cancel();
    EXPECT_EQ(findings(), QStringList());
}

// What a message box shows a user is checked before it is shown: its text, its buttons, a raw error.
TEST(QtMessageBoxCheck, ABoxWithoutATextALoneNoOrARawErrorIsAFinding)
{
    // The rows without a finding matter as much as the others: a file path, a server name or an
    // abbreviation in Latin letters inside a user's sentence must not be taken for a raw error.
    const struct {
        const char *text;
        TMsgDlgButtons buttons;
        const char *finding;   // empty: none
    } cases[] = {
        {"Документът е записан.", {mbOK}, ""},
        {"Желаете ли да запишете промените?", mbYesNoCancel, ""},
        {"Няма избран запис.", MsgButtons({mbNo}), "only button is \"Не\""},
        {"", {mbOK}, "without a text"},
        {"no such column: N_Item.Foo", {mbOK}, "raw error"},
        {"UNIQUE constraint failed: N_Contragent.Code", {mbOK}, "raw error"},
        {"Access violation at address 0040 in module Corvan", {mbOK}, "raw error"},
        {"List index out of bounds (3)", {mbOK}, "raw error"},
        {"Файлът C:/Temp/Export.xlsx не може да бъде записан.", {mbOK}, ""},
        {"Грешка при връзка с SMTP сървъра mail.demotrade.bg", {mbOK}, ""},
    };
    for (const auto &c : cases) {
        TMessageBoxRequest r;
        r.Text = QString::fromUtf8(c.text);
        r.Buttons = c.buttons;
        // The request is only filled in and checked, no box opens. The findings are plain strings,
        // as there is no control to name.
        const QStringList found = qtcheck::CheckMessageBox(r);
        if (*c.finding == 0) {
            EXPECT_TRUE(found.isEmpty()) << c.text << ": " << found.join(u';').toStdString();
        } else {
            ASSERT_EQ(found.size(), 1) << c.text << ": " << found.join(u';').toStdString();
            EXPECT_TRUE(found.at(0).contains(QString::fromUtf8(c.finding))) << found.at(0).toStdString();
        }
    }
}

// Covers what the table test cannot: SetBounds past the edge is brought back inside the work area,
// so here the widget itself is moved.
TEST_F(QtWindowCheckTest, AShownWindowOutsideTheWorkAreaIsFound)
{
    makeClean();
    form->Show();
    settle(30);
    // The check takes no window and looks at the top-level ones by itself, so the result must be
    // empty before the move for the single finding afterwards to mean anything.
    EXPECT_TRUE(qtcheck::CheckTopLevelPlacement().isEmpty());
    // Moved off by the window system (the user, a window manager): the check sees where it is.
    QWidget *w = TQtUIService::WindowOf(form);
    ASSERT_NE(w, nullptr);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Moves the widget directly, past the form's own SetBounds. On a work area ending at x 1919
    // the window starts at 1869, with only about 50 of its 500 pixels still inside.
    w->move(area.right() - 50, area.top() + 10);
    settle(30);
    const QList<qtcheck::TWindowFinding> found = qtcheck::CheckTopLevelPlacement();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.at(0).Control, "fChecked");
    EXPECT_TRUE(found.at(0).Text.contains(QStringLiteral("outside the work area")));
}

}   // namespace QtWindowCheckTestUnit
