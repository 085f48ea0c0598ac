// The screen catalogue (DM.Gl_FormData) and RequestForm, the one door through which every screen is opened.
#pragma once

#include "base/StemwerkExport.h"
#include "base/forms/BaseTypes.h"

class TDM;

// One catalogue entry: a screen (and dataset index) of the server's catalogue.
class STEMWERK_API TFormData {
public:
    TFormData() = default;
    TFormData(const QString &Caption, const QString &FormClass, const QString &CaptionFields, int SQL_ID,
              const QString &CaptionML, const QString &BaseTable, int dsIndex, const QString &Filter,
              const QString &OrderBy, const QString &LineColors, bool SingleColorApply);

    QString Caption;
    QString CaptionML;
    QString FormClass;
    QString CaptionFields;
    int SQL_ID = 0;
    QString BaseTable;
    int dsIndex = 0;
    QString Filter;
    QString OrderBy;
    QString LineColors;
    bool SingleColorApply = false;
};

// Adds an entry to DM's catalogue under the FormID (the shell does so from the menu tree).
STEMWERK_API TFormData *AddFormData(const QString &FormId, const TFormData &Entry);

// The entry of FormId and dataset index, from the catalogue or else from the server (GetFormsDescription),
// which is then kept in the catalogue; nullptr when neither knows it (an information message says so) or on
// failure (logged under "uCorvanUtils.GetFromDataObject").
STEMWERK_API TFormData *GetFromDataObject(const QString &FormId, int DsIndex);

// Opens a screen: the result of its DoShowForm (1 confirmed, 2 cancelled, 3 closed for empty data), 0 for a
// modeless screen and for every failure (logged under "uCorvanUtils.RequestForm" and shown, except a class no
// package registered, which is silent).
STEMWERK_API int RequestForm(int FormId, const TShowOption &ShowOptions, const Variant &Filter = Variant::Null(),
                             const Variant &RestrictFilter = Variant::Null(), const Variant &Params = Variant::Null(),
                             TSelectionList *SelectedRecords = nullptr, const TDefaultValues &DefValues = {},
                             TComponent *Owner = nullptr, TCustomForm *Caller = nullptr,
                             TDialogParams *DialogParams = nullptr, Variant *ResultValues = nullptr);
