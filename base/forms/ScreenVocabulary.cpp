// The declaration vocabulary of the platform's classes the screens are made of: what a declaration may create,
// set and bind on them. A package registers its own controls beside them, in its own library.
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/AdvGlowButton.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/DeclVocabulary.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/ToolPanel.h"

namespace {
using V = const TDeclValue &;

// An entry ties declared names to code: a property name to a lambda that converts the declared
// value (Int, Bool, Text, ComponentAs and so on) and calls a setter, an event name to a pointer to
// the member that holds the handler. Shared names stand with a base class, so TEdit's entry adds
// nothing but Creatable(), which the entries of TControl and TDataSet lack. TAdvPanel names
// Caption again because it goes through SetCaptionText, where TControl's entry uses SetText. For
// the Position of a TAdvToolPanelTab, "ppRight" gives ppRight and every other text, a misspelt one
// too, gives ppLeft.
const TDeclRegistration platformVocabulary[] = {
    DeclClass<TComponent>().Property("Tag", [](TComponent *c, V v) { c->SetTag(v.Int()); }),
    DeclClass<TControl>()
        .Property("Caption", [](TControl *c, V v) { c->SetText(v.Text()); })
        .Property("Text", [](TControl *c, V v) { c->SetText(v.Text()); })
        .Property("Hint", [](TControl *c, V v) { c->SetHint(v.Text()); })
        .Property("Visible", [](TControl *c, V v) { c->SetVisible(v.Bool()); })
        .Property("Enabled", [](TControl *c, V v) { c->SetEnabled(v.Bool()); })
        .Property("Action", [](TControl *c, V v) { c->SetAction(v.ComponentAs<TBasicAction>("action")); })
        .Property("Align", [](TControl *c, V v) { c->SetAlign(v.Align()); })
        .Property("Left", [](TControl *c, V v) { c->SetLeft(v.Int()); })
        .Property("Top", [](TControl *c, V v) { c->SetTop(v.Int()); })
        .Property("Width", [](TControl *c, V v) { c->SetWidth(v.Int()); })
        .Property("Height", [](TControl *c, V v) { c->SetHeight(v.Int()); })
        .Property("ShowHint", [](TControl *c, V v) { c->SetShowHint(v.Bool()); })
        .Property("Color", [](TControl *c, V v) { c->SetColor(v.Color()); })
        .Property("PopupMenu", [](TControl *c, V v) { c->SetPopupMenu(v.ComponentAs<TPopupMenu>("pop-up menu")); })
        .Event("OnClick", &TControl::OnClick)
        .Event("OnDblClick", &TControl::OnDblClick)
        .Event("OnResize", &TControl::OnResize)
        .Event("OnMouseDown", &TControl::OnMouseDown)
        .Event("OnMouseUp", &TControl::OnMouseUp),
    DeclClass<TWinControl>()
        .Property("TabOrder", [](TWinControl *c, V v) { c->SetTabOrder(v.Int()); })
        .Property("TabStop", [](TWinControl *c, V v) { c->SetTabStop(v.Bool()); })
        .Event("OnEnter", &TWinControl::OnEnter)
        .Event("OnExit", &TWinControl::OnExit)
        .Event("OnKeyDown", &TWinControl::OnKeyDown)
        .Event("OnKeyUp", &TWinControl::OnKeyUp)
        .Event("OnKeyPress", &TWinControl::OnKeyPress),
    DeclClass<TCustomForm>()
        .Property("KeyPreview", [](TCustomForm *c, V v) { c->SetKeyPreview(v.Bool()); })
        .Event("OnCreate", &TCustomForm::OnCreate)
        .Event("OnShow", &TCustomForm::OnShow)
        .Event("OnHide", &TCustomForm::OnHide)
        .Event("OnActivate", &TCustomForm::OnActivate)
        .Event("OnDeactivate", &TCustomForm::OnDeactivate)
        .Event("OnCloseQuery", &TCustomForm::OnCloseQuery)
        .Event("OnClose", &TCustomForm::OnClose)
        .Event("OnDestroy", &TCustomForm::OnDestroy)
        .Event("OnShortCut", &TCustomForm::OnShortCut),
    DeclClass<TPanel>().Creatable(),
    DeclClass<TAdvToolPanelTab>().Creatable().Property(
        "Position",
        [](TAdvToolPanelTab *c, V v) { c->SetPosition(v.Text() == QLatin1String("ppRight") ? ppRight : ppLeft); }),
    DeclClass<TAdvToolPanel>().Creatable(),
    DeclClass<TAdvPanel>().Creatable().Property("Caption", [](TAdvPanel *c, V v) { c->SetCaptionText(v.Text()); }),
    DeclClass<TLabel>().Creatable(),
    DeclClass<TCustomEdit>()
        .Property("ReadOnly", [](TCustomEdit *c, V v) { c->SetReadOnly(v.Bool()); })
        .Property("MaxLength", [](TCustomEdit *c, V v) { c->SetMaxLength(v.Int()); })
        .Event("OnChange", &TCustomEdit::OnChange),
    DeclClass<TEdit>().Creatable(),
    DeclClass<TMemo>().Creatable(),
    DeclClass<TButton>()
        .Creatable()
        .Property("Default", [](TButton *c, V v) { c->SetDefault(v.Bool()); })
        .Property("Cancel", [](TButton *c, V v) { c->SetCancel(v.Bool()); })
        .Property("ModalResult", [](TButton *c, V v) { c->SetModalResult(v.Int()); }),
    DeclClass<TAdvGlowButton>().Creatable(),
    DeclClass<TCustomCheckBox>().Property("Checked", [](TCustomCheckBox *c, V v) { c->SetChecked(v.Bool()); }),
    DeclClass<TCheckBox>().Creatable(),
    DeclClass<TCustomComboBox>()
        .Property("ReadOnly", [](TCustomComboBox *c, V v) { c->SetReadOnly(v.Bool()); })
        .Property("Items",
                  [](TCustomComboBox *c, V v) {
                      // The bar is the separator, so it cannot be part of an item. Parts are added
                      // as written: "A|B|C" adds three items, "A | B" adds "A " and " B" with
                      // their blanks, "A||B" adds an empty item in the middle, and an empty text
                      // adds one empty item. Nothing is cleared first, so the parts go after what
                      // the list already holds; setting the property twice on one combo box
                      // appends the second list to the first.
                      for (const QString &s : v.Text().split(u'|')) c->Items()->Add(s);
                  })
        .Event("OnChange", &TCustomComboBox::OnChange)
        .Event("OnSelect", &TCustomComboBox::OnSelect)
        .Event("OnDropDown", &TCustomComboBox::OnDropDown)
        .Event("OnCloseUp", &TCustomComboBox::OnCloseUp),
    DeclClass<TComboBox>().Creatable(),
    DeclClass<TListBox>().Creatable(),
    DeclClass<TGroupBox>().Creatable(),
    DeclClass<TRadioGroup>().Creatable().Property("Columns", [](TRadioGroup *c, V v) { c->SetColumns(v.Int()); }),
    DeclClass<TPageControl>()
        .Creatable()
        .Property("ActivePage",
                  [](TPageControl *c, V v) {
                      // The declared text is the name of a tab sheet, not its caption or its
                      // position. It is looked up as a component when the property is applied, so
                      // the sheet has to exist and have its name by then: in a declaration, the
                      // sheet must be made before ActivePage is set. The cast gives null for a
                      // component of another class as well as for a null result, and the next line
                      // treats both alike.
                      auto *page = dynamic_cast<TTabSheet *>(v.Component(v.Text()));
                      // A sheet is accepted only when this very page control holds it: a sheet
                      // that sits on a second page control of the same screen is refused although
                      // its name is found. The null test stands first because PageControl() must
                      // not be called on a null page. The message joins the declared text and the
                      // control's name, so a wrong declaration can be found from it. The line
                      // below uses the page without a further test and so relies on Fail not
                      // returning.
                      if (!page || page->PageControl() != c) v.Fail(v.Text() + " is no page of " + c->Name());
                      // Reached with a sheet whose PageControl() is this control, so its parent
                      // must be set before ActivePage is applied, not just its name. The page is
                      // passed as an object, so a later change in the order of the sheets does not
                      // alter which one was chosen here.
                      c->SetActivePage(page);
                  })
        .Event("OnChange", &TPageControl::OnChange)
        .Event("OnChanging", &TPageControl::OnChanging),
    DeclClass<TTabSheet>().Creatable().Property("ImageIndex", [](TTabSheet *c, V v) { c->SetImageIndex(v.Int()); }),
    DeclClass<TAdvOfficePager>().Creatable(),
    DeclClass<TAdvOfficePage>().Creatable(),
    DeclClass<TStatusBar>().Creatable(),
    DeclClass<TSplitter>().Creatable(),
    DeclClass<TBevel>().Creatable(),
    DeclClass<TImage>().Creatable(),
    DeclClass<TDBEdit>()
        .Creatable()
        .Property("DataSource", [](TDBEdit *c, V v) { c->SetDataSource(v.ComponentAs<TDataSource>("data source")); })
        .Property("DataField", [](TDBEdit *c, V v) { c->SetDataField(v.Text()); }),
    DeclClass<TDBMemo>()
        .Creatable()
        .Property("DataSource", [](TDBMemo *c, V v) { c->SetDataSource(v.ComponentAs<TDataSource>("data source")); })
        .Property("DataField", [](TDBMemo *c, V v) { c->SetDataField(v.Text()); }),
    DeclClass<TDBCheckBox>()
        .Creatable()
        .Property("DataSource",
                  [](TDBCheckBox *c, V v) { c->SetDataSource(v.ComponentAs<TDataSource>("data source")); })
        .Property("DataField", [](TDBCheckBox *c, V v) { c->SetDataField(v.Text()); })
        .Property("ReadOnly", [](TDBCheckBox *c, V v) { c->SetReadOnly(v.Bool()); }),
    DeclClass<TDBComboBox>()
        .Creatable()
        .Property("DataSource",
                  [](TDBComboBox *c, V v) { c->SetDataSource(v.ComponentAs<TDataSource>("data source")); })
        .Property("DataField", [](TDBComboBox *c, V v) { c->SetDataField(v.Text()); }),
    DeclClass<TwwDBComboBox>().Creatable(),
    DeclClass<TwwDBGrid>()
        .Creatable()
        .Property("DataSource", [](TwwDBGrid *c, V v) { c->SetDataSource(v.ComponentAs<TDataSource>("data source")); })
        .Property("MultiSelect", [](TwwDBGrid *c, V v) { c->SetMultiSelect(v.Bool()); })
        .Property("ReadOnly", [](TwwDBGrid *c, V v) { c->SetReadOnly(v.Bool()); })
        .Event("OnColEnter", &TwwDBGrid::OnColEnter)
        .Event("OnColExit", &TwwDBGrid::OnColExit)
        .Event("OnTitleButtonClick", &TwwDBGrid::OnTitleButtonClick)
        .Event("OnCalcCellColors", &TwwDBGrid::OnCalcCellColors)
        .Event("OnColumnMoved", &TwwDBGrid::OnColumnMoved)
        .Event("OnColWidthChanged", &TwwDBGrid::OnColWidthChanged)
        .Event("OnDataComplete", &TwwDBGrid::OnDataComplete),
    DeclClass<TDBGrid>().Creatable().Event("OnTitleClick", &TDBGrid::OnTitleClick),
    DeclClass<TBasicAction>().Event("OnExecute", &TBasicAction::OnExecute).Event("OnUpdate", &TBasicAction::OnUpdate),
    DeclClass<TCustomAction>()
        .Property("Caption", [](TCustomAction *c, V v) { c->SetCaption(v.Text()); })
        .Property("Text", [](TCustomAction *c, V v) { c->SetCaption(v.Text()); })
        .Property("Hint", [](TCustomAction *c, V v) { c->SetHint(v.Text()); })
        .Property("Visible", [](TCustomAction *c, V v) { c->SetVisible(v.Bool()); })
        .Property("Enabled", [](TCustomAction *c, V v) { c->SetEnabled(v.Bool()); })
        .Property("ShortCut", [](TCustomAction *c, V v) { c->SetShortCut(v.ShortCut()); })
        .Property("ImageIndex", [](TCustomAction *c, V v) { c->SetImageIndex(v.Int()); })
        .Property("Checked", [](TCustomAction *c, V v) { c->SetChecked(v.Bool()); })
        .Property("Category", [](TCustomAction *c, V v) { c->SetCategory(v.Text()); }),
    DeclClass<TAction>().Creatable(),
    DeclClass<TActionList>().Creatable(),
    DeclClass<TMainMenu>().Creatable(),
    DeclClass<TPopupMenu>().Creatable().Event("OnPopup", &TPopupMenu::OnPopup),
    DeclClass<TMenuItem>()
        .Creatable()
        .Property("Caption", [](TMenuItem *c, V v) { c->SetCaption(v.Text()); })
        .Property("Text", [](TMenuItem *c, V v) { c->SetCaption(v.Text()); })
        .Property("Hint", [](TMenuItem *c, V v) { c->SetHint(v.Text()); })
        .Property("Visible", [](TMenuItem *c, V v) { c->SetVisible(v.Bool()); })
        .Property("Enabled", [](TMenuItem *c, V v) { c->SetEnabled(v.Bool()); })
        .Property("ShortCut", [](TMenuItem *c, V v) { c->SetShortCut(v.ShortCut()); })
        .Property("ImageIndex", [](TMenuItem *c, V v) { c->SetImageIndex(v.Int()); })
        .Property("Checked", [](TMenuItem *c, V v) { c->SetChecked(v.Bool()); })
        .Property("Action", [](TMenuItem *c, V v) { c->SetAction(v.ComponentAs<TBasicAction>("action")); })
        .Event("OnClick", &TMenuItem::OnClick),
    DeclClass<TDataSource>()
        .Creatable()
        .Property("DataSet", [](TDataSource *c, V v) { c->SetDataSet(v.ComponentAs<TDataSet>("dataset")); })
        .Event("OnDataChange", &TDataSource::OnDataChange)
        .Event("OnStateChange", &TDataSource::OnStateChange),
    DeclClass<TDataSet>()
        .Event("BeforeOpen", &TDataSet::BeforeOpen)
        .Event("AfterOpen", &TDataSet::AfterOpen)
        .Event("BeforeClose", &TDataSet::BeforeClose)
        .Event("AfterClose", &TDataSet::AfterClose)
        .Event("BeforeInsert", &TDataSet::BeforeInsert)
        .Event("AfterInsert", &TDataSet::AfterInsert)
        .Event("BeforeEdit", &TDataSet::BeforeEdit)
        .Event("AfterEdit", &TDataSet::AfterEdit)
        .Event("BeforePost", &TDataSet::BeforePost)
        .Event("AfterPost", &TDataSet::AfterPost)
        .Event("BeforeCancel", &TDataSet::BeforeCancel)
        .Event("AfterCancel", &TDataSet::AfterCancel)
        .Event("BeforeDelete", &TDataSet::BeforeDelete)
        .Event("AfterDelete", &TDataSet::AfterDelete)
        .Event("BeforeScroll", &TDataSet::BeforeScroll)
        .Event("AfterScroll", &TDataSet::AfterScroll),
    DeclClass<TClientDataSet>()
        .Creatable()
        .Property("ProviderName", [](TClientDataSet *c, V v) { c->SetProviderName(v.Text()); })
        .Event("BeforeGetRecords", &TClientDataSet::BeforeGetRecords)
        .Event("AfterGetRecords", &TClientDataSet::AfterGetRecords),
    DeclClass<TIncClientDataSet>().Creatable(),
};
}
