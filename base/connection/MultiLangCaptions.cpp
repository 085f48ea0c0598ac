/*
 * Goes through the caption table once for each window class and writes every row's text to the
 * component its path names. The component class stored in the row picks the handler: inspector
 * bars, tab sets and radio groups take paths with an index, while other names go to applyPlain,
 * which tests the real type of the component found. A row whose component the window lacks is
 * skipped. A path without a readable index where one is needed throws, and that ends the captions
 * for the window.
 */
#include "base/connection/MultiLangCaptions.h"
#include "base/connection/SessionState.h"
#include "base/utils/uCorvanUtilsAppearance.h"

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/InspectorBar.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdActns.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/ToolPanel.h"

namespace {

// The number between the "[" at or after from and the next "]"; raises for a number part that is no number.
int bracketNumber(const QString &path, int from, int *after = nullptr)
{
    // In "Tabs[12]" the brackets stand at 4 and 7, so the text "12" is read and after becomes 8. A
    // missing "[" gives -1, and the check below catches that before any text is cut out.
    const int open = path.indexOf(QLatin1Char('['), from);
    const int close = path.indexOf(QLatin1Char(']'), open + 1);
    if (open < 0 || close < 0) throw Exception(QStringLiteral("\"%1\" names no index").arg(path));
    bool ok = false;
    const int n = path.mid(open + 1, close - open - 1).trimmed().toInt(&ok);
    // Empty brackets fail here too, since an empty text is no number. "[-1]" passes and returns
    // -1, so callers must check the range themselves.
    if (!ok)
        throw EConvertError(
            QStringLiteral("'%1' is not a valid integer value").arg(path.mid(open + 1, close - open - 1)));
    if (after) *after = close + 1;
    return n;
}

// The component of the window a row names: the part of the path before the first "." or "[".
TComponent *componentOf(TForm *form, const QString &path)
{
    // The nearer of the two separators ends the name. In "Bar.Panels[1]" the dot is at 3 and the
    // bracket at 10, so "Bar" is looked up; a path with neither is used whole.
    int end = path.size();
    for (QChar c : {QLatin1Char('.'), QLatin1Char('[')}) {
        const int i = path.indexOf(c);
        if (i >= 0 && i < end) end = i;
    }
    return form->FindComponent(path.left(end));
}

// Valid indexes run from 0 to Count - 1. Anything else throws instead of being skipped, so the
// remaining rows of the window are not applied.
void setItem(TItemList *items, int index, const QString &caption)
{
    if (index < 0 || index >= items->Count())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    items->SetStrings(index, caption);
}

// Handles two path forms: "Bar.Panels[1]" sets a panel's caption and "Bar.Panels[1].Items[4]" an
// item's. Numbers outside the bar are ignored here, unlike in setItem.
void applyInspectorBar(TForm *form, const QString &path, const QString &caption)
{
    auto *bar = dynamic_cast<TInspectorBar *>(componentOf(form, path));
    if (!bar) return;
    int after = 0;
    const int p = bracketNumber(path, 0, &after);
    // The match begins at the "]" of the panel number, so a search from items + 1 meets the item's
    // bracket next. "Bar.Panels[1].Items[4]" thus gives p = 1 and i = 4.
    const int items = path.indexOf(QLatin1String("].Items["));
    if (items >= 0) {
        const int i = bracketNumber(path, items + 1);
        if (p >= 0 && p < bar->PanelCount() && i >= 0 && i < bar->Panels(p)->ItemCount())
            bar->Panels(p)->Items(i)->SetCaption(caption);
        return;
    }
    // For a panel's own caption the number is compared with the panel's Index, not with its
    // position in the list as for items above.
    for (int k = 0; k < bar->PanelCount(); ++k)
        if (bar->Panels(k)->Index() == p) {
            bar->Panels(k)->SetCaption(caption);
            return;
        }
}

void applyRadioGroup(TForm *form, const QString &path, const QString &caption)
{
    auto *group = dynamic_cast<TCustomRadioGroup *>(componentOf(form, path));
    if (!group) return;
    // "Group" alone sets the caption of the frame; "Group.Items[2]" sets the third choice, as the
    // list counts from 0.
    if (!path.contains(QLatin1Char('.')))
        group->SetCaption(caption);
    else
        setItem(group->Items(), bracketNumber(path, path.indexOf(QLatin1Char('.'))), caption);
}

// The first cast that fits wins, so a derived type has to be tested before its base: TFileExit
// must stay ahead of TCustomAction, or it would get a hint as well.
void applyPlain(TForm *form, const QString &name, const QString &caption)
{
    TComponent *c = form->FindComponent(name);
    if (!c) return;
    if (auto *page = dynamic_cast<TTabSheet *>(c)) {
        page->SetCaption(caption);
    } else if (auto *button = dynamic_cast<TButton *>(c)) {
        // The glow buttons of the designed windows, and the plain buttons that stand in for them.
        button->SetCaption(caption);
        button->SetHint(caption);
    } else if (auto *combo = dynamic_cast<TCustomComboBox *>(c)) {
        // The text replaces the whole list: "A,B,C" gives three entries and selects the first,
        // dropping an earlier choice. "A,,B" keeps an empty middle entry, and an empty text leaves
        // the list empty.
        combo->Items()->Clear();
        if (!caption.isEmpty())
            for (const QString &item : caption.split(QLatin1Char(','))) combo->Items()->Add(item);
        if (combo->Items()->Count() > 0) combo->SetItemIndex(0);
    } else if (auto *item = dynamic_cast<TMenuItem *>(c)) {
        item->SetCaption(caption);
    } else if (dynamic_cast<TRadioButton *>(c) || dynamic_cast<TCustomCheckBox *>(c) ||
               dynamic_cast<TCustomLabel *>(c)) {
        // All three types tested are controls, which is what makes the static_cast valid. A type
        // added to this condition must be one too.
        static_cast<TControl *>(c)->SetCaption(caption);
    } else if (auto *exitAction = dynamic_cast<TFileExit *>(c)) {
        // The standard exit action takes the caption only.
        exitAction->SetCaption(caption);
    } else if (auto *toolPanel = dynamic_cast<TAdvToolPanel *>(c)) {
        toolPanel->SetCaption(caption);
    } else if (auto *action = dynamic_cast<TCustomAction *>(c)) {
        action->SetCaption(caption);
        action->SetHint(caption);
    } else if (auto *panel = dynamic_cast<TAdvPanel *>(c)) {
        panel->SetCaption(QStringLiteral("<P align=\"center\"><B><FONT size=\"9\">") + caption +
                          QStringLiteral("</FONT></B></P>"));
    } else if (auto *bar = dynamic_cast<TToolBar *>(c)) {
        bar->SetCaption(caption);
    } else if (auto *box = dynamic_cast<TGroupBox *>(c)) {
        box->SetCaption(caption);
    }
}

}   // namespace

void ApplyMultiLangCaptions(TForm *Form, TClientDataSet *Captions)
{
    // Without a form or an open table the function ends here, so the window is not tuned either.
    if (!Form || !Captions || !Captions->Active()) return;
    SessionLogged(QStringLiteral("GetMultiLangCaptions"), [&] {
        // The list starts with the window's own class, followed by its parents up to but excluding
        // TForm. The loop below runs it backwards: for TChild under TBase it holds TChild, TBase,
        // and TBase is applied first so that TChild's rows overwrite it.
        QStringList classes{Form->ClassName()};
        for (const QString &parent : Form->ClassParents()) {
            if (parent == QLatin1String("TForm")) break;
            classes << parent;
        }
        // The fields are fetched once, as each reads whichever row is current. A missing field
        // raises here, before any caption is changed.
        TField *compClass = Captions->FieldByName(QStringLiteral("ComponentClassName"));
        TField *compName = Captions->FieldByName(QStringLiteral("ComponentName"));
        TField *caption = Captions->FieldByName(QStringLiteral("Caption"));
        for (int k = classes.size() - 1; k >= 0; --k) {
            Captions->SetFiltered(false);
            Captions->SetFilter(QStringLiteral("ClassName =") + QuotedStr(classes.at(k)));
            Captions->SetFiltered(true);
            // This moves the cursor of the table passed in, so a caller must not count on its row
            // being kept.
            for (Captions->First(); !Captions->Eof(); Captions->Next()) {
                const QString cls = compClass->AsString(), path = compName->AsString(), text = caption->AsString();
                if (cls == QLatin1String("TInspectorBar"))
                    applyInspectorBar(Form, path, text);
                else if (cls == QLatin1String("TAdvOfficeTabSet")) {
                    if (auto *tabs = dynamic_cast<TTabSet *>(componentOf(Form, path)))
                        setItem(tabs->Tabs(), bracketNumber(path, 0), text);
                } else if (cls == QLatin1String("TRadioGroup") || cls == QLatin1String("TAdvOfficeRadioGroup"))
                    applyRadioGroup(Form, path, text);
                else if (cls == QLatin1String("TDBPlanner") || cls == QLatin1String("TPlannerCalendar"))
                    continue;   // no planner exists in this client
                else if (cls == QLatin1String("TForm"))
                    Form->SetCaption(text);
                else
                    applyPlain(Form, path, text);
            }
        }
    });
    // Stands outside the logged step, so the window is tuned even when a caption row failed.
    TuneComponentGroups(Form);
}

void GetMultiLangCaptions(TForm *&Form)
{
    // Until the data module exists, the window keeps its designed captions.
    if (DM) ApplyMultiLangCaptions(Form, DM->cdsCaptions());
}
