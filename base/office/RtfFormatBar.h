// The format tool bar of the rich-text editors: font, size, text and background colour, bold, italic, underline,
// alignment, superscript, subscript, bullets, undo, redo, cut, copy and paste, over a rich-text edit; icon buttons
// whose hints name them in Bulgarian. The bar
// shows the attributes of the text under the caret (UpdateFromText, run on every move of the caret) and its
// commands format the selection, or the text typed next when nothing is selected.
#pragma once

#include "base/StemwerkExport.h"

#include <QtCore/QList>
#include <QtCore/QString>

class TAction;
class TActionList;
class TComboBox;
class TComponent;
class TImageList;
class TMenuItem;
class TObject;
class TPopupMenu;
class TRichTextEdit;
class TSpinEdit;
class TToolBar;
class TToolButton;
class TWinControl;

// A colour of the colour menus: its name and 0xRRGGBB; Automatic: no colour of its own.
struct TRtfMenuColor {
    QString Name;
    unsigned Rgb = 0;
    bool Automatic = false;
};
// The 16 basic colours in their classic order, then "Automatic".
STEMWERK_API const QList<TRtfMenuColor> &RtfMenuColors();

class STEMWERK_API TRtfFormatBar {
public:
    // Makes the bar (aligned to the top of Parent) and its actions, owned by Owner, over Edit.
    TRtfFormatBar(TComponent *Owner, TWinControl *Parent, TRichTextEdit *Edit);
    TRtfFormatBar(const TRtfFormatBar &) = delete;
    TRtfFormatBar &operator=(const TRtfFormatBar &) = delete;

    // The bar from the text under the caret: pressed states, font, size, colours; undo, redo, cut and copy
    // enabled as the editor allows. The commands do nothing meanwhile.
    void UpdateFromText();
    // Formatting off (a read-only editor): the commands change nothing, but bullets still toggle.
    bool FormattingLocked = false;

    TToolBar *Bar = nullptr;
    TActionList *Actions = nullptr;
    // The buttons' pictures (icons by name); the buttons show no captions.
    TImageList *Images = nullptr;
    TComboBox *FontName = nullptr;
    TSpinEdit *FontSize = nullptr;
    TPopupMenu *pmColorMenu = nullptr;
    TPopupMenu *pmBackgroundMenu = nullptr;
    TToolButton *FirstSeparator = nullptr;
    // The bar's button of a name ("btnBold"), or nullptr.
    TToolButton *Button(const QString &Name) const;
    TAction *acUndo = nullptr, *acRedo = nullptr, *acCut = nullptr, *acCopy = nullptr, *acPaste = nullptr;
    TAction *acColor = nullptr, *acBackground = nullptr;
    TAction *acBold = nullptr, *acItalic = nullptr, *acUnderline = nullptr;
    TAction *acALeft = nullptr, *acACenter = nullptr, *acARight = nullptr, *acAJustify = nullptr;
    TAction *acSuperscript = nullptr, *acSubScript = nullptr, *acBulets = nullptr;

private:
    // An action captioned and hinted `caption`, pictured by the theme's icon `icon`.
    TAction *action(const char *name, const QString &caption, const char *icon, void (TRtfFormatBar::*run)());
    void fillColorMenu(TPopupMenu *menu, bool background);
    void colorItemClick(TObject *Sender);
    void bold();
    void italic();
    void underline();
    void alignLeft();
    void alignCenter();
    void alignRight();
    void alignJustify();
    void superscript();
    void subscript();
    void bullets();
    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void noop() {}
    void fontNameChange(TObject *Sender);
    void fontSizeChange(TObject *Sender);

    TComponent *m_owner;
    TRichTextEdit *m_edit;
    bool m_updating = false;
};
