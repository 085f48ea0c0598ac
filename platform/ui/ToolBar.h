// Tool bars: a row of tool buttons laid out by the bar itself, left to right. A button is usually linked to an
// action (caption, hint, enabled, visible and the click come from it) and shows the picture of its image index
// (its own, else the action's) from the bar's image list, or from the bar's greyed list while it is disabled.
// Captions under the pictures, and the shortcuts in the tips, are shown when the bar says so. A drop-down button runs its action when pressed
// and shows its menu from the arrow beside it; a separator is a thin gap.
#pragma once

#include "platform/ui/UiExport.h"
#include "platform/ui/Controls.h"

#include <QtCore/QList>

class TImageList;
class TPopupMenu;
class TToolBar;

enum TToolButtonStyle { tbsButton, tbsDropDown, tbsSeparator };

class CORVAN_UI_API TToolButton : public TGraphicControl {
public:
    explicit TToolButton(TComponent *AOwner);
    ~TToolButton() override;

    TToolButtonStyle Style() const { return m_style; }
    void SetStyle(TToolButtonStyle s);
    // The picture: the button's own index, else (-1) the linked action's.
    int ImageIndex() const;
    void SetImageIndex(int i);
    TPopupMenu *DropdownMenu() const { return m_menu; }
    void SetDropdownMenu(TPopupMenu *menu);
    // The bar the button sits on (its parent), or none.
    TToolBar *ToolBar() const;
    void ActionChanged() override;
    void SetParent(TWinControl *parent) override;

protected:
    void Notification(TComponent *component, TOperation operation) override;
    void VisibleChanged() override;

private:
    TToolButtonStyle m_style = tbsButton;
    int m_imageIndex = -1;
    TPopupMenu *m_menu = nullptr;
};

class CORVAN_UI_API TToolBar : public TWinControl {
public:
    explicit TToolBar(TComponent *AOwner);
    ~TToolBar() override;

    TImageList *Images() const { return m_images; }
    void SetImages(TImageList *list);
    TImageList *DisabledImages() const { return m_disabledImages; }
    void SetDisabledImages(TImageList *list);
    bool ShowCaptions() const { return m_showCaptions; }
    void SetShowCaptions(bool on);
    // The buttons' tips name their commands' shortcuts too ("Запази (Ctrl+S)").
    bool ShowShortCutHints() const { return m_showShortCuts; }
    void SetShowShortCutHints(bool on);
    // A button's tip: its hint, else its caption, with the shortcut when the bar shows them.
    QString ButtonTip(const TToolButton *b) const;
    int ButtonWidth() const { return m_buttonWidth; }
    int ButtonHeight() const { return m_buttonHeight; }
    // The size of a button without its caption (the caption adds its own height and, when longer, width).
    void SetButtonSize(int width, int height);

    int ButtonCount() const { return int(m_buttons.size()); }
    TToolButton *Buttons(int index) const { return m_buttons.value(index); }
    // A new button at the end, owned by the bar.
    TToolButton *AddButton(TBasicAction *action, TToolButtonStyle style = tbsButton, TPopupMenu *menu = nullptr);
    TToolButton *AddSeparator();
    // The width the buttons take, from the first to the end of the last.
    int RowWidth() const;
    // Places the buttons again and fits the bar's height to them (done after every change of the bar).
    void Realign();

    // Internal: a button was placed on or taken off the bar.
    void ButtonInserted(TToolButton *b);
    void ButtonRemoved(TToolButton *b);

protected:
    void Notification(TComponent *component, TOperation operation) override;

private:
    QList<TToolButton *> m_buttons;
    TImageList *m_images = nullptr;
    TImageList *m_disabledImages = nullptr;
    bool m_showCaptions = false;
    bool m_showShortCuts = false;
    int m_buttonWidth = 23;
    int m_buttonHeight = 22;
    bool m_realigning = false;
};
