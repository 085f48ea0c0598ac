// A scroll box shown: children reaching below it bring the vertical bar and scroll into view, a box without the
// horizontal bar keeps its aligned children in the visible width; buttons whose captions wrap break them into lines
// and end them in "…" when they need more lines than the button has.
#include "testkit/QtFixture.h"

#include "platform/qt/QtPeersStd.h"
#include "platform/qt/QtUIService.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace QtScrollBoxTestUnit {

TEST_F(QtTest, AScrollBoxScrollsToChildrenBelowItAndKeepsAlignedOnesInTheVisibleWidth)
{
    auto *f = new TForm(nullptr);
    f->SetBounds(0, 0, 300, 240);
    f->SetCaption(QStringLiteral("Плочки"));
    auto *box = new TScrollBox(f);
    box->SetParent(f);
    box->SetAlign(alClient);
    box->SetBordered(false);
    box->SetHorzScrollBarVisible(false);
    auto *heading = new TLabel(f);
    heading->SetParent(box);
    heading->SetAlign(alTop);
    heading->SetHeight(20);
    heading->SetCaption(QStringLiteral("Номенклатури"));
    QList<TButton *> tiles;
    for (int i = 0; i < 8; ++i) {
        auto *b = new TButton(f);
        b->SetParent(box);
        b->SetWordWrap(true);
        b->SetCaption(QStringLiteral("Отстъпки за услуги по групи клиенти и обекти %1").arg(i + 1));
        b->SetBounds(8 + (i % 2) * 128, 30 + (i / 2) * 88, 120, 80);
        tiles << b;
    }
    f->Show();
    ASSERT_TRUE(waitUntil([box] { return TQtUIService::WidgetOf(box) && TQtUIService::WidgetOf(box)->isVisible(); },
                          "the box shown"));
    settle(50);
    auto *area = qobject_cast<QScrollArea *>(TQtUIService::WidgetOf(box));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(box->ContentHeight(), 30 + 3 * 88 + 80);
    EXPECT_TRUE(area->verticalScrollBar()->isVisible());
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    // The heading takes the visible width (the vertical bar's width left out).
    EXPECT_EQ(TQtUIService::WidgetOf(heading)->width(), area->viewport()->width());
    save(TQtUIService::Grab(f), QStringLiteral("scroll-box-top"));
    // Scrolled to the end, the last tile is in view.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    settle(50);
    QWidget *last = TQtUIService::WidgetOf(tiles.last());
    const QRect shown(last->mapTo(area->viewport(), QPoint(0, 0)), last->size());
    EXPECT_TRUE(area->viewport()->rect().contains(shown));
    save(TQtUIService::Grab(f), QStringLiteral("scroll-box-end"));
    // A tile moved further down makes the scrolled area grow.
    const int before = area->widget()->height();
    tiles.last()->SetTop(tiles.last()->Top() + 200);
    settle(20);
    EXPECT_EQ(area->widget()->height(), before + 200);
    // The wrapped caption is painted by the button; its text stays for the toolkit.
    EXPECT_EQ(qobject_cast<QPushButton *>(TQtUIService::WidgetOf(tiles[0]))->text(), tiles[0]->Caption());
    f->Free();
    settle();
}

TEST_F(QtTest, TileCaptionsBreakIntoLinesAndEndInAnEllipsisWhenTheyDoNotFit)
{
    QFont font = QApplication::font();
    const int line = QFontMetrics(font).lineSpacing();
    const int width = 120 - 12;
    struct Case {
        const char *caption;
        int lines;   // room for this many lines
        int expected;
        bool elided;
    };
    const Case cases[] = {
        {"Услуги", 3, 1, false},
        {"Цени на услуги по ценови листи", 4, 2, false},
        {"Отстъпки за услуги по групи клиенти, обекти и периоди на валидност за всички фирми", 3, 3, true},
        {"Неразделимадългадумабезинтервалиикоятоняманикакъвкрай", 8, 2, false},
        {"Неразделимадългадумабезинтервалиикоятоняманикакъвкрайидоритрябвадасесъкращава", 1, 1, true},
    };
    for (const Case &c : cases) {
        const QString caption = QString::fromUtf8(c.caption);
        const QStringList lines = WrappedCaptionLines(caption, font, width, c.lines * line);
        SCOPED_TRACE(c.caption);
        EXPECT_LE(lines.size(), c.lines);
        if (!c.elided) {
            EXPECT_GE(lines.size(), c.expected);
        }
        for (const QString &l : lines) EXPECT_LE(QFontMetrics(font).horizontalAdvance(l), width) << l.toStdString();
        EXPECT_EQ(lines.last().endsWith(QChar(0x2026)), c.elided) << lines.join(u'|').toStdString();
        if (!c.elided) {
            EXPECT_EQ(lines.join(QString()).remove(u' '), QString(caption).remove(u' '));
        }
    }
}

}   // namespace QtScrollBoxTestUnit
