#include "platform/qt/QtWindowCheck.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/qt/QtDataGrid.h"
#include "platform/qt/QtPeer.h"
#include "platform/qt/QtPeersStd.h"
#include "platform/qt/QtWindow.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Shape.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UIService.h"

#include <QtCore/QSet>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractButton>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTreeView>

#include <functional>

namespace qtcheck {

namespace {

// The names a user should never read: the components' names (the form's own too), the class names of the form
// and its ancestors, and the fields of the window's datasets.
QSet<QString> internalNames(const TCustomForm *form)
{
    QSet<QString> names;
    std::function<void(const TComponent *)> collect = [&](const TComponent *c) {
        if (!c->Name().isEmpty()) names.insert(c->Name());
        if (auto *ds = dynamic_cast<const TDataSet *>(c))
            for (const TField *f : ds->Fields())
                if (f && !f->FieldName().isEmpty()) names.insert(f->FieldName());
        for (int i = 0; i < c->ComponentCount(); ++i) collect(c->Components(i));
    };
    collect(form);
    // The class names of the form and its ancestors, and the names the classes give their forms ("TfBaseEdit":
    // "fBaseEdit"), which a window made without its caption shows.
    QStringList classes = form->ClassParents();
    classes.prepend(form->ClassName());
    for (const QString &c : classes) {
        names.insert(c);
        if (c.size() > 2 && c.startsWith(u'T')) names.insert(c.mid(1));
    }
    return names;
}

// A text is a name when it equals one, ignoring the mnemonic mark and the blanks around it. Texts without a Latin
// letter (numbers, Cyrillic words) are never one.
bool isInternalName(const QString &text, const QSet<QString> &names)
{
    const QString t = StripMnemonic(text).trimmed();
    if (t.size() < 2) return false;
    bool latin = false;
    for (QChar ch : t)
        if ((ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z')) latin = true;
    return latin && names.contains(t);
}

QRect workAreaOf(const QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QString rectText(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The widest line of a header's text, with the room the style gives a section's text.
int headerTextWidth(const QHeaderView *header, const QString &text)
{
    const QFontMetrics fm(header->font());
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n'))) widest = qMax(widest, fm.horizontalAdvance(line));
    return widest + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
}

// Controls drawn behind others by design: a bevel, a shape or a picture under the controls of a panel.
bool isBackground(const TControl *c)
{
    return dynamic_cast<const TBevel *>(c) || dynamic_cast<const TShape *>(c) || dynamic_cast<const TImage *>(c);
}

// A widget a user works with: a button, an edit, a list or grid, a combo box, a spin or date field, a slider.
bool isWorkingWidget(const QWidget *w)
{
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w) ||
        qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QComboBox *>(w) ||
        qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QTextEdit *>(w) ||
        qobject_cast<const QPlainTextEdit *>(w) ||
        (qobject_cast<const QAbstractSlider *>(w) && !qobject_cast<const QScrollBar *>(w)) ||
        qobject_cast<const QProgressBar *>(w);
}

// A data combo box showing the stored code of an item whose caption its list has: a mapped list's value, or an
// option list's number where the field's text (its caption) is an item.
QString storedCodeShown(const TControl *c, const QWidget *w)
{
    auto *box = dynamic_cast<const TDBComboBox *>(c);
    auto *combo = qobject_cast<const QComboBox *>(w);
    if (!box || !combo) return {};
    const QString shown = combo->currentText().trimmed();
    if (shown.isEmpty()) return {};
    if (box->MapList()) {
        const int i = box->IndexOfValue(shown);
        if (i >= 0 && box->ItemText(i).trimmed() != shown) return box->ItemText(i);
        return {};
    }
    TField *f = box->Field();
    if (!f || f->IsNull() || f->AsString().trimmed() != shown) return {};
    const QString caption = f->Text().trimmed();
    if (caption == shown) return {};
    for (int i = 0; i < box->Items()->Count(); ++i)
        if (box->ItemText(i).trimmed() == caption) return caption;
    return {};
}

// The finding of a push or tool button of some size whose caption it cannot show whole (empty: none).
QString clippedButtonCaption(const TControl *c, const QWidget *w)
{
    if (w->width() <= 0 || w->height() <= 0) return {};
    if (auto *push = qobject_cast<const QPushButton *>(w); push && !push->text().trimmed().isEmpty()) {
        auto *button = dynamic_cast<const TButton *>(c);
        const bool wrapped = button && button->WordWrap();
        if (ButtonCaptionWhole(push, wrapped)) return {};
        return QStringLiteral("the caption \"%1\" is cut off: it needs %2 pixels, the button has %3")
            .arg(StripMnemonic(push->text()))
            .arg(ButtonCaptionWidth(push))
            .arg(ButtonCaptionRoom(push));
    }
    auto *tool = qobject_cast<const QToolButton *>(w);
    if (!tool || tool->text().trimmed().isEmpty() || tool->toolButtonStyle() == Qt::ToolButtonIconOnly) return {};
    int need = tool->fontMetrics().horizontalAdvance(StripMnemonic(tool->text())) + 6;
    if (tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon && !tool->icon().isNull())
        need += tool->iconSize().width() + 4;
    if (tool->popupMode() == QToolButton::MenuButtonPopup)
        need += tool->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, tool);
    if (need <= tool->width()) return {};
    return QStringLiteral("the caption \"%1\" is cut off: it needs %2 pixels, the button has %3")
        .arg(StripMnemonic(tool->text()))
        .arg(need)
        .arg(tool->width());
}

QList<TWindowFinding> walkWindow(const TCustomForm *form, bool geometry)
{
    QList<TWindowFinding> out;
    TQtWindow *win = form ? WindowOfForm(form) : nullptr;
    if (!win || !win->IsShown()) return out;
    const QSet<QString> names = internalNames(form);
    auto named = [&](const TControl *c, const QString &what, const QString &text) {
        if (isInternalName(text, names))
            out.append({c->Name(), QStringLiteral("%1 \"%2\" is an internal name").arg(what, StripMnemonic(text))});
    };
    named(form, QStringLiteral("the window's caption"), form->Caption());

    // A window that shows nothing a user can work with: a dialog made without its controls.
    if (QWidget *top = win->TopWidget()) {
        bool working = false;
        for (const QWidget *child : top->findChildren<QWidget *>())
            if (child->isVisible() && isWorkingWidget(child)) {
                working = true;
                break;
            }
        if (!working) out.append({form->Name(), QStringLiteral("the window has no control a user can work with")});
    }

    // The window inside its frame's area: the screen's work area, or the MDI area for a screen in it.
    if (!geometry) {
    } else if (QMdiSubWindow *sub = win->SubWindow()) {
        if (QMdiArea *area = sub->mdiArea(); area && !sub->isMaximized() && !sub->isMinimized()) {
            const QRect room = area->viewport()->rect();
            if (!room.contains(sub->geometry()) && (sub->width() <= room.width() && sub->height() <= room.height()))
                out.append({form->Name(),
                            QStringLiteral("the window %1 lies outside its frame's area %2")
                                .arg(rectText(sub->geometry()), rectText(room))});
        }
    } else if (QWidget *top = win->TopWidget(); top && top->isWindow()) {
        const QRect area = workAreaOf(top);
        if (!area.isEmpty() && !area.contains(top->frameGeometry()))
            out.append({form->Name(),
                        QStringLiteral("the window %1 lies outside the work area %2")
                            .arg(rectText(top->frameGeometry()), rectText(area))});
    }

    std::function<void(const TControl *)> walk = [&](const TControl *c) {
        TQtPeer *peer = PeerOf(c);
        QWidget *w = peer ? peer->Widget() : nullptr;
        if (!w || !w->isVisible()) return;
        if (auto *label = qobject_cast<QLabel *>(w)) named(c, QStringLiteral("the label"), label->text());
        // A caption the screen had to cut to its room ends in "..." and keeps the whole caption as its hint.
        if (auto *label = qobject_cast<QLabel *>(w); geometry && label &&
            label->text().endsWith(QLatin1String("...")) && !label->toolTip().isEmpty() &&
            label->toolTip() != label->text())
            out.append(
                {c->Name(), QStringLiteral("the label \"%1\" is cut to \"%2\"").arg(label->toolTip(), label->text())});
        // A text that is set on a control of no size: the user never sees it.
        {
            QString text;
            if (auto *label = qobject_cast<QLabel *>(w)) text = label->text();
            if (auto *box = qobject_cast<QCheckBox *>(w)) text = box->text();
            if (!text.trimmed().isEmpty() && (w->width() <= 0 || w->height() <= 0))
                out.append({c->Name(),
                            QStringLiteral("the text \"%1\" is set on a control of size %2x%3")
                                .arg(StripMnemonic(text))
                                .arg(w->width())
                                .arg(w->height())});
        }
        if (const QString caption = storedCodeShown(c, w); !caption.isEmpty())
            out.append({c->Name(),
                        QStringLiteral("shows the stored code \"%1\" where its list has \"%2\"")
                            .arg(qobject_cast<QComboBox *>(w)->currentText(), caption)});
        if (auto *box = qobject_cast<QGroupBox *>(w)) named(c, QStringLiteral("the group's caption"), box->title());
        if (auto *button = qobject_cast<QAbstractButton *>(w)) named(c, QStringLiteral("the caption"), button->text());
        for (const QTabBar *tabs : w->findChildren<QTabBar *>(Qt::FindDirectChildrenOnly))
            if (tabs->isVisible())
                for (int i = 0; i < tabs->count(); ++i)
                    if (tabs->isTabVisible(i)) named(c, QStringLiteral("the page"), tabs->tabText(i));
        if (auto *tabs = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i)) named(c, QStringLiteral("the tab"), tabs->tabText(i));
        // A data grid's widget is a box holding its table view; a table's column titles are its horizontal header
        // (its first header child may be the vertical one).
        const QAbstractItemView *view = qobject_cast<QAbstractItemView *>(w);
        if (auto *grid = dynamic_cast<const TwwDBGrid *>(c)) view = DataGridViewOf(grid);
        if (view && view->model() && view->isVisible()) {
            const QHeaderView *header = nullptr;
            if (auto *table = qobject_cast<const QTableView *>(view))
                header = table->horizontalHeader();
            else if (auto *tree = qobject_cast<const QTreeView *>(view))
                header = tree->header();
            else
                for (const QHeaderView *h : view->findChildren<QHeaderView *>())
                    if (h->orientation() == Qt::Horizontal) {
                        header = h;
                        break;
                    }
            // A grid over open data with fields that shows none of them: a query without its field descriptions.
            if (auto *grid = dynamic_cast<const TwwDBGrid *>(c)) {
                const TDataSet *ds = grid->DataSet();
                int shownColumns = 0;
                for (int i = 0; header && i < header->count(); ++i)
                    if (!header->isSectionHidden(i) && header->sectionSize(i) > 0) ++shownColumns;
                if (ds && ds->Active() && !ds->Fields().isEmpty() && shownColumns == 0)
                    out.append({c->Name(),
                                QStringLiteral("the grid shows none of the %1 columns of %2")
                                    .arg(ds->Fields().size())
                                    .arg(ds->Name())});
            }
            if (header && header->orientation() == Qt::Horizontal && header->isVisible()) {
                for (int i = 0; i < header->count(); ++i) {
                    if (header->isSectionHidden(i) || header->sectionSize(i) <= 0) continue;
                    const QString text = view->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
                    named(c, QStringLiteral("the column header"), text);
                    const int need = headerTextWidth(header, text);
                    if (geometry && !text.trimmed().isEmpty() && need > header->sectionSize(i))
                        out.append({c->Name(),
                                    QStringLiteral("the column header \"%1\" needs %2 pixels, its column "
                                                   "is %3")
                                        .arg(text)
                                        .arg(need)
                                        .arg(header->sectionSize(i))});
                }
            }
        }
        auto *parent = dynamic_cast<const TWinControl *>(c);
        if (!parent) return;
        if (!geometry) {
            for (int i = 0; i < parent->ControlCount(); ++i) walk(parent->Controls(i));
            return;
        }
        // Siblings that overlap: two shown controls of one container covering part of each other.
        QList<std::pair<const TControl *, QRect>> shown;
        for (int i = 0; i < parent->ControlCount(); ++i) {
            const TControl *child = parent->Controls(i);
            TQtPeer *cp = PeerOf(child);
            QWidget *cw = cp ? cp->Widget() : nullptr;
            if (!cw || !cw->isVisible() || isBackground(child) || cw->isWindow()) continue;
            const QRect r(cw->mapTo(w->window(), QPoint(0, 0)), cw->size());
            // A control cut off by its container's edge: the part past it cannot be seen or reached. A control
            // counts as far as its contents reach (a label's short text on a wide label is not cut off).
            if (const QWidget *host = cw->parentWidget()) {
                const QRect g(cw->pos(), cw->size().boundedTo(cp->LeastExtent()));
                const QRect inside = host->rect();
                if (g.left() < inside.left() - 2 || g.top() < inside.top() - 2 || g.right() > inside.right() + 2 ||
                    g.bottom() > inside.bottom() + 2)
                    out.append({child->Name(),
                                QStringLiteral("is cut off by its container's edge (%1 in %2)")
                                    .arg(rectText(g), rectText(inside))});
            }
            // A check box whose caption is cut off at its own right edge (one of no size is found as such).
            if (auto *box = qobject_cast<const QCheckBox *>(cw);
                box && box->width() > 0 && box->height() > 0 && !box->text().trimmed().isEmpty()) {
                const int need = box->sizeHint().width();
                if (need > box->width() + 2)
                    out.append({child->Name(),
                                QStringLiteral("the caption \"%1\" needs %2 pixels, the check box is %3")
                                    .arg(box->text())
                                    .arg(need)
                                    .arg(box->width())});
            }
            // A button whose caption is cut off: more than its room on one line, or lines left over when wrapped.
            if (const QString caption = clippedButtonCaption(child, cw); !caption.isEmpty())
                out.append({child->Name(), caption});
            for (const auto &[other, at] : shown) {
                const QRect both = r.intersected(at);
                // A button embedded in a field (a chooser's or a date's button at the edit's right end) lies wholly
                // inside it: that is the field's design, not an overlap.
                const bool embedded = (at.contains(r) && qobject_cast<QAbstractButton *>(cw)) ||
                    (r.contains(at) && qobject_cast<QAbstractButton *>(PeerOf(other)->Widget()));
                // A bar kept at the foot of a scrolled window lies over what scrolls under it by design.
                const bool pinned =
                    cw->property("corvanPinned").toBool() || PeerOf(other)->Widget()->property("corvanPinned").toBool();
                if (!embedded && !pinned && both.width() > 2 && both.height() > 2)
                    out.append(
                        {child->Name(),
                         QStringLiteral("overlaps %1 (%2 over %3)").arg(other->Name(), rectText(r), rectText(at))});
            }
            shown.append({child, r});
        }
        for (int i = 0; i < parent->ControlCount(); ++i) walk(parent->Controls(i));
    };
    walk(form);
    return out;
}

// Words of three letters or more, Latin and Cyrillic.
int countWords(const QString &text, const QRegularExpression &re)
{
    int n = 0;
    for (auto it = re.globalMatch(text); it.hasNext(); it.next()) ++n;
    return n;
}

}   // namespace

QList<TWindowFinding> CheckWindow(const TCustomForm *form)
{
    return walkWindow(form, true);
}

QList<TWindowFinding> CheckWindowContent(const TCustomForm *form)
{
    return walkWindow(form, false);
}

bool IsRawErrorText(const QString &text)
{
    static const QRegularExpression database(
        QStringLiteral("sqlite|sql logic error|no such (column|table|function)|syntax error|constraint failed|"
                       "unique constraint|foreign key|not null constraint|datatype mismatch|database is locked|"
                       "near \"[^\"]*\"|\\bselect\\b.+\\bfrom\\b|\\binsert into\\b|\\bdelete from\\b|"
                       "\\bupdate\\b.+\\bset\\b|odbc|ambiguous column"),
        QRegularExpression::CaseInsensitiveOption);
    if (database.match(text).hasMatch()) return true;
    static const QRegularExpression latin(QStringLiteral("\\b[A-Za-z]{3,}\\b"));
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]{3,}"));
    const int english = countWords(text, latin);
    return english >= 2 && english > countWords(text, cyrillic);
}

QStringList CheckMessageBox(const TMessageBoxRequest &request)
{
    QStringList out;
    if (request.Text.trimmed().isEmpty()) out << QStringLiteral("a message box without a text");
    if (request.Buttons == TMsgDlgButtons(mbNo)) out << QStringLiteral("a message box whose only button is \"Не\"");
    if (IsRawErrorText(request.Text)) out << QStringLiteral("a raw error text shown to the user");
    return out;
}

QList<TWindowFinding> CheckTopLevelPlacement()
{
    QList<TWindowFinding> out;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->isMinimized()) continue;
        const QRect area = workAreaOf(w);
        if (area.isEmpty() || area.contains(w->frameGeometry())) continue;
        const TCustomForm *form = FormOfWidget(w);
        const QString name = form ? form->Name() : QString::fromLatin1(w->metaObject()->className());
        const QString what = qobject_cast<QMenu *>(w) ? QStringLiteral("the pop-up") : QStringLiteral("the window");
        out.append({name,
                    QStringLiteral("%1 %2 lies outside the work area %3")
                        .arg(what, rectText(w->frameGeometry()), rectText(area))});
    }
    return out;
}

}   // namespace qtcheck
