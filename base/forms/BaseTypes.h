// The types the screens and the screen-opening call share: the opening options, the dialog parameters, default
// values, the rights of a screen, the dataset entries of a screen and the catalogue entry.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Forms.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <initializer_list>

class TClientDataSet;
class TDataSource;
class TField;
class TSelector;

// The options a screen is opened with (ordinals 0 to 30).
enum ShowOption : uint8_t {
    so_Normal,
    so_SelectSingle,
    so_SelectMulty,
    so_SelectNew,
    so_SelectPreview,
    so_SelectEdit,
    so_NewRecord,
    so_EditRecord,
    so_ShowMaximized,
    so_CopyRecord,
    so_CannotSelect,
    so_ReusableArticles,
    so_ImportData,
    so_SingleRecordView,
    so_ShowModal,
    so_AllowEdit,
    so_AllowDelete,
    so_AllowInsert,
    so_DoNotShow,
    so_StartImport,
    so_Card,
    so_PostDocument,
    so_EditPostDocument,
    so_DoNotParseDefValue,
    so_ShowSelector,
    so_CloseOnEmptyCDS,
    so_StartForm,
    so_LockMainPanel,
    so_InsertInNewLine,
    so_ReconnectForm,
    so_HideReportFilterOnShow,
};
inline constexpr int ShowOptionCount = 31;

// The member's name ("so_ShowModal"); empty for a value out of range.
STEMWERK_API QString ShowOptionName(ShowOption o);
// The member of that name (exact); false when there is none.
STEMWERK_API bool ShowOptionByName(const QString &Name, ShowOption &o);

// A set of ShowOption, member n in bit n.
class STEMWERK_API TShowOption {
public:
    constexpr TShowOption() = default;
    constexpr TShowOption(std::initializer_list<ShowOption> Members)
    {
        for (ShowOption m : Members) FBits |= uint32_t(1) << m;
    }
    constexpr bool Contains(ShowOption o) const { return FBits & (uint32_t(1) << o); }
    constexpr bool ContainsAny(std::initializer_list<ShowOption> Members) const
    {
        for (ShowOption m : Members)
            if (Contains(m)) return true;
        return false;
    }
    constexpr void Include(ShowOption o) { FBits |= uint32_t(1) << o; }
    constexpr void Exclude(ShowOption o) { FBits &= ~(uint32_t(1) << o); }
    constexpr uint32_t Bits() const { return FBits; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr bool operator==(const TShowOption &o) const { return FBits == o.FBits; }
    // Options named as the selector descriptions and command rows name them; raises EConvertError for an
    // unknown name.
    static TShowOption FromNames(const QStringList &Names);
    QStringList Names() const;

private:
    uint32_t FBits = 0;
};

// A default value for new records (field name, value, dataset index, write into the current line).
struct STEMWERK_API TDefaultValue {
    QString FieldName;
    Variant Value;
    uint8_t CdsIndex = 0;
    bool SameLine = false;
};
class STEMWERK_API TDefaultValues : public QList<TDefaultValue> {
public:
    using QList<TDefaultValue>::QList;
};

// Dialog parameters handed to a dialog by RequestForm.
class STEMWERK_API TDialogParams {
public:
    QString HintCaption;
    QString HintText;
    QString BaseSheetCaption;
    TBorderStyle BorderStyle = bsDialog;
    int CustomParam = 0;
    TDefaultValues DefValues;
};
using PDialogParams = TDialogParams *;

// One field value of a chosen record and where it goes: the target dataset's index within the screen (0 for
// control selectors), the source field read from the chosen record, the value, the target field or control, and
// whether the target is the very field whose selector ran. The records a selection hands back are lines of them.
struct STEMWERK_API TFieldSet {
    int CDSIndex = 0;
    QString FieldName;
    Variant FieldValue;
    TField *cdsField = nullptr;
    TComponent *cdsControl = nullptr;
    bool Called = false;
};
using TRecordLine = QList<TFieldSet>;
class STEMWERK_API TSelectionList : public QList<TRecordLine> {
public:
    using QList<TRecordLine>::QList;
};

// The fields whose change re-runs a dependent selector.
struct STEMWERK_API TSelectorDependantField {
    TField *Field = nullptr;
    TEvent<void(TField *)> OldOnChange;
    TSelector *DependantSelector = nullptr;
};
class STEMWERK_API TSelectorDependantFields : public QList<TSelectorDependantField> {
public:
    using QList<TSelectorDependantField>::QList;
};
using TSelectorDependantFieldsArray = TSelectorDependantFields;

// Rights of a detail dataset.
enum TDetailRight : uint8_t { drInsert = 1, drUpdate = 2, drDelete = 4 };
using TDetailCDSRights = uint8_t;
using TListDetailCDSRights = QList<TDetailCDSRights>;

// The rights of the user on one screen.
struct STEMWERK_API TRecFormRights {
    int Form_ID = 0;
    bool ReadRight = false, EditRight = false, InsertRight = false, DeleteRight = false, FinishRight = false,
         PrintRight = false, ExportRight = false, EditPropsRight = false, AnnulRight = false;
    Variant SecurityFilter;
    TListDetailCDSRights DataSubDetails;
};

// A field of a dataset whose change runs a selector.
struct STEMWERK_API TChangeFields {
    TField *Field = nullptr;
    TEvent<void(TField *)> OldOnChange;
    TSelector *ExecuteSelector = nullptr;
};

// One dataset of a screen (entry 0 is the master).
class STEMWERK_API TCDSOptions {
public:
    TClientDataSet *CDS = nullptr;
    QString ProviderName;
    Variant Delta;
    bool TagsFetched = false;
    int SQL_ID = 0;
    TDataSetNotifyEvent OldAfterOpen, OldAfterScroll, OldAfterInsert, OldAfterClose, OldBeforeClose;
    Variant vFieldsDescr;
    int ChangeCount = 0;
    QList<TChangeFields> ChangeFields;
    TDataSource *DataSource = nullptr;
};

// Line-colour rules of a dataset.
struct STEMWERK_API TColorOption {
    QString FieldName;
    QString Operator;
    Variant FieldValue;
    int FontOrBg = 0;
    TColor Color = clNone;
};
using TColorOptionList = QList<TColorOption>;
struct STEMWERK_API TDSColorOptionsNode {
    bool HasBGColor = false;
    bool HasTextColor = false;
    TColorOptionList ColorOptionsList;
};
using TDSColorOptionList = QList<TDSColorOptionsNode>;

// What copy-as-new copies of one dataset.
struct STEMWERK_API TCopyInfo {
    TClientDataSet *CDS = nullptr;
    bool CopyAllRecords = false;
    QString FieldsToCopy;
};
using TCopyInfoSet = QList<TCopyInfo>;
