// The window check finds what a user would see wrong in a shown window, each finding named by its control: a
// caption, tab or header that is an internal name, a clipped column header, overlapping controls, a window off the
// work area; a window without any of them has no finding.
#include "testkit/Print.h"
#include "testkit/QtFixture.h"

#include "platform/qt/QtUIService.h"
#include "platform/qt/QtWindowCheck.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <functional>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtWindowCheckTestUnit {

namespace {

class TfCheckedWindow : public TForm {
public:
    using TForm::TForm;
};

class QtWindowCheckTest : public QtTest {
protected:
    void TearDown() override
    {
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
        list->AddColumn(QStringLiteral("Код"), 80);
        list->AddColumn(QStringLiteral("Наименование"), 200);
    }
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
    TfCheckedWindow *form = nullptr;
    TLabel *label = nullptr;
    TEdit *edit = nullptr;
    TListView *list = nullptr;
};

}   // namespace

TEST_F(QtWindowCheckTest, AWindowAsAUserShouldSeeItHasNoFinding)
{
    makeClean();
    EXPECT_EQ(findings(), QStringList());
}

TEST_F(QtWindowCheckTest, EachFaultIsFoundAndNamedByItsControl)
{
    struct TCase {
        const char *name;
        std::function<void(QtWindowCheckTest &)> spoil;
        const char *control;
        const char *says;
    };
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
             t.list->ClearColumns();
             t.list->AddColumn(QStringLiteral("lvLines"), 120);
         },
         "lvLines", "is an internal name"},
        {"a column narrower than its header",
         [](QtWindowCheckTest &t) {
             t.list->ClearColumns();
             t.list->AddColumn(QStringLiteral("Наименование на стоката"), 30);
             t.list->AddColumn(QStringLiteral("Цена"), 80);
         },
         "lvLines", "needs"},
        {"two controls over each other", [](QtWindowCheckTest &t) { t.edit->SetBounds(100, 10, 200, 24); }, "edName",
         "overlaps lblName"},
        {"a window past the work area's edge",
         [](QtWindowCheckTest &t) {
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
            ASSERT_EQ(found.size(), 1) << found.join(u'\n').toStdString();
            EXPECT_TRUE(found.at(0).startsWith(QString::fromLatin1(c.control) + QStringLiteral(": ")))
                << found.at(0).toStdString();
            EXPECT_TRUE(found.at(0).contains(QString::fromLatin1(c.says))) << found.at(0).toStdString();
        }
        form->Free();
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
    button->SetBounds(edit->Left() + edit->Width() - 22, edit->Top() + 2, 20, 20);
    EXPECT_EQ(findings(), QStringList());
    // Half out of the field, it overlaps it.
    button->SetLeft(edit->Left() + edit->Width() - 10);
    const QStringList found = findings();
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found.at(0).startsWith(QStringLiteral("btnChoose: overlaps edName"))) << found.at(0).toStdString();
}

TEST_F(QtWindowCheckTest, AShownWindowOutsideTheWorkAreaIsFound)
{
    makeClean();
    form->Show();
    settle(30);
    EXPECT_TRUE(qtcheck::CheckTopLevelPlacement().isEmpty());
    // Moved off by the window system (the user, a window manager): the check sees where it is.
    QWidget *w = TQtUIService::WindowOf(form);
    ASSERT_NE(w, nullptr);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    w->move(area.right() - 50, area.top() + 10);
    settle(30);
    const QList<qtcheck::TWindowFinding> found = qtcheck::CheckTopLevelPlacement();
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.at(0).Control, "fChecked");
    EXPECT_TRUE(found.at(0).Text.contains(QStringLiteral("outside the work area")));
}

}   // namespace QtWindowCheckTestUnit
