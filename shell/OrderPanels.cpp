/*
 * Stores two lists of order rows, shows each in a small panel floating over the main window, and
 * announces new or grown rows in an alert window that fades in. InstallOrderPanels ties the panels
 * to the main window: when its lists change, SetMemos or SetSecondOrders keeps the new list,
 * refills the view and, with alerts on, compares it with the previous one. Selecting an item leads
 * to itemClick, which turns the row's filter text into restriction rows and hands them to
 * OpenScreen. An item and its row share nothing but their index, so filling and clicking must both
 * read the list through rowsOf.
 */
#include "shell/OrderPanels.h"
#include "base/utils/CommonUtilsMessages.h"

#include "platform/ui/Timer.h"

#include "shell/uMain.h"

#include "base/connection/DataModule.h"
#include "base/connection/LocalData.h"
#include "base/forms/BaseTypes.h"
#include "base/forms/FormCatalogue.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsMessages.h"

namespace {

// Also the limit used by Expanded: a visible panel no taller than this counts as collapsed.
constexpr int kCaptionHeight = 18;
constexpr int kPanelWidth = 208;
constexpr int kPanelHeight = 145;

// The key doubles as the fallback text, so a message without a translation still shows something.
QString text(const QString &key)
{
    return MessageTextOr(key, key);
}

// The rows of a list: only arrays of at least four elements count; a text (or anything else) is no list.
QList<TVariantArray> rowsOf(const Variant &orders)
{
    QList<TVariantArray> rows;
    if (!orders.IsArray()) return rows;
    // Shorter rows are dropped here, so callers may read row[0] to row[3] without checking the
    // size.
    for (const Variant &r : orders.Elements())
        if (r.IsArray() && r.Count() >= 4) rows.append(r.Elements());
    return rows;
}

// Needs a row of at least four elements, as rowsOf delivers. A count that does not read as a whole
// number is taken as 0, so a positive count arriving later registers as growth.
int countOf(const TVariantArray &row)
{
    bool ok = false;
    const int n = VarToStr(row[3]).toInt(&ok);
    return ok ? n : 0;
}

// The same list: the same rows with the same texts (a text is compared as itself).
bool sameOrders(const Variant &a, const Variant &b)
{
    if (a.IsArray() != b.IsArray()) return false;
    // The empty and null states are compared besides the text, so a change from null to empty is
    // noticed even when both give the same text.
    if (!a.IsArray()) return a.IsEmpty() == b.IsEmpty() && a.IsNull() == b.IsNull() && VarToStr(a) == VarToStr(b);
    if (a.Count() != b.Count()) return false;
    // The counts are equal by now, so one index is valid in both arrays. Rows are compared by
    // position: the same rows in another order make a different list.
    for (int i = 0; i < a.Count(); ++i)
        if (!sameOrders(a.Elements()[i], b.Elements()[i])) return false;
    return true;
}

// Replaces the first %s only. A format without one gets the argument after a space, so "New" with
// "Orders" gives "New Orders" and the argument is not lost.
QString formatOne(QString fmt, const QString &arg)
{
    const qsizetype at = fmt.indexOf(QLatin1String("%s"));
    if (at >= 0)
        fmt.replace(at, 2, arg);
    else
        fmt += QLatin1Char(' ') + arg;
    return fmt;
}

}   // namespace

// ---- the alert window --------------------------------------------------------------------------------------

TfAlertMessages::TfAlertMessages(TComponent *AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("pAlertMessages"));
    SetCaption(QStringLiteral("Корван"));
    SetBorderStyle(bsToolWindow);
    SetFormStyle(fsStayOnTop);
    SetBounds(0, 0, 260, 110);
    lbText = new TLabel(this);
    lbText->SetName(QStringLiteral("lbText"));
    lbText->SetParent(this);
    lbText->SetBounds(10, 10, 240, 60);
    lbText->SetCursor(crHandPoint);
    lbText->OnClick = TNotifyEvent(this, &TfAlertMessages::AlertClick);
    btnClose = new TButton(this);
    btnClose->SetName(QStringLiteral("btnClose"));
    btnClose->SetParent(this);
    btnClose->SetCaption(QStringLiteral("Затвори"));
    btnClose->SetBounds(170, 76, 80, 24);
    btnClose->OnClick = TNotifyEvent(this, &TfAlertMessages::btnCloseClick);
    tmrFade = new TTimer(this);
    tmrFade->SetName(QStringLiteral("tmrFade"));
    tmrFade->SetEnabled(false);
    tmrFade->SetInterval(FadeStepMs);
    tmrFade->OnTimer = TNotifyEvent(this, &TfAlertMessages::tmrFadeTimer);
}

void TfAlertMessages::AddMessage(const QString &Text)
{
    Messages << Text;
    // The caption is rebuilt from all stored messages each time, while Messages keeps the texts as
    // they came. Trimming removes the line break that a closing <BR> would leave at the end.
    QString shown = Messages.join(QStringLiteral("\n"));
    shown.replace(QLatin1String("<BR>"), QLatin1String("\n"));
    lbText->SetCaption(shown.trimmed());
}

void TfAlertMessages::ClearMessages()
{
    Messages.clear();
    lbText->SetCaption(QString());
}

void TfAlertMessages::ShowAlert()
{
    // The position is worked out on each call, before the visibility check, so a window already on
    // show also moves when the work area has changed.
    const TRect area = Screen()->WorkAreaRect();
    SetLeft(area.Right - Width() - 5);
    SetTop(area.Bottom - Height() - 5);
    if (Visible()) return;
    // The window is made fully transparent before Show; otherwise it would flash up opaque until
    // the first timer tick.
    SetAlphaBlendValue(0);
    SetAlphaBlend(true);
    Show();
    tmrFade->SetEnabled(true);
}

void TfAlertMessages::tmrFadeTimer(TObject *)
{
    // The step is rounded up: (255 + 7) / 8 = 32. The values run 32, 64 and so on to 224, and the
    // eighth tick reaches 256, which ends the fade after about 320 ms. A step of 31 would reach
    // only 248 in eight ticks and need a ninth.
    const int next = AlphaBlendValue() + (255 + FadeSteps - 1) / FadeSteps;
    if (next < 255) {
        SetAlphaBlendValue(next);
        return;
    }
    tmrFade->SetEnabled(false);
    SetAlphaBlendValue(255);
    SetAlphaBlend(false);
}

void TfAlertMessages::AlertClick(TObject *)
{
    // Ends a fade still in progress, so that it does not go on ticking for a hidden window.
    // ShowAlert starts the next fade from 0 again.
    tmrFade->SetEnabled(false);
    Hide();
    ClearMessages();
    if (OnAlertClick) OnAlertClick();
}

// Closes like AlertClick but does not call OnAlertClick, so the main window is not raised and no
// panel is toggled.
void TfAlertMessages::btnCloseClick(TObject *)
{
    tmrFade->SetEnabled(false);
    Hide();
    ClearMessages();
}

// ---- the panels --------------------------------------------------------------------------------------------

TOrderPanels::TOrderPanels(TComponent *AOwner, TWinControl *Host) : TComponent(AOwner)
{
    SetName(QStringLiteral("OrderPanels"));
    // Builds one panel with its caption bar, close button and two-column list. The view is passed
    // by reference so that the member is set before the selection handlers below are attached to
    // it. This object owns all the parts, while Host is only the parent of the outer panel.
    auto panel = [&](const char *name, const char *list, TListView *&view, void (TOrderPanels::*onClose)(TObject *)) {
        auto *p = new TPanel(this);
        p->SetName(QString::fromLatin1(name));
        p->SetParent(Host);
        p->SetCaption(QString());
        p->SetBounds(0, 0, kPanelWidth, kPanelHeight);
        p->SetVisible(false);
        p->SetColor(clWhite);
        auto *header = new TPanel(this);
        header->SetParent(p);
        header->SetAlign(alTop);
        header->SetHeight(kCaptionHeight);
        header->SetCaption(QStringLiteral("Напомняния"));
        auto *close = new TButton(this);
        close->SetParent(header);
        close->SetCaption(QStringLiteral("×"));
        close->SetBounds(kPanelWidth - 20, 0, 18, kCaptionHeight);
        close->SetTabStop(false);
        close->OnClick = TNotifyEvent(this, onClose);
        view = new TListView(this);
        view->SetName(QString::fromLatin1(list));
        view->SetParent(p);
        view->SetAlign(alClient);
        view->SetViewStyle(vsReport);
        view->SetReadOnly(true);
        view->SetRowSelect(true);
        view->AddColumn(QString(), 160);
        view->AddColumn(QString(), 40);
        return p;
    };
    pMemos = panel("pMemos", "ibFloat", ibFloat, &TOrderPanels::pMemosClose);
    pSecondOrders = panel("pSecondOrders", "idFloatOrder", idFloatOrder, &TOrderPanels::pSecondOrdersClose);
    // The event carries a selected flag, so an item that loses its selection must be filtered out
    // or it would open a screen too.
    ibFloat->OnSelectItem = [this](TObject *, TListItem *item, bool selected) {
        if (selected && item) ibFloatItemClick(item->Index());
    };
    idFloatOrder->OnSelectItem = [this](TObject *, TListItem *item, bool selected) {
        if (selected && item) idFloatOrderItemClick(item->Index());
    };
    pAlertMessages = new TfAlertMessages(this);
    pAlertMessages->OnAlertClick = [this] {
        if (BringToFront) BringToFront();
        ToggleMemosPanel();
    };
    // Default for a host without a status bar: the panels stand on its bottom edge.
    // InstallOrderPanels replaces it.
    BottomEdge = [Host] { return Host ? Host->Height() : 0; };
    OpenScreen = [](int FormId, bool Maximized, const Variant &Restrict) {
        const TShowOption options = Maximized ? TShowOption{so_Normal, so_ShowMaximized} : TShowOption{so_Normal};
        RequestForm(FormId, options, Variant::Null(), Restrict, Variant::Null(), nullptr, {}, nullptr, nullptr);
    };
}

// Adds items in the order of rowsOf, which makes an item's index the row number that itemClick
// expects. Skipping or sorting rows here alone would open the wrong screen.
void TOrderPanels::fill(TListView *List, const Variant &Orders)
{
    List->Clear();
    for (const TVariantArray &row : rowsOf(Orders)) {
        TListItem *item = List->Add();
        item->Caption = text(VarToStr(row[0]));
        item->SubItems << VarToStr(row[3]);
        List->ItemChanged(item);
    }
}

// Matches rows by key, not by position, and reports a key that is new or whose count rose. From A
// 2, B 5 to A 3, B 4, C 1 it announces A and C; a falling count or a vanished row stays silent.
QString TOrderPanels::announce(const Variant &Previous, const Variant &Orders, const QString &LineEnd)
{
    QString out;
    const QList<TVariantArray> before = rowsOf(Previous);
    for (const TVariantArray &row : rowsOf(Orders)) {
        const QString key = VarToStr(row[0]);
        bool known = false, grew = false;
        for (const TVariantArray &old : before)
            if (VarToStr(old[0]) == key) {
                known = true;
                grew = countOf(old) < countOf(row);
                // If the previous list holds a key twice, its first row decides.
                break;
            }
        if (!known || grew) out += formatOne(text(QStringLiteral("str_HaveNew")), text(key)) + LineEnd;
    }
    return out;
}

void TOrderPanels::SetMemos(int Count, const Variant &Orders)
{
    // Must be read before the new list is stored. While no list has been stored yet, the first one
    // fills the panel without an alert, since there is nothing to compare it with.
    const bool alerts = LocalData.AlertNotifications && !eShopOrders.IsEmpty();
    const Variant previous = eShopOrders;
    eShopOrdersCount = Count;
    eShopOrders = Orders;
    fill(ibFloat, Orders);
    if (!alerts) return;
    const QString news = announce(previous, Orders, QStringLiteral("<BR>"));
    if (news.isEmpty()) return;
    // Earlier messages are dropped here, whereas SetSecondOrders adds to them. As OnOrdersChanged
    // calls this method first, a change in both lists ends with both announcements in the window.
    pAlertMessages->ClearMessages();
    pAlertMessages->AddMessage(news);
    pAlertMessages->ShowAlert();
}

void TOrderPanels::SetSecondOrders(int Count, const Variant &Orders)
{
    const bool alerts = LocalData.AlertNotifications && !eShopSecondOrders.IsEmpty();
    // Copied before the assignment below, because announce needs the old and the new list
    // together.
    const Variant previous = eShopSecondOrders;
    eShopSecondOrdersCount = Count;
    eShopSecondOrders = Orders;
    fill(idFloatOrder, Orders);
    if (!alerts) return;
    const QString news = announce(previous, Orders, QStringLiteral("\r\n"));
    if (news.isEmpty()) return;
    // Each announcement becomes a message of its own, appended to what the alert already shows.
    for (const QString &line : news.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) pAlertMessages->AddMessage(line);
    pAlertMessages->ShowAlert();
}

// Placeholders are filled in before the text is split at commas. "A,=,1,AND,B,=,2" has seven
// items, is padded to eight and gives two rows: A, =, '1', AND and B, =, '2' with an empty
// connector.
Variant TOrderPanels::OrderFilter(const QString &Text)
{
    QString t = Text;
    t.replace(QLatin1String("@inComp_Id"), LocalData.CompanyID);
    t.replace(QLatin1String("@inBusinessGroup_Id"), LocalData.BGId);
    QStringList items = t.split(QLatin1Char(','));
    // The last group may leave out its connector; the added empty item completes it, so "A,=,1"
    // still makes one group of four.
    if (items.size() % 2) items.append(QString());
    const int groups = int(items.size()) / 4;
    TVariantArray rows;
    for (int k = 0; k < groups; ++k) {
        const QString connector = items[4 * k + 3];
        rows.append(Variant(
            TVariantArray{Variant(items[4 * k]), Variant(items[4 * k + 1]),
                          Variant(QLatin1Char('\'') + items[4 * k + 2] + QLatin1Char('\'')),
                          Variant(groups == 1 ? QLatin1Char('\'') + connector + QLatin1Char('\'') : connector)}));
    }
    return Variant(rows);
}

void TOrderPanels::itemClick(TPanel *Panel, const Variant &Orders, int Id, bool CheckFormId, bool UseMaximized)
{
    const QList<TVariantArray> rows = rowsOf(Orders);
    // The index comes from the view, so it is checked against the rows of the list before use.
    if (Id < 0 || Id >= rows.size()) return;
    const TVariantArray &row = rows[Id];
    bool ok = false;
    const int formId = VarToStr(row[1]).toInt(&ok);
    const Variant restrict = OrderFilter(VarToStr(row[2]));
    // With CheckFormId set, an id that is unreadable or 0 is reported and the panel stays open.
    // Without it, an unreadable id is passed on as 0.
    if (CheckFormId && (!ok || formId == 0)) {
        const QString msg = text(QStringLiteral("err_NoForm_IdDefined"));
        MessageDlgEx(msg, mtError, MsgButtons({mbOK}), 0);
        TELException(msg, QStringLiteral("TfMain.ibFloatItemClick"));
        return;
    }
    // UseMaximized merely permits a maximized screen; the user's option must be on as well.
    OpenScreen(ok ? formId : 0, UseMaximized && IniOptions.MaximizedWindows, restrict);
    Panel->SetVisible(false);
}

void TOrderPanels::ibFloatItemClick(int Id)
{
    itemClick(pMemos, eShopOrders, Id, true, true);
}
void TOrderPanels::idFloatOrderItemClick(int Id)
{
    itemClick(pSecondOrders, eShopSecondOrders, Id, false, false);
}

// Both tests are needed: hiding a panel leaves its height unchanged, so height alone would call a
// hidden panel expanded.
bool TOrderPanels::Expanded(const TPanel *Panel) const
{
    return Panel->Visible() && Panel->Height() > kCaptionHeight;
}

// Keeps the lower edge fixed, so a taller panel grows upwards: with the bottom edge at 700 and no
// lift, the top is 682 for the caption alone and 555 for the full panel. Both panels take their
// width from pMemos and end 16 pixels from the right edge.
void TOrderPanels::place(TPanel *Panel, int Height, int Lift)
{
    const int right = Panel->Parent() ? Panel->Parent()->Width() : kPanelWidth + 16;
    Panel->SetBounds(right - pMemos->Width() - 16, BottomEdge() - Height - Lift, pMemos->Width(), Height);
}

// The position is computed at each opening, so a panel follows a main window resized while it was
// hidden.
void TOrderPanels::toggle(TPanel *Panel, int Lift)
{
    if (Expanded(Panel)) {
        Panel->SetVisible(false);
        return;
    }
    place(Panel, kCaptionHeight, Lift);   // the caption alone, then it grows standing on the status bar
    Panel->SetVisible(true);
    place(Panel, kPanelHeight, Lift);
}

void TOrderPanels::ToggleMemosPanel()
{
    toggle(pMemos, 0);
}
void TOrderPanels::ToggleSecondOrdersPanel()
{
    // The lift of 1 puts this panel one pixel higher than pMemos.
    toggle(pSecondOrders, 1);
}

void TOrderPanels::pMemosClose(TObject *)
{
    // An error is reported here so that it does not escape from the event handler.
    try {
        pMemos->SetVisible(false);
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("TfMain.pMemosClose"));
    }
}

void TOrderPanels::pSecondOrdersClose(TObject *)
{
    try {
        pSecondOrders->SetVisible(false);
    } catch (const std::exception &e) {
        TELException(ErrorMessageOf(e), QStringLiteral("TfMain.pMemosClose"));
    }
}

void InstallOrderPanels(TfMain &Main)
{
    auto *panels = new TOrderPanels(&Main, &Main);
    TfMain *main = &Main;
    // Main keeps the callbacks below, so they reach the panels through a weak pointer and do
    // nothing once the panels are gone.
    TWeak<TOrderPanels> weak(panels);
    panels->BottomEdge = [main] { return main->Height() - (main->statBar ? main->statBar->Height() : 0); };
    panels->BringToFront = [main] {
        // A minimized window is restored first, so that the panel toggled afterwards can be seen.
        if (main->WindowState() == wsMinimized) main->SetWindowState(wsNormal);
        main->BringToFront();
    };
    Main.OnOrdersChanged = [main, weak] {
        TOrderPanels *p = weak.get();
        if (!p) return;
        // Comparing contents and count means that a repeated notification with the same data
        // neither rebuilds the view nor raises an alert.
        if (!sameOrders(p->eShopOrders, main->FeShopOrders) || p->eShopOrdersCount != main->FeShopOrdersCount)
            p->SetMemos(main->FeShopOrdersCount, main->FeShopOrders);
        if (!sameOrders(p->eShopSecondOrders, main->FeShopSecondOrders) ||
            p->eShopSecondOrdersCount != main->FeShopSecondOrdersCount)
            p->SetSecondOrders(main->FeShopSecondOrdersCount, main->FeShopSecondOrders);
    };
    Main.OnToggleOrdersPanel = [weak](int panel) {
        // Number 6 stands for the first panel; any other number toggles the second.
        if (TOrderPanels *p = weak.get()) panel == 6 ? p->ToggleMemosPanel() : p->ToggleSecondOrdersPanel();
    };
}
