// Helpers the screens use on their datasets and controls: marking records, key searches, switching scroll
// events off around bulk work, aggregates added at run time, choosing a selector alternative by its condition,
// putting a value into a control, and loading HTML text into a browser.
#pragma once

#include "base/StemwerkExport.h"
#include "platform/rtl/Events.h"
#include "platform/rtl/Variant.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>

class TClientDataSet;
class TComponent;
class TDataSet;
class TObject;

// Sets the integer mark field of every record: Mode 0 marks (1), 1 unmarks (0), 2 inverts (1 becomes 0, anything
// else 1); other modes leave the values. The current record stays current; errors are logged.
STEMWERK_API void MarkRecords(TDataSet *DataSet, int Mode, const QString &FieldName);

// Makes current the record whose key fields (names separated by ";") hold Values: one value for one key field,
// or a variant array with one element per key field. True when found. The dataset's index field names are the
// same afterwards. Errors (a count of values that does not match the key fields, a missing field) are logged and
// give False.
STEMWERK_API bool LocateCDS(TClientDataSet *CDS, const QString &KeyFields, const Variant &Values);

// A dataset's scroll handlers and automatic calculation while they are switched off.
class STEMWERK_API TScrollEvents {
public:
    TDataSetNotifyEvent BeforeScroll_Event;
    TDataSetNotifyEvent AfterScroll_Event;
    bool AutoCalcFields_Property = true;
};
// Disables the dataset's controls, keeps its scroll handlers and automatic-calculation flag in a new Events
// object (the caller frees it) and switches them off.
STEMWERK_API void DisableDependencies(TDataSet *DataSet, TScrollEvents *&Events);
// Enables the controls and puts the kept handlers and flag back.
STEMWERK_API void EnableDependencies(TDataSet *DataSet, TScrollEvents *Events);

// Adds an active aggregate Name with Expression ("SUM(Amount)") to the dataset's aggregates; errors are logged.
STEMWERK_API void CreateDynamicAggregate(TClientDataSet *CDS, const QString &Name, const QString &Expression);

// The value of an operand text of a selector condition, given by the caller (its errors reach the caller).
using TConditionValueFunc =
    std::function<Variant(TDataSet *DataSet, TObject *Sender, TComponent *Owner, const QString &Operand)>;
// Whether a selector condition holds: Null or no array holds; else the rows [operand 1, operator, operand 2,
// connector] are tested from left to right without precedence, each joined to the result so far by the
// previous row's connector ("AND", "OR"; the first row and any other connector replace the result). Operators
// > < = >= <= <> compare the values, LIKE (any case) tests whether the text of operand 1 occurs in that of
// operand 2; any other operator is False.
STEMWERK_API bool SelectorConditionHolds(const Variant &Condition, TDataSet *DataSet, TObject *Sender,
                                         TComponent *Owner, const TConditionValueFunc &GetValue);
// The index of the first item whose Condition holds, -1 when none does.
template <class TItems>
int GetSelectorIndexFromCondition(const TItems &Items, TDataSet *DataSet, TObject *Sender, TComponent *Owner,
                                  const TConditionValueFunc &GetValue)
{
    int Index = 0;
    for (const auto &Item : Items) {
        if (SelectorConditionHolds(Item.Condition, DataSet, Sender, Owner, GetValue)) return Index;
        ++Index;
    }
    return -1;
}

// Puts Value into Control by its class name: "TEdit" (its text), "TCheckBox" (checked for the text '1'),
// "TDateTimePicker" (Null or empty: today; a text with "." and ":" read as a date-time; else the number's date
// and time). Other class names and errors change nothing.
STEMWERK_API void SetControlValue(const QString &ClassName, TObject *Control, const Variant &Value);

// What WB_LoadHTML needs of a browser control.
class STEMWERK_API IHTMLBrowser {
public:
    enum TReadyState { rsUninitialized = 0, rsLoading = 1, rsLoaded = 2, rsInteractive = 3, rsComplete = 4 };
    virtual ~IHTMLBrowser() = default;
    virtual void Navigate(const QString &URL) = 0;
    virtual TReadyState ReadyState() const = 0;
    virtual bool HasDocument() const = 0;
    // The document reads its content from Bytes.
    virtual void LoadDocumentFromStream(const QByteArray &Bytes) = 0;
};
// Shows HTML in the browser: it goes to "about:blank", the call waits (processing UI messages, at most
// 30 seconds) until the browser is past "loaded", and then the document reads HTML as UTF-8 with a byte-order
// mark, each line ended by CR LF. A browser that never gets ready is logged and left as it is.
STEMWERK_API void WB_LoadHTML(IHTMLBrowser *Browser, const QString &HTML);
