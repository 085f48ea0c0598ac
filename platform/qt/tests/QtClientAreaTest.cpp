// A form's client area as a user sees it when the window is smaller than its controls: the controls keep their
// designed sizes and scroll (top and bottom panels never lie over each other), the area that scrolls is the least
// the controls need and does not grow by laying out again, and a window large again shows no scroll bar. A control's
// colours set back to the window's (the window-text font colour, the face colour) draw as before they were changed.
#include "testkit/QtFixture.h"

#include "platform/qt/QtUIService.h"
#include "platform/qt/QtWindowCheck.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <functional>

// Its own scope: the test files of an executable are compiled together in batches.
namespace QtClientAreaTestUnit {

namespace {

// A document card as designed: an information bar on top, a button panel at the bottom (its buttons placed by
// hand, the last ending at x 390), and the lines' pages filling the rest, one page with a note field far down.
class TfCard : public TForm {
public:
    explicit TfCard(TComponent *owner) : TForm(owner)
    {
        SetName(QStringLiteral("fCard"));
        SetCaption(QStringLiteral("Документ"));
        SetPosition(poDesigned);
        SetBounds(20, 20, 480, 420);
        info = make<TPanel>(this, "pInfo", alTop, 0, 0, 480, 120);
        buttons = make<TPanel>(this, "pButtons", alBottom, 0, 360, 480, 60);
        for (int i = 0; i < 3; ++i) {
            auto *b = make<TButton>(buttons,
                                    i == 0       ? "btnSave"
                                        : i == 1 ? "btnPost"
                                                 : "btnClose",
                                    alNone, 10 + i * 130, 15, 120, 28);
            b->SetCaption(i == 0       ? QStringLiteral("Запис")
                              : i == 1 ? QStringLiteral("Осчетоводи")
                                       : QStringLiteral("Изход"));
        }
        pages = make<TPageControl>(this, "pcLines", alClient, 0, 120, 480, 240);
        sheet = new TTabSheet(this);
        sheet->SetName(QStringLiteral("tsNote"));
        sheet->SetCaption(QStringLiteral("Бележка"));
        sheet->SetPageControl(pages);
        note = make<TEdit>(sheet, "edNote", alNone, 8, 150, 200, 24);
    }
    template <class T> T *make(TWinControl *parent, const char *name, TAlign align, int x, int y, int w, int h)
    {
        auto *c = new T(this);
        c->SetName(QString::fromLatin1(name));
        c->SetParent(parent);
        c->SetBounds(x, y, w, h);
        c->SetAlign(align);
        if (auto *p = dynamic_cast<TPanel *>(c)) p->SetCaption(QString());
        return c;
    }
    TPanel *info = nullptr, *buttons = nullptr;
    TPageControl *pages = nullptr;
    TTabSheet *sheet = nullptr;
    TEdit *note = nullptr;
};

class QtClientAreaTest : public QtTest {
protected:
    void TearDown() override
    {
        if (form) form->Free();
        QtTest::TearDown();
    }
    void show()
    {
        form = new TfCard(nullptr);
        showMade();
    }
    // Shows the form the case has made and finds its client area's scroll area.
    void showMade()
    {
        form->Show();
        settle(50);
        scroll = TQtUIService::WindowOf(form)->findChild<QScrollArea *>(QStringLiteral("corvanClientScroll"));
        ASSERT_NE(scroll, nullptr);
    }
    void resizeWindow(int w, int h)
    {
        form->SetBounds(form->Left(), form->Top(), w, h);
        settle(50);
    }
    QStringList findings() const
    {
        QStringList out;
        for (const qtcheck::TWindowFinding &f : qtcheck::CheckWindow(form))
            out << f.Control + QStringLiteral(": ") + f.Text;
        return out;
    }
    // The height the card's controls need: the two panels and, between them, the tab row and the note field.
    int leastHeight() const
    {
        QWidget *pagesWidget = TQtUIService::WidgetOf(form->pages);
        QWidget *sheetWidget = TQtUIService::WidgetOf(form->sheet);
        const int tabRow = pagesWidget->height() - sheetWidget->height();
        return form->info->Height() + form->buttons->Height() + tabRow + form->note->Top() + form->note->Height();
    }

    TfCard *form = nullptr;
    QScrollArea *scroll = nullptr;
};

}   // namespace

TEST_F(QtClientAreaTest, AWindowLargeEnoughShowsItsControlsWithoutScrolling)
{
    show();
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_EQ(scroll->widget()->size(), scroll->viewport()->size());
    EXPECT_EQ(form->buttons->Top() + form->buttons->Height(), scroll->viewport()->height());
    EXPECT_EQ(findings(), QStringList());
}

TEST_F(QtClientAreaTest, AWindowSmallerThanItsControlsScrollsThemInsteadOfLayingThemOverEachOther)
{
    show();
    const int least = leastHeight();
    struct TCase {
        const char *what;
        int width, height;
        bool down, across;
    };
    const TCase cases[] = {
        {"lower than the controls", 480, 200, true, false},
        {"narrower than the buttons", 300, 420, false, true},
        {"both", 250, 160, true, true},
        {"large again", 480, 420, false, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        resizeWindow(c.width, c.height);
        EXPECT_EQ(findings(), QStringList());
        EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), c.down);
        EXPECT_EQ(scroll->horizontalScrollBar()->isVisible(), c.across);
        const QSize client = scroll->widget()->size();
        if (c.down) {
            EXPECT_EQ(client.height(), least);
        } else {
            EXPECT_EQ(client.height(), scroll->viewport()->height());
        }
        if (c.across) {
            EXPECT_EQ(client.width(), 10 + 2 * 130 + 120) << "to the last button's right edge";
        } else {
            EXPECT_EQ(client.width(), scroll->viewport()->width());
        }
        // The bottom panel stands below the information bar, at the client area's foot.
        EXPECT_GE(form->buttons->Top(), form->info->Top() + form->info->Height());
        EXPECT_EQ(form->buttons->Top() + form->buttons->Height(), client.height());
        // The form's size stays its window's client area, not the scrolled area's.
        EXPECT_EQ(form->Height(), scroll->height());
    }
}

TEST_F(QtClientAreaTest, LayingOutAgainNeverGrowsTheScrolledArea)
{
    show();
    resizeWindow(480, 180);
    const QSize first = scroll->widget()->size();
    // Layouts from every side: the form's bounds told again, a panel's height changed and changed back, the page
    // shown again; the area needed stays the one the design asks for.
    for (int i = 0; i < 5; ++i) {
        form->SetBounds(form->Left(), form->Top(), 480, 180);
        form->info->SetHeight(121);
        form->info->SetHeight(120);
        form->pages->SetActivePage(form->sheet);
        settle(20);
    }
    EXPECT_EQ(scroll->widget()->size(), first);
    EXPECT_EQ(first.height(), leastHeight());
    // A taller bottom panel asks for more room at once, past the card's designed height too (the note field would
    // lie under the panel otherwise).
    form->buttons->SetHeight(100);
    settle(30);
    EXPECT_EQ(scroll->widget()->height(), first.height() + 40);
    form->buttons->SetHeight(60);
    form->info->SetHeight(40);
    settle(30);
    EXPECT_EQ(scroll->widget()->height(), first.height() - 80);
    EXPECT_EQ(findings(), QStringList());
}

// A page with a right-hand panel beside its fields, the card designed too narrow for both (the panel would lie over
// the widest field): the card opens wide enough for the fields and the panel side by side; made narrower, it
// scrolls across, the panel still beside the fields; the information bar's wide label under a short text asks for
// no room of its own.
TEST_F(QtClientAreaTest, ARightHandPanelStandsBesideTheFieldsAtEverySize)
{
    form = new TfCard(nullptr);
    auto *name = form->make<TEdit>(form->sheet, "edName", alNone, 8, 10, 320, 24);
    auto *side = form->make<TPanel>(form->sheet, "pSide", alRight, 0, 0, 200, 100);
    auto *info = form->make<TLabel>(form->info, "lblInfo", alNone, 8, 5, 900, 15);
    info->SetCaption(QStringLiteral("Склад"));
    ASSERT_NO_FATAL_FAILURE(showMade());
    QWidget *nameWidget = TQtUIService::WidgetOf(name);
    QWidget *sideWidget = TQtUIService::WidgetOf(side);
    auto besideEachOther = [&] {
        const QRect n(nameWidget->mapTo(scroll->widget(), QPoint(0, 0)), nameWidget->size());
        const QRect p(sideWidget->mapTo(scroll->widget(), QPoint(0, 0)), sideWidget->size());
        return n.right() < p.left() && scroll->widget()->rect().contains(p);
    };
    EXPECT_GT(form->Width(), 480) << "opened wider than designed";
    EXPECT_LT(form->Width(), 900) << "the label's short text asks for no room";
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(besideEachOther());
    EXPECT_EQ(findings(), QStringList());
    const int opened = form->Width();
    for (int width : {480, 300, opened}) {
        SCOPED_TRACE(width);
        resizeWindow(width, 420);
        EXPECT_EQ(scroll->horizontalScrollBar()->isVisible(), width < opened);
        EXPECT_TRUE(besideEachOther());
        EXPECT_EQ(findings(), QStringList());
    }
}

// A details part placed below the form's designed bottom edge is hidden by design until the window is made taller:
// the window opens at its designed height without a scroll bar, and shows the part once it is doubled.
TEST_F(QtClientAreaTest, ADetailsPartBelowTheDesignedHeightAsksForNoRoom)
{
    form = new TfCard(nullptr);
    form->buttons->SetAlign(alNone);
    form->pages->SetAlign(alNone);
    form->pages->SetHeight(200);
    form->buttons->SetTop(300);
    form->SetHeight(360);
    auto *log = form->make<TMemo>(form, "mLog", alNone, 6, 380, 460, 300);
    ASSERT_NO_FATAL_FAILURE(showMade());
    EXPECT_EQ(form->Height(), 360);
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    EXPECT_EQ(scroll->widget()->height(), scroll->viewport()->height());
    resizeWindow(form->Width(), 720);
    EXPECT_EQ(form->Height(), 720);
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    QWidget *logWidget = TQtUIService::WidgetOf(log);
    EXPECT_TRUE(scroll->viewport()->rect().contains(
        QRect(logWidget->mapTo(scroll->viewport(), QPoint(0, 0)), logWidget->size())));
}

// A top panel whose page holds a second row below its declared height, and a bottom panel whose group box is taller
// than the panel: each grows to hold its controls, at the window's size and at a smaller one, so none is cut off;
// the window check finds a control past its container's edge and a check box too narrow for its caption.
TEST_F(QtClientAreaTest, ATopOrBottomPanelGrowsToHoldItsControls)
{
    form = new TfCard(nullptr);
    auto *filter = form->make<TPageControl>(form->info, "pcFilter", alClient, 0, 0, 480, 120);
    auto *filterPage = new TTabSheet(form);
    filterPage->SetName(QStringLiteral("tsFilter"));
    filterPage->SetCaption(QStringLiteral("Общи данни"));
    filterPage->SetPageControl(filter);
    auto *secondRow = form->make<TEdit>(filterPage, "edSecondRow", alNone, 8, 38, 150, 23);
    form->info->SetHeight(60);   // the page is shorter than the second row reaches
    auto *total = form->make<TGroupBox>(form->buttons, "gbTotal", alNone, 395, 2, 80, 90);
    total->SetCaption(QStringLiteral("Общо сума"));
    ASSERT_NO_FATAL_FAILURE(showMade());
    auto inside = [](const TControl *c) {
        QWidget *w = TQtUIService::WidgetOf(c);
        return w && w->parentWidget() && w->parentWidget()->rect().contains(w->geometry());
    };
    for (int height : {420, 250}) {
        SCOPED_TRACE(height);
        resizeWindow(480, height);
        EXPECT_TRUE(inside(secondRow));
        EXPECT_TRUE(inside(total));
        EXPECT_GE(form->buttons->Height(), total->Top() + total->Height());
        EXPECT_EQ(findings(), QStringList());
    }
    // Laying out again keeps the grown heights.
    const int infoHeight = form->info->Height(), buttonsHeight = form->buttons->Height();
    resizeWindow(480, 420);
    EXPECT_EQ(form->info->Height(), infoHeight);
    EXPECT_EQ(form->buttons->Height(), buttonsHeight);

    // What the check finds: a control moved past its container's edge, a caption wider than its check box.
    auto *check = form->make<TCheckBox>(form->buttons, "cbDelete", alNone, 10, 50, 60, 21);
    check->SetCaption(QStringLiteral("Изтр. на счет. записи при анулиране"));
    settle(50);
    const QStringList found = findings();
    ASSERT_EQ(found.size(), 1) << found.join(u'\n').toStdString();
    EXPECT_TRUE(found[0].startsWith(QStringLiteral("cbDelete: the caption"))) << found[0].toStdString();
    check->SetWidth(315);
    secondRow->SetTop(-20);
    settle(50);
    const QStringList cut = findings();
    ASSERT_EQ(cut.size(), 1) << cut.join(u'\n').toStdString();
    EXPECT_TRUE(cut[0].startsWith(QStringLiteral("edSecondRow: is cut off by its container's edge")))
        << cut[0].toStdString();
}

// A control's font colour or colour set back to the window's: its palette is what it was before the change, in every
// state (a disabled label is greyed again, not left in the colour it had).
TEST_F(QtClientAreaTest, AColourSetBackToTheWindowsColourDrawsAsBefore)
{
    show();
    auto *label = form->make<TLabel>(form->info, "lblDue", alNone, 10, 10, 160, 20);
    label->SetCaption(QStringLiteral("Просрочено"));
    auto *edit = form->make<TEdit>(form->info, "edDue", alNone, 10, 40, 160, 24);
    auto *panel = form->make<TPanel>(form->info, "pState", alNone, 200, 10, 100, 60);
    settle(30);
    struct TCase {
        const char *what;
        TControl *control;
        bool font;   // the font colour, else the control's colour
        QList<QPalette::ColorRole> roles;
    };
    const TCase cases[] = {
        {"a label's font", label, true, {QPalette::WindowText}},
        {"an edit's font", edit, true, {QPalette::Text, QPalette::WindowText}},
        {"a panel's font", panel, true, {QPalette::WindowText, QPalette::ButtonText}},
        {"a panel's colour", panel, false, {QPalette::Window, QPalette::Base}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        QWidget *w = TQtUIService::WidgetOf(c.control);
        ASSERT_NE(w, nullptr);
        const QPalette before = w->palette();
        const bool filled = w->autoFillBackground();
        if (c.font)
            c.control->Font()->SetColor(clRed);
        else
            c.control->SetColor(clYellow);
        const QColor changed = c.font ? QColor(Qt::red) : QColor(Qt::yellow);
        for (QPalette::ColorRole role : c.roles) EXPECT_EQ(w->palette().color(QPalette::Active, role), changed);
        if (c.font)
            c.control->Font()->SetColor(clWindowText);
        else
            c.control->SetColor(clBtnFace);
        for (QPalette::ColorRole role : c.roles)
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                EXPECT_EQ(w->palette().color(group, role), before.color(group, role)) << int(group) << " " << int(role);
        EXPECT_EQ(w->autoFillBackground(), filled);
    }
    // Drawn: the label shows no red pixel once its colour is back.
    label->Font()->SetColor(clRed);
    settle(20);
    auto redPixels = [&] {
        const QImage img = TQtUIService::WidgetOf(label)->grab().toImage();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor p = img.pixelColor(x, y);
                if (p.red() > 180 && p.green() < 80 && p.blue() < 80) ++n;
            }
        return n;
    };
    EXPECT_GT(redPixels(), 0);
    label->Font()->SetColor(clWindowText);
    settle(20);
    EXPECT_EQ(redPixels(), 0);
}

}   // namespace QtClientAreaTestUnit
