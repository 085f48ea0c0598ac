/*
 * Builds the bar's controls and actions and ties them to the edit's model in both directions. A
 * click runs an action whose handler calls the model behind m_edit; UpdateFromText carries the
 * model's attributes back into the buttons, font boxes and colour menus. While it does so
 * m_updating is set, so that a change event raised by filling a control does not format the text
 * with the value just shown. The handlers capture this object, so it has to live as long as its
 * controls can raise events.
 */
#include "base/office/RtfFormatBar.h"

#include "base/utils/ErrLogUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/InstalledFonts.h"
#include "platform/ui/Menus.h"
#include "platform/ui/RichTextEdit.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ToolBar.h"

// The position in this list is the key the menus work with: fillColorMenu stores it as the item's
// tag, colorItemClick looks the colour up by it, and UpdateFromText pairs items and colours by it.
// "Automatic" has the same Rgb as "Black", 0, so Automatic has to be tested before Rgb.
const QList<TRtfMenuColor> &RtfMenuColors()
{
    static const QList<TRtfMenuColor> colors = {
        {QStringLiteral("Black"), 0x000000},   {QStringLiteral("Maroon"), 0x800000},
        {QStringLiteral("Green"), 0x008000},   {QStringLiteral("Olive"), 0x808000},
        {QStringLiteral("Navy"), 0x000080},    {QStringLiteral("Purple"), 0x800080},
        {QStringLiteral("Teal"), 0x008080},    {QStringLiteral("Gray"), 0x808080},
        {QStringLiteral("Silver"), 0xc0c0c0},  {QStringLiteral("Red"), 0xff0000},
        {QStringLiteral("Lime"), 0x00ff00},    {QStringLiteral("Yellow"), 0xffff00},
        {QStringLiteral("Blue"), 0x0000ff},    {QStringLiteral("Fuchsia"), 0xff00ff},
        {QStringLiteral("Aqua"), 0x00ffff},    {QStringLiteral("White"), 0xffffff},
        {QStringLiteral("Automatic"), 0, true}};
    return colors;
}

namespace {

// Runs a command with its errors logged under its name; the command is dropped.
template <class F> void logged(const char *where, F f)
{
    // Steps done before the error stay done: when SetBold throws, the Bold button has already
    // changed. Something thrown that is not a std::exception passes through.
    try {
        f();
    } catch (const std::exception &e) {
        // The program's own exceptions give their text through Message(); others give what(), read
        // as UTF-8.
        const auto *x = dynamic_cast<const Exception *>(&e);
        TELException(x ? x->Message() : QString::fromUtf8(e.what()), QString::fromLatin1(where));
    }
}

}   // namespace

// The order of construction matters: action() adds to Images and registers with Actions, so both
// must exist before the first action, and the two colour menus must exist before the buttons that
// open them.
TRtfFormatBar::TRtfFormatBar(TComponent *Owner, TWinControl *Parent, TRichTextEdit *Edit) : m_owner(Owner), m_edit(Edit)
{
    Actions = new TActionList(Owner);
    Actions->SetName(QStringLiteral("alFormat"));
    auto *fonts = new TPanel(Owner);
    fonts->SetName(QStringLiteral("pFontHolder"));
    fonts->SetParent(Parent);
    fonts->SetAlign(alTop);
    fonts->SetHeight(30);
    FontName = new TComboBox(Owner);
    FontName->SetName(QStringLiteral("FontName"));
    FontName->SetParent(fonts);
    FontName->SetBounds(4, 3, 200, 24);
    // The machine's installed families (none in a run without a renderer); the current text's family is added
    // when it is none of them.
    FontName->Items()->SetText(InstalledFontFamilies().join(u'\n'));
    FontName->OnChange = TNotifyEvent([this](TObject *s) { fontNameChange(s); });
    FontSize = new TSpinEdit(Owner);
    FontSize->SetName(QStringLiteral("FontSize"));
    FontSize->SetParent(fonts);
    FontSize->SetBounds(210, 3, 60, 24);
    // A size of 0 may stand in the edit while the user types; it changes nothing.
    FontSize->SetMinValue(0);
    FontSize->SetMaxValue(1638);
    FontSize->SetValue(8);
    // Set after the starting value, so that the 8 is not sent to the model as a change of size.
    FontSize->OnChange = TNotifyEvent([this](TObject *s) { fontSizeChange(s); });

    Bar = new TToolBar(Owner);
    Bar->SetName(QStringLiteral("tbFormat"));
    Bar->SetParent(Parent);
    Bar->SetAlign(alTop);
    pmColorMenu = new TPopupMenu(Owner);
    pmColorMenu->SetName(QStringLiteral("pmColorMenu"));
    pmBackgroundMenu = new TPopupMenu(Owner);
    pmBackgroundMenu->SetName(QStringLiteral("pmBackgroundMenu"));
    fillColorMenu(pmColorMenu, false);
    fillColorMenu(pmBackgroundMenu, true);

    // Icon buttons: the picture of the theme's icon of the command, its name as the hint.
    Images = new TImageList(Owner);
    Images->SetName(QStringLiteral("ilFormat"));
    Images->SetSize(16, 16);
    Bar->SetImages(Images);
    Bar->SetShowCaptions(false);
    acUndo = action("acUndo", QStringLiteral("Назад"), "edit-undo", &TRtfFormatBar::undo);
    acRedo = action("acRedo", QStringLiteral("Напред"), "edit-redo", &TRtfFormatBar::redo);
    acCut = action("acCut", QStringLiteral("Изрежи"), "edit-cut", &TRtfFormatBar::cut);
    acCopy = action("acCopy", QStringLiteral("Копирай"), "edit-copy", &TRtfFormatBar::copy);
    acPaste = action("acPaste", QStringLiteral("Постави"), "edit-paste", &TRtfFormatBar::paste);
    // The two colour actions do nothing themselves; the colour is set by the items of the menu
    // that the button drops down.
    acColor = action("acColor", QStringLiteral("Цвят на текста"), "format-text-color", &TRtfFormatBar::noop);
    acBackground = action("acBackground", QStringLiteral("Цвят на фона"), "format-fill-color", &TRtfFormatBar::noop);
    acBold = action("acBold", QStringLiteral("Удебели"), "format-text-bold", &TRtfFormatBar::bold);
    acItalic = action("acItalic", QStringLiteral("Наклони"), "format-text-italic", &TRtfFormatBar::italic);
    acUnderline =
        action("acUnderline", QStringLiteral("Подчертай"), "format-text-underline", &TRtfFormatBar::underline);
    acALeft = action("acALeft", QStringLiteral("Ляво"), "format-justify-left", &TRtfFormatBar::alignLeft);
    acACenter = action("acACenter", QStringLiteral("Центрирано"), "format-justify-center", &TRtfFormatBar::alignCenter);
    acARight = action("acARight", QStringLiteral("Дясно"), "format-justify-right", &TRtfFormatBar::alignRight);
    acAJustify =
        action("acAJustify", QStringLiteral("Двустранно"), "format-justify-fill", &TRtfFormatBar::alignJustify);
    acSuperscript =
        action("acSuperscript", QStringLiteral("Горен индекс"), "format-text-superscript", &TRtfFormatBar::superscript);
    acSubScript =
        action("acSubScript", QStringLiteral("Долен индекс"), "format-text-subscript", &TRtfFormatBar::subscript);
    acBulets = action("acBulets", QStringLiteral("Водещи символи"), "format-list-unordered", &TRtfFormatBar::bullets);

    // Gives each button the name by which Button() finds it.
    auto add = [this](TAction *a, const char *name, TToolButtonStyle style = tbsButton, TPopupMenu *menu = nullptr) {
        TToolButton *b = Bar->AddButton(a, style, menu);
        b->SetName(QString::fromLatin1(name));
        return b;
    };
    add(acUndo, "btnUndo");
    add(acRedo, "btnRedo");
    FirstSeparator = Bar->AddSeparator();
    FirstSeparator->SetName(QStringLiteral("sepFirst"));
    add(acCut, "btnCut");
    add(acCopy, "btnCopy");
    add(acPaste, "btnPaste");
    Bar->AddSeparator();
    add(acBold, "btnBold");
    add(acItalic, "btnItalic");
    add(acUnderline, "btnUnderline");
    add(acColor, "btnColor", tbsDropDown, pmColorMenu);
    add(acBackground, "btnBackground", tbsDropDown, pmBackgroundMenu);
    Bar->AddSeparator();
    add(acALeft, "btnLeft");
    add(acACenter, "btnCenter");
    add(acARight, "btnRight");
    add(acAJustify, "btnJustify");
    Bar->AddSeparator();
    add(acSuperscript, "btnSuperscript");
    add(acSubScript, "btnSubscript");
    add(acBulets, "btnBullets");
    // The alignment buttons are one group, tagged by the alignment they set.
    const std::pair<TAction *, int> aligns[] = {{acALeft, 0}, {acARight, 1}, {acACenter, 2}, {acAJustify, 3}};
    // The tags do not follow the order on the bar: Right stands third there but has tag 1, and
    // Center stands second with tag 2. The alignment handlers do not read the tag; each passes its
    // own TRtfAlign value.
    for (const auto &[a, tag] : aligns) {
        a->SetTag(tag);
        a->SetGroupIndex(1);
    }
}

// The comparison is case-sensitive; the names are those given in the constructor.
TToolButton *TRtfFormatBar::Button(const QString &Name) const
{
    for (int i = 0; i < Bar->ButtonCount(); ++i)
        if (Bar->Buttons(i)->Name() == Name) return Bar->Buttons(i);
    return nullptr;
}

TAction *TRtfFormatBar::action(const char *name, const QString &caption, const char *icon, void (TRtfFormatBar::*run)())
{
    auto *a = new TAction(m_owner);
    a->SetName(QString::fromLatin1(name));
    a->SetCaption(caption);
    a->SetHint(caption);
    // Add returns the place of the icon in Images, and the action keeps that number, so pictures
    // must not be reordered later.
    a->SetImageIndex(Images->Add(QString::fromLatin1(icon)));
    a->SetActionList(Actions);
    // The handler is kept as a member pointer and called on this object; the sender is dropped, so
    // a command cannot tell which control started it.
    a->OnExecute = TNotifyEvent([this, run](TObject *) { (this->*run)(); });
    return a;
}

void TRtfFormatBar::fillColorMenu(TPopupMenu *menu, bool background)
{
    // Emptied first, so that filling again does not double the items and shift them against
    // RtfMenuColors().
    menu->Items()->Clear();
    const QList<TRtfMenuColor> &colors = RtfMenuColors();
    for (int i = 0; i < colors.size(); ++i) {
        auto *item = new TMenuItem(m_owner);
        item->SetCaption(colors[i].Name);
        item->SetRadioItem(true);
        item->SetGroupIndex(1);
        item->SetTag(i);
        // Both menus share colorItemClick, and the hint is how it tells them apart. Changing this
        // text means changing the comparison there.
        item->SetHint(background ? QStringLiteral("background") : QStringLiteral("color"));
        item->OnClick = TNotifyEvent([this](TObject *s) { colorItemClick(s); });
        menu->Items()->Add(item);
    }
}

void TRtfFormatBar::colorItemClick(TObject *Sender)
{
    auto *item = dynamic_cast<TMenuItem *>(Sender);
    // Another sender than a menu item is ignored, as is a click during an update or with
    // formatting locked.
    if (!item || m_updating || FormattingLocked) return;
    const bool background = item->Hint() == QLatin1String("background");
    logged("ColorItemClick", [&] {
        // Tag 9, for example, is "Red" and gives 0xff0000. A tag outside the list would give a
        // default entry, which is plain black and not Automatic.
        const TRtfMenuColor c = RtfMenuColors().value(int(item->Tag()));
        if (background)
            m_edit->Model().SetBackground(c.Automatic, c.Rgb);
        else
            m_edit->Model().SetColor(c.Automatic, c.Rgb);
        // The marks move only after the model took the colour; when the setter throws, the old
        // mark stays.
        TMenuItem *root = item->Parent();
        for (int i = 0; root && i < root->Count(); ++i) root->Items(i)->SetChecked(root->Items(i) == item);
    });
}

// The flag is cleared outside the logged block, so the commands work again after a logged error
// too. The caret's attributes are read once into a copy, and all the controls are set from that
// copy.
void TRtfFormatBar::UpdateFromText()
{
    m_updating = true;
    logged("UpdateFromText", [&] {
        const TRtfEditorModel &m = m_edit->Model();
        const TRtfAttributes a = m.Attributes();
        acBold->SetChecked(a.Bold);
        acItalic->SetChecked(a.Italic);
        acUnderline->SetChecked(a.Underline);
        acSuperscript->SetChecked(a.Script == TRtfScript::Superscript);
        acSubScript->SetChecked(a.Script == TRtfScript::Subscript);
        acBulets->SetChecked(a.Bullets);
        acALeft->SetChecked(a.Align == TRtfAlign::Left);
        acARight->SetChecked(a.Align == TRtfAlign::Right);
        acACenter->SetChecked(a.Align == TRtfAlign::Center);
        acAJustify->SetChecked(a.Align == TRtfAlign::Justify);
        // A size of 0 or an empty family name leaves the box showing its former value.
        if (a.FontSize > 0) FontSize->SetValue(a.FontSize);
        if (!a.FontName.isEmpty() && FontName->Text() != a.FontName) {
            // A family that is not installed is added, so that it can be selected by index; it
            // then stays in the list.
            if (FontName->Items()->IndexOf(a.FontName) < 0) FontName->Items()->Add(a.FontName);
            FontName->SetItemIndex(FontName->Items()->IndexOf(a.FontName));
        }
        acUndo->SetEnabled(m.CanUndo());
        acRedo->SetEnabled(m.CanRedo());
        // Cutting changes the text and so needs a writable editor as well as a selection; copying
        // needs only the selection. acPaste is not touched here, and paste() checks for itself.
        acCut->SetEnabled(m.SelLength() > 0 && !m_edit->ReadOnly());
        acCopy->SetEnabled(m.SelLength() > 0);
        auto check = [](TPopupMenu *menu, bool has, unsigned rgb) {
            TMenuItem *root = menu->Items();
            for (int i = 0; i < root->Count(); ++i) {
                const TRtfMenuColor c = RtfMenuColors().value(i);
                // With a colour set, only an item of that very value is marked: 0x000000 marks
                // "Black" but not "Automatic", and 0x123456 marks nothing. Without one, only
                // "Automatic" is marked.
                root->Items(i)->SetChecked(has ? !c.Automatic && c.Rgb == rgb : c.Automatic);
            }
        };
        check(pmColorMenu, a.HasColor, a.Color);
        check(pmBackgroundMenu, a.HasBackground, a.Background);
    });
    m_updating = false;
}

// The new value is the opposite of what the button shows, not of what the text holds, so
// UpdateFromText must have run for the current caret. In bold text the button is pressed; a click
// releases it and calls SetBold(false). Italic and underline work alike.
void TRtfFormatBar::bold()
{
    if (m_updating || FormattingLocked) return;
    logged("btnBoldClick", [&] {
        acBold->SetChecked(!acBold->Checked());
        m_edit->Model().SetBold(acBold->Checked());
    });
}

void TRtfFormatBar::italic()
{
    if (m_updating || FormattingLocked) return;
    logged("btnItalicClick", [&] {
        acItalic->SetChecked(!acItalic->Checked());
        m_edit->Model().SetItalic(acItalic->Checked());
    });
}

void TRtfFormatBar::underline()
{
    if (m_updating || FormattingLocked) return;
    logged("btnUnderlineClick", [&] {
        acUnderline->SetChecked(!acUnderline->Checked());
        m_edit->Model().SetUnderline(acUnderline->Checked());
    });
}

void TRtfFormatBar::alignLeft()
{
    if (m_updating || FormattingLocked) return;
    logged("AlignButtonClick", [&] { m_edit->Model().SetAlign(TRtfAlign::Left); });
    // Reads the alignment back from the model, so that just the button of the real alignment is
    // pressed, also when SetAlign failed and was logged. The other three alignment commands do the
    // same.
    UpdateFromText();
}

void TRtfFormatBar::alignCenter()
{
    if (m_updating || FormattingLocked) return;
    logged("AlignButtonClick", [&] { m_edit->Model().SetAlign(TRtfAlign::Center); });
    UpdateFromText();
}

void TRtfFormatBar::alignRight()
{
    if (m_updating || FormattingLocked) return;
    logged("AlignButtonClick", [&] { m_edit->Model().SetAlign(TRtfAlign::Right); });
    UpdateFromText();
}

void TRtfFormatBar::alignJustify()
{
    if (m_updating || FormattingLocked) return;
    logged("AlignButtonClick", [&] { m_edit->Model().SetAlign(TRtfAlign::Justify); });
    UpdateFromText();
}

// Superscript and subscript exclude each other, as the model holds a single script value. On
// subscript text this releases the Subscript button and sets Superscript; a second click finds its
// own button pressed and sets Normal.
void TRtfFormatBar::superscript()
{
    if (m_updating || FormattingLocked) return;
    logged("frtfEditor.SubscriptClick", [&] {
        const bool on = !acSuperscript->Checked();
        acSuperscript->SetChecked(on);
        acSubScript->SetChecked(false);
        m_edit->Model().SetScript(on ? TRtfScript::Superscript : TRtfScript::Normal);
    });
}

// The mirror of superscript(): it clears the other button, and a second click goes back to Normal.
void TRtfFormatBar::subscript()
{
    if (m_updating || FormattingLocked) return;
    logged("frtfEditor.SubscriptClick", [&] {
        const bool on = !acSubScript->Checked();
        acSubScript->SetChecked(on);
        acSuperscript->SetChecked(false);
        m_edit->Model().SetScript(on ? TRtfScript::Subscript : TRtfScript::Normal);
    });
}

void TRtfFormatBar::bullets()
{
    // Bullets toggle in a read-only editor too.
    if (m_updating) return;
    // Not wrapped in logged(), so an error from SetBullets reaches the caller.
    acBulets->SetChecked(!acBulets->Checked());
    m_edit->Model().SetBullets(acBulets->Checked());
}

void TRtfFormatBar::undo()
{
    // Asked again here because the enabled state dates from the last UpdateFromText and may be out
    // of step with the model.
    if (m_edit->Model().CanUndo()) m_edit->Model().Undo();
}

void TRtfFormatBar::redo()
{
    if (m_edit->Model().CanRedo()) m_edit->Model().Redo();
}

void TRtfFormatBar::cut()
{
    // Checked apart from the enabled state, which is only as fresh as the last UpdateFromText.
    if (!m_edit->ReadOnly()) m_edit->Model().Cut();
}

void TRtfFormatBar::copy()
{
    // No read-only check, because copying leaves the text as it is.
    m_edit->Model().Copy();
}

void TRtfFormatBar::paste()
{
    // The only guard against pasting into a read-only editor in this class, as UpdateFromText
    // leaves acPaste enabled.
    if (!m_edit->ReadOnly()) m_edit->Model().Paste();
}

void TRtfFormatBar::fontNameChange(TObject *)
{
    if (m_updating || FormattingLocked) return;
    logged("FontNameChange", [&] { m_edit->Model().SetFontName(FontName->Text()); });
    // Gives the keyboard back to the text once a font is chosen, also when setting it failed and
    // was logged. The guard above keeps an update from moving the focus.
    m_edit->SetFocus();
}

void TRtfFormatBar::fontSizeChange(TObject *)
{
    if (m_updating || FormattingLocked) return;
    logged("FontSizeChange", [&] {
        // Skips the 0 that may stand there during typing. Unlike fontNameChange this leaves the
        // focus alone, so a number being typed is not cut short.
        if (FontSize->Value() > 0) m_edit->Model().SetFontSize(FontSize->Value());
    });
}
