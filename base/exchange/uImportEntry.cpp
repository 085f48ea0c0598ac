/*
 * Runs a data import into a screen known by its numeric id, and asks the user for the file.
 * RequestImport finds the form's class through its form data, makes a new screen or takes the
 * caller's open one, and drives it through IBaseIntf: selector flag on, rights and owner set,
 * ImportData, flag off again. Standard exceptions raised on the way end as ErrMsg and a false
 * result.
 */
#include "base/exchange/uImportEntry.h"

#include "base/connection/DataModule.h"
#include "base/exchange/uImportUtils.h"
#include "base/forms/BaseTypes.h"
#include "base/forms/FormCatalogue.h"
#include "base/forms/FormClasses.h"
#include "base/utils/CommonUtilsMessages.h"
#include "base/utils/ErrLogUtils.h"
#include "base/utils/uCorvanIntf.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

bool RequestImport(int FormId, TImportFilter *ImpFilter, const QString &FileName, const QString &MasterOrigin,
                   const QString &MasterId, QString &ErrMsg, const TShowOption &Options, bool Silent, TComponent *Owner)
{
    bool result = false;
    try {
        TFormData *entry = GetFromDataObject(QString::number(FormId), 0);
        if (!entry) return false;
        if (entry->FormClass.isEmpty()) {
            TELException(QStringLiteral("Start lc_FormData.FormClass  is empty"),
                         QStringLiteral("uCorvanUtils.RequestForm"));
            return false;
        }
        const TFormClass *cls = GetRegisterFormClass(entry->FormClass);
        // Thrown for the catch at the end of this function, which turns it into ErrMsg and false.
        if (!cls) throw Exception(QStringLiteral("Start AForm is nil !!"));
        TShowOption options = Options;
        TComponent *target = nullptr;
        // Without a filter this is false, so a new screen is made even when an Owner is given.
        const bool onlyLines =
            ImpFilter && ImpFilter->SecOptions->Values(QStringLiteral("ONLY_LINES")) == QLatin1String("1");
        if (Owner && onlyLines) {
            target = Owner;
            // The caller's Options are replaced as a whole here, not extended.
            options = TShowOption{so_ImportData, so_DoNotShow};
        } else {
            target = cls->Create(Application());
            try {
                target->Construct();
            } catch (...) {
                // Until Construct has succeeded nothing else takes care of the new screen, so it
                // is freed before the exception goes on.
                FreeComponentNow(target);
                throw;
            }
        }
        // The import loop frees a screen it made when it is done with it.
        TWeak<TComponent> alive(target);
        auto *base = Supports<IBaseIntf>(target);
        if (!base) {
            // Only a screen made above may be freed; Owner belongs to the caller and stays open.
            if (target != Owner) FreeComponentNow(target);
            return false;
        }
        base->SetSelectorWithoutLikeFlag(true);
        base->SetFormRights(FormId, false);
        base->SetFormOwner(Application());
        try {
            result = base->ImportData(FormId, ImpFilter, FileName, MasterOrigin, MasterId, ErrMsg, options, Silent);
        } catch (...) {
            // ImportData may have freed the screen, which would leave base dangling, so the
            // interface is asked for again through the weak pointer.
            if (TComponent *t = alive.get(); t && !t->Destroying())
                if (auto *b = Supports<IBaseIntf>(t)) b->SetSelectorWithoutLikeFlag(false);
            throw;
        }
        if (TComponent *t = alive.get(); t && !t->Destroying())
            if (auto *b = Supports<IBaseIntf>(t)) b->SetSelectorWithoutLikeFlag(false);
    } catch (const std::exception &e) {
        ErrMsg = ErrorMessageOf(e);
        TELException(ErrMsg, QStringLiteral("uCorvanUtils.RequestImport"));
        result = false;
    }
    return result;
}

QString SelectDataFile()
{
    TOpenDialog dialog(nullptr);
    dialog.SetDefaultExt(QStringLiteral("xls"));
    // Pairs of description and pattern, divided by "|". "All Files" also lets through extensions
    // for which CreateImportReader has no reader.
    dialog.SetFilter(QStringLiteral("MS Excel Files (*.xls)|*.xls|MS 2007 Excel Files (*.xlsx)|*.xlsx|Text Files "
                                    "(*.txt)|*.txt|XML Files (*.xml)|*.xml|All Files (*.*)|*.*"));
    dialog.SetTitle(MessageTextOr(QStringLiteral("que_SelectImportData"),
                                  QStringLiteral("Моля, изберете файл с данни за импортиране")));
    return dialog.Execute() ? dialog.FileName() : QString();
}
