// The export dialog of the screens: the user chooses the file kind (XLS, XLSX, TXT), the columns of the master and
// of the detail datasets and their order, and the file; column choices are saved to and loaded from profile files
// (".exp", one line: the master labels, ";", then each detail's labels followed by ";").
//
// One field list per dataset of the screen, the master first; entry 0 of each list is the dataset's header row,
// then one entry per field with the Visible bit in its tag, captioned with its display label. A chosen entry
// carries its position in the chosen order: each dataset counts the positions it gives out, starting at 1; taking a
// field back lowers the count without renumbering the others.
#pragma once

#include "base/StemwerkExport.h"
#include "base/forms/ChoiceDialog.h"
#include "base/utils/uCorvanUtilsExport.h"
#include "platform/ui/ComCtrls.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>
#include <vector>

class QDomDocument;
class TButton;
class TCDSOptions;
class TClientDataSet;
class TGroupBox;
class TLabel;
class TOpenDialog;
class TRadioGroup;
class TSaveDialog;

struct STEMWERK_API TFieldInfo {
    QString FieldCaption;
    bool Selected = false;
    int FieldIndex = 0;   // the position in the chosen order (0: not chosen)
};
using TFieldsList = QList<TFieldInfo>;
using TDataSetData = QList<TFieldsList>;

// Attached to each item of the two lists: the dataset, the entry and the chosen position.
class STEMWERK_API TFieldClass : public TObject {
public:
    TFieldClass(int Ai, int Aj, int AFieldIndex) : i(Ai), j(Aj), FieldIndex(AFieldIndex) {}
    int i;
    int j;
    int FieldIndex;
};

enum TMoveType { mtForward, mtBackward };

// The user's export settings: the node "ExportOptions" of the settings document, each key with its default when
// it is missing (fixed-width text, no header line, 2 decimals, list codes as codes, the system code page).
struct STEMWERK_API TExportSettings {
    TDelimiter Delimiter = dtFixedLen;
    QString Symbol;   // the separator of dtChar
    bool Caption = false;
    int Decimals = 2;
    bool ComboTexts = false;
    int Encoding = 0;   // 0 Windows-1251, 1 the DOS code page, 2 UTF-8
    // The settings of a user-settings document (the defaults without one).
    static TExportSettings Read(QDomDocument *Settings);
};

// The dialog's field lists: Enter is the list's own (it moves the chosen fields) instead of the dialog's default
// button.
class STEMWERK_API TFieldListView : public TListView {
public:
    using TListView::TListView;
    bool WantsKey(Word key, TShiftState shift) const override;
};

class STEMWERK_API TfExportOptions : public TfChoiceDialog {
public:
    using TfChoiceDialog::TfChoiceDialog;
    ~TfExportOptions() override;
    void AfterConstruction() override;

    CORVAN_DECLARED(TRadioGroup, rgbType);
    CORVAN_DECLARED(TGroupBox, gbFields);
    CORVAN_DECLARED(TLabel, lblSource);
    CORVAN_DECLARED(TLabel, lblTarget);
    CORVAN_DECLARED(TFieldListView, lvSource);
    CORVAN_DECLARED(TFieldListView, lvTarget);
    CORVAN_DECLARED(TButton, btnMoveToSource);
    CORVAN_DECLARED(TButton, btnMoveToSourceAll);
    CORVAN_DECLARED(TButton, btnMoveToTarget);
    CORVAN_DECLARED(TButton, btnMoveToTargetAll);
    CORVAN_DECLARED(TButton, btnSave);
    CORVAN_DECLARED(TButton, btnLoad);
    CORVAN_DECLARED(TSaveDialog, SaveDlg);
    CORVAN_DECLARED(TSaveDialog, SaveDlgDs);
    CORVAN_DECLARED(TOpenDialog, OpenDlgDs);

    QString strFilePath;
    QString strMasterFld;
    QStringList strDetailsFld;

    // Builds the field lists of the master alone (cdsDetail null) or of every dataset of the screen's list.
    void FillListBox(TClientDataSet *cdsMaster, const QList<TCDSOptions> *cdsDetail);
    void ShowSelectedFields();
    void ChangeSelectedFields(TListView *AListView, TMoveType AMoveType, bool MoveAll);
    void SetFieldStrings();
    // The profile line of the current choice (after SetFieldStrings).
    QString ProfileLine() const;
    // Chooses the fields a profile line names (the choices made before stay).
    void ApplyProfileLine(const QString &Line);
    const TDataSetData &FieldsList() const { return prvFieldsList; }
    // The folder the profiles are kept in by default ("Exports" of the user's settings folder).
    static QString ProfileFolder();

    void FormCreate(TObject *Sender) override;
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    virtual void btnExportClick(TObject *Sender);
    virtual void btnOpenClick(TObject *Sender);
    virtual void btnSaveClick(TObject *Sender);
    virtual void btnLoadClick(TObject *Sender);
    virtual void btnMoveToSourceClick(TObject *Sender);
    virtual void btnMoveToSourceAllClick(TObject *Sender);
    virtual void btnMoveToTargetClick(TObject *Sender);
    virtual void btnMoveToTargetAllClick(TObject *Sender);
    virtual void lvSourceDblClick(TObject *Sender);
    virtual void lvTargetDblClick(TObject *Sender);
    virtual void lvSourceKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
    virtual void lvTargetKeyDown(TObject *Sender, Word &Key, TShiftState Shift);
    virtual void lvSelectItem(TObject *Sender, TListItem *Item, bool Selected);

private:
    TListItem *addItem(TListView *list, int i, int j, int position);
    TDataSetData prvFieldsList;
    QList<int> prvTargetFieldIndexes;
    std::vector<std::unique_ptr<TFieldClass>> m_itemData;
};
