// The two floating order panels of the main window and the alert window that announces new orders.
//
// The server hands lists of waiting e-shop orders (the data module's activity timer, the automation command
// ManageeShopOrders): rows [message key, FormID of the screen that lists them, filter text, count]. The e-shop
// panel (pMemos) and the second-orders panel (pSecondOrders) show one item per row, captioned with the key's text
// and valued with the count; a click opens the row's screen restricted by the row's filter. With the user's alert
// setting on, a kind of order that is new or grew since the last list is announced in the alert window at the
// bottom right of the screen.
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Forms.h"

#include <QtCore/QStringList>
#include <functional>

class TButton;
class TLabel;
class TListView;
class TPanel;
class TTimer;
class TfMain;

// The alert window: its messages, shown until clicked or closed.
class TfAlertMessages : public TForm {
public:
    explicit TfAlertMessages(TComponent *AOwner);
    TLabel *lbText = nullptr;
    TButton *btnClose = nullptr;
    QStringList Messages;
    void AddMessage(const QString &Text);
    void ClearMessages();
    // Shows the window at the bottom right of the work area, 5 pixels from its edges. A window not shown yet fades
    // in: it starts clear and grows opaque in FadeSteps steps of FadeStepMs; a shown one only takes the text.
    void ShowAlert();
    static constexpr int FadeSteps = 8;
    static constexpr int FadeStepMs = 40;
    TTimer *tmrFade = nullptr;
    void tmrFadeTimer(TObject *Sender);
    void AlertClick(TObject *Sender);
    void btnCloseClick(TObject *Sender);
    // A click on the alert (after it closed and cleared its messages).
    std::function<void()> OnAlertClick;
};

class TOrderPanels : public TComponent {
public:
    // The panels float over Host (the main window's client area); BottomEdge gives the status bar's top.
    TOrderPanels(TComponent *AOwner, TWinControl *Host);

    TPanel *pMemos = nullptr, *pSecondOrders = nullptr;
    TListView *ibFloat = nullptr, *idFloatOrder = nullptr;
    TfAlertMessages *pAlertMessages = nullptr;

    // The last lists received (copies) and their counts.
    Variant eShopOrders, eShopSecondOrders;
    int eShopOrdersCount = 0, eShopSecondOrdersCount = 0;

    void SetMemos(int Count, const Variant &Orders);
    void SetSecondOrders(int Count, const Variant &Orders);
    // A click on item Id of a panel: the row's screen with the row's filter; the panel collapses.
    void ibFloatItemClick(int Id);
    void idFloatOrderItemClick(int Id);
    void ToggleMemosPanel();
    void ToggleSecondOrdersPanel();
    bool Expanded(const TPanel *Panel) const;
    void pMemosClose(TObject *Sender);
    void pSecondOrdersClose(TObject *Sender);

    // The restricting filter of a row's filter text: groups of four items [field, operator, 'value', connector],
    // the company and business group put in for "@inComp_Id" and "@inBusinessGroup_Id".
    static Variant OrderFilter(const QString &Text);

    // The status bar's top in Host's coordinates (the panels stand on it) and the main window's right edge.
    std::function<int()> BottomEdge;
    // Brings the application to the front (after an alert click).
    std::function<void()> BringToFront;
    // Opens a screen (by default RequestForm).
    std::function<void(int FormId, bool Maximized, const Variant &Restrict)> OpenScreen;

private:
    void fill(TListView *List, const Variant &Orders);
    QString announce(const Variant &Previous, const Variant &Orders, const QString &LineEnd);
    void itemClick(TPanel *Panel, const Variant &Orders, int Id, bool CheckFormId, bool UseMaximized);
    void toggle(TPanel *Panel, int Lift);
    void place(TPanel *Panel, int Height, int Lift);
};

// The panels on a main window: its order lists, its status panels 6 and 7.
void InstallOrderPanels(TfMain &Main);
