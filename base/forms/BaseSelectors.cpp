// TfBase: the selector fields of a screen. When the screen's data is open, its data controls are dressed from the
// fields' descriptions (selector and date buttons, option lists, check-box values, captions of the labels), and
// every selector field runs its selector when it changes; then the screen is shown as its options ask.
#include "base/forms/Base.h"
#include "base/forms/BaseHelpers.h"

#include "base/connection/DataModule.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "base/forms/SelectorControls.h"
#include "base/forms/Selectors.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Menus.h"
#include "base/utils/CommonUtilsIds.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UIService.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanUtilsAppearance.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QtCore/QRegularExpression>

#include <cmath>
#include <limits>
#include <memory>

namespace {
using base_helpers::errorText;

// Keeps the selectors the screen owns for fields without a control of their own.
class TFieldSelectorHolder : public TComponent {
public:
    using TComponent::TComponent;
    QList<std::shared_ptr<TSelector>> Selectors;
};

TFieldSelectorHolder *fieldSelectors(TfBase *Screen)
{
    static const QString name = QStringLiteral("FieldSelectors_");
    if (auto *h = dynamic_cast<TFieldSelectorHolder *>(Screen->FindComponent(name))) return h;
    auto *h = new TFieldSelectorHolder(Screen);
    h->SetName(name);
    return h;
}

template <class T> T *ownedOf(TComponent *Owner)
{
    for (int i = 0; i < Owner->ComponentCount(); ++i)
        if (auto *c = dynamic_cast<T *>(Owner->Components(i))) return c;
    return nullptr;
}

void unbind(TWinControl *Control)
{
    if (auto *e = dynamic_cast<TDBEdit *>(Control))
        e->SetDataField(QString());
    else if (auto *c = dynamic_cast<TDBComboBox *>(Control))
        c->SetDataField(QString());
    else if (auto *b = dynamic_cast<TDBCheckBox *>(Control))
        b->SetDataField(QString());
    Control->SetEnabled(false);
}

QString selectorDescriptionOf(TfBase *Screen, TField *Field)
{
    Variant d;
    Screen->GetFieldDescription(Field, 16, d);
    return VarToStr(d);
}

// Whether the field already runs a selector when it changes (a second hook would chain the handler to itself).
bool hasChangeEntry(TfBase *Screen, TField *Field)
{
    const int index = Screen->GetCdsOptsPosByFld(Field);
    if (index < 0) return false;
    for (const TChangeFields &c : Screen->pblUsedCDS[index].ChangeFields)
        if (c.Field == Field) return true;
    return false;
}

// The width the label takes for a caption: what the text measures when the label sizes itself to its caption,
// else the width it was given.
int labelWidth(TLabel *Label, const QString &Caption)
{
    return Label->AutoSize() ? UIService()->TextWidth(Caption, *Label->Font()) : Label->Width();
}

// A label whose caption runs over its control (the control starts on the label's line before the label ends) is
// cut with "..." until it fits in front of the control, keeping at least three characters; the full caption
// becomes its hint.
void fitLabelToControl(TLabel *Label, TWinControl *Control)
{
    QString text = Label->Caption();
    const int room = Control->Left() - Label->Left();
    int width = labelWidth(Label, text);
    if (Label->AutoSize()) Label->SetWidth(width);
    if (room >= width || qAbs(Control->Top() - Label->Top()) >= Label->Height()) return;
    Label->SetHint(text);
    static const QString ellipsis = QStringLiteral("...");
    width = labelWidth(Label, text + ellipsis);
    while (width > room && text.size() > 3) {
        text.chop(1);
        width = labelWidth(Label, text + ellipsis);
    }
    Label->SetCaption(text + ellipsis);
    if (Label->AutoSize()) Label->SetWidth(width);
}

// Writes the text typed into a date field's box: a whole date (with its time for a date-time field), or a part of
// one whose missing parts are today's, as a date edit starts from today: a day alone is of this month, a day and a
// month are of this year. Nothing typed clears the field. Any other text is refused with a message of the system
// and the field keeps its value (the box keeps the text and the focus).
void setTypedDate(TField *Field, const QString &Text)
{
    const QString typed = Text.trimmed();
    if (typed.isEmpty()) {
        Field->Clear();
        return;
    }
    // A day alone first (a bare number would read as an hour), then a date, then a date with its time, then what
    // the field itself reads.
    const auto refused = [&typed] {
        return Exception(base_helpers::messageText("err_InvalidDate", QStringLiteral("Невалидна дата")) +
                         QStringLiteral(": \"") + typed + QStringLiteral("\""));
    };
    static const QRegularExpression dayAlone(QStringLiteral("^\\d{1,2}$"));
    TDateTime value;
    if (dayAlone.match(typed).hasMatch()) {
        const TDateTime today = Date();
        if (!TryEncodeDate(YearOf(today), MonthOf(today), typed.toInt(), value)) throw refused();
    } else if (!TryStrToDate(typed, value) && !TryStrToDateTime(typed, value)) {
        try {
            Field->SetAsString(typed);
            return;
        } catch (const EConvertError &) {
            throw refused();
        }
    }
    if (Field->DataType() == TFieldType::ftDate) value = TDateTime(std::floor(double(value)));
    Field->SetAsDateTime(value);
}

// The field of a data-aware control: edits, memos, combo boxes, check boxes and a package's own (the date-time
// picker among them).
TField *fieldOfControl(TWinControl *Control)
{
    const TDBControlLink *link = TDBControlLink::Of(Control);
    return link ? link->Field() : nullptr;
}
}

int TfBase::SetSelectorFieldsProp(TComponent *Component)
{
    try {
        QList<TComponent *> components;
        for (int i = 0; i < ComponentCount(); ++i)
            if (!Component || Components(i) == Component) components.append(Components(i));
        for (TComponent *c : components) {
            if (auto *edit = dynamic_cast<TDBEdit *>(c); edit && edit->DataSource() && edit->Field()) {
                TField *f = edit->Field();
                const intptr_t tag = f->Tag();
                if (tag & (ftbSelector | ftbSelector3 | ftbSeries)) {
                    if (!ownedOf<TSelectorButton>(edit)) {
                        auto *button = new TSelectorButton(this, edit, selectorDescriptionOf(this, f), f->DataSet());
                        if (!hasChangeEntry(this, f)) {
                            // A selector field runs its selector when it changes; a number-series field checks
                            // the number typed into it against its series.
                            if (tag & (ftbSelector | ftbSelector3))
                                SetFieldOnChange(f, button->Selector());
                            else
                                SetSerieFieldOnChange(f, button->Selector());
                        }
                        button->Selector()->SetDependantFields();
                        button->SetVisible(f->Visible());
                    }
                } else if ((tag & ftbDate) && f->IsDateTimeType()) {
                    const QString name = QStringLiteral("btn_") + f->FieldName();
                    if (!edit->FindComponent(name)) {
                        auto *button = new TDateSelectorButton(this, edit, QString(), f->DataSet());
                        button->SetName(name);
                        if (!f->OnSetText) f->OnSetText = TFieldSetTextEvent(&setTypedDate);
                        button->isReadOnly = (tag & ftbReadOnly) || !CheckDataModification(true, false, false);
                        // The calendar of a display-only date is as disabled as its edit.
                        if (!edit->Enabled()) button->SetEnabled(false);
                    }
                }
                if (!f->Visible()) unbind(edit);
            } else if (auto *combo = dynamic_cast<TDBComboBox *>(c); combo && combo->DataSource() && combo->Field()) {
                TField *f = combo->Field();
                if (!f->Visible()) {
                    unbind(combo);
                } else if (f->Tag() & ftbOptionList) {
                    Variant items;
                    GetFieldDescription(f, 15, items);
                    combo->Items()->Clear();
                    for (const QString &s : VarToStr(items).split(QLatin1Char(','))) combo->Items()->Add(s);
                    combo->SetItemIndex(f->IsNull() ? -1 : f->AsInteger());
                }
            } else if (auto *check = dynamic_cast<TDBCheckBox *>(c); check && check->DataSource() && check->Field()) {
                check->SetValueChecked(QStringLiteral("1"));
                check->SetValueUnchecked(QStringLiteral("0"));
                if (!check->Field()->Visible()) unbind(check);
            } else if (auto *label = dynamic_cast<TLabel *>(c)) {
                TWinControl *target = label->FocusControl();
                TField *f = target ? fieldOfControl(target) : nullptr;
                if (!f) {
                    if (label->Tag() == 3) label->SetLeft(10);
                    continue;
                }
                QString caption = f->DisplayLabel();
                // A required field is marked only where the user can fill it: a display-only control shows no mark.
                if (f->Required() && target->Enabled()) {
                    caption += QStringLiteral(" *");
                    label->Font()->SetColor(clRed);
                }
                label->SetCaption(caption);
                target->SetHint(caption);
                label->SetShowHint(true);
                target->SetShowHint(true);
                fitLabelToControl(label, target);
            } else if (auto *grid = dynamic_cast<TwwDBGrid *>(c); grid && grid->DataSet()) {
                dressGrid(grid);
            } else if (auto *panel = dynamic_cast<TCustomPanel *>(c)) {
                if (DM && DM->gl_Color != 0) panel->SetColor(TColor(DM->gl_Color));
            }
        }
        return 0;
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfBase.SetSelectorFieldsProp"));
        return -1;
    }
}

// The in-cell editors of a grid's fields: a fixed list for option-list fields, "1"/"0" check boxes, a selector
// combo for selector and series fields (selector fields also run it when they change). A field that has its editor
// keeps it when the screen is dressed again.
void TfBase::dressGrid(TwwDBGrid *Grid)
{
    if (DM && DM->gl_Color != 0) Grid->SetTitleColor(TColor(DM->gl_Color));   // the titles; the cells stay
    if (pupGrid && !Grid->PopupMenu()) Grid->SetPopupMenu(pupGrid);
    TDataSet *ds = Grid->DataSet();
    for (TField *f : ds->Fields()) {
        const intptr_t tag = f->Tag();
        const QString name = f->FieldName();
        if (tag & ftbOptionList) {
            if (Grid->ColumnEditor(name)) continue;
            auto *combo = new TwwDBComboBox(this);
            combo->SetName(QStringLiteral("DBGrcmbBox_") + CreateUniqueID());
            combo->SetStyle(csOwnerDrawFixed);
            combo->SetDataSource(Grid->DataSource());
            combo->SetDataField(name);
            combo->SetVisible(false);
            Variant items;
            GetFieldDescription(f, 15, items);
            for (const QString &s : VarToStr(items).split(QLatin1Char(','))) combo->Items()->Add(s);
            combo->SetReadOnly(tag & ftbReadOnly);
            combo->OnKeyPress = TKeyPressEvent(this, &TfBase::wwDBComboBoxKeyPress);   // first-letter search
            Grid->SetColumnEditor(name, combo);
        } else if (tag & ftbCheckBox) {
            Grid->SetControlType(name, QStringLiteral("CheckBox;1;0"));
        } else if (tag & (ftbSelector | ftbSelector3 | ftbSeries)) {
            if (Grid->ColumnEditor(name)) continue;
            auto *combo = new TSelectorEdit(this, selectorDescriptionOf(this, f), ds, name);
            combo->SetName(QStringLiteral("btn_") + CreateUniqueID());
            combo->SetDataSource(Grid->DataSource());
            combo->SetVisible(false);
            combo->SetReadOnly(tag & ftbReadOnly);
            Grid->SetColumnEditor(name, combo);
            if ((tag & (ftbSelector | ftbSelector3)) && !hasChangeEntry(this, f))
                SetFieldOnChange(f, combo->Selector());
            combo->Selector()->SetDependantFields();
        } else if (tag & ftbRichText) {
            // A rich-text cell is edited through the rich-text editor its selector opens.
            if (Grid->ColumnEditor(name)) continue;
            auto *rtf = new TRTFEdit(this, selectorDescriptionOf(this, f), ds, name);
            rtf->SetName(QStringLiteral("btn_") + CreateUniqueID());
            rtf->SetDataSource(Grid->DataSource());
            rtf->SetVisible(false);
            rtf->FieldIsReadOnly = tag & ftbReadOnly;
            Grid->SetColumnEditor(name, rtf);
            if (TSelector *selector = SelectorOfRTFEdit(rtf)) {
                if (!hasChangeEntry(this, f)) SetFieldOnChange(f, selector);
                selector->SetDependantFields();
            }
        }
    }
}

void TfBase::CreateFieldSelectors()
{
    try {
        for (TCDSOptions &entry : pblUsedCDS) {
            if (!entry.CDS || !entry.CDS->Active()) continue;
            for (TField *f : entry.CDS->Fields()) {
                if (!(f->Tag() & ftbSelector)) continue;
                bool hooked = false;
                for (const TChangeFields &c : entry.ChangeFields) hooked = hooked || c.Field == f;
                if (hooked) continue;
                auto selector = std::make_shared<TSelector>(this, f, selectorDescriptionOf(this, f), entry.CDS);
                fieldSelectors(this)->Selectors.append(selector);
                SetFieldOnChange(f, selector.get());
            }
        }
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("TfBase.CreateFieldSelectors"));
    }
}

bool TfBase::ExecuteFieldSelector(TField *Field, bool ExactMatch)
{
    const int index = GetCdsOptsPosByFld(Field);
    if (index < 0) return false;
    for (const TChangeFields &c : pblUsedCDS[index].ChangeFields)
        if (c.Field == Field && c.ExecuteSelector) {
            if (ExactMatch)
                c.ExecuteSelector->ExecuteExact(Field);
            else
                c.ExecuteSelector->Execute(Field);
            return true;
        }
    return false;
}

bool TfBase::FillFieldFromSelector(TField *Field, const QString &SelectorDesc)
{
    if (!Field) return false;
    TSelector selector(this, Field, SelectorDesc, Field->DataSet());
    if (selector.items.isEmpty()) {
        TELException(QStringLiteral("Полето %1 няма описание за избор: \"%2\"").arg(Field->FieldName(), SelectorDesc),
                     ClassName() + QStringLiteral(".FillFieldFromSelector"));
        return false;
    }
    selector.Fill(Field, true);
    return true;
}

void TfBase::BecomeMDIChild()
{
    TCustomForm *main = Application()->MainForm();
    if (main && main != this && main->FormStyle() == fsMDIForm) SetFormStyle(fsMDIChild);
}

int TfBase::SetFormProperties()
{
    if (pblShowOption.Contains(so_ReconnectForm)) return 0;
    try {
        if (SetSelectorFieldsProp(nullptr) < 0)
            throw Exception(QStringLiteral("Error setting selector fields properties!"));
    } catch (const std::exception &e) {
        TELException(errorText(e), QStringLiteral("SetFormProperties"));
        return 0;
    }
    // Import and posting screens are driven by their callers and are not shown here; a screen opened to start an
    // import runs it at once, hidden.
    if (pblShowOption.Contains(so_StartImport)) {
        SetFormStyle(fsNormal);
        SetVisible(false);
        if (acImport) acImport->Execute();
        return 0;
    }
    if (pblShowOption.Contains(so_ImportData)) {
        SetFormStyle(fsNormal);
        return 0;
    }
    // A screen that only posts a document is a child of the main window of no size, far outside it, never shown.
    if (pblShowOption.Contains(so_PostDocument)) {
        BecomeMDIChild();
        SetBounds(std::numeric_limits<int>::max(), Top(), 0, 0);
        return 0;
    }
    if (pblShowOption.ContainsAny(
            {so_SelectSingle, so_SelectMulty, so_SelectNew, so_SelectPreview, so_SelectEdit, so_ShowModal})) {
        if (auto *owner = Supports<IBaseIntf>(Owner()))
            owner->SetActiveSelector(this);
        else if (auto *tf = Supports<ITableFilterIntf>(Owner()))
            tf->SetActiveSelector(this);
        else if (auto *ff = Supports<IFieldFilterIntf>(Owner()))
            ff->SetActiveSelector(this);
        if (pblShowOption.Contains(so_ShowModal)) {
            SetFormStyle(fsNormal);
            return ShowModal();
        }
        BecomeMDIChild();
        if (!prvHasRuntimeParameter && !Visible()) Show();
        return 0;
    }
    if (pblShowOption.Contains(so_ShowMaximized)) SetWindowState(wsMaximized);
    BecomeMDIChild();
    if (WindowState() == wsNormal && FormStyle() == fsMDIChild) {
        // A cascade in the main window: each new screen a step lower and to the right of the one before it.
        TCustomForm *main = Application()->MainForm();
        const int step = qMax(0, (main ? main->MDIChildCount() : 0) - 1);
        SetTop(step * 29);
        SetLeft(step * 22);
    }
    if (!Visible()) Show();
    return 0;
}
